// The address books opened from the order forms against the dev server: an
// entry edited, a side saved as a new sender, found, applied and deleted.

#include "moduliordine.h"

// Test class run by Qt Test, which calls init before and cleanup after each test function and each
// data row. The helpers these tests use (quandoSiApre, cliccaCella, digita, m_interazione) come
// from BancoModuli.
class RubricaTest : public QObject, public BancoModuli {
    Q_OBJECT

private slots:
    // Each test function and each data row starts from freshly opened forms, so an entry edited in
    // one row does not carry over to the next.
    void init() { avviaModuli(); }
    void cleanup() { chiudiModuli(); }

    // "Modifica" in both books, through the windows against the dev server:
    // the entry is found by the id the form sends and the change is listed.
    void modificaVoceRubrica_data()
    {
        // A single bool column. True drives the pickup panel and the sender book. False drives the
        // delivery panel and the recipient book.
        QTest::addColumn<bool>("mittenti");
        QTest::newRow("mittenti") << true;
        QTest::newRow("destinatari") << false;
    }

    void modificaVoceRubrica()
    {
        QFETCH(bool, mittenti);
        // Each quandoSiApre handler is set up before the click further down that opens its window.
        // That is why the opening clicks come last in every block.
        quandoSiApre([&](QWidget* w) {
            auto* f = qobject_cast<TCreazioneNuovoOrdineForm*>(w);
            QVERIFY(f);
            // The panel picks the book: the pickup side opens the senders and the delivery side
            // opens the recipients.
            TPannelloIndirizzo& p = mittenti ? *f->pannelloRitiro : *f->pannelloConsegna;
            quandoSiApre([&](QWidget* w2) {
                auto* book = qobject_cast<TAddressBookForm*>(w2);
                QVERIFY(book);
                // The test needs the demo data to hold at least one entry in the book, because row
                // 0 is edited.
                QVERIFY(book->modello->rowCount() > 0);
                // A copy is held so the name, city and id stay comparable after the save changes
                // the model's list.
                const VoceRubrica prima = book->modello->voci()[0];
                // Headers read whole in their bold font.
                for (int c = 1; c < RubricaModel::NumeroColonne; ++c) {
                    QFont grassetto = book->GridAnagrafiche->horizontalHeader()->font();
                    grassetto.setBold(true);
                    QVERIFY(book->GridAnagrafiche->columnWidth(c)
                            >= QFontMetrics(grassetto).horizontalAdvance(RubricaModel::intestazione(c)) + 10);
                }
                // Ticking the selection box on row 0 is what enables "Modifica".
                cliccaCella(book->GridAnagrafiche, RubricaModel::ColSelezione, 0);
                QVERIFY(book->BtnModifica->isEnabled());
                quandoSiApre([&](QWidget* w3) {
                    auto* scheda = qobject_cast<TAnagraficaForm*>(w3);
                    QVERIFY(scheda);
                    QCOMPARE(scheda->windowTitle(),
                             mittenti ? QStringLiteral("Modifica mittente") : QStringLiteral("Modifica destinatario"));
                    QCOMPARE(scheda->EditRagioneSociale->text(), prima.campi.nome);
                    // Only the phone is changed. The name and city are compared afterwards to show
                    // the other fields survive the save.
                    digita(scheda->EditTelefono, QStringLiteral("+39 0541 771234"));
                    QTest::mouseClick(scheda->BtnSalva, Qt::LeftButton);
                });
                QTest::mouseClick(book->BtnModifica, Qt::LeftButton);
                // m_interazione->messaggi collects the messages the windows show, so an empty list
                // means the save raised no error.
                QVERIFY2(m_interazione->messaggi.isEmpty(), qPrintable(messaggi()));
                bool trovata = false;
                // The entry is found by id, not by row, since its row may change after the save.
                for (const VoceRubrica& v : book->modello->voci())
                    if (v.id == prima.id) {
                        trovata = true;
                        QCOMPARE(v.campi.telefono, QStringLiteral("+39 0541 771234"));
                        QCOMPARE(v.campi.nome, prima.campi.nome);
                        QCOMPARE(v.campi.citta, prima.campi.citta);
                    }
                // Fails if no entry with the old id remains, for example if the save created a new
                // entry instead of updating this one.
                QVERIFY(trovata);
                book->close();
            });
            QTest::mouseClick(p.BtnApriAddressBook, Qt::LeftButton);
            // The order form is closed without creating an order.
            f->reject();
        });
        // The new-orders tab button opens the order form, and the handler above takes over from
        // there.
        QTest::mouseClick(scheda<TFrameNuoviOrdini>().BtnCreaNuovoOrdine, Qt::LeftButton);
        QVERIFY2(m_interazione->messaggi.isEmpty(), qPrintable(messaggi()));
    }

