// The FTP feed of the customer ORVALIS against vsftpd on loopback and the dev
// server: download, archive, parse, insert, delete, and what happens when
// something fails on the way.

#include "import/cvlserviceftporvalis.h"
#include "import/progresso.h"
#include "support/ftpguasto.h"

#include "importtestsupport.h"

#include <QDir>
#include <QRegularExpression>

#include <atomic>
#include <functional>
#include <thread>

namespace {

namespace Feed = CvlServiceFtpOrvalis;

// Records the progress and can act when a given file starts moving bytes.
class ProgressoRegistrato final : public ProgressoImportazione {
public:
    // Each phase is recorded as its description, a space and its file count, so two files in the
    // download phase read "Download dei file ordini 2".
    void fase(const QString& descrizione, int totaleFile) override { fasi << descrizione + QStringLiteral(" %1").arg(totaleFile); }
    // Remembers which file is current, so byte reports and cancel checks can be tied to that file,
    // then runs the start hook if one is set.
    void file(int indice, const QString& nome, qint64) override
    {
        corrente = indice;
        file_ << nome;
        if (allInizioFile)
            allInizioFile(nome);
    }
    // The action fires at most once, on the first report of actual bytes for the chosen file. It
    // is moved out and cleared before it runs, so anything it assigns to allaRicezione stays in
    // place.
    void byte(qint64 fatti, qint64) override
    {
        if (fatti > 0 && allaRicezione && corrente == fileDaInterrompere) {
            auto azione = std::move(allaRicezione);
            allaRicezione = nullptr;
            azione();
        }
    }
    // Cancel is reported once the current index plus one reaches annullaDopo. With annullaDopo 1
    // the answer is false before any file (-1 + 1 = 0) and true from the first file on (0 + 1 =
    // 1). The large default never triggers.
    bool annullato() override { return corrente + 1 >= annullaDopo; }

    QStringList fasi;
    QStringList file_;
    // -1 until the first file starts; file indexes count from 0.
    int corrente = -1;
    int fileDaInterrompere = -1;
    // About a billion, so no real run reaches it unless a test lowers it.
    int annullaDopo = 1 << 30;
    std::function<void()> allaRicezione;
    std::function<void(const QString&)> allInizioFile;
};

class FtpFeedTest : public ImportServerTest {
protected:
    void SetUp() override
    {
        if (const std::string perche = FtpServerProcess::available(); !perche.empty())
            GTEST_SKIP() << perche;
    }

    // The customer's drop as the server lists it, pointed at the test's vsftpd.
    void apriSessione(FtpServerProcess& ftp, const QString& porta = {})
    {
        // Each call resets the test-mode settings and rewrites location 1, so a test can reopen
        // the session, as one does per round, without carrying over earlier changes.
        accedi(QStringLiteral("ORVALIS"));
        ftpMode() = FtpMode{}; // production: the location's own values
        TCvDbBeanftp_list* posizione = SessionLib()->getFtpList(QStringLiteral("ORVALIS"), 1);
        ASSERT_NE(posizione, nullptr);
        posizione->setCvDbhost(QStringLiteral("127.0.0.1"));
        // A null porta means the server's own port. Tests pass another value to route through the
        // fault proxy or to try a port that is not a number.
        posizione->setCvDbport(porta.isNull() ? QString::number(ftp.port()) : porta);
        posizione->setCvDbusername(QString::fromLatin1(FtpServerProcess::kUtente));
        posizione->setCvDbpassword(QString::fromLatin1(FtpServerProcess::kPassword));
        posizione->setCvDbpath(QStringLiteral("/ordini"));
    }

    // The customer parameter "ftp" / "secondi_file_stabile".
    static void secondiFileStabile(int secondi)
    {
        // Tests pass 0 where files should be taken at once and 1 where a file must be seen growing
        // between two listings. The entry goes to the front of the session's parameter list.
        auto p = std::make_unique<TCvDbBeanparametro_cliente>();
        p->setCvDbid_cliente(SessionLib()->getIdCliente());
        p->setCvDbsezione(QStringLiteral("ftp"));
        p->setCvDbnome_parametro(QStringLiteral("secondi_file_stabile"));
        p->setCvDbvalore(QString::number(secondi));
        SessionLib()->listDbBeanParametroCliente.insert(SessionLib()->listDbBeanParametroCliente.begin(), std::move(p));
    }

    // The working folder comes from the feed itself, so the test inspects the same place the
    // import uses.
    QString locale() const { return Feed::cartellaLavoro(); }
    // Only files, sorted by name, so a comparison with a literal list does not depend on the order
    // the disk returns.
    QStringList fileLocali() const { return QDir(locale()).entryList(QDir::Files, QDir::Name); }
    void scriviLocale(const QString& nome, const std::string& contenuto) const
    {
        QDir().mkpath(locale());
        QFile f(QDir(locale()).filePath(nome));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(contenuto.data(), qint64(contenuto.size()));
    }
    static bool archiviato(const std::set<std::string>& archivio, const std::string& nome)
    {
        // An archived name is eight digits, a dash, six digits, an optional dash and counter, an
        // underscore, then the original name. The name is escaped so its dots match only dots.
        const QRegularExpression forma(QStringLiteral("^\\d{8}-\\d{6}(-\\d+)?_") + QRegularExpression::escape(QString::fromStdString(nome)) + QLatin1Char('$'));
        for (const auto& a : archivio)
            if (forma.match(QString::fromStdString(a)).hasMatch())
                return true;
        return false;
    }
};

} // namespace

