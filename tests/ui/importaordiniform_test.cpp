// The import dialog and the progress dialog driven as an operator does,
// against the dev server: a typed file name and Enter, the layout question,
// the yellow cells, appending, confirming; "Annulla" of the progress.

#include "support/finestre.h"

#include "import/importaordini.h"
#include "session/login.h"
#include "session/manager.h"
#include "session/managerparametri.h"
#include "session/ftpmode.h"
#include "session/sessionlib.h"
#include "support/ftpserver.h"
#include "ui/framenuoviordini.h"
#include "ui/mainform.h"
#include "ui/hooks.h"
#include "ui/importaordiniform.h"
#include "ui/inputtaskdialogform.h"
#include "ui/interazione.h"
#include "ui/progressoform.h"
#include "ui/stile.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace {

// Ten semicolon-separated fields ending in CRLF, the layout that riga fills.
const QByteArray kIntestazione = "rif_ordine_cliente;rif_cliente;dest_nome;dest_indirizzo1;dest_cap;dest_citta;"
                                 "dest_provincia;dest_note;n_colli;peso\r\n";

// One row matching kIntestazione. rif is both the first field and, with "SP-" in front, the
// second. For example riga("U-3") starts "U-3;SP-U-3;". note replaces the default note field.
QByteArray riga(const char* rif, const QByteArray& note = "Citofonare Bianchi")
{
    return QByteArray(rif) + ";SP-" + rif + ";\"Maria Grazia Dell'Acqua\";Via Giovanni Battista Pergolesi 128;20121;"
           "Milano;MI;" + note + ";1;2,5\r\n";
}

// Types into the focused widget and presses Enter, as the operator does.
void digitaEInvia(const QString& testo)
{
    // With no focus widget, QVERIFY returns before typing.
    QWidget* fuoco = QApplication::focusWidget();
    QVERIFY(fuoco);
    QTest::keyClicks(fuoco, testo);
    // Focus is read again, so Enter goes to whatever has focus after the typing.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
}

// Counts the paint events of the progress dialog.
class ContaDipinti : public QObject {
public:
    int n = 0;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // isWidgetType is checked first, so the static_cast only sees widgets.
        if (e->type() == QEvent::Paint && o->isWidgetType()
            && qobject_cast<TProgressoForm*>(static_cast<QWidget*>(o)->window()))
            ++n;
        // Returning false lets every event through unchanged.
        return false;
    }
};

} // namespace

class ImportaOrdiniFormTest : public QObject, public BancoFinestre {
    Q_OBJECT

private:
    // Per-test-object folder for the written files. Each name is reused only by the case that
    // writes it.
    QTemporaryDir m_file;

    bool accedi(const QString& cliente)
    {
        if (!accediDemoDaFinestra(cliente))
            return false;
        // A login that succeeded as another client fails the check.
        return SessionLib()->getCodiceCliente() == cliente;
    }
    // Returns the full path. The QFile closes as it goes out of scope, so the bytes are on disk
    // before anyone reads the file.
    QString scrivi(const QString& nome, const QByteArray& contenuto)
    {
        QFile f(m_file.filePath(nome));
        f.open(QIODevice::WriteOnly);
        f.write(contenuto);
        return f.fileName();
    }
    static bool apri(TImportaOrdiniForm& form)
    {
        form.show();
        QApplication::setActiveWindow(&form);
        form.EditNomeFileSelezionato->setFocus();
        // Waiting for activation makes the key clicks that follow land in the file-name edit.
        return QTest::qWaitForWindowActive(&form);
    }
    static QColor colore(TImportaOrdiniForm& form, int riga, int colonna)
    {
        // Scrolled first, so the cell is inside the grabbed viewport image.
        form.GridOrdini->scrollTo(form.modello->index(riga, colonna));
        const QRect r = form.GridOrdini->visualRect(form.modello->index(riga, colonna));
        const QImage immagine = form.GridOrdini->viewport()->grab().toImage();
        // Sampled 2 pixels inside the cell's lower-left corner, on the painted background of that
        // cell.
        return immagine.pixelColor(r.left() + 2, r.bottom() - 2);
    }

private slots:
    // One dev server for every case; a fresh recorder and session for each.
    void initTestCase() { avviaBanco(); }
    // A new recorder for each case, so message and question counts start empty.
    void init()
    {
        m_interazione.reset();
        m_interazione = std::make_unique<InterazioneRegistrata>();
    }
    // The form goes first, then the session, then the recorder it reports to.
    void cleanup()
    {
        m_form.reset();
        chiudiSessione();
        m_interazione.reset();
    }
    void cleanupTestCase() { chiudiBanco(); }

