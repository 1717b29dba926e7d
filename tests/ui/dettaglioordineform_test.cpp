// The detail form of an existing order against the dev server: one changed
// field sent alone, the read-only view, values left as stored, the courier's
// field sizes in both forms.

#include "moduliordine.h"

class DettaglioOrdineFormTest : public QObject, public BancoModuli {
    Q_OBJECT

private slots:
    void init() { avviaModuli(); }
    void cleanup() { chiudiModuli(); }

    // The detail form of a new order: only the changed field is assigned;
    // saving stores it and the grid shows the saved value.
    void dettaglioModificaUnCampo()
    {
        TFrameNuoviOrdini& nuovi = scheda<TFrameNuoviOrdini>();
        const TBeanSpedizione* ordine = nuovi.modello->listBeanSpedizioneVisualizzati()[0];
        const int id = ordine->cvDbBeanSpedizione.cvDbid_spedizione;
        const QString nome = ordine->cvDbBeanSpedizione.cvDbdest_nome;
        bool fatto = false;
        quandoSiApre([&](QWidget* w) {
            auto* f = qobject_cast<TDettaglioOrdineForm*>(w);
            QVERIFY(f);
            QVERIFY(f->windowTitle().startsWith(QLatin1String("Modifica ordine ")));
            QCOMPARE(f->EditSpedizioneNumero->text(), QString::number(id));
            QVERIFY(f->EditSpedizioneNumero->isReadOnly());
            QVERIFY(f->BtnSalva->isVisible());
            digita(f->pannelloConsegna->EditTelefono, QStringLiteral("  0549 123456 "));
            const auto inviato = f->FormToBean();
            const auto& s = inviato->cvDbBeanSpedizione;
            QVERIFY(s.assigneddest_telefono);
            QCOMPARE(s.cvDbdest_telefono, QStringLiteral("0549 123456"));
            for (bool assegnato : {s.assigneddest_nome, s.assigneddest_cap, s.assignedmitt_nome, s.assignedrif_cliente,
                                   s.assignedn_colli, s.assignedid_cliente, s.assignedid_spedizione})
                QVERIFY(!assegnato);
            QCOMPARE(s.cvDbid_spedizione, id);
            QTest::mouseClick(f->BtnSalva, Qt::LeftButton);
            fatto = true;
        });
        doppioClic(nuovi.GridOrdini, OrdiniGridModel::ColDestinatario, 0);
        QVERIFY(fatto);
        QVERIFY2(m_interazione->messaggi.isEmpty(), qPrintable(messaggi()));
        bool trovato = false;
        for (const TBeanSpedizione* o : scheda<TFrameNuoviOrdini>().modello->ordiniTab())
            if (o->cvDbBeanSpedizione.cvDbid_spedizione == id) {
                trovato = true;
                QCOMPARE(o->cvDbBeanSpedizione.cvDbdest_telefono, QStringLiteral("0549 123456"));
                QCOMPARE(o->cvDbBeanSpedizione.cvDbdest_nome, nome);
            }
        QVERIFY(trovato);
    }

    // From "Storico" the form is read-only: no save buttons, read-only styles,
    // every service box disabled; the map still opens, its query encoded.
    void dettaglioSolaLettura()
    {
        schede()->setCurrentIndex(4);
        TFrameStorico& storico = scheda<TFrameStorico>();
        QVERIFY(storico.GetNumeroOrdini() > 0);
        const TBeanSpedizione* ordine = storico.modello->listBeanSpedizioneVisualizzati()[0];
        const auto& s = ordine->cvDbBeanSpedizione;
        bool fatto = false;
        quandoSiApre([&](QWidget* w) {
            auto* f = qobject_cast<TDettaglioOrdineForm*>(w);
            QVERIFY(f);
            QString atteso = QStringLiteral("Dettaglio ordine ") + s.cvDbrif_ordine_cliente;
            if (!s.cvDbrif_cliente.isEmpty())
                atteso += (s.cvDbrif_ordine_cliente.isEmpty() ? QString() : QStringLiteral(" - ")) + s.cvDbrif_cliente;
            QCOMPARE(f->windowTitle(), atteso);
            QVERIFY(!f->BtnSalva->isVisible());
            QVERIFY(!f->BtnSalvaEStampa->isVisible());
            QVERIFY(f->pannelloConsegna->EditRagioneSociale->isReadOnly());
            QCOMPARE(f->pannelloConsegna->EditRagioneSociale->property("cvstile").toString(),
                     QString::fromLatin1(Stile::kEditReadOnly));
            QVERIFY(!f->pannelloConsegna->ComboEditCap->isEnabled());
            QVERIFY(f->NumberBoxPeso->isReadOnly());
            QVERIFY(!f->ComboBoxContrassegno->isEnabled());
            for (QCheckBox* c : f->CheckServizi)
                QVERIFY(!c->isEnabled());
            QCOMPARE(f->pannelloConsegna->EditRagioneSociale->text(), s.cvDbdest_nome);
            QTest::mouseClick(f->pannelloConsegna->BtnAggiornaMappa, Qt::LeftButton);
            f->reject();
            fatto = true;
        });
        doppioClic(storico.GridOrdini, OrdiniGridModel::ColDestinatario, 0);
        QVERIFY(fatto);
        QCOMPARE(m_interazione->aperti.size(), 1);
        QVERIFY(m_interazione->aperti.front().startsWith(QLatin1String("https://www.google.com/maps?q=")));
        QVERIFY(!m_interazione->aperti.front().contains(QLatin1Char(' ')));
    }