// The server folder is empty but a file left locally by an earlier run is still imported, and the
// emptied working folder is then removed.
TEST_F(FtpFeedTest, EmptyFolderImportsWhatWasLeftLocally)
{
    FtpServerProcess ftp;
    ftp.cartella("ordini/archive");
    apriSessione(ftp);
    scriviLocale(QStringLiteral("rimasto.csv"), fileOrvalis({QStringLiteral("ORV-900001")}));

    const TMxEsito esito = Feed::ImportaOrdiniDaFtpOrvalis();
    ASSERT_TRUE(esito.isOk) << esito.ResError.toStdString();
    const QString righe = log.text();
    EXPECT_TRUE(righe.contains(QStringLiteral("Trovati 0 file nella directory del server FTP '/ordini'"))) << righe.toStdString();
    // The count must start the text or follow whitespace, so a line reading "10 file scaricati"
    // would not pass as zero.
    EXPECT_TRUE(righe.contains(QRegularExpression(QStringLiteral("(^|\\s)0 file scaricati")))) << righe.toStdString();
    EXPECT_EQ(ordiniSulServer({QStringLiteral("ORV-900001")}), 1);
    EXPECT_FALSE(QDir(locale()).exists()) << "the emptied working folder is removed";
}

// Both files end up in the archive, leaving only the archive folder in the drop. All three orders
// are stored, and each expected log line must appear somewhere in the log.
TEST_F(FtpFeedTest, TwoFilesAreDownloadedArchivedAndImported)
{
    FtpServerProcess ftp;
    ftp.cartella("ordini/archive");
    ftp.scriviFile("ordini/ordini_20261211_0941.csv", fileOrvalis({QStringLiteral("ORV-910001"), QStringLiteral("ORV-910002")}));
    ftp.scriviFile("ordini/ordini_20261211_1012.csv", fileOrvalis({QStringLiteral("ORV-910003")}));
    apriSessione(ftp);
    ProgressoRegistrato progresso;

    const TMxEsito esito = Feed::ImportaOrdiniDaFtpOrvalis(&progresso);
    ASSERT_TRUE(esito.isOk) << esito.ResError.toStdString();
    EXPECT_EQ(ftp.elenco("ordini"), std::set<std::string>{"archive"});
    const auto archivio = ftp.elenco("ordini/archive");
    EXPECT_EQ(archivio.size(), 2u);
    EXPECT_TRUE(archiviato(archivio, "ordini_20261211_0941.csv"));
    EXPECT_TRUE(archiviato(archivio, "ordini_20261211_1012.csv"));
    EXPECT_EQ(ordiniSulServer({QStringLiteral("ORV-910001"), QStringLiteral("ORV-910002"), QStringLiteral("ORV-910003")}), 3);
    EXPECT_FALSE(QDir(locale()).exists());
    const QString righe = log.text();
    for (const char* attesa : {"Inizio download file ordini da FTP per Orvalis",
                               "Tentativo di connessione con il server 127.0.0.1 in corso...",
                               "User anonymous connesso con il server FTP 127.0.0.1",
                               "Trovati 2 file nella directory del server FTP '/ordini'",
                               "File ordini_20261211_0941.csv scaricato", "2 file scaricati", "File scaricati da FTP",
                               "Inizio importazione ordini per Orvalis", "Parsing del file ordini_20261211_1012.csv",
                               "Completato inserimento degli ordini del file ordini_20261211_0941.csv"})
        EXPECT_TRUE(righe.contains(QString::fromUtf8(attesa))) << attesa;
    // One download phase and one import phase, each announced with the number of files it handles.
    EXPECT_EQ(progresso.fasi, (QStringList{QStringLiteral("Download dei file ordini 2"), QStringLiteral("Importazione degli ordini 2")}));

    // The imported orders carry the file's data, shortened to the database only.
    Manager()->LoadTuttiGliOrdiniTranneAnnullatiECompletati();
    for (const auto& o : Manager()->listaTuttiGliOrdiniTranneAnnullatiECompletati)
        if (o->cvDbBeanSpedizione.cvDbrif_cliente == QLatin1String("ORV-910003")) {
            EXPECT_EQ(o->cvDbBeanSpedizione.cvDbdest_citta, QStringLiteral("Forlì"));
            EXPECT_EQ(o->cvDbBeanSpedizione.cvDbdest_provincia, QStringLiteral("FC"));
            EXPECT_EQ(o->cvDbBeanSpedizione.cvDbdest_note, QStringLiteral(" Consegnare dopo le 14"));
        }
}