    void enterImportaAccodaEConferma()
    {
        QVERIFY(accedi(QStringLiteral("ORVALIS")));
        const QString primo = scrivi(QStringLiteral("primo.csv"),
                                     kIntestazione + riga("U-1", QByteArray(95, 'n')) + riga("U-2"));
        const QString secondo = scrivi(QStringLiteral("secondo.csv"), kIntestazione + riga("U-3"));
        TImportaOrdiniForm form;
        QCOMPARE(form.windowTitle(), QStringLiteral("Importa ordini"));
        QCOMPARE(form.modello->columnCount(), 33);
        // Disabled while no rows are loaded.
        QVERIFY(!form.BtnConfermaCaricamento->isEnabled());
        QVERIFY(apri(form));

        // A name that does not exist: nothing happens.
        digitaEInvia(m_file.filePath(QStringLiteral("manca.csv")));
        QCOMPARE(form.modello->rowCount(), 0);
        QVERIFY(m_interazione->messaggi.isEmpty());
        QVERIFY(form.isVisible());

        form.EditNomeFileSelezionato->clear();
        digitaEInvia(primo);
        QCOMPARE(form.modello->rowCount(), 2);
        QVERIFY(form.BtnConfermaCaricamento->isEnabled());
        // Exactly one message: the truncation notice.
        QCOMPARE(m_interazione->messaggi, QStringList{TImportaOrdini::messaggioTroncamenti()});
        // 95 'n' characters come back as 80.
        QCOMPARE(form.modello->testo(0, ImportaOrdiniModel::ColDestNote), QString(80, QLatin1Char('n')));
        QCOMPARE(colore(form, 0, ImportaOrdiniModel::ColDestNote), QColor(0xFF, 0xFF, 0x00));
        QVERIFY(colore(form, 0, ImportaOrdiniModel::ColDestCitta) != QColor(0xFF, 0xFF, 0x00));
        // Only the truncated cell is yellow. Another column of the same row and the same column of
        // row 1 are not.
        QCOMPARE(colore(form, 1, ImportaOrdiniModel::ColDestNote) == QColor(0xFF, 0xFF, 0x00), false);

        // The second file's orders come after the first's.
        form.EditNomeFileSelezionato->clear();
        // Replaces the file dialog, so the button "chooses" the second file.
        form.scegliFile = [&](QWidget*) { return QStringList{secondo}; };
        QTest::mouseClick(form.BtnSelezionaFile, Qt::LeftButton);
        QCOMPARE(form.EditNomeFileSelezionato->text(), secondo);
        QCOMPARE(form.modello->rowCount(), 3);
        // Appended: the third row is the second file's only order.
        QCOMPARE(form.modello->testo(2, ImportaOrdiniModel::ColRifOrdine), QStringLiteral("U-3"));
        QVERIFY(form.GridOrdini->columnWidth(ImportaOrdiniModel::ColDestNome)
                >= form.fontMetrics().horizontalAdvance(QStringLiteral("Ragione sociale destinatario")));

        // A file the server cannot read: its reason, and the rows stay.
        form.EditNomeFileSelezionato->clear();
        form.EditNomeFileSelezionato->setFocus();
        // A row with three fields where ten are expected. The message names the file and row 2,
        // and the three loaded rows stay.
        digitaEInvia(scrivi(QStringLiteral("rotto.csv"), kIntestazione + "solo;tre;campi\r\n"));
        QVERIFY(m_interazione->messaggi.last().startsWith(QStringLiteral("Impossibile leggere il file rotto.csv: Riga 2")));
        QCOMPARE(form.modello->rowCount(), 3);

        QTest::mouseClick(form.BtnConfermaCaricamento, Qt::LeftButton);
        QCOMPARE(form.result(), int(QDialog::Accepted));
        // Reloaded from the server, so the count below sees what the confirmation saved. It counts
        // orders whose reference starts with "U-".
        Manager()->LoadTuttiGliOrdiniTranneAnnullatiECompletati();
        int trovati = 0;
        for (const auto& o : Manager()->listaTuttiGliOrdiniTranneAnnullatiECompletati)
            trovati += o->cvDbBeanSpedizione.cvDbrif_ordine_cliente.startsWith(QLatin1String("U-")) ? 1 : 0;
        QCOMPARE(trovati, 3);
    }