    // The detail form leaves alone what the operator did not touch: a stored
    // weight of 1,2345 kg shows whole and stays so after a save that changed
    // the telephone only; a volume stored by the old single-precision boxes
    // (0.0399999991059303) shows as it was typed, 0,04, and is not rewritten.
    void dettaglioNonArrotondaIValoriNonToccati()
    {
        TFrameNuoviOrdini& nuovi = scheda<TFrameNuoviOrdini>();
        const int id = nuovi.modello->listBeanSpedizioneVisualizzati()[0]->cvDbBeanSpedizione.cvDbid_spedizione;
        const int riga = rigaDopoModifica(id, [](TCvDbBeanspedizione& s) {
            s.setCvDbpeso(1.2345);
            s.setCvDbvolume(double(0.04f));
            s.setCvDbimporto_assicurazione(12.345);
        });
        QVERIFY(riga >= 0);
        QCOMPARE(nuovi.modello->testoCella(OrdiniGridModel::ColVolume, riga), QStringLiteral("0,04"));
        quandoSiApre([&](QWidget* w) {
            auto* f = qobject_cast<TDettaglioOrdineForm*>(w);
            QVERIFY(f);
            QCOMPARE(f->NumberBoxPeso->text(), QStringLiteral("1,2345"));
            QCOMPARE(f->NumberBoxVolume->text(), QStringLiteral("0,04"));
            QCOMPARE(f->NumberBoxImportoAssicurazione->text(), QStringLiteral("12,345"));
            digita(f->pannelloConsegna->EditTelefono, QStringLiteral("0549 999999"));
            const auto inviato = f->FormToBean();
            QVERIFY(!inviato->cvDbBeanSpedizione.assignedpeso);
            QVERIFY(!inviato->cvDbBeanSpedizione.assignedvolume);
            QTest::mouseClick(f->BtnSalva, Qt::LeftButton);
        });
        doppioClic(nuovi.GridOrdini, OrdiniGridModel::ColDestinatario, riga);
        QVERIFY2(m_interazione->messaggi.isEmpty(), qPrintable(messaggi()));
        for (const TBeanSpedizione* o : scheda<TFrameNuoviOrdini>().modello->ordiniTab())
            if (o->cvDbBeanSpedizione.cvDbid_spedizione == id) {
                QCOMPARE(o->cvDbBeanSpedizione.cvDbpeso, 1.2345);
                QVERIFY(o->cvDbBeanSpedizione.cvDbvolume == double(0.04f));
                QCOMPARE(o->cvDbBeanSpedizione.cvDbimporto_assicurazione, 12.345);
                QCOMPARE(o->cvDbBeanSpedizione.cvDbdest_telefono, QStringLiteral("0549 999999"));
            }
    }

    // Both forms take the courier's sizes: typing stops at 40 characters in
    // "Ragione sociale" of the detail form too, address line 2 is disabled and
    // looks it; a stored 74-character name shows whole, marked, and the save
    // names it and puts the focus on it.
    void limitiUgualiNeiDueModuli()
    {
        TFrameNuoviOrdini& nuovi = scheda<TFrameNuoviOrdini>();
        const int id = nuovi.modello->listBeanSpedizioneVisualizzati()[0]->cvDbBeanSpedizione.cvDbid_spedizione;
        const QString lungo =
            QStringLiteral("Società Cooperativa Agricola Produttori Ortofrutticoli dell'Emilia Orientale");
        QVERIFY(lungo.size() > 70);
        const int riga = rigaDopoModifica(id, [&](TCvDbBeanspedizione& s) { s.setCvDbdest_nome(lungo); });
        QVERIFY(riga >= 0);
        quandoSiApre([&](QWidget* w) {
            auto* f = qobject_cast<TDettaglioOrdineForm*>(w);
            QVERIFY(f);
            QLineEdit* nome = f->pannelloConsegna->EditRagioneSociale;
            QCOMPARE(nome->text(), lungo);
            QVERIFY(nome->property("cvsegnalato").toBool());
            QVERIFY(!f->pannelloConsegna->EditIndirizzo2->isEnabled());
            const QPalette p = f->pannelloConsegna->EditIndirizzo2->palette();
            QVERIFY(p.color(QPalette::Disabled, QPalette::Base) != p.color(QPalette::Active, QPalette::Base));
            QTest::mouseClick(f->BtnSalva, Qt::LeftButton);
            QCOMPARE(m_interazione->messaggi,
                     QStringList{
                         QStringLiteral("Ragione Sociale (Consegna): %1 caratteri, al massimo 40").arg(lungo.size())});
            QCOMPARE(QApplication::focusWidget(), nome);
            QVERIFY(nessunaSelezioneAltrove(f, nome));
            m_interazione->messaggi.clear();
            // Typing stops at the limit.
            digita(nome, QStringLiteral("Cooperativa Ortofrutticola Emiliana dei Colli Bolognesi"));
            QCOMPARE(nome->text().size(), 40);
            QVERIFY(!nome->property("cvsegnalato").toBool());
            QTest::mouseClick(f->BtnSalva, Qt::LeftButton);
        });
        doppioClic(nuovi.GridOrdini, OrdiniGridModel::ColDestinatario, riga);
        QVERIFY2(m_interazione->messaggi.isEmpty(), qPrintable(messaggi()));
    }
};

QTEST_MAIN(DettaglioOrdineFormTest)
#include "dettaglioordineform_test.moc"
