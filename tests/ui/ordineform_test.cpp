// The new-order form and what both order forms share, against the dev
// server, typed into the focused widgets as an operator does: saving, copies
// and returns, the fixed day, the address suggestions, decimals as typed,
// pending edits, small screens.

#include "moduliordine.h"

class OrdineFormTest : public QObject, public BancoModuli {
    Q_OBJECT

private slots:
    // Qt Test runs init before each test function and each data row, and cleanup after, so every
    // test starts from a freshly opened ORVALIS main window and never sees the windows or logs
    // left by the one before.
    void init() { avviaModuli(); }
    void cleanup() { chiudiModuli(); }

    // "Nuovo" opens the form with the customer's default sender; the order
    // typed in is saved with weight 0 and shows in "Nuovi ordini".
    void nuovoOrdineSalvato()
    {
        // Counted before the click, so the check after the form closes proves exactly one order
        // was added by this save.
        const int prima = ordiniNuovi();
        bool fatto = false;
        // The handler runs on the form that the click below opens, and it finishes before that
        // click returns; otherwise the QVERIFY(fatto) right after the click could not pass.
        quandoSiApre([&](QWidget* w) {
            auto* f = qobject_cast<TCreazioneNuovoOrdineForm*>(w);
            QVERIFY(f);
            QCOMPARE(f->windowTitle(), QStringLiteral("Crea nuovo ordine"));
            QCOMPARE(f->pannelloRitiro->EditRagioneSociale->text(), QStringLiteral("Orvalis Abbigliamento S.r.l."));
            QCOMPARE(testo(f->pannelloRitiro->ComboEditCap), QStringLiteral("20121"));
            QCOMPARE(f->NumberBoxColli->value(), 1);
            // The sender's second address line is disabled when the form opens with the customer's
            // default sender.
            QVERIFY(!f->pannelloRitiro->EditIndirizzo2->isEnabled());
            compilaConsegna(*f, QStringLiteral("Trattoria Dà Nonna Pinà & Figli"), QStringLiteral("WEB-0001"));
            digita(f->NumberBoxPeso, QStringLiteral("0"));
            QTest::mouseClick(f->BtnSalva, Qt::LeftButton);
            // A failing QVERIFY or QCOMPARE inside the lambda only returns from the lambda. The
            // flag stays false in that case, so the failure still stops the test after the click.
            fatto = true;
        });
        QTest::mouseClick(scheda<TFrameNuoviOrdini>().BtnCreaNuovoOrdine, Qt::LeftButton);
        QVERIFY(fatto);
        // m_interazione->messaggi collects the messages the program shows. It is empty only if the
        // save raised no message; messaggi() joins them so a failure prints what was said.
        QVERIFY2(m_interazione->messaggi.isEmpty(), qPrintable(messaggi()));
        QCOMPARE(ordiniNuovi(), prima + 1);
        QCOMPARE(schede()->currentIndex(), 0);
        // The order is looked up by its customer reference rather than by row, since the tab may
        // already hold other orders.
        const TBeanSpedizione* o =
            ordineConRif(scheda<TFrameNuoviOrdini>().modello->ordiniTab(), QStringLiteral("WEB-0001"));
        QVERIFY(o);
        QCOMPARE(o->cvDbBeanSpedizione.cvDbdest_nome, QStringLiteral("Trattoria Dà Nonna Pinà & Figli"));
        QCOMPARE(o->cvDbBeanSpedizione.cvDbdest_citta, QStringLiteral("Bologna"));
        // Weight 0 is accepted by "Salva", unlike "Salva e stampa" in the next test.
        QCOMPARE(o->cvDbBeanSpedizione.cvDbpeso, 0.0);
        QCOMPARE(o->cvDbBeanSpedizione.cvDbmitt_nome, QStringLiteral("Orvalis Abbigliamento S.r.l."));
    }

    // "Salva e stampa" refuses weight 0; with a weight the order is created,
    // printed and shown in "Invia" with its label opened.
    void salvaEStampaFinisceInInvia()
    {
        const int daInviare = scheda<TFrameInvia>().GetNumeroOrdini();
        bool fatto = false;
        quandoSiApre([&](QWidget* w) {
            auto* f = qobject_cast<TCreazioneNuovoOrdineForm*>(w);
            QVERIFY(f);
            compilaConsegna(*f, QStringLiteral("Ferramenta Ünal"), QStringLiteral("WEB-0002"));
            digita(f->NumberBoxPeso, QStringLiteral("0"));
            QTest::mouseClick(f->BtnSalvaEStampa, Qt::LeftButton);
            // The refusal is compared whole, including the trailing "\n\r". The form stays open
            // with its save button usable, so the operator can fix the weight and retry.
            QCOMPARE(m_interazione->messaggi, QStringList{QStringLiteral("Peso spedizione non valido\n\r")});
            QVERIFY(f->isVisible());
            QVERIFY(f->BtnSalva->isEnabled());
            digita(f->NumberBoxPeso, QStringLiteral("12,35"));
            QTest::mouseClick(f->BtnSalvaEStampa, Qt::LeftButton);
            fatto = true;
        });
        QTest::mouseClick(scheda<TFrameNuoviOrdini>().BtnCreaNuovoOrdine, Qt::LeftButton);
        QVERIFY(fatto);
        // Still one message: the second "Salva e stampa" with weight 12,35 added none.
        QCOMPARE(m_interazione->messaggi.size(), 1);
        // The tab shown after a printed save is index 2, where scheda<TFrameInvia>() counts one
        // order more.
        QCOMPARE(schede()->currentIndex(), 2);
        QCOMPARE(scheda<TFrameInvia>().GetNumeroOrdini(), daInviare + 1);
        const TBeanSpedizione* o = ordineConRif(scheda<TFrameInvia>().modello->ordiniTab(), QStringLiteral("WEB-0002"));
        QVERIFY(o);
        // A non-empty courier reference shows that the order went through printing, not just
        // saving.
        QVERIFY(!o->cvDbBeanSpedizione.cvDbrif_corriere.isEmpty());
        QCOMPARE(o->cvDbBeanSpedizione.cvDbpeso, 12.35);
        // m_documenti records the documents the program opens; exactly one, the label PDF.
        QCOMPARE(m_documenti->aperti().size(), 1);
        QVERIFY(m_documenti->aperti().front().endsWith(QLatin1String(".pdf")));
    }