    // Enter in "Ragione Sociale" opens the recipient book on the typed text;
    // the chosen entry fills the side. The pickup side is saved as a new
    // sender, found in the sender book, checked and deleted.
    void rubricaAndataERitorno()
    {
        // The sender created and then deleted. The spaces typed before it check that the card
        // receives the trimmed name.
        const QString nuovo = QStringLiteral("Magazzino Ovest Orvalis");
        quandoSiApre([&](QWidget* w) {
            auto* f = qobject_cast<TCreazioneNuovoOrdineForm*>(w);
            QVERIFY(f);
            TPannelloIndirizzo& c = *f->pannelloConsegna;
            TPannelloIndirizzo& r = *f->pannelloRitiro;
            quandoSiApre([&](QWidget* w2) {
                auto* book = qobject_cast<TAddressBookForm*>(w2);
                QVERIFY(book);
                QCOMPARE(book->windowTitle(), QStringLiteral("Address book destinatari"));
                // The book opens already searching for the typed text, and the demo data holds one
                // match.
                QCOMPARE(book->EditCerca->text(), QStringLiteral("Giulia"));
                QCOMPARE(book->modello->rowCount(), 1);
                // The button reads "Chiudi" while nothing is chosen. A click on the name column,
                // not the check column, chooses the row and turns it to "Seleziona".
                QCOMPARE(book->BtnSelezionaChiudi->text(), QStringLiteral("Chiudi"));
                cliccaCella(book->GridAnagrafiche, RubricaModel::ColNome, 0);
                QCOMPARE(book->BtnSelezionaChiudi->text(), QStringLiteral("Seleziona"));
                QVERIFY(book->BtnModifica->isEnabled());
                QTest::mouseClick(book->BtnSelezionaChiudi, Qt::LeftButton);
            });
            digita(c.EditRagioneSociale, QStringLiteral("Giulia"));
            // Return goes to the focused widget, which is expected to be the field just typed
            // into.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QCOMPARE(c.EditRagioneSociale->text(), QStringLiteral("Giulia Bianchi"));
            QCOMPARE(testo(c.ComboEditCitta), QStringLiteral("Torino"));

            digita(r.EditRagioneSociale, QStringLiteral("  ") + nuovo);
            digita(r.EditTelefono, QStringLiteral(" 02 1234 "));
            quandoSiApre([&](QWidget* w2) {
                auto* scheda = qobject_cast<TAnagraficaForm*>(w2);
                QVERIFY(scheda);
                QCOMPARE(scheda->windowTitle(), QStringLiteral("Nuovo mittente"));
                QCOMPARE(scheda->EditRagioneSociale->text(), nuovo);
                // The surrounding spaces typed into the phone field are gone on the card.
                QCOMPARE(scheda->EditTelefono->text(), QStringLiteral("02 1234"));
                QTest::mouseClick(scheda->BtnSalva, Qt::LeftButton);
            });
            QTest::mouseClick(r.BtnSalvaAnagrafica, Qt::LeftButton);
            QCOMPARE(r.EditRagioneSociale->text(), nuovo);

            quandoSiApre([&](QWidget* w2) {
                auto* book = qobject_cast<TAddressBookForm*>(w2);
                QVERIFY(book);
                QCOMPARE(book->windowTitle(), QStringLiteral("Address book mittenti"));
                // Three entries: the new sender plus two others already in the book.
                QCOMPARE(book->modello->rowCount(), 3);
                // -1 marks "not found", and the loop keeps the last row whose name matches.
                int riga = -1;
                for (int i = 0; i < book->modello->rowCount(); ++i)
                    if (book->modello->voci()[size_t(i)].campi.nome == nuovo)
                        riga = i;
                QVERIFY(riga >= 0);
                // "Elimina" stays disabled until at least one entry is ticked.
                QVERIFY(!book->BtnElimina->isEnabled());
                cliccaCella(book->GridAnagrafiche, RubricaModel::ColSelezione, riga);
                QVERIFY(book->BtnElimina->isEnabled());
                // A new search keeps the check on the entry, wherever it now sits.
                digita(book->EditCerca, QStringLiteral("Magazzino"));
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                QCOMPARE(book->modello->rowCount(), 1);
                QVERIFY(book->modello->isSelezionata(0));
                // Answers to the next confirmations, in order: No leaves the entry in place, then
                // Yes deletes it.
                m_interazione->risposte = {false, true};
                QTest::mouseClick(book->BtnElimina, Qt::LeftButton);
                QCOMPARE(book->modello->rowCount(), 1);
                QTest::mouseClick(book->BtnElimina, Qt::LeftButton);
                // Both clicks asked the same question, one per attempt.
                QCOMPARE(m_interazione->domande,
                         (QStringList{QStringLiteral("Eliminare i mittenti selezionati?"),
                                      QStringLiteral("Eliminare i mittenti selezionati?")}));
                QCOMPARE(book->modello->rowCount(), 0);
                // Escape closes the book without choosing, so the pickup side keeps the new
                // sender.
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            });
            QTest::mouseClick(r.BtnApriAddressBook, Qt::LeftButton);
            QCOMPARE(r.EditRagioneSociale->text(), nuovo); // nothing chosen, nothing changed
            f->reject();
        });
        QTest::mouseClick(scheda<TFrameNuoviOrdini>().BtnCreaNuovoOrdine, Qt::LeftButton);
        QVERIFY2(m_interazione->messaggi.isEmpty(), qPrintable(messaggi()));
    }
};

QTEST_MAIN(RubricaTest)
#include "rubrica_test.moc"