    // Several large files: a progress dialog shows the files while the
    // windows keep repainting; "Annulla" lets the file being read finish,
    // keeps its orders and reads no further file. The files left out can be
    // loaded afterwards: nothing is lost.
    void fileGrandiConProgressoEAnnulla()
    {
        QVERIFY(accedi(QStringLiteral("ORVALIS")));
        // Builds a file of righe rows, numbered from 1, with prefix on both references. For
        // example "G1-" and 10000 gives G1-1 to G1-10000.
        auto grande = [&](const QString& nome, const char* prefisso, int righe) {
            QByteArray testo = kIntestazione;
            for (int i = 1; i <= righe; ++i)
                testo += prefisso + QByteArray::number(i) + ";SP-" + prefisso + QByteArray::number(i)
                         + ";\"Maria Grazia Dell'Acqua Sanseverino\";\"Via Giovanni Battista Pergolesi 128, scala C\";"
                           "47121;" + QStringLiteral("Forlì").toUtf8() + ";FC;\"Consegnare dopo le 14, citofonare al "
                           "secondo piano\";2;12,75\r\n";
            return scrivi(nome, testo);
        };
        const QStringList file = {grande(QStringLiteral("grande_1.csv"), "G1-", 10000),
                                  grande(QStringLiteral("grande_2.csv"), "G2-", 1500),
                                  grande(QStringLiteral("grande_3.csv"), "G3-", 1500)};
        TImportaOrdiniForm form;
        form.attesaProgressoMs = 0;
        QVERIFY(apri(form));

        // While the first file is read: the progress dialog is up, repaints,
        // and takes the operator's click on "Annulla".
        QStringList visto;
        int giri = 0;
        ContaDipinti dipinti;
        // Installed only around the import call, so paints are counted while the files are read.
        qApp->installEventFilter(&dipinti);
        QTimer osservatore;
        osservatore.setInterval(20);
        // Every 20 ms. On the first tick where a progress dialog is the visible modal, it records
        // the phase, file and detail labels, clicks Annulla and records the phase again. A
        // non-empty visto stops any second click.
        connect(&osservatore, &QTimer::timeout, [&] {
            ++giri;
            auto* p = qobject_cast<TProgressoForm*>(QApplication::activeModalWidget());
            if (!p || !p->isVisible() || !visto.isEmpty())
                return;
            visto << p->LabelFase->text() << p->LabelFile->text() << p->LabelDettaglio->text();
            QTest::mouseClick(p->BtnAnnulla, Qt::LeftButton);
            visto << p->LabelFase->text();
        });
        osservatore.start();
        form.EditNomeFileSelezionato->clear();
        // Three names typed at once, each quoted and separated by a space.
        digitaEInvia(QLatin1Char('"') + file.join(QStringLiteral("\" \"")) + QLatin1Char('"'));
        osservatore.stop();
        qApp->removeEventFilter(&dipinti);

        QCOMPARE(visto.value(0), QStringLiteral("Lettura dei file ordini"));
        QCOMPARE(visto.value(1), QStringLiteral("File 1 di 3: grande_1.csv"));
        QVERIFY2(visto.value(2).startsWith(QStringLiteral("0 ordini letti; ")), qPrintable(visto.value(2)));
        QVERIFY2(dipinti.n > 0, "the progress dialog painted while the file was read");
        QVERIFY2(giri >= 3, "the event loop ran while the file was read");
        QVERIFY2(visto.value(3).contains(QStringLiteral("interruzione dopo il file in corso")), qPrintable(visto.value(3)));
        // Every progress dialog is hidden once the import returns.
        for (QWidget* w : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<TProgressoForm*>(w) || !w->isVisible());

        // The file being read when "Annulla" came is there whole, nothing after it.
        QCOMPARE(form.modello->rowCount(), 10000);
        QCOMPARE(form.modello->testo(0, ImportaOrdiniModel::ColRifOrdine), QStringLiteral("G1-1"));
        QCOMPARE(form.modello->testo(9999, ImportaOrdiniModel::ColRifOrdine), QStringLiteral("G1-10000"));
        QCOMPARE(form.modello->testo(9999, ImportaOrdiniModel::ColDestCitta), QStringLiteral("Forlì"));
        // The interruption notice is the only message, and it ends by listing the two unread
        // files.
        QCOMPARE(m_interazione->messaggi.size(), 1);
        QVERIFY2(m_interazione->messaggi.front().startsWith(QStringLiteral("Importazione interrotta")),
                 qPrintable(m_interazione->messaggi.front()));
        QVERIFY(m_interazione->messaggi.front().endsWith(QStringLiteral("file non letti: grande_2.csv, grande_3.csv")));
        QVERIFY(form.BtnConfermaCaricamento->isEnabled());
        QVERIFY(form.BtnSelezionaFile->isEnabled());
        // QTRY waits for focus to return to the file-name edit.
        QTRY_COMPARE(QApplication::focusWidget(), form.EditNomeFileSelezionato);

        // The two files left out, chosen again, come after the first one's orders.
        form.scegliFile = [&](QWidget*) { return file.mid(1); };
        QTest::mouseClick(form.BtnSelezionaFile, Qt::LeftButton);
        QCOMPARE(form.EditNomeFileSelezionato->text(),
                 QLatin1Char('"') + file[1] + QStringLiteral("\" \"") + file[2] + QLatin1Char('"'));
        // 10000 + 1500 + 1500 = 13000 rows, with the second and third files after the first.
        QCOMPARE(form.modello->rowCount(), 13000);
        QCOMPARE(form.modello->testo(10000, ImportaOrdiniModel::ColRifOrdine), QStringLiteral("G2-1"));
        QCOMPARE(form.modello->testo(12999, ImportaOrdiniModel::ColRifOrdine), QStringLiteral("G3-1500"));
        // Still one message: the second load added none.
        QCOMPARE(m_interazione->messaggi.size(), 1);
    }

