// "Consegna al corriere" against the dev server: a shipment of fourteen
// parcels printed for the day, scanned as a barcode scanner types (the code,
// then Enter, into the focused field).

#include "support/finestre.h"

#include "support/cli.h"
#include "support/strumentipdf.h"
#include "ui/consegnacorriereform.h"
#include "ui/frameinvia.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>

namespace {

// The client reference written into the order JSON, then used to find the new shipment among the
// window's rows and inside the expected messages.
const QString kRif = QStringLiteral("SP-CONSEGNA-14");

// The parcel codes of a shipment as the window knows them.
QStringList codiciDi(const TBeanSpedizione& o)
{
    QStringList l;
    for (const auto& c : o.cvDbBeanSpedizione.listcollo)
        l << c->cvDbtracking_number.trimmed();
    return l;
}

// The real Yes/No box of the desktop, answered with a click as a person does.
class ConBoxVeri {
public:
    explicit ConBoxVeri(Interazione* registrata) : m_registrata(registrata) { setInterazione(nullptr); }
    ~ConBoxVeri() { setInterazione(m_registrata); }

private:
    Interazione* m_registrata;
};

} // namespace

class ConsegnaTest : public QObject, public BancoFinestre {
    Q_OBJECT

private slots:
    // Qt Test runs these around every test function, so each one gets a freshly started bench, and
    // the bench is closed even after a failed check.
    void init() { avviaBanco(); }
    void cleanup() { chiudiBanco(); }

    void scansioniDaTastiera()
    {
        // The fourteen-parcel shipment, created and printed with the command-line tool.
        QTemporaryDir cartella;
        CorvaneCli cli;
        cli.documenti(cartella.path()).modelliSorgente().password(QStringLiteral("demo2026"));
        QCOMPARE(cli.esegui({"login", "--server", url(), "--user", "demo"}).codice, 0);
        const QJsonObject ordine{{"mitt_nome", "Orvalis Abbigliamento S.r.l."},
                                 {"mitt_indirizzo1", "Via Alessandro Volta 18"},
                                 {"mitt_cap", "20121"},
                                 {"mitt_citta", "Milano"},
                                 {"mitt_provincia", "MI"},
                                 {"mitt_nazione", "IT"},
                                 {"dest_nome", "Trattoria Dell'Àncora di Nicolò Sciascia"},
                                 {"dest_indirizzo1", "Località Prà di Sopra 1"},
                                 {"dest_cap", "40121"},
                                 {"dest_citta", "Bologna"},
                                 {"dest_provincia", "BO"},
                                 {"dest_nazione", "IT"},
                                 {"rif_cliente", kRif},
                                 {"n_colli", 14},
                                 {"peso", 987.65}};
        const QString json = cartella.filePath(QStringLiteral("ordine.json"));
        QFile f(json);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QJsonDocument(ordine).toJson());
        f.close();
        const QStringList cliente = {QStringLiteral("--customer"), QStringLiteral("ORVALIS")};
        // orders new prints the new shipment's id on standard output, and confirm and labels print
        // then take that id.
        EsecuzioneCli e = cli.esegui(QStringList{"orders", "new", "--json", json, "--yes"} + cliente);
        QVERIFY2(e.codice == 0, qPrintable(e.err));
        const QString id = e.out.trimmed();
        QCOMPARE(cli.esegui(QStringList{"orders", "confirm", id} + cliente).codice, 0);
        e = cli.esegui(QStringList{"labels", "print", id, "--format", "A4_4", "--yes"} + cliente);
        QVERIFY2(e.codice == 0, qPrintable(e.err));