TEST_F(FtpFeedTest, DroppedConnectionDuringTheSecondDownloadLosesNothing)
{
    // The constructor argument slows the server enough that the second file can still be stopped
    // mid-transfer.
    FtpServerProcess ftp(256 * 1024); // slow enough to be stopped mid-transfer
    ftp.cartella("ordini/archive");
    ftp.scriviFile("ordini/a_primo.csv", fileOrvalis({QStringLiteral("ORV-920001")}));
    std::string grande = fileOrvalis({QStringLiteral("ORV-920002")});
    // Two megabytes of padding keep the second transfer running long enough for the stop to land
    // inside it.
    grande.append(2 * 1024 * 1024, ' ');
    ftp.scriviFile("ordini/b_secondo.csv", grande);
    apriSessione(ftp);
    ProgressoRegistrato progresso;
    // Index 1 is the second file; the server stops at its first received bytes.
    progresso.fileDaInterrompere = 1;
    progresso.allaRicezione = [&] { ftp.stop(); };

    const TMxEsito esito = Feed::ImportaOrdiniDaFtpOrvalis(&progresso);
    EXPECT_FALSE(esito.isOk);
    EXPECT_TRUE(esito.ResError.startsWith(QStringLiteral("Errore di connessione al server: "))) << esito.ResError.toStdString();
    EXPECT_TRUE(esito.ResError.contains(QStringLiteral("download di b_secondo.csv"))) << esito.ResError.toStdString();
    EXPECT_FALSE(ftp.running());
    // The first file is archived on the server and safe locally; the second is
    // still in the order folder and left no partial copy; nothing was imported.
    EXPECT_TRUE(archiviato(ftp.elenco("ordini/archive"), "a_primo.csv"));
    EXPECT_EQ(ftp.elenco("ordini").count("b_secondo.csv"), 1u);
    EXPECT_EQ(fileLocali(), QStringList{QStringLiteral("a_primo.csv")});
    // Nothing is stored yet, because the import of the first file waits for the download phase,
    // which failed.
    EXPECT_EQ(ordiniSulServer({QStringLiteral("ORV-920001")}), 0);

    // The next run (the server still away) imports what is already local.
    EXPECT_TRUE(Feed::ImportaFileOrdiniScaricati().isOk);
    EXPECT_EQ(ordiniSulServer({QStringLiteral("ORV-920001")}), 1);
}

TEST_F(FtpFeedTest, RefusedInsertIsKeptAndRetried)
{
    FtpServerProcess ftp;
    ftp.cartella("ordini/archive");
    ftp.scriviFile("ordini/rifiutato.csv", fileOrvalis({QStringLiteral("ORV-930001")}));
    apriSessione(ftp);
    TCvDbBeancliente* cliente = SessionLib()->getCliente();
    const int32_t id = cliente->cvDbid_cliente;
    // The session's customer id is swapped so the server refuses the insert, and the real id is
    // restored before the retry.
    cliente->cvDbid_cliente = 987654; // a customer the server refuses

    const TMxEsito rifiutato = Feed::ImportaOrdiniDaFtpOrvalis();
    EXPECT_FALSE(rifiutato.isOk);
    EXPECT_TRUE(rifiutato.ResError.startsWith(QStringLiteral(" Errore importazione file rifiutato.csv: Errore: ")))
        << rifiutato.ResError.toStdString();
    // The file is already archived on the server, so the local copy is the only one left and must
    // stay for the retry.
    EXPECT_EQ(fileLocali(), QStringList{QStringLiteral("rifiutato.csv")});
    EXPECT_TRUE(archiviato(ftp.elenco("ordini/archive"), "rifiutato.csv"));

    cliente->cvDbid_cliente = id;
    // The server folder is now empty; the retry can only take the order from the kept local copy.
    const TMxEsito ritentato = Feed::ImportaOrdiniDaFtpOrvalis();
    ASSERT_TRUE(ritentato.isOk) << ritentato.ResError.toStdString();
    EXPECT_EQ(ordiniSulServer({QStringLiteral("ORV-930001")}), 1);
    EXPECT_FALSE(QDir(locale()).exists());
}

TEST_F(FtpFeedTest, NonCsvFileIsLeftBehindAndNewerFileOfTheSameNameKeepsTheOlder)
{
    FtpServerProcess ftp;
    ftp.cartella("ordini/archive");
    // Not a CSV: it is archived and downloaded like any file, but it stays in the working folder
    // and is never imported.
    ftp.scriviFile("ordini/leggimi.txt", "Istruzioni per il corriere\r\n");
    ftp.scriviFile("ordini/ordini.csv", fileOrvalis({QStringLiteral("ORV-940002")}));
    apriSessione(ftp);
    // A file kept from an earlier run whose orders are not stored yet.
    std::string vecchio = fileOrvalis({QStringLiteral("ORV-940001")});
    // Puts a day that does not exist into the first order date, so the older file fails when
    // parsed.
    vecchio.replace(vecchio.find("2026-12-11"), 10, "2026-02-30");
    scriviLocale(QStringLiteral("ordini.csv"), vecchio);

    const TMxEsito esito = Feed::ImportaOrdiniDaFtpOrvalis();
    EXPECT_FALSE(esito.isOk);
    EXPECT_TRUE(esito.ResError.contains(QStringLiteral(" Errore importazione file ordini.csv: Errore: "))) << esito.ResError.toStdString();
    // The newer download of the same name did not overwrite the older file and was imported on its
    // own.
    EXPECT_EQ(ordiniSulServer({QStringLiteral("ORV-940002")}), 1) << "the newer download was saved beside the older file";
    // The older file stays, with the note that its orders are to be looked up
    // before they are sent: the newer one may have stored some of them.
    EXPECT_EQ(fileLocali(), (QStringList{QStringLiteral("leggimi.txt"), QStringLiteral("ordini.csv"),
                                         QStringLiteral("ordini.csv.stato")}));
    EXPECT_TRUE(archiviato(ftp.elenco("ordini/archive"), "leggimi.txt"));
}

TEST_F(FtpFeedTest, ArchiveNeverOverwritesAnOlderArchivedFile)
{
    FtpServerProcess ftp;
    ftp.cartella("ordini/archive");
    ftp.scriviFile("ordini/doppio.csv", fileOrvalis({QStringLiteral("ORV-950001")}));
    // Archived copies for this second and the next few, as a fast earlier run leaves them.
    const QDateTime ora = QDateTime::currentDateTime();
    // Fills the archive with names for the current second and the four after it, so the import
    // must pick a name that none of them uses.
    for (int s = 0; s < 5; ++s)
        ftp.scriviFile("ordini/archive/" + ora.addSecs(s).toString(QStringLiteral("yyyyMMdd-HHmmss")).toStdString() + "_doppio.csv",
                       "copia precedente");
    apriSessione(ftp);

    ASSERT_TRUE(Feed::ImportaOrdiniDaFtpOrvalis().isOk);
    const auto archivio = ftp.elenco("ordini/archive");
    EXPECT_EQ(archivio.size(), 6u);
    int precedenti = 0;
    for (const auto& nome : archivio) {
        std::ifstream f(ftp.root() + "/ordini/archive/" + nome);
        // Each archived file is read whole; the five older copies must still hold their original
        // text, and one more file must sit beside them.
        precedenti += std::string(std::istreambuf_iterator<char>(f), {}) == "copia precedente" ? 1 : 0;
    }
    EXPECT_EQ(precedenti, 5);
}