    // "Copia ordine" and "Crea reso" need exactly one row; the copy keeps
    // the recipient, the return swaps the sides and drops the amounts.
    void copiaEReso()
    {
        // Index 4 is the tab whose frame is TFrameStorico.
        schede()->setCurrentIndex(4);
        TFrameStorico& storico = scheda<TFrameStorico>();
        QVERIFY(!storico.BtnCopiaOrdine->isEnabled());
        // Rows 0 and 1 both ticked means two selected orders, so both copy and return stay
        // disabled.
        cliccaCella(storico.GridOrdini, OrdiniGridModel::ColSelezione, 0);
        cliccaCella(storico.GridOrdini, OrdiniGridModel::ColSelezione, 1);
        QVERIFY(!storico.BtnCopiaOrdine->isEnabled());
        QVERIFY(!storico.BtnCreaReso->isEnabled());
        // Clicking row 1's tick again clears it and leaves one order selected, which is the only
        // case that enables the buttons.
        cliccaCella(storico.GridOrdini, OrdiniGridModel::ColSelezione, 1);
        QVERIFY(storico.BtnCopiaOrdine->isEnabled());
        // Sender, recipient and parcel count are read before any form opens, so the forms are
        // checked against the order's stored values.
        const auto& s = storico.modello->ordiniSelezionati().front()->cvDbBeanSpedizione;
        const QString mittente = s.cvDbmitt_nome, destinatario = s.cvDbdest_nome;
        const int colli = s.cvDbn_colli;

        quandoSiApre([&](QWidget* w) {
            auto* f = qobject_cast<TCreazioneNuovoOrdineForm*>(w);
            QVERIFY(f);
            QCOMPARE(f->pannelloConsegna->EditRagioneSociale->text(), destinatario);
            QCOMPARE(f->pannelloRitiro->EditRagioneSociale->text(), mittente);
            // reject closes the copy untouched, so nothing is saved and no question is asked.
            f->reject();
        });
        QTest::mouseClick(storico.BtnCopiaOrdine, Qt::LeftButton);

        // Counted before the return is created, to check that saving it adds exactly one order.
        const int prima = scheda<TFrameNuoviOrdini>().modello->ordiniTab().size();
        quandoSiApre([&](QWidget* w) {
            auto* f = qobject_cast<TCreazioneNuovoOrdineForm*>(w);
            QVERIFY(f);
            // The return's pickup side holds the original recipient and its delivery side the
            // original sender.
            QCOMPARE(f->pannelloRitiro->EditRagioneSociale->text(), destinatario);
            QCOMPARE(f->pannelloConsegna->EditRagioneSociale->text(), mittente);
            QCOMPARE(f->NumberBoxColli->value(), colli);
            // Cash on delivery goes back to index 0, which disables its amount box; insurance is
            // reset to zero.
            QCOMPARE(f->ComboBoxContrassegno->currentIndex(), 0);
            QVERIFY(!f->NumberBoxImportoContrassegno->isEnabled());
            QCOMPARE(f->NumberBoxImportoAssicurazione->value(), 0.0);
            QTest::mouseClick(f->BtnSalva, Qt::LeftButton);
        });
        QTest::mouseClick(storico.BtnCreaReso, Qt::LeftButton);
        QVERIFY2(m_interazione->messaggi.isEmpty(), qPrintable(messaggi()));
        QCOMPARE(int(scheda<TFrameNuoviOrdini>().modello->ordiniTab().size()), prima + 1);
        QCOMPARE(schede()->currentIndex(), 0);
    }

    // The fixed delivery day: tomorrow becomes two days ahead, a Saturday
    // the next Monday; "Pomeriggio" is sent as "P"; the scheduled delivery
    // shows the customer's own parameter.
    void giornoStabilitoEConsegnaProgrammata_data()
    {
        // giorni is the offset from today set on the date box; attesa is the date the box must
        // hold afterwards.
        QTest::addColumn<int>("giorni");
        QTest::addColumn<QDate>("attesa");
        const QDate oggi = QDate::currentDate();
        // sabato is the first Saturday at least two days from today, found by stepping one day at
        // a time until dayOfWeek() returns 6.
        QDate sabato = oggi.addDays(2);
        while (sabato.dayOfWeek() != 6)
            sabato = sabato.addDays(1);
        // A day one ahead becomes two days ahead, moved to Monday when that falls on a weekend.
        // For example, if today is Thursday, Thursday plus 2 is Saturday, which becomes Monday.
        QTest::newRow("domani") << 1 << regolaGiornoStabilitoAtteso(oggi.addDays(2));
        // A Saturday set directly becomes the Monday two days later.
        QTest::newRow("sabato") << int(oggi.daysTo(sabato)) << sabato.addDays(2);
        // Yesterday gets the same result as tomorrow: two days ahead, off the weekend.
        QTest::newRow("ieri") << -1 << regolaGiornoStabilitoAtteso(oggi.addDays(2));
    }