        // The scheda<TFrameInvia> call below expects the tab clicked at index 2 to be the
        // TFrameInvia frame.
        QVERIFY(apriMainForm(QStringLiteral("ORVALIS")));
        cliccaScheda(schede(), 2);
        TFrameInvia& invia = scheda<TFrameInvia>();
        const auto& righe = invia.modello->listBeanSpedizioneVisualizzati();
        const auto nostra = std::find_if(righe.begin(), righe.end(), [](const TBeanSpedizione* o) {
            return o->cvDbBeanSpedizione.cvDbrif_cliente == kRif;
        });
        QVERIFY(nostra != righe.end());
        // Three distinct rows are needed: ours, another one to select with it, and one left
        // unselected.
        QVERIFY(righe.size() >= 3);
        const int rigaNostra = int(nostra - righe.begin());
        // The other row is 0, or 1 when ours is 0. The leftover row is the lowest index that is
        // neither, so ours at 0 gives 1 and 2, and ours at 3 gives 0 and 1.
        const int rigaAltra = rigaNostra == 0 ? 1 : 0;
        int rigaRimasta = 0;
        while (rigaRimasta == rigaNostra || rigaRimasta == rigaAltra)
            ++rigaRimasta;
        const QStringList nostri = codiciDi(**nostra);
        const QStringList altri = codiciDi(*righe[size_t(rigaAltra)]);
        const TBeanSpedizione& rimasta = *righe[size_t(rigaRimasta)];
        // The expected message names the leftover shipment by its trimmed client reference, or by
        // its id when that reference is blank.
        const QString rimastaNome = rimasta.cvDbBeanSpedizione.cvDbrif_cliente.trimmed().isEmpty()
            ? QString::number(rimasta.cvDbBeanSpedizione.cvDbid_spedizione)
            : rimasta.cvDbBeanSpedizione.cvDbrif_cliente.trimmed();
        QCOMPARE(nostri.size(), 14);
        // Both selected shipments count: with three parcels in the other one, totale is 17.
        const int totale = int(nostri.size() + altri.size());

        // Two shipments selected: the window checks those, the third stays behind.
        cliccaCella(invia.GridOrdini, OrdiniGridModel::ColSelezione, rigaNostra);
        cliccaCella(invia.GridOrdini, OrdiniGridModel::ColSelezione, rigaAltra);
        QVERIFY(invia.BtnConsegnaCorriere->isEnabled());
        QTest::mouseClick(invia.BtnConsegnaCorriere, Qt::LeftButton);
        // The form is looked up as the active modal widget. The QPointer turns null when the form
        // object is destroyed, and the last check of the test waits for that.
        QTRY_VERIFY(qobject_cast<TConsegnaCorriereForm*>(QApplication::activeModalWidget()));
        const QPointer<TConsegnaCorriereForm> form =
            qobject_cast<TConsegnaCorriereForm*>(QApplication::activeModalWidget());
        // As quandoSiApre does: the offscreen platform does not activate a new window by itself.
        QVERIFY(QTest::qWaitForWindowExposed(form));
        QApplication::setActiveWindow(form);
        QVERIFY(QTest::qWaitForWindowActive(form));
        QCOMPARE(form->windowTitle(), QStringLiteral("Consegna al corriere"));
        // Focus must start in EditLettura, because the scans below are typed into whatever widget
        // has focus.
        QCOMPARE(QApplication::focusWidget(), form->EditLettura);
        QCOMPARE(form->LabelConteggio->text(), QStringLiteral("0 di %1 colli").arg(totale));
        QCOMPARE(form->GridColli->rowCount(), totale);

        // Types the code and then Enter into the focused widget, as a scanner would.
        auto scansione = [](const QString& codice) {
            digita(codice);
            premi(QStringLiteral("Return"));
        };
        // Column 3 of the parcel grid holds the read state; a code that is not found gives a null
        // string.
        auto statoDi = [&](const QString& codice) {
            const auto trovati = form->GridColli->findItems(codice, Qt::MatchExactly);
            return trovati.isEmpty() ? QString() : form->GridColli->item(trovati.front()->row(), 3)->text();
        };