TEST_F(FtpFeedTest, CancelStopsBetweenFilesLosingNone)
{
    FtpServerProcess ftp;
    ftp.cartella("ordini/archive");
    ftp.scriviFile("ordini/uno.csv", fileOrvalis({QStringLiteral("ORV-960001")}));
    ftp.scriviFile("ordini/due.csv", fileOrvalis({QStringLiteral("ORV-960002")}));
    apriSessione(ftp);
    ProgressoRegistrato progresso;
    // With annullaDopo 1, cancel is reported from the first file on; the test's counts show it
    // takes effect before the second.
    progresso.annullaDopo = 1; // asked before the second file

    const TMxEsito esito = Feed::ImportaOrdiniDaFtpOrvalis(&progresso);
    EXPECT_FALSE(esito.isOk);
    EXPECT_TRUE(esito.ResError.contains(QStringLiteral("interrotta"))) << esito.ResError.toStdString();
    EXPECT_EQ(ftp.elenco("ordini/archive").size(), 1u);
    // The drop still holds the archive folder and one file waiting, with one file downloaded
    // locally.
    EXPECT_EQ(ftp.elenco("ordini").size(), 2u) << "one file archived, one still waiting";
    EXPECT_EQ(fileLocali().size(), 1);

    // The next run imports both: the local copy and the file still on the server.
    const TMxEsito dopo = Feed::ImportaOrdiniDaFtpOrvalis();
    ASSERT_TRUE(dopo.isOk) << dopo.ResError.toStdString();
    EXPECT_EQ(ordiniSulServer({QStringLiteral("ORV-960001"), QStringLiteral("ORV-960002")}), 2);
}

TEST_F(FtpFeedTest, NonNumericPortConnectsOnPort21)
{
    FtpServerProcess ftp;
    // A port that is not a number falls back to 21, where the test server is not listening, so the
    // error names port 21.
    apriSessione(ftp, QStringLiteral("ventuno"));
    // Only the download step runs here, so only the connection result is checked.
    const TMxEsito esito = Feed::ScaricaFileOrdiniDaFtp();
    EXPECT_FALSE(esito.isOk);
    EXPECT_TRUE(esito.ResError.startsWith(QStringLiteral("Errore di connessione al server: "))) << esito.ResError.toStdString();
    EXPECT_TRUE(esito.ResError.contains(QStringLiteral("port 21"))) << esito.ResError.toStdString();
}

TEST_F(FtpFeedTest, TestModeWorksInsideTheSandboxFolder)
{
    FtpServerProcess ftp;
    // The sandbox of host "ftp.orvalis.example" and user "orvalis".
    ftp.cartella("ftp.orvalis.example_orvalis/ordini/archive");
    ftp.scriviFile("ftp.orvalis.example_orvalis/ordini/prova.csv", fileOrvalis({QStringLiteral("ORV-970001")}));
    apriSessione(ftp);
    TCvDbBeanftp_list* posizione = SessionLib()->getFtpList(QStringLiteral("ORVALIS"), 1);
    // These location values are replaced by the test account's values in test mode; only the host
    // and user matter, since they name the sandbox folder.
    posizione->setCvDbhost(QStringLiteral("ftp.orvalis.example"));
    posizione->setCvDbport(QStringLiteral("21"));
    posizione->setCvDbusername(QStringLiteral("orvalis"));
    posizione->setCvDbpassword(QStringLiteral("non usata"));
    ftpMode().testMode = true;
    ftpMode().testHost = QStringLiteral("127.0.0.1");
    ftpMode().testPort = ftp.port();
    ftpMode().testUsername = QString::fromLatin1(FtpServerProcess::kUtente);
    ftpMode().testPassword = QString::fromLatin1(FtpServerProcess::kPassword);

    const TMxEsito esito = Feed::ImportaOrdiniDaFtpOrvalis();
    ASSERT_TRUE(esito.isOk) << esito.ResError.toStdString();
    EXPECT_TRUE(archiviato(ftp.elenco("ftp.orvalis.example_orvalis/ordini/archive"), "prova.csv"));
    EXPECT_EQ(ordiniSulServer({QStringLiteral("ORV-970001")}), 1);
}

TEST_F(FtpFeedTest, MissingLocationIsReported)
{
    accedi(QStringLiteral("VISTARO"));
    // After logging in as another customer, location 1 of this feed gets file type 2; the feed
    // must then give the missing-parameters message as its whole error.
    SessionLib()->getFtpList(QStringLiteral("ORVALIS"), 1)->setCvDbid_tipo_file(2);
    const TMxEsito esito = Feed::ImportaOrdiniDaFtpOrvalis();
    EXPECT_FALSE(esito.isOk);
    EXPECT_EQ(esito.ResError, QStringLiteral("Parametri FTP non configurati."));
}