    // dayOfWeek() runs from 1 for Monday to 7 for Sunday, so only 6 and 7 are moved. A Saturday
    // steps to Sunday and then to Monday; a weekday is returned unchanged.
    static QDate regolaGiornoStabilitoAtteso(QDate d)
    {
        while (d.dayOfWeek() > 5)
            d = d.addDays(1);
        return d;
    }

    void giornoStabilitoEConsegnaProgrammata()
    {
        QFETCH(int, giorni);
        QFETCH(QDate, attesa);
        quandoSiApre([&](QWidget* w) {
            auto* f = qobject_cast<TCreazioneNuovoOrdineForm*>(w);
            QVERIFY(f);
            // casella returns the form's check box for the given service; CONSPROG is the
            // scheduled delivery and GIORNSTAB the fixed day.
            QCheckBox* prog = f->casella(TIdServizioSupplemento::CONSPROG);
            QCheckBox* stabilito = f->casella(TIdServizioSupplemento::GIORNSTAB);
            // The label with the customer's scheduled-delivery parameter is hidden until CONSPROG
            // is ticked.
            QVERIFY(!f->LabelConsegnaProgrammata->isVisible());
            spunta(prog);
            QVERIFY(f->LabelConsegnaProgrammata->isVisible());
            QCOMPARE(f->LabelConsegnaProgrammata->text(), QStringLiteral("lun-am mar-pm mer-am gio-pm ven-am "));
            QVERIFY(!stabilito->isEnabled()); // CONSPROG and GIORNSTAB do not go together
            // Unticking CONSPROG re-enables GIORNSTAB.
            spunta(prog);
            QVERIFY(stabilito->isEnabled());
            spunta(stabilito);
            QVERIFY(f->DateEditGiornoStabilitoConsegna->isVisible());
            // With a fixed day ticked, CONSPIA stays unticked but can be ticked, while RAC is
            // disabled.
            QVERIFY(!f->casella(TIdServizioSupplemento::CONSPIA)->isChecked());
            QVERIFY(f->casella(TIdServizioSupplemento::CONSPIA)->isEnabled());
            QVERIFY(!f->casella(TIdServizioSupplemento::RAC)->isEnabled());
            // Setting the date programmatically applies the day rule at once, unlike typing, which
            // giornoDigitatoCifraPerCifra checks.
            f->DateEditGiornoStabilitoConsegna->setDate(QDate::currentDate().addDays(giorni));
            QCOMPARE(f->DateEditGiornoStabilitoConsegna->date(), attesa);
            // Index 1 of the morning/afternoon box is "Pomeriggio", which reaches the bean as
            // parameter "P".
            f->ComboBoxConsegnaGiornoStabilitoMattinaPomeriggio->setCurrentIndex(1);
            QString errore;
            // FormToBean builds the order without saving it and fills errore on failure; a null
            // result would fail QVERIFY(o).
            const auto o = f->FormToBean(errore);
            QVERIFY(o);
            // Exactly one supplement, because CONSPROG was unticked before GIORNSTAB was ticked.
            QCOMPARE(o->listServiziSupplementi.size(), size_t(1));
            QCOMPARE(o->listServiziSupplementi[0]->cvDbparametro, QStringLiteral("P"));
            // The requested delivery day is stored as a double counting days from 30 December
            // 1899. For example, 1 January 1900 is stored as 2.0.
            QCOMPARE(o->cvDbBeanSpedizione.cvDbdata_richiesta_consegna, double(QDate(1899, 12, 30).daysTo(attesa)));
            // The form's compatibility handling among services writes this begin line to the log
            // that m_documenti->log() reads.
            QVERIFY(m_documenti->log().contains(
                QStringLiteral("TCreazioneNuovoOrdineForm.GestisciCompatibilitaServiziSupplemento - begin")));
            f->reject();
        });
        QTest::mouseClick(scheda<TFrameNuoviOrdini>().BtnCreaNuovoOrdine, Qt::LeftButton);
    }