        // Thirteen parcels of ours, one of them with the scanner's trailing blank and lower case.
        for (int i = 0; i < 13; ++i) {
            // Scan 8 (i == 7) sends the code in lower case with a trailing blank. It must still
            // tick the same parcel, which is checked by looking up the unaltered code.
            scansione(i == 7 ? nostri[i].toLower() + QLatin1Char(' ') : nostri[i]);
            QCOMPARE(QApplication::focusWidget(), form->EditLettura);
            // After each read, the field is emptied and keeps focus, so the next scan starts
            // clean.
            QVERIFY(form->EditLettura->text().isEmpty());
            QCOMPARE(form->LabelConteggio->text(), QStringLiteral("%1 di %2 colli").arg(i + 1).arg(totale));
            QCOMPARE(statoDi(nostri[i]), QStringLiteral("letto"));
        }
        // After 13 reads, the result line names parcel 13 of 14 of our shipment.
        QVERIFY2(form->LabelEsito->text().startsWith(QStringLiteral("Letto: collo 13/14 della spedizione ") + kRif),
                 qPrintable(form->LabelEsito->text()));
        QCOMPARE(statoDi(nostri[13]), QStringLiteral("da leggere"));
        QCOMPARE(form->ListaSegnalazioni->count(), 0);

        // What does not belong shows at once, in colour, and stays listed.
        const struct {
            QString codice;
            QString esito;
            QString colore;
        } anomalie[] = {
            {nostri[4], QStringLiteral("Già letto (2 volte): collo 5/14 della spedizione ") + kRif,
             QStringLiteral("#f6c8c8")},
            {codiciDi(rimasta).front(),
             QStringLiteral("Collo della spedizione %1, che non è in questa consegna: %2")
                 .arg(rimastaNome, codiciDi(rimasta).front()),
             QStringLiteral("#f6c8c8")},
            {QStringLiteral("8001234567890"), QStringLiteral("Codice di nessuna spedizione: 8001234567890"),
             QStringLiteral("#fbe3b8")},
        };
        int segnalazioni = 0;
        for (const auto& a : anomalie) {
            scansione(a.codice);
            QVERIFY2(form->LabelEsito->text().startsWith(a.esito), qPrintable(form->LabelEsito->text()));
            QVERIFY2(form->LabelEsito->styleSheet().contains(a.colore), qPrintable(form->LabelEsito->styleSheet()));
            // Every anomaly adds one line to ListaSegnalazioni, in scan order.
            QCOMPARE(form->ListaSegnalazioni->count(), ++segnalazioni);
            QVERIFY(form->ListaSegnalazioni->item(segnalazioni - 1)->text().startsWith(a.esito));
            QCOMPARE(QApplication::focusWidget(), form->EditLettura);
            QCOMPARE(form->LabelConteggio->text(), QStringLiteral("13 di %1 colli").arg(totale));
        }
        // The repeated parcel shows as read twice but is still counted once.
        QCOMPARE(statoDi(nostri[4]), QStringLiteral("letto 2 volte"));
        // A bare Enter changes nothing.
        premi(QStringLiteral("Return"));
        QCOMPARE(form->ListaSegnalazioni->count(), segnalazioni);
        QVERIFY(form->isVisible());