namespace {

// Fifteen field names separated by semicolons; each line built below has the same fifteen fields.
const QString kIntestazioneOrvalis = QStringLiteral(
    "OrderNo;DateAdded;DeliveryCompanyName;DeliveryFirstname;DeliveryLastname;DeliveryAddressLine1;"
    "DeliveryAddressLine2;DeliveryPostcode;DeliveryCity;DeliveryState;DeliveryCountry;DeliveryPhone;"
    "DeliveryPhoneMobile;CustomerEmail;Message");

// One order line of the customer's file, its text (to be encoded by the caller).
QString rigaOrvalis(const QString& numero, const QString& nome = QStringLiteral("Maria Grazia"),
                    const QString& messaggio = QStringLiteral("Payment accepted. Consegnare dopo le 14"))
{
    // Name, surname, address lines, province and message are quoted. A line break or a quote
    // passed in nome or messaggio therefore tests quoted-field parsing, and the address line's
    // comma is plain text inside quotes.
    return numero + QStringLiteral(";2026-12-11 09:41:27;;\"") + nome
        + QStringLiteral("\";\"Dell'Acqua Sanseverino\";\"Via Giovanni Battista Pergolesi 128\";\"Scala C, interno 14\";"
                         "47121;Forlì;\"Forlì-Cesena\";Italy;0543 123456;+39 347 1234567;maria.dellacqua@esempio-posta.it;\"")
        + messaggio + QLatin1Char('"');
}

QString primiCampi(const QString& riga, int n)
{
    // Keeps the first n fields split on every semicolon. The split ignores quotes, which is
    // harmless because no value used here contains a semicolon; n = 14 drops only the message.
    return QStringList(riga.split(QLatin1Char(';')).mid(0, n)).join(QLatin1Char(';'));
}

QByteArray cp1252(const QStringList& righe)
{
    // Each line is encoded by WinAnsi::daTesto and ends with CRLF, the last one included.
    QByteArray b;
    for (const QString& r : righe)
        b += WinAnsi::daTesto(r) + "\r\n";
    return b;
}

} // namespace

// The connection drops after the server received the command, before its
// answer: after RNTO the file is in the archive, after RNFR it is still in
// the order folder. Either way the local copy stays and its orders are stored
// once.
TEST_F(FtpFeedTest, ConnectionDroppedAroundTheArchiveLosesAndDoublesNothing)
{
    const struct {
        const char* comando;
        bool archiviatoDalGuasto;
    } casi[] = {{"RNTO", true}, {"RNFR", false}};
    int n = 0;
    for (const auto& c : casi) {
        SCOPED_TRACE(c.comando);
        FtpServerProcess ftp;
        ftp.cartella("ordini/archive");
        // The numbers differ per round, so the counts of the second round are not touched by the
        // first round's orders. Round 0 uses ORV-980001 and ORV-980002, round 1 uses ORV-981001
        // and ORV-981002.
        const QStringList numeri{QStringLiteral("ORV-98%1001").arg(n), QStringLiteral("ORV-98%1002").arg(n)};
        ++n;
        ftp.scriviFile("ordini/ordini_1.csv", fileOrvalis(numeri));
        // The location's port is set to the proxy's, so every command passes through it on its way
        // to the real server.
        FtpGuasto guasto(ftp.port(), c.comando);
        apriSessione(ftp, QString::number(guasto.port()));
        secondiFileStabile(0);

        const TMxEsito esito = Feed::ImportaOrdiniDaFtpOrvalis();
        EXPECT_EQ(guasto.guastiProvocati(), 1);
        EXPECT_FALSE(esito.isOk);
        EXPECT_TRUE(esito.ResError.startsWith(QStringLiteral("Errore di connessione al server: "))) << esito.ResError.toStdString();
        // After RNTO the file reached the archive; after RNFR it is still in the drop, and the two
        // checks below swap accordingly.
        EXPECT_EQ(archiviato(ftp.elenco("ordini/archive"), "ordini_1.csv"), c.archiviatoDalGuasto);
        EXPECT_EQ(ftp.elenco("ordini").count("ordini_1.csv"), c.archiviatoDalGuasto ? 0u : 1u);
        EXPECT_EQ(fileLocali(), QStringList{QStringLiteral("ordini_1.csv")}) << "the local copy is kept";
        EXPECT_TRUE(log.text().contains(QStringLiteral("la copia locale resta da importare")));

        // The next runs, the line good again: the orders once, every copy gone.
        for (int giro = 0; giro < 2; ++giro) {
            const TMxEsito dopo = Feed::ImportaOrdiniDaFtpOrvalis();
            ASSERT_TRUE(dopo.isOk) << dopo.ResError.toStdString();
            EXPECT_EQ(ordiniSulServer(numeri), 2);
        }
        EXPECT_EQ(ftp.elenco("ordini"), std::set<std::string>{"archive"});
        EXPECT_EQ(ftp.elenco("ordini/archive").size(), 1u);
        EXPECT_FALSE(QDir(locale()).exists());
        // Closed so the next round opens a fresh session and working folder.
        chiudiSessione();
    }
}