    // Postcode suggestions: at most 51, in the session's order; city: those
    // that begin with the text first, at most 52; Enter with several does
    // nothing; a province suggestion writes its code; an empty box offers nothing.
    void suggerimentiCapECitta()
    {
        quandoSiApre([&](QWidget* w) {
            auto* f = qobject_cast<TCreazioneNuovoOrdineForm*>(w);
            QVERIFY(f);
            TPannelloIndirizzo& c = *f->pannelloConsegna;
            TPannelloIndirizzo& r = *f->pannelloRitiro;
            // Kept so it can be checked later that choosing a delivery city leaves the pickup
            // postcode unchanged.
            const QString capRitiro = testo(r.ComboEditCap);
            // A postcode takes digits only.
            digita(c.ComboEditCap, QStringLiteral("4a7-1"));
            QCOMPARE(testo(c.ComboEditCap), QStringLiteral("471"));
            digita(c.ComboEditCap, QStringLiteral("1"));
            const QStringList perCap = c.ComboEditCap->voci();
            // A single digit matches many postcodes; the list is cut at 51 entries, each beginning
            // with that digit.
            QCOMPARE(perCap.size(), 51);
            for (const QString& v : perCap)
                QVERIFY(v.startsWith(QLatin1Char('1')));
            QVERIFY(c.ComboEditCap->isListaAperta());
            // Enter with the list open and several entries picks none, so the city stays empty.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QCOMPARE(testo(c.ComboEditCitta), QString());
            // Pasting seven digits keeps five.
            digita(c.ComboEditCap, QStringLiteral("1012199"));
            QCOMPARE(testo(c.ComboEditCap), QStringLiteral("10121"));
            // With the five digits kept, exactly one suggestion is left: postcode and town.
            QCOMPARE(c.ComboEditCap->voci(), QStringList{QStringLiteral("10121 - Torino")});

            digita(c.ComboEditCitta, QStringLiteral("ri"));
            const QStringList perCitta = c.ComboEditCitta->voci();
            QVERIFY(perCitta.size() <= 52);
            QVERIFY(perCitta.contains(QStringLiteral("Rivoli - 10098")));
            // primaInterna is the index of the first suggestion that does not begin with "ri",
            // compared case-insensitively. Every suggestion after it must also not begin with
            // "ri". For example, a list of ["Rivoli - 10098", "Ceriale …"] gives primaInterna 1.
            int primaInterna = -1;
            for (int i = 0; i < perCitta.size(); ++i) {
                const bool inizia = perCitta[i].startsWith(QLatin1String("RI"), Qt::CaseInsensitive);
                if (!inizia && primaInterna < 0)
                    primaInterna = i;
                if (primaInterna >= 0)
                    QVERIFY2(!inizia, qPrintable(perCitta[i]));
            }
            // Greater than 0 means at least one starting match comes first and at least one match
            // inside the name follows.
            QVERIFY(primaInterna > 0);
            digita(c.ComboEditCitta, QStringLiteral("rivol"));
            // Down moves to the first suggestion and Return takes it, which fills city, postcode
            // and province together.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QCOMPARE(testo(c.ComboEditCitta), QStringLiteral("Rivoli"));
            QCOMPARE(testo(c.ComboEditCap), QStringLiteral("10098"));
            QCOMPARE(testo(c.ComboEditProvincia), QStringLiteral("TO"));
            QCOMPARE(testo(r.ComboEditCap), capRitiro); // the other side is left alone

            digita(c.ComboEditProvincia, QStringLiteral("bo"));
            // The province text "bo" matches at least two entries; Down and Return take the first,
            // and the box then holds its two-letter code, not its name.
            QVERIFY(c.ComboEditProvincia->voci().size() >= 2);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QCOMPARE(testo(c.ComboEditProvincia).size(), 2);
            // Clearing the box must leave no suggestions and no open list.
            digita(c.ComboEditProvincia, QString());
            QVERIFY(c.ComboEditProvincia->voci().isEmpty());
            QVERIFY(!c.ComboEditProvincia->isListaAperta());
            digita(c.ComboEditNazione, QStringLiteral("san"));
            // "san" has a single country suggestion; Enter takes it and writes its code.
            QCOMPARE(c.ComboEditNazione->voci().size(), 1);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QCOMPARE(testo(c.ComboEditNazione), QStringLiteral("SM"));
            f->reject();
        });
        QTest::mouseClick(scheda<TFrameNuoviOrdini>().BtnCreaNuovoOrdine, Qt::LeftButton);
    }