        // The note: one page with the count, the missing and the codes that do not belong.
        QTest::mouseClick(form->BtnStampaNota, Qt::LeftButton);
        // Printing shows no message and opens exactly one file: the note PDF, whose path ends in
        // _consegna.pdf.
        QVERIFY2(m_interazione->messaggi.isEmpty(), qPrintable(messaggi()));
        QCOMPARE(m_interazione->aperti.size(), 1);
        const QString nota = m_interazione->aperti.front();
        QVERIFY2(nota.endsWith(QLatin1String("_consegna.pdf")) && QFile::exists(nota), qPrintable(nota));
        QCOMPARE(StrumentiPdf::numeroPagine(nota), 1);
        // simplified() collapses the line breaks and runs of spaces in the PDF text, so the
        // checked phrases match across layout breaks.
        const QString testo = StrumentiPdf::testo(nota).simplified();
        // With 17 parcels, the line reads 13 di 17 colli - 4 mancanti.
        QVERIFY2(testo.contains(QStringLiteral("13 di %1 colli - %2 mancanti").arg(totale).arg(totale - 13)),
                 qPrintable(testo));
        QVERIFY(testo.contains(nostri[13] + QStringLiteral(" MANCANTE")));
        QVERIFY(testo.contains(QStringLiteral("Letti due volte: ") + nostri[4]));
        QVERIFY(testo.contains(QStringLiteral("Di altre spedizioni: ") + codiciDi(rimasta).front()));
        QVERIFY(testo.contains(QStringLiteral("Non riconosciuti: 8001234567890")));
        QCOMPARE(QApplication::focusWidget(), form->EditLettura);

        // Closing with parcels missing asks; "No" keeps the window and the focus on the field.
        QStringList mancanti = altri;
        // The expected missing codes are our last parcel first, then every parcel of the other
        // shipment.
        mancanti.prepend(nostri[13]);
        // Declared only after printing, so the opening of the note above was still recorded by
        // m_interazione.
        const ConBoxVeri boxVeri(m_interazione.get());
        // Registers a callback before the click that opens the box. The callback checks that the
        // question states the count and every missing code, then clicks the button with the given
        // text. The codes are copied into the callback.
        auto rispondi = [totale](const QString& bottone, const QStringList& mancanti) {
            const QString domanda = QStringLiteral("Mancano %1 colli di %2:").arg(mancanti.size()).arg(totale);
            quandoSiApre([=](QWidget* w) {
                auto* box = qobject_cast<QMessageBox*>(w);
                QVERIFY(box);
                QVERIFY2(box->text().startsWith(domanda), qPrintable(box->text()));
                for (const QString& c : mancanti)
                    QVERIFY2(box->text().contains(c), qPrintable(c));
                for (QAbstractButton* b : box->buttons())
                    if (b->text() == bottone)
                        QTest::mouseClick(b, Qt::LeftButton);
            });
        };
        rispondi(QStringLiteral("No"), mancanti);
        QTest::mouseClick(form->BtnChiudi, Qt::LeftButton);
        QVERIFY(form && form->isVisible());
        // After No, the form is activated again by hand, as at opening, before its focus is
        // checked.
        QApplication::setActiveWindow(form);
        QTRY_COMPARE(QApplication::focusWidget(), form->EditLettura);
        // The closing line is absent from the log, which shows that No did not close the form.
        QVERIFY(!m_documenti->log().contains(QStringLiteral("Consegna al corriere chiusa")));

        // The last parcel of ours still ticks; then Escape and "Sì" close it, logging the missing codes.
        scansione(nostri[13]);
        QCOMPARE(form->LabelConteggio->text(), QStringLiteral("14 di %1 colli").arg(totale));
        // Our last parcel has now been read, so only the other shipment's codes remain missing.
        mancanti.removeFirst();
        rispondi(QStringLiteral("Sì"), mancanti);
        // Escape leads to the same question as BtnChiudi; answering Sì lets the form be destroyed,
        // which the QPointer reveals.
        premi(QStringLiteral("Escape"));
        QTRY_VERIFY(!form);
        const QString log = m_documenti->log();
        // The log lists the missing codes joined with commas, and has a separate entry for the
        // code read twice.
        QVERIFY2(log.contains(QStringLiteral("Consegna al corriere chiusa con colli mancanti: ")
                              + altri.join(QStringLiteral(", "))),
                 qPrintable(log.right(2000)));
        QVERIFY(log.contains(QStringLiteral("Consegna al corriere: codice letto 2 volte ") + nostri[4]));
    }
};

CORVANE_MAIN_FINESTRE(ConsegnaTest)

#include "consegna_test.moc"
