// The small windows: the message boxes, the about box, the options
// dialog, Qt's own texts in Italian and a document the desktop cannot open.

#include "support/finestre.h"

#include "platform/stampante.h"
#include "platform/traduzioni.h"
#include "ui/aboutform.h"
#include "ui/hooks.h"
#include "ui/inputtaskdialogform.h"
#include "ui/stile.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

class DialoghiTest : public QObject, public BancoFinestre {
    Q_OBJECT

private slots:
    void init()
    {
        avviaBanco();
        // Resets every UI hook to a default-constructed UiHooks before each test. A hook left by
        // an earlier test may be a lambda that captured that test's locals by reference, and it
        // must not run again here.
        uiHooks() = UiHooks();
    }

    void cleanup() { chiudiBanco(); }

    // A document the desktop cannot open is reported with its path, whether
    // the file is missing, the opener cannot be run or gives up later.
    void aperturaFallita_data()
    {
        // Each case is paired with whether a warning is expected. Only "accetta", where the opener
        // exits with status 0, expects none.
        QTest::addColumn<QString>("caso");
        QTest::addColumn<bool>("avviso");
        QTest::newRow("file mancante") << "mancante" << true;
        QTest::newRow("apertura non registrabile") << "registro" << true;
        QTest::newRow("nessun programma per il file") << "rifiuta" << true;
        QTest::newRow("programma trovato") << "accetta" << false;
    }

    void aperturaFallita()
    {
        QFETCH(QString, caso);
        QFETCH(bool, avviso);
        // The PDF is created first, so every case except "mancante" asks to open a file that
        // really exists. "mancante" swaps in a path under a folder that was never created.
        QString file = m_documenti->path() + QStringLiteral("/etichette 2027.pdf");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        // The original PATH is saved so it can be put back straight after apriFile, before any of
        // the checks that could end the test early.
        const QByteArray path = qgetenv("PATH");
        // The temporary folder holds the fake opener. It is deleted when bin goes out of scope at
        // the end of the test.
        QTemporaryDir bin;
        if (caso == QLatin1String("mancante")) {
            file = m_documenti->path() + QStringLiteral("/non/esiste.pdf");
        } else if (caso == QLatin1String("registro")) {
            qputenv("CORVANE_OPEN_LOG", m_documenti->path().toUtf8()); // a folder: nothing can be written
        } else {
            qunsetenv("CORVANE_OPEN_LOG");
            // A shell script named xdg-open is written into bin. Its exit status decides the case:
            // 3 for "rifiuta", 0 for "accetta".
            QFile opener(bin.path() + QStringLiteral("/xdg-open"));
            QVERIFY(opener.open(QIODevice::WriteOnly));
            opener.write(caso == QLatin1String("rifiuta") ? "#!/bin/sh\nexit 3\n" : "#!/bin/sh\nexit 0\n");
            opener.close();
            // The owner needs the execute permission, or the shell script cannot be run as a
            // program.
            opener.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
            // bin comes first on PATH, ahead of only the two system folders, so this script is the
            // xdg-open that gets found.
            qputenv("PATH", bin.path().toUtf8() + ":/usr/bin:/bin");
        }
        QStringList avvisi;
        // The callback captures the local list by reference, which is why it is cleared again at
        // the end of the test.
        platform::setAvvisoAperturaFallita([&](const QString& p) { avvisi << p; });
        const bool aperto = platform::apriFile(file);
        qputenv("PATH", path);
        // QTRY_COMPARE keeps the event loop running until the warning arrives, since it may come
        // after apriFile has returned. In the other case, the 300 ms wait gives a late warning
        // time to show up before the isEmpty check.
        if (avviso)
            QTRY_COMPARE(avvisi, QStringList{file});
        else
            QTest::qWait(300);
        QCOMPARE(avvisi.isEmpty(), !avviso);
        // apriFile returns true exactly when an opener was launched, whatever its exit status. So
        // "rifiuta" reports success here and its failure comes only as a warning.
        QCOMPARE(aperto, caso == QLatin1String("rifiuta") || caso == QLatin1String("accetta"));
        platform::setAvvisoAperturaFallita({});
    }

    // The message boxes: an icon by kind, a text that can be selected and
    // copied, and never so narrow that the caption is cut.
    void finestreDiMessaggio_data()
    {
        QTest::addColumn<QString>("testo");
        QTest::addColumn<int>("icona");
        QTest::newRow("INI mancante") << "INI file non trovato" << int(QMessageBox::Warning);
        QTest::newRow("apertura fallita") << "Impossibile aprire /tmp/x.pdf" << int(QMessageBox::Warning);
        QTest::newRow("errore del server") << "Errore: Ordine non trovato: 12" << int(QMessageBox::Warning);
        QTest::newRow("informazione") << "Ordini importati: 3" << int(QMessageBox::Information);
    }