    // Every decimal box of the new-order form, typed with "," or ".", with
    // the keypad or pasted: what reaches the server is the number typed; a
    // text that is not one number is refused naming the field, the focus on it.
    void decimaliComeDigitati_data()
    {
        QTest::addColumn<QString>("campo");
        // The input mode is stored as an int and cast back with Immissione(modo), so the enum
        // needs no registered metatype for the data column.
        QTest::addColumn<int>("modo");
        QTest::addColumn<QString>("testo");
        QTest::addColumn<double>("atteso");
        QTest::addColumn<QString>("errore");
        const int dig = int(Immissione::Digitato), tas = int(Immissione::Tastierino), inc = int(Immissione::Incollato);
        const QString peso = QStringLiteral("NumberBoxPeso"), volume = QStringLiteral("NumberBoxVolume"),
                      importo = QStringLiteral("NumberBoxImportoContrassegno"),
                      assicurazione = QStringLiteral("NumberBoxImportoAssicurazione");
        // errore is empty for accepted input. For refused input it is the start of the message
        // expected, and atteso is then unused.
        QTest::newRow("peso virgola") << peso << dig << "2,5" << 2.5 << "";
        QTest::newRow("peso punto") << peso << dig << "2.5" << 2.5 << "";
        QTest::newRow("peso tastierino punto") << peso << tas << "2.5" << 2.5 << "";
        QTest::newRow("peso tastierino virgola") << peso << tas << "2,5" << 2.5 << "";
        // The pasted text loses its surrounding blanks, "." is read as the decimal point and the
        // trailing zero does not matter: " 12.350 " becomes 12.35.
        QTest::newRow("peso incollato") << peso << inc << " 12.350 " << 12.35 << "";
        // A thousands separator is refused rather than guessed: "1.250,5" is not read as 1250.5.
        QTest::newRow("peso migliaia") << peso << dig << "1.250,5" << 0.0
                                       << "Peso (kg): \"1.250,5\" non è un numero valido";
        QTest::newRow("peso due virgole") << peso << inc << "2,5,1" << 0.0
                                          << "Peso (kg): \"2,5,1\" non è un numero valido";
        QTest::newRow("peso con unità") << peso << inc << "2,5 kg" << 0.0
                                        << "Peso (kg): \"2,5 kg\" non è un numero valido";
        // Range is checked as well as format; 1000.5 is just over the weight's limit of 1000.
        QTest::newRow("peso oltre il massimo") << peso << dig << "1000.5" << 0.0
                                               << "Peso (kg): il valore deve essere compreso tra 0 e 1000";
        QTest::newRow("volume virgola") << volume << dig << "0,04" << 0.04 << "";
        QTest::newRow("volume tastierino") << volume << tas << "0.04" << 0.04 << "";
        QTest::newRow("volume incollato") << volume << inc << "0.125" << 0.125 << "";
        QTest::newRow("contrassegno punto") << importo << dig << "12.50" << 12.5 << "";
        QTest::newRow("contrassegno tastierino") << importo << tas << "99999.99" << 99999.99 << "";
        // The cash-on-delivery amount allows at most two decimals, so "12,505" is refused, not
        // rounded.
        QTest::newRow("contrassegno tre decimali") << importo << dig << "12,505" << 0.0
                                                   << "Importo contr.: al massimo 2 decimali";
        // 2582.28 is accepted for insurance, as the row's name says it is the maximum.
        QTest::newRow("assicurazione massimo") << assicurazione << inc << "2582.28" << 2582.28 << "";
        QTest::newRow("assicurazione lettere") << assicurazione << dig << "cento" << 0.0
                                               << "Assicurazione: \"cento\" non è un numero valido";
    }

    void decimaliComeDigitati()
    {
        QFETCH(QString, campo);
        QFETCH(int, modo);
        QFETCH(QString, testo);
        QFETCH(double, atteso);
        QFETCH(QString, errore);
        // Each row saves under its own reference: "DEC-" plus the first 20 characters of the row's
        // tag. For example, "peso tastierino punto" (21 characters) gives "DEC-peso tastierino
        // punt". The truncated tags stay distinct across all rows.
        const QString rif = QStringLiteral("DEC-") + QString::fromLatin1(QTest::currentDataTag()).left(20);
        bool fatto = false;
        quandoSiApre([&](QWidget* w) {
            auto* f = qobject_cast<TCreazioneNuovoOrdineForm*>(w);
            QVERIFY(f);
            compilaConsegna(*f, QStringLiteral("Ferramenta Ünal"), rif);
            // The amount box is disabled at cash-on-delivery index 0, as copiaEReso checks, so
            // another choice is set first to make it editable.
            if (campo == QLatin1String("NumberBoxImportoContrassegno"))
                f->ComboBoxContrassegno->setCurrentIndex(5);
            // The box is found by the object name taken from the row, so each name in the data
            // must match a TCampoDecimale of the form.
            auto* box = f->findChild<TCampoDecimale*>(campo);
            QVERIFY(box);
            immetti(box, testo, Immissione(modo));
            QTest::mouseClick(f->BtnSalva, Qt::LeftButton);
            if (!errore.isEmpty()) {
                QCOMPARE(m_interazione->messaggi.size(), 1);
                QVERIFY2(m_interazione->messaggi.front().startsWith(errore), qPrintable(messaggi()));
                QVERIFY(f->isVisible());
                // The refusal puts the focus back on the faulty box. No other line edit of the
                // form may keep a selection, and the box carries the cvsegnalato property as its
                // highlight.
                QCOMPARE(QApplication::focusWidget(), box);
                QVERIFY(nessunaSelezioneAltrove(f, box));
                QVERIFY(box->property("cvsegnalato").toBool());
                // The form now holds changes, so reject asks before closing; the queued true
                // answers that question with "discard".
                m_interazione->risposte = {true};
                f->reject();
            }
            fatto = true;
        });
        QTest::mouseClick(scheda<TFrameNuoviOrdini>().BtnCreaNuovoOrdine, Qt::LeftButton);
        QVERIFY(fatto);
        const TBeanSpedizione* o = ordineConRif(scheda<TFrameNuoviOrdini>().modello->ordiniTab(), rif);
        if (!errore.isEmpty()) {
            // A refused value must leave no order with this reference on the server.
            QVERIFY(!o);
            return;
        }
        QVERIFY2(m_interazione->messaggi.isEmpty(), qPrintable(messaggi()));
        QVERIFY(o); // as reloaded from the server
        const auto& s = o->cvDbBeanSpedizione;
        // Reads back the field that matches the box that was typed into.
        const double salvato = campo == QLatin1String("NumberBoxPeso")    ? s.cvDbpeso
            : campo == QLatin1String("NumberBoxVolume")                    ? s.cvDbvolume
            : campo == QLatin1String("NumberBoxImportoContrassegno")       ? s.cvDbimporto_contrassegno
                                                                           : s.cvDbimporto_assicurazione;
        QCOMPARE(salvato, atteso);
        // The grid shows it as typed.
        const OrdiniGridModel& m = *scheda<TFrameNuoviOrdini>().modello;
        for (int r = 0; r < m.rowCount(); ++r)
            if (m.listBeanSpedizioneVisualizzati()[size_t(r)] == o) {
                if (campo == QLatin1String("NumberBoxVolume"))
                    QCOMPARE(m.testoCella(OrdiniGridModel::ColVolume, r), QString(testo).replace('.', ',').trimmed());
                if (campo == QLatin1String("NumberBoxPeso"))
                    QCOMPARE(m.testoCella(OrdiniGridModel::ColPeso, r), CvlFormato::numero(atteso));
            }
    }