    void domandaDelTracciato()
    {
        QVERIFY(accedi(QStringLiteral("VISTARO")));
        const QString proprio = scrivi(QStringLiteral("vistaro.txt"), "PS-1;Anna Bianchi;Via Po 3;20121;Milano;xx;3331112222;1;2,5\n");
        TImportaOrdiniForm form;
        QVERIFY(apri(form));

        // Closed without a choice: nothing is read.
        QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
        digitaEInvia(proprio);
        QCOMPARE(form.modello->rowCount(), 0);

        QStringList vista;
        // Records the question's title, message and first two layouts, then confirms with the
        // choice as it stands.
        QTimer::singleShot(0, [&] {
            auto* domanda = qobject_cast<TInputTaskDialogForm*>(QApplication::activeModalWidget());
            QVERIFY(domanda);
            vista << domanda->windowTitle() << domanda->LabelMessaggio->text() << domanda->ComboBox1->itemText(0)
                  << domanda->ComboBox1->itemText(1);
            QTest::mouseClick(domanda->BtnConfermaSelezione, Qt::LeftButton);
        });
        // Enter again on the edit, which still holds the same file name.
        QTest::keyClick(form.EditNomeFileSelezionato, Qt::Key_Return);
        QCOMPARE(vista, (QStringList{QStringLiteral("Formato file"), QStringLiteral("Selezionare il formato del file da importare"),
                                     QStringLiteral("Formato ") + SessionLib()->getDescrizioneCliente(),
                                     QStringLiteral("Formato standard")}));
        QCOMPARE(form.modello->rowCount(), 1);
        QCOMPARE(form.modello->testo(0, ImportaOrdiniModel::ColDestProvincia), QStringLiteral("MI"));
    }

    void templateEInstallazione()
    {
        QVERIFY(accedi(QStringLiteral("ORVALIS")));
        TImportaOrdiniForm form;
        QTest::mouseClick(form.BtnTemplate, Qt::LeftButton);
        QCOMPARE(m_interazione->aperti.size(), 1);
        QVERIFY(m_interazione->aperti.front().startsWith(QStringLiteral("https://")));

        // Hooks are cleared before and after, so this check sees only what
        // installaImportazioneOrdini sets and leaves nothing behind for other cases.
        uiHooks() = UiHooks();
        installaImportazioneOrdini();
        QVERIFY(uiHooks().importaDaFile);
        QVERIFY(uiHooks().importaDaFtp);
        uiHooks() = UiHooks();
    }