    void finestreDiMessaggio()
    {
        QFETCH(QString, testo);
        QFETCH(int, icona);
        // These start at values no real box gives, so a callback that never ran fails the
        // comparisons below.
        int iconaMostrata = -1, larghezza = 0, larghezzaTitolo = 0;
        bool selezionabile = false;
        // showMessage blocks until the box is closed. The zero-delay timer therefore runs inside
        // the box's own event loop: it reads the box, then accepts it so that showMessage returns.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            iconaMostrata = int(box->icon());
            selezionabile = box->textInteractionFlags().testFlag(Qt::TextSelectableByMouse);
            larghezza = box->width();
            // The minimum width is the caption's horizontal advance in the box's font, plus 120
            // pixels.
            larghezzaTitolo = box->fontMetrics().horizontalAdvance(box->windowTitle()) + 120;
            box->accept();
        });
        // The rows expect a Warning icon for the three error texts and an Information icon for
        // "Ordini importati: 3".
        InterazioneWidgets().showMessage(testo);
        QCOMPARE(iconaMostrata, icona);
        QVERIFY(selezionabile);
        QVERIFY2(larghezza >= larghezzaTitolo, qPrintable(QString::number(larghezza)));
    }

    // Qt's own texts come in Italian.
    void testiQtInItaliano()
    {
        QDialogButtonBox pulsanti(QDialogButtonBox::Cancel | QDialogButtonBox::Open);
        // The '&' mnemonic markers are removed before comparing, so the check does not depend on
        // where the translation puts the accelerator.
        QCOMPARE(pulsanti.button(QDialogButtonBox::Cancel)->text().remove(QLatin1Char('&')), QStringLiteral("Annulla"));
        QCOMPARE(pulsanti.button(QDialogButtonBox::Open)->text().remove(QLatin1Char('&')), QStringLiteral("Apri"));
        // Here it is enough that the text differs from the English source. That proves a
        // QFileDialog translation is loaded without tying the test to its exact wording.
        QVERIFY(QCoreApplication::translate("QFileDialog", "Look in:") != QLatin1String("Look in:"));
    }

    void aboutEVersione()
    {
        QCOMPARE(testoVersione(64), QStringLiteral("Versione 1.32 (64 bit)"));
        TAboutForm about;
        QCOMPARE(about.windowTitle(), QStringLiteral("About Corvane"));
        QCOMPARE(about.size(), QSize(467, 313));
    }

    void opzioni_data()
    {
        // A scelta of -2 leaves the combo as it opened. The result is the 1-based position of the
        // confirmed choice, or 0. For example, "seconda" sets index 1 and gets 2, while "senza
        // cambiare" keeps the first entry and gets 1.
        QTest::addColumn<QStringList>("opzioni");
        QTest::addColumn<int>("scelta");
        QTest::addColumn<bool>("conferma");
        QTest::addColumn<int>("risultato");
        const QStringList due{QStringLiteral("Formato del cliente"), QStringLiteral("Formato standard")};
        QTest::newRow("seconda") << due << 1 << true << 2;
        QTest::newRow("senza cambiare") << due << -2 << true << 1;
        QTest::newRow("annulla") << due << 1 << false << 0;
        QTest::newRow("nessuna opzione") << QStringList{} << -2 << true << 0;
    }

    void opzioni()
    {
        QFETCH(QStringList, opzioni);
        QFETCH(int, scelta);
        QFETCH(bool, conferma);
        QFETCH(int, risultato);
        int ottenuto = -1;
        QTimer::singleShot(0, [&] {
            auto* form = qobject_cast<TInputTaskDialogForm*>(QApplication::activeModalWidget());
            QVERIFY(form);
            QCOMPARE(form->windowTitle(), QStringLiteral("Tracciato"));
            // Only values from -1 upward are passed on, so -2 never touches the combo.
            if (scelta >= -1)
                form->ComboBox1->setCurrentIndex(scelta);
            QTest::mouseClick(conferma ? form->BtnConfermaSelezione : form->BtnAnnulla, Qt::LeftButton);
        });
        ottenuto =
            MostraInputTaskDialog(QStringLiteral("Tracciato"), QStringLiteral("Scegliere il tracciato"), opzioni);
        QCOMPARE(ottenuto, risultato);
    }

    void opzioniChiusuraFinestra()
    {
        // Closing the modal window from the title bar is expected to give the same 0 as pressing
        // "Annulla".
        QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
        QCOMPARE(MostraInputTaskDialog(QStringLiteral("T"), QStringLiteral("M"), {QStringLiteral("a")}), 0);
    }
};

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // Translations and style are installed before the test object exists, so every dialog built in
    // the tests uses them. testiQtInItaliano depends on this.
    platform::installaTraduzioniQt(app);
    Stile::applicaStileApplicazione(app);
    DialoghiTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "dialoghi_test.moc"