    // The grid's cells read "Peso" and "Volume" as the forms do.
    void grigliaLeggeComeIModuli()
    {
        TFrameNuoviOrdini& nuovi = scheda<TFrameNuoviOrdini>();
        // The first row's bean is held so its fields can be checked after each cell edit.
        TBeanSpedizione* o = nuovi.modello->listBeanSpedizioneVisualizzati()[0];
        // The grid accepts the full stop as the forms do and shows the value with a comma.
        modificaCella(nuovi.GridOrdini, OrdiniGridModel::ColVolume, QStringLiteral("0.04"));
        QCOMPARE(o->cvDbBeanSpedizione.cvDbvolume, 0.04);
        QCOMPARE(nuovi.modello->testoCella(OrdiniGridModel::ColVolume, 0), QStringLiteral("0,04"));
        const double peso = o->cvDbBeanSpedizione.cvDbpeso;
        modificaCella(nuovi.GridOrdini, OrdiniGridModel::ColPeso, QStringLiteral("1.250,5"));
        // The refused grid text leaves the weight as it was and raises the same message the forms
        // give.
        QCOMPARE(o->cvDbBeanSpedizione.cvDbpeso, peso);
        QVERIFY2(messaggi().contains(QStringLiteral("Peso (kg): \"1.250,5\" non è un numero valido")), qPrintable(messaggi()));
    }

    // Saving a new order while grid edits are pending asks as every command
    // that reloads: "Annulla" keeps the form open and the edit, nothing saved.
    void nuovoOrdineConModificheInSospeso()
    {
        TFrameNuoviOrdini& nuovi = scheda<TFrameNuoviOrdini>();
        const int prima = ordiniNuovi();
        // A grid edit that is not yet applied marks the model as modified, which makes saving the
        // new order ask what to do with it.
        modificaCella(nuovi.GridOrdini, OrdiniGridModel::ColPeso, QStringLiteral("7,5"));
        QVERIFY(nuovi.modello->isOrdiniModificati());
        quandoSiApre([&](QWidget* w) {
            auto* f = qobject_cast<TCreazioneNuovoOrdineForm*>(w);
            QVERIFY(f);
            compilaConsegna(*f, QStringLiteral("Bar Sport"), QStringLiteral("SOSP-1"));
            // m_interazione->scelte queues the answers to the pending-edits question in order.
            // Annulla keeps the form open with nothing saved, and the question is counted once.
            m_interazione->scelte = {Interazione::SceltaModifiche::Annulla};
            QTest::mouseClick(f->BtnSalva, Qt::LeftButton);
            QCOMPARE(m_interazione->domandeModifiche.size(), 1);
            QVERIFY(f->isVisible());
            // Applica applies the grid edit and then saves the order, which closes the form.
            m_interazione->scelte = {Interazione::SceltaModifiche::Applica};
            QTest::mouseClick(f->BtnSalva, Qt::LeftButton);
        });
        QTest::mouseClick(nuovi.BtnCreaNuovoOrdine, Qt::LeftButton);
        // Two questions in all, one for each press of "Salva".
        QCOMPARE(m_interazione->domandeModifiche.size(), 2);
        QVERIFY2(m_interazione->messaggi.isEmpty(), qPrintable(messaggi()));
        QCOMPARE(ordiniNuovi(), prima + 1);
        // After Applica, no grid edits are pending any longer.
        QVERIFY(!nuovi.modello->isOrdiniModificati());
    }

    // The fixed delivery day typed digit by digit: the in-between dates stay
    // as typed; the rule applies on leaving the box. A past day typed moves to
    // the first allowed day then.
    void giornoDigitatoCifraPerCifra_data()
    {
        QTest::addColumn<QDate>("digitato");
        QTest::addColumn<QDate>("atteso");
        const QDate oggi = QDate::currentDate();
        // 26 January of next year, moved off the weekend as regolaGiornoStabilitoAtteso does, is a
        // future weekday and is expected to stay as typed.
        QDate futuro(oggi.year() + 1, 1, 26);
        while (futuro.dayOfWeek() > 5)
            futuro = futuro.addDays(1);
        QTest::newRow("futuro") << futuro << futuro;
        // A past date is expected to move as regolaGiornoStabilito decides from today.
        QTest::newRow("passato") << QDate(2020, 1, 2)
                                 << regolaGiornoStabilito(QDate(2020, 1, 2), QDate::currentDate());
    }