// Files as shop software writes them, through vsftpd: each is imported whole
// with its text intact, or not at all, kept locally for the operator, every
// line that is not an order named in the message and the log.
TEST_F(FtpFeedTest, CustomerFilesAreImportedWholeOrKeptWithTheirLinesNamed)
{
    // The quoted note contains CRLF line breaks; the stored note is expected with plain line
    // feeds.
    const QString aCapo = QStringLiteral("Citofono 12\r\nScala B piano 3\r\nChiedere di Gino, portiere");
    const struct {
        const char* nome;
        QByteArray bytes;
        QStringList importati;
        // The other members: the raw bytes, the orders to import, and the expected name and note,
        // where empty means not checked. The same name must come back from UTF-8 with and without
        // BOM and from CP1252. A line cut short without a line ending is counted, and two faults
        // in one file are both named.
        QStringList righe; // the reasons named, "riga N: ..."; none when imported
        QString destinatario;
        QString nota;
    } casi[] = {
        {"a_capo", (kIntestazioneOrvalis + "\r\n" + rigaOrvalis("ORV-990101", "Maria Grazia", aCapo) + "\r\n"
                    + rigaOrvalis("ORV-990102") + "\r\n").toLatin1(),
         {"ORV-990101", "ORV-990102"}, {}, {}, QStringLiteral("Citofono 12\nScala B piano 3\nChiedere di Gino, portiere")},
        {"utf8_bom", "\xEF\xBB\xBF" + (kIntestazioneOrvalis + "\r\n" + rigaOrvalis("ORV-990201", "Niccolò Perché") + "\r\n").toUtf8(),
         {"ORV-990201"}, {}, QStringLiteral("Niccolò Perché Dell'Acqua Sanseverino"), {}},
        {"utf8", (kIntestazioneOrvalis + "\r\n" + rigaOrvalis("ORV-990301", "Niccolò Perché") + "\r\n").toUtf8(),
         {"ORV-990301"}, {}, QStringLiteral("Niccolò Perché Dell'Acqua Sanseverino"), {}},
        {"cp1252", cp1252({kIntestazioneOrvalis, rigaOrvalis("ORV-990401", "Niccolò Perché")}), {"ORV-990401"}, {},
         QStringLiteral("Niccolò Perché Dell'Acqua Sanseverino"), {}},
        {"riga_14", cp1252({kIntestazioneOrvalis, rigaOrvalis("ORV-990501"), primiCampi(rigaOrvalis("ORV-990502"), 14)}), {},
         {"riga 3: 14 campi invece di 15"}, {}, {}},
        {"intestazione_14", cp1252({primiCampi(kIntestazioneOrvalis, 14), rigaOrvalis("ORV-990601"), rigaOrvalis("ORV-990602")}),
         {}, {"riga 1: intestazione di 14 campi invece di 15"}, {}, {}},
        {"dopo_virgolette", cp1252({kIntestazioneOrvalis, rigaOrvalis("ORV-990701", "Mario\"Rossi"), rigaOrvalis("ORV-990702")}),
         {}, {"riga 2: testo dopo le virgolette di chiusura"}, {}, {}},
        {"riga_tagliata", cp1252({kIntestazioneOrvalis, rigaOrvalis("ORV-990801")}) + WinAnsi::daTesto(primiCampi(rigaOrvalis("ORV-990802"), 9)),
         {}, {"riga 3: 9 campi invece di 15"}, {}, {}},
        {"due_errori", cp1252({kIntestazioneOrvalis, primiCampi(rigaOrvalis("ORV-990901"), 14), rigaOrvalis("ORV-990902"),
                               rigaOrvalis("ORV-990903").replace(QStringLiteral("2026-12-11"), QStringLiteral("2026-02-30"))}),
         {}, {"riga 2: 14 campi invece di 15", "riga 4: data dell'ordine '2026-02-30 09:41:27'"}, {}, {}},
    };
    FtpServerProcess ftp;
    ftp.cartella("ordini/archive");
    apriSessione(ftp);
    secondiFileStabile(0);
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        const QString nome = QString::fromLatin1(c.nome) + QStringLiteral(".csv");
        // One case per run: its file is written, imported, and then checked.
        ftp.scriviFile("ordini/" + nome.toStdString(), c.bytes.toStdString());
        const TMxEsito esito = Feed::ImportaOrdiniDaFtpOrvalis();
        // The file is archived on the server whatever the import's outcome.
        EXPECT_TRUE(archiviato(ftp.elenco("ordini/archive"), nome.toStdString()));
        if (c.righe.isEmpty()) {
            ASSERT_TRUE(esito.isOk) << esito.ResError.toStdString();
            EXPECT_EQ(ordiniSulServer(c.importati), int(c.importati.size()));
            EXPECT_TRUE(fileLocali().isEmpty());
            Manager()->LoadTuttiGliOrdiniTranneAnnullatiECompletati();
            for (const auto& o : Manager()->listaTuttiGliOrdiniTranneAnnullatiECompletati) {
                const auto& sp = o->cvDbBeanSpedizione;
                // Only the first order of a case is checked for its destination fields.
                if (sp.cvDbrif_cliente != c.importati.first())
                    continue;
                if (!c.destinatario.isEmpty()) {
                    EXPECT_EQ(sp.cvDbdest_nome, c.destinatario);
                }
                if (!c.nota.isEmpty()) {
                    EXPECT_EQ(sp.cvDbdest_note, c.nota);
                }
                EXPECT_EQ(sp.cvDbdest_citta, QStringLiteral("Forlì"));
            }
            continue;
        }
        EXPECT_FALSE(esito.isOk);
        EXPECT_TRUE(esito.ResError.startsWith(QStringLiteral(" Errore importazione file ") + nome + QStringLiteral(": Errore: ")))
            << esito.ResError.toStdString();
        const QString righeLog = log.text();
        for (const QString& attesa : c.righe) {
            EXPECT_TRUE(esito.ResError.contains(attesa)) << attesa.toStdString() << " in " << esito.ResError.toStdString();
            // The line number is read back from the reason, for example "riga 3: 14 campi invece
            // di 15": the text before the colon is "riga 3" and from position 5 it is "3".
            const QString numero = attesa.section(QLatin1Char(':'), 0, 0).mid(5);
            EXPECT_TRUE(righeLog.contains(QStringLiteral("File %1, riga %2 non letta come ordine: ").arg(nome, numero)))
                << righeLog.toStdString();
        }
        EXPECT_EQ(fileLocali(), QStringList{nome}) << "kept for the operator, whole";
        QFile copia(QDir(locale()).filePath(nome));
        ASSERT_TRUE(copia.open(QIODevice::ReadOnly));
        // The kept copy must be byte for byte what the shop wrote, encoding and line endings
        // included.
        EXPECT_EQ(copia.readAll(), c.bytes);
        // Nothing of a refused file reaches the server.
        Manager()->LoadTuttiGliOrdiniTranneAnnullatiECompletati();
        // Only references that start with ORV-99 and appear in this case's bytes count, so orders
        // from the earlier successful cases do not trip the check.
        for (const auto& o : Manager()->listaTuttiGliOrdiniTranneAnnullatiECompletati)
            EXPECT_FALSE(o->cvDbBeanSpedizione.cvDbrif_cliente.startsWith(QStringLiteral("ORV-99"))
                         && c.bytes.contains(o->cvDbBeanSpedizione.cvDbrif_cliente.toLatin1()))
                << o->cvDbBeanSpedizione.cvDbrif_cliente.toStdString();
        // Removed so the next case starts with an empty working folder and this refused file is
        // not retried.
        QFile::remove(copia.fileName()); // the operator takes it away
    }
}