    // "Da FTP" in the main window: the progress dialog shows the files while
    // the windows keep repainting, and "Annulla" stops after the current file.
    void daFtpConProgressoEAnnulla()
    {
        if (!FtpServerProcess::available().empty())
            QSKIP("vsftpd non disponibile");
        FtpServerProcess ftp(200 * 1024);
        ftp.cartella("ordini/archive");
        const std::string intestazione = "OrderNo;DateAdded;DeliveryCompanyName;DeliveryFirstname;DeliveryLastname;"
                                         "DeliveryAddressLine1;DeliveryAddressLine2;DeliveryPostcode;DeliveryCity;"
                                         "DeliveryState;DeliveryCountry;DeliveryPhone;DeliveryPhoneMobile;CustomerEmail;Message\r\n";
        for (const char* n : {"1", "2", "3"})
            ftp.scriviFile(std::string("ordini/ftp_") + n + ".csv",
                           intestazione + "UIFTP-" + n + ";2026-12-11 09:41:27;;Luca;Verdi;Via Dante 7;;20121;Milano;Milano;"
                                                         "Italy;02123456;;luca@esempio.it;Grazie\r\n" + std::string(300000, ' '));
        QVERIFY(accedi(QStringLiteral("ORVALIS")));
        ftpMode() = FtpMode{};
        TCvDbBeanftp_list* posizione = SessionLib()->getFtpList(QStringLiteral("ORVALIS"), 1);
        posizione->setCvDbport(QString::number(ftp.port()));
        posizione->setCvDbusername(QString::fromLatin1(FtpServerProcess::kUtente));
        posizione->setCvDbpassword(QString::fromLatin1(FtpServerProcess::kPassword));
        // Installs the import hooks before the main form is shown, so its FTP button can be
        // pressed.
        installaImportazioneOrdini();
        QVERIFY(mostraMainForm());
        TFrameNuoviOrdini& nuovi = scheda<TFrameNuoviOrdini>();
        QVERIFY(nuovi.BtnCaricaDaFtp->isEnabled());

        // Runs while the feed works: the progress dialog is there and answers clicks.
        QStringList visto;
        QTimer osservatore;
        osservatore.setInterval(20);
        // On the first visible progress dialog showing file 1 of 3, it records the phase and file
        // labels, clicks Annulla and stops itself.
        connect(&osservatore, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* p = qobject_cast<TProgressoForm*>(w);
                if (!p || !p->isVisible() || !p->LabelFile->text().startsWith(QLatin1String("File 1 di 3")))
                    continue;
                visto << p->LabelFase->text() << p->LabelFile->text();
                QTest::mouseClick(p->BtnAnnulla, Qt::LeftButton);
                osservatore.stop();
            }
        });
        osservatore.start();
        QTest::mouseClick(nuovi.BtnCaricaDaFtp, Qt::LeftButton);
        osservatore.stop();
        // Hooks are cleared after use so later cases start without them.
        uiHooks() = UiHooks();

        QCOMPARE(visto.value(0), QStringLiteral("Download dei file ordini"));
        QCOMPARE(visto.value(1), QStringLiteral("File 1 di 3: ftp_1.csv"));
        // One message, the interruption notice.
        QCOMPARE(m_interazione->messaggi.size(), 1);
        QVERIFY(m_interazione->messaggi.front().contains(QStringLiteral("interrotta")));
        QCOMPARE(ftp.elenco("ordini").size(), size_t(3)); // the archive and the two files not yet fetched
        for (QWidget* w : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<TProgressoForm*>(w) || !w->isVisible());
    }

    void progressoEAnnulla()
    {
        TProgressoForm progresso;
        progresso.show();
        QVERIFY(QTest::qWaitForWindowExposed(&progresso));
        // A phase of 4 files.
        progresso.fase(QStringLiteral("Download dei file ordini"), 4);
        // The file index counts from zero, so 1 is shown as "File 2 di 4".
        progresso.file(1, QStringLiteral("ordini_2.csv"), 1000);
        // 500 bytes of 1000 put the byte bar at 500.
        progresso.byte(500, 1000);
        QCOMPARE(progresso.LabelFile->text(), QStringLiteral("File 2 di 4: ordini_2.csv"));
        QCOMPARE(progresso.BarraByte->value(), 500);
        QVERIFY(!progresso.annullato());
        QTest::mouseClick(progresso.BtnAnnulla, Qt::LeftButton);
        QVERIFY(progresso.annullato());
        // After one click Annulla stays pressed: annullato is set and the button is disabled.
        QVERIFY(!progresso.BtnAnnulla->isEnabled());
        QTest::keyClick(&progresso, Qt::Key_Escape);
        QVERIFY2(progresso.isVisible(), "the work ends the dialog, not the operator");
    }
};

int main(int argc, char* argv[])
{
    // The application and its style are set up before the test object creates any window.
    QApplication app(argc, argv);
    Stile::applicaStileApplicazione(app);
    ImportaOrdiniFormTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "importaordiniform_test.moc"