    void giornoDigitatoCifraPerCifra()
    {
        QFETCH(QDate, digitato);
        QFETCH(QDate, atteso);
        quandoSiApre([&](QWidget* w) {
            auto* f = qobject_cast<TCreazioneNuovoOrdineForm*>(w);
            QVERIFY(f);
            spunta(f->casella(TIdServizioSupplemento::GIORNSTAB));
            QDateEdit* data = f->DateEditGiornoStabilitoConsegna;
            QVERIFY(data->isVisible());
            data->setFocus(Qt::TabFocusReason);
            QCOMPARE(QApplication::focusWidget(), data);
            // Typing starts in the day section, so the eight digits fill day, month and year in
            // turn.
            QCOMPARE(data->currentSection(), QDateTimeEdit::DaySection);
            // For example, 2 January 2020 is typed as the eight keys "02012020".
            QString cifre = digitato.toString(QStringLiteral("ddMMyyyy"));
            QList<QDate> intermedie;
            for (const QChar c : cifre) {
                QTest::keyClick(data, char(c.unicode()));
                intermedie << data->date();
            }
            // No rule is applied while typing, so partial dates are not pushed forward; the box
            // holds exactly the date typed.
            QCOMPARE(data->date(), digitato); // nothing moved while typing
            // Tab moves the focus away, and only then is the day rule applied.
            QTest::keyClick(data, Qt::Key_Tab);
            QVERIFY(QApplication::focusWidget() != data);
            QCOMPARE(data->date(), atteso);
            QString errore;
            const auto o = f->FormToBean(errore);
            QVERIFY(o);
            // The bean gets the adjusted day in the same days-from-30-December-1899 form as above.
            QCOMPARE(o->cvDbBeanSpedizione.cvDbdata_richiesta_consegna, double(QDate(1899, 12, 30).daysTo(atteso)));
            // Ticking GIORNSTAB counts as a change, so the close question is answered with discard
            // ahead of time.
            m_interazione->risposte = {true};
            f->reject();
        });
        QTest::mouseClick(scheda<TFrameNuoviOrdini>().BtnCreaNuovoOrdine, Qt::LeftButton);
    }

    // "Copia ordine" of an order whose fixed day is past: the copy has the
    // first allowed day, and the operator is told.
    void copiaConGiornoPassato()
    {
        schede()->setCurrentIndex(4);
        TFrameStorico& storico = scheda<TFrameStorico>();
        // The first stored order is changed in memory only, so the copy starts from a known past
        // fixed day.
        TBeanSpedizione* o = storico.modello->listBeanSpedizioneVisualizzati()[0];
        o->cvDbBeanSpedizione.cvDbid_corriere = 1;
        o->listServiziSupplementi.clear();
        // GIORNSTAB becomes the only supplement, with "P" for afternoon, as the form writes it.
        auto g = std::make_unique<TCvDbBeanspedizione_servizio_supplemento>();
        g->setCvDbid_servizio_supplemento(int(TIdServizioSupplemento::GIORNSTAB));
        g->setCvDbparametro(QStringLiteral("P"));
        o->listServiziSupplementi.push_back(std::move(g));
        // 4 March 2025 is written as a day count from 30 December 1899.
        o->cvDbBeanSpedizione.cvDbdata_richiesta_consegna = double(QDate(1899, 12, 30).daysTo(QDate(2025, 3, 4)));
        const QDate atteso = regolaGiornoStabilito(QDate(2025, 3, 4), QDate::currentDate());
        // A click on the recipient cell selects that row and enables "Copia ordine".
        cliccaCella(storico.GridOrdini, OrdiniGridModel::ColDestinatario, 0);
        QVERIFY(storico.BtnCopiaOrdine->isEnabled());
        quandoSiApre([&](QWidget* w) {
            auto* f = qobject_cast<TCreazioneNuovoOrdineForm*>(w);
            QVERIFY(f);
            QVERIFY(f->casella(TIdServizioSupplemento::GIORNSTAB)->isChecked());
            QCOMPARE(f->DateEditGiornoStabilitoConsegna->date(), atteso);
            // Index 1 corresponds to the stored "P".
            QCOMPARE(f->ComboBoxConsegnaGiornoStabilitoMattinaPomeriggio->currentIndex(), 1);
            f->reject(); // nothing changed since it opened: no question
        });
        QTest::mouseClick(storico.BtnCopiaOrdine, Qt::LeftButton);
        QCOMPARE(m_interazione->messaggi.size(), 1);
        // The single message names both the old day and the new one in dd/MM/yyyy form.
        QVERIFY2(m_interazione->messaggi.front().contains(QStringLiteral("04/03/2025"))
                     && m_interazione->messaggi.front().contains(atteso.toString(QStringLiteral("dd/MM/yyyy"))),
                 qPrintable(messaggi()));
        QVERIFY(m_interazione->domande.isEmpty());
    }