// More orders than the server takes in one list: sent in batches as the file
// is read. A batch that gets no answer halfway keeps the file; the retry
// sends only what the server lacks, even when it cannot trust what it
// recorded (as when the first batch's answer was lost too), because the
// order references decide.
TEST_F(FtpFeedTest, FileOfMoreThanTenThousandOrdersGoesInBatchesNothingLostNorDoubled)
{
    constexpr int kOrdini = 10500;
    QStringList numeri;
    for (int i = 0; i < kOrdini; ++i)
        numeri << QStringLiteral("ORV-7%1").arg(i, 6, 10, QLatin1Char('0'));
    FtpServerProcess ftp;
    ftp.cartella("ordini/archive");
    ftp.scriviFile("ordini/grande.csv", fileOrvalis(numeri));
    apriSessione(ftp);
    secondiFileStabile(0);
    const QString server = SessionLib()->CvUrl;
    ProgressoRegistrato progresso;
    // The only file has index 0; its download bytes do not trigger anything, because the action is
    // armed later.
    progresso.fileDaInterrompere = 0;
    int fasi = 0;
    // Runs at each file start. Only once two phases are recorded, in the import phase, and only
    // the first time, does it arm the action that moves the session's server address out of reach
    // after the first batch's byte report.
    progresso.allInizioFile = [&](const QString&) {
        // The import phase: after its first batch the server is out of reach.
        if (progresso.fasi.size() == 2 && fasi++ == 0)
            progresso.allaRicezione = [&] { SessionLib()->CvUrl = QStringLiteral("http://127.0.0.1:1"); };
    };

    const TMxEsito interrotto = Feed::ImportaOrdiniDaFtpOrvalis(&progresso);
    EXPECT_FALSE(interrotto.isOk);
    EXPECT_TRUE(interrotto.ResError.startsWith(QStringLiteral(" Errore importazione file grande.csv: ")))
        << interrotto.ResError.toStdString();
    // The real address is restored before counting, since the counts query the server.
    SessionLib()->CvUrl = server;
    // Exactly one batch of kOrdiniPerLotto orders is stored, and the file and its state file stay
    // local.
    EXPECT_EQ(ordiniSulServer(numeri), int(Feed::kOrdiniPerLotto)) << "the first batch is stored";
    EXPECT_EQ(fileLocali(), (QStringList{QStringLiteral("grande.csv"), QStringLiteral("grande.csv.stato")}));

    // As if the first batch's answer had been lost: nothing is known stored.
    QFile stato(QDir(locale()).filePath(QStringLiteral("grande.csv.stato")));
    ASSERT_TRUE(stato.open(QIODevice::ReadOnly));
    QString testo = QString::fromLatin1(stato.readAll());
    stato.close();
    ASSERT_TRUE(testo.contains(QRegularExpression(QStringLiteral("confermati=[1-9]"))));
    // Setting the confirmed count to 0 pretends nothing is known stored, so the retry must rely on
    // looking up the order references rather than on the state file.
    testo.replace(QRegularExpression(QStringLiteral("confermati=\\d+")), QStringLiteral("confermati=0"));
    ASSERT_TRUE(stato.open(QIODevice::WriteOnly | QIODevice::Truncate));
    stato.write(testo.toLatin1());
    stato.close();

    const TMxEsito ritentato = Feed::ImportaOrdiniDaFtpOrvalis();
    ASSERT_TRUE(ritentato.isOk) << ritentato.ResError.toStdString();
    EXPECT_EQ(ordiniSulServer(numeri), kOrdini) << "each order once";
    EXPECT_FALSE(QDir(locale()).exists());
    EXPECT_TRUE(log.text().contains(QStringLiteral("File grande.csv, riga 2: l'ordine ORV-7000000 è già presente")));
}

// A file the shop is still writing: one that grows between the two listings
// stays on the server; one that grows between the listing and its download
// is not archived. Both come whole at a later run.
TEST_F(FtpFeedTest, FilesStillBeingWrittenWaitOnTheServer)
{
    FtpServerProcess ftp;
    ftp.cartella("ordini/archive");
    ftp.scriviFile("ordini/fermo.csv", fileOrvalis({QStringLiteral("ORV-960101")}));
    const std::string crescente = ftp.root() + "/ordini/cresce.csv";
    ftp.scriviFile("ordini/cresce.csv", fileOrvalis({}));
    ftp.scriviFile("ordini/tardivo.csv", fileOrvalis({QStringLiteral("ORV-960301")}));
    apriSessione(ftp);
    // One second, so a file is taken only if it does not change between the two listings.
    secondiFileStabile(1);
    QStringList scritti;
    std::atomic<bool> basta{false};
    // Appends one new order line to cresce.csv every 100 ms until told to stop, and records each
    // number. scritti is read only after the join.
    std::thread negozio([&] {
        for (int i = 0; !basta; ++i) {
            const QString numero = QStringLiteral("ORV-9602%1").arg(i, 2, 10, QLatin1Char('0'));
            std::ofstream(crescente, std::ios::app | std::ios::binary) << WinAnsi::daTesto(rigaOrvalis(numero)).toStdString() << "\r\n";
            scritti << numero;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    ProgressoRegistrato progresso;
    // tardivo.csv grows by one line just as its download begins, so it changes between the listing
    // and the transfer.
    progresso.allInizioFile = [&](const QString& nome) {
        if (nome == QLatin1String("tardivo.csv"))
            std::ofstream(ftp.root() + "/ordini/tardivo.csv", std::ios::app | std::ios::binary)
                << WinAnsi::daTesto(rigaOrvalis(QStringLiteral("ORV-960302"))).toStdString() << "\r\n";
    };
    const TMxEsito esito = Feed::ImportaOrdiniDaFtpOrvalis(&progresso);
    // The writer stops only after the import returns, so cresce.csv kept changing for the whole
    // run.
    basta = true;
    negozio.join();
    ASSERT_TRUE(esito.isOk) << esito.ResError.toStdString();
    EXPECT_EQ(ordiniSulServer({QStringLiteral("ORV-960101")}), 1);
    // Only the stable file was archived and imported; both changing files stay in the drop, and
    // none of their orders is stored.
    EXPECT_EQ(ftp.elenco("ordini"), (std::set<std::string>{"archive", "cresce.csv", "tardivo.csv"}));
    EXPECT_EQ(ordiniSulServer(scritti), 0);
    EXPECT_EQ(ordiniSulServer({QStringLiteral("ORV-960301"), QStringLiteral("ORV-960302")}), 0);
    const QString righe = log.text();
    EXPECT_TRUE(righe.contains(QStringLiteral("File cresce.csv ancora in scrittura"))) << righe.toStdString();
    EXPECT_TRUE(righe.contains(QStringLiteral("File tardivo.csv ancora in scrittura"))) << righe.toStdString();
    // The operator reads which files wait, beside "Importazione completata.".
    EXPECT_EQ(esito.ResWarning,
              QStringLiteral("File cresce.csv ancora in scrittura (cambiato fra due elenchi o durante il download): "
                             "resta sul server per il prossimo caricamento.\n"
                             "File tardivo.csv ancora in scrittura (cambiato fra due elenchi o durante il download): "
                             "resta sul server per il prossimo caricamento."));

    // Written to the end: the next run takes both, every row.
    const TMxEsito dopo = Feed::ImportaOrdiniDaFtpOrvalis();
    ASSERT_TRUE(dopo.isOk) << dopo.ResError.toStdString();
    EXPECT_EQ(ordiniSulServer(scritti), int(scritti.size()));
    // At least five lines written shows the file really grew during the first run.
    EXPECT_GE(scritti.size(), 5);
    EXPECT_EQ(ordiniSulServer({QStringLiteral("ORV-960301"), QStringLiteral("ORV-960302")}), 2);
    EXPECT_EQ(ftp.elenco("ordini"), std::set<std::string>{"archive"});
}

// A file still waiting locally (its archive was never confirmed) and a newer
// file of the same name that repeats its orders and adds one: the newer copy's
// orders are looked up by reference first, so each order is stored once.
TEST_F(FtpFeedTest, NewerCopyOfAWaitingFileStoresEachOrderOnce)
{
    FtpServerProcess ftp;
    ftp.cartella("ordini/archive");
    ftp.scriviFile("ordini/ordini.csv", fileOrvalis({QStringLiteral("ORV-950101"), QStringLiteral("ORV-950102"),
                                                     QStringLiteral("ORV-950103")}));
    apriSessione(ftp);
    secondiFileStabile(0);
    // A local ordini.csv with two orders waits from an earlier run while the server holds a newer
    // file of the same name with those two and a third.
    scriviLocale(QStringLiteral("ordini.csv"), fileOrvalis({QStringLiteral("ORV-950101"), QStringLiteral("ORV-950102")}));

    const TMxEsito esito = Feed::ImportaOrdiniDaFtpOrvalis();
    ASSERT_TRUE(esito.isOk) << esito.ResError.toStdString();
    EXPECT_EQ(ordiniSulServer({QStringLiteral("ORV-950101")}), 1);
    EXPECT_EQ(ordiniSulServer({QStringLiteral("ORV-950102")}), 1);
    EXPECT_EQ(ordiniSulServer({QStringLiteral("ORV-950103")}), 1);
    EXPECT_FALSE(QDir(locale()).exists());
    const QString righe = log.text();
    // The newer copy is saved as ordini-2.csv beside the waiting one, and its repeated orders are
    // reported as already present rather than stored again.
    EXPECT_TRUE(righe.contains(QStringLiteral("File ordini-2.csv, riga 2: l'ordine ORV-950101 è già presente"))) << righe.toStdString();
}