    // Escape with changes asks before discarding them; without changes it closes.
    void escapeConModificheChiede()
    {
        quandoSiApre([&](QWidget* w) {
            auto* f = qobject_cast<TCreazioneNuovoOrdineForm*>(w);
            QVERIFY(f);
            digita(f->pannelloConsegna->EditRagioneSociale, QStringLiteral("Bar Centrale"));
            // The queued false declines to discard, so Escape leaves the form open with its
            // changes.
            m_interazione->risposte = {false};
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            QCOMPARE(m_interazione->domande, QStringList{QStringLiteral("Chiudere senza salvare le modifiche?")});
            QVERIFY(f->isVisible());
            m_interazione->risposte = {true};
            // With true, the second Escape closes the form.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            QVERIFY(!f->isVisible());
        });
        QTest::mouseClick(scheda<TFrameNuoviOrdini>().BtnCreaNuovoOrdine, Qt::LeftButton);
        // Both Escapes asked, so there are two questions.
        QCOMPARE(m_interazione->domande.size(), 2);
        // Cleared so the second form's untouched close can be checked for asking nothing.
        m_interazione->domande.clear();
        quandoSiApre([&](QWidget* w) {
            QTest::keyClick(w, Qt::Key_Escape);
            QVERIFY(!w->isVisible());
        });
        QTest::mouseClick(scheda<TFrameNuoviOrdini>().BtnCreaNuovoOrdine, Qt::LeftButton);
        QVERIFY(m_interazione->domande.isEmpty());
    }

    // Every form and dialog is usable on 1280x720 and at 200% on 1920x1080
    // (960x540 of room): none asks for more, the save buttons stay in sight
    // and the services scroll into view; the window opens within the screen.
    void finestreSuSchermoPiccolo_data()
    {
        QTest::addColumn<QSize>("schermo");
        // Each size is the screen less 16 in width and 2 × 40 in height. For example, 1280x720
        // gives 1264x640 and 960x540 gives 944x460.
        QTest::newRow("1280x720") << QSize(1280 - 16, 720 - 40 - 40);
        QTest::newRow("1366x768") << QSize(1366 - 16, 768 - 40 - 40);
        QTest::newRow("1920x1080 al 200%") << QSize(960 - 16, 540 - 40 - 40);
    }

    void finestreSuSchermoPiccolo()
    {
        QFETCH(QSize, schermo);
        // A widget fits when the larger of its size hint and its set minimum fits the room, and
        // its current size fits its screen's available area.
        auto entra = [&](QWidget* w) {
            const QSize minimo = w->minimumSizeHint().expandedTo(w->minimumSize());
            QVERIFY2(minimo.width() <= schermo.width() && minimo.height() <= schermo.height(),
                     qPrintable(QStringLiteral("%1: %2x%3").arg(w->metaObject()->className()).arg(minimo.width()).arg(minimo.height())));
            const QRect area = w->screen()->availableGeometry();
            QVERIFY(w->width() <= area.width() && w->height() <= area.height());
        };
        const QRect area = m_form->screen()->availableGeometry();
        // The main window's frame width and height must fit the available area it opened in.
        QVERIFY(m_form->frameGeometry().width() <= area.width() && m_form->height() <= area.height());
        quandoSiApre([&](QWidget* w) {
            auto* f = qobject_cast<TCreazioneNuovoOrdineForm*>(w);
            QVERIFY(f);
            entra(f);
            // Shrunk to the room so the check below sees the buttons and services at the tightest
            // size.
            f->resize(schermo);
            QApplication::processEvents();
            for (QPushButton* b : {f->BtnSalva, f->BtnSalvaEStampa}) {
                QVERIFY(b->isVisible());
                // Each save button must lie wholly inside the form, not clipped at its edge.
                QVERIFY(f->rect().contains(QRect(b->mapTo(f, QPoint(0, 0)), b->size())));
            }
            auto* scorrimento = f->findChild<QScrollArea*>(QStringLiteral("ScorrimentoModulo"));
            QVERIFY(scorrimento);
            for (QCheckBox* c : f->CheckServizi) {
                // Every service check box must be reachable by scrolling: after
                // ensureWidgetVisible, it overlaps the viewport.
                scorrimento->ensureWidgetVisible(c);
                const QRect r(c->mapTo(scorrimento->viewport(), QPoint(0, 0)), c->size());
                QVERIFY2(scorrimento->viewport()->rect().intersects(r), qPrintable(c->text()));
            }
            // Suggestions wide enough to tell two towns of one postcode apart.
            QComboBox* cap = f->pannelloConsegna->ComboEditCap;
            const int voce = cap->fontMetrics().horizontalAdvance(QStringLiteral("47121 - Vecchiazzano"));
            // The postcode popup must be wider than a sample entry of postcode and town.
            QVERIFY(cap->lineEdit()->completer()->popup()->minimumWidth() > voce);
            // A nested handler catches the address book that the button opens; it is registered
            // before that click, just as the outer one is.
            quandoSiApre([&](QWidget* book) {
                entra(book);
                book->close();
            });
            QTest::mouseClick(f->pannelloConsegna->BtnApriAddressBook, Qt::LeftButton);
            // The form was only resized and no fields were typed, and it is closed with reject.
            f->reject();
        });
        QTest::mouseClick(scheda<TFrameNuoviOrdini>().BtnCreaNuovoOrdine, Qt::LeftButton);
        // These two dialogs are built directly with the main window as parent and measured without
        // being opened by a click.
        TImportaOrdiniForm importa(m_form.get());
        entra(&importa);
        TAnagraficaForm anagrafica(TipoRubrica::Mittenti, VoceRubrica{}, false, m_form.get());
        entra(&anagrafica);
    }
};

// QTEST_MAIN creates the application and runs each private slot in turn, with init and cleanup
// around every test and data row.
QTEST_MAIN(OrdineFormTest)
#include "ordineform_test.moc"
