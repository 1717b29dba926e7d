// `corvane import ftp` end to end: the dev server on loopback puts the client
// in test mode, so the feed logs in to the FTP test account (user "tmpuser",
// password and port from the environment, never from the program) on a vsftpd
// started here, and works inside the sandbox folder of the customer's
// location. Two order files and a note are waiting; the server refuses the
// orders of one file (a trigger in its database), which stays local and goes
// in at the next run.

#include "support/cli.h"
#include "support/devserver.h"
#include "support/ftpserver.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

// The customer's shop writes Windows-1252: "Forlì" must arrive as such.
std::string fileOrdini(const QStringList& numeri)
{
    QString testo = QStringLiteral(
        "OrderNo;DateAdded;DeliveryCompanyName;DeliveryFirstname;DeliveryLastname;DeliveryAddressLine1;"
        "DeliveryAddressLine2;DeliveryPostcode;DeliveryCity;DeliveryState;DeliveryCountry;DeliveryPhone;"
        "DeliveryPhoneMobile;CustomerEmail;Message\r\n");
    for (const QString& n : numeri)
        testo += n + QStringLiteral(";2026-12-11 09:41:27;;\"Maria Grazia\";\"Dell'Acqua Sanseverino\";"
                                    "\"Via Giovanni Battista Pergolesi 128\";\"Scala C, interno 14\";47121;"
                                    "Forlì;\"Forlì-Cesena\";Italy;0543 123456;+39 347 1234567;"
                                    "maria.dellacqua@esempio-posta.it;\"Payment accepted. Consegnare dopo le 14\"\r\n");
    return testo.toLatin1().toStdString();
}

class ImportFtpCli : public ::testing::Test {
protected:
    // The location the dev server gives ORVALIS: host 127.0.0.1, user
    // "orvalis", folder "/ordini"; in test mode it lives in this sandbox.
    static constexpr const char* kSandbox = "127.0.0.1_orvalis";

    void SetUp() override
    {
        if (const std::string perche = FtpServerProcess::availableAccount(); !perche.empty())
            GTEST_SKIP() << perche;
        m_password = QStringLiteral("Prova-") + QUuid::createUuid().toString(QUuid::WithoutBraces).left(12);
        m_ftp = std::make_unique<FtpServerProcess>(
            FtpServerProcess::Account{"tmpuser", m_password.toStdString()});
        m_ftp->cartella(std::string(kSandbox) + "/ordini/archive");

        m_cli.documenti(m_docs.path())
            .password(QStringLiteral("demo2026"))
            .variabile(QStringLiteral("CORVANE_FTP_TEST_HOST"), QStringLiteral("127.0.0.1"))
            .variabile(QStringLiteral("CORVANE_FTP_TEST_PORT"), QString::number(m_ftp->port()))
            .variabile(QStringLiteral("CORVANE_FTP_TEST_PASSWORD"), m_password);
        const EsecuzioneCli login = corvane({"login", "--server", QString::fromStdString(m_server.baseUrl()), "--user", "demo"});
        ASSERT_EQ(login.codice, 0) << login.err.toStdString();
    }

    EsecuzioneCli corvane(const QStringList& args) { return m_cli.esegui(args); }
    EsecuzioneCli importaFtp() { return corvane({"import", "ftp", "--customer", "ORVALIS"}); }

    void sql(const std::string& istruzione)
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(m_server.dbPath().c_str(), &db), SQLITE_OK);
        sqlite3_busy_timeout(db, 10000);
        char* errore = nullptr;
        const int rc = sqlite3_exec(db, istruzione.c_str(), nullptr, nullptr, &errore);
        const std::string testo = errore ? errore : "";
        sqlite3_free(errore);
        sqlite3_close(db);
        ASSERT_EQ(rc, SQLITE_OK) << testo;
    }
    // Orders of ORVALIS stored with this shop number, as the feed fills them.
    int ordiniSulServer(const QString& numero)
    {
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open_v2(m_server.dbPath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_busy_timeout(db, 10000);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db,
                           "SELECT COUNT(*) FROM spedizione s JOIN cliente c ON c.id_cliente = s.id_cliente "
                           "WHERE c.cod_cliente = 'ORVALIS' AND s.rif_cliente = ? AND s.dest_citta = 'Forlì' "
                           "AND s.dest_nome = 'Maria Grazia Dell''Acqua Sanseverino' AND s.id_spedizione_stato = 1",
                           -1, &st, nullptr);
        const QByteArray n = numero.toUtf8();
        sqlite3_bind_text(st, 1, n.constData(), int(n.size()), SQLITE_TRANSIENT);
        const int conteggio = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : -1;
        sqlite3_finalize(st);
        sqlite3_close(db);
        return conteggio;
    }

    QString cartellaLocale() const { return m_docs.filePath(QStringLiteral("Corvane/tmp")); }
    QStringList fileLocali() const { return QDir(cartellaLocale()).entryList(QDir::Files, QDir::Name); }
    QString logCli() const
    {
        QFile f(m_docs.filePath(QStringLiteral("Corvane/logs/cv_cli.log")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    std::set<std::string> ordiniFtp() const { return m_ftp->elenco(std::string(kSandbox) + "/ordini"); }
    std::set<std::string> archivioFtp() const { return m_ftp->elenco(std::string(kSandbox) + "/ordini/archive"); }
    static bool archiviato(const std::set<std::string>& archivio, const QString& nome)
    {
        const QRegularExpression forma(QStringLiteral("^\\d{8}-\\d{6}(-\\d+)?_") + QRegularExpression::escape(nome)
                                       + QLatin1Char('$'));
        for (const auto& a : archivio)
            if (forma.match(QString::fromStdString(a)).hasMatch())
                return true;
        return false;
    }

    DevServerProcess m_server;
    std::unique_ptr<FtpServerProcess> m_ftp;
    QTemporaryDir m_docs;
    CorvaneCli m_cli;
    QString m_password;
};

} // namespace

TEST_F(ImportFtpCli, TwoOrderFilesAndANoteRefusedFileKeptAndRetried)
{
    const std::string cartella = std::string(kSandbox) + "/ordini/";
    m_ftp->scriviFile(cartella + "ordini_20261211_0941.csv",
                      fileOrdini({QStringLiteral("ORV-CLI-101"), QStringLiteral("ORV-CLI-102")}));
    m_ftp->scriviFile(cartella + "ordini_20261211_1012.csv", fileOrdini({QStringLiteral("ORV-CLI-201")}));
    m_ftp->scriviFile(cartella + "leggimi.txt", "Ordini del negozio Orvalis\r\n");
    // The server refuses the orders of the second file, for now.
    sql("CREATE TRIGGER rifiuta_prova BEFORE INSERT ON spedizione WHEN NEW.rif_cliente = 'ORV-CLI-201' "
        "BEGIN SELECT RAISE(ABORT, 'ordine rifiutato dal server di prova'); END");

    EsecuzioneCli e = importaFtp();
    EXPECT_EQ(e.codice, 1) << e.out.toStdString() << e.err.toStdString();
    EXPECT_TRUE(e.err.contains(QStringLiteral("Errore importazione file ordini_20261211_1012.csv: Errore: ")))
        << e.err.toStdString();
    EXPECT_TRUE(e.err.contains(QStringLiteral("ordine rifiutato dal server di prova"))) << e.err.toStdString();
    EXPECT_TRUE(e.err.contains(QStringLiteral("Download dei file ordini: 3 file"))) << e.err.toStdString();
    EXPECT_FALSE(e.out.contains(QStringLiteral("Importazione completata."))) << e.out.toStdString();
    // Every file left the order folder for the archive; the stored file is
    // gone locally, the refused one and the note stay.
    EXPECT_EQ(ordiniFtp(), std::set<std::string>{"archive"});
    const auto archivio = archivioFtp();
    EXPECT_EQ(archivio.size(), 3u);
    for (const char* nome : {"ordini_20261211_0941.csv", "ordini_20261211_1012.csv", "leggimi.txt"})
        EXPECT_TRUE(archiviato(archivio, QString::fromLatin1(nome))) << nome;
    EXPECT_EQ(fileLocali(), (QStringList{QStringLiteral("leggimi.txt"), QStringLiteral("ordini_20261211_1012.csv")}));
    EXPECT_EQ(ordiniSulServer(QStringLiteral("ORV-CLI-101")), 1);
    EXPECT_EQ(ordiniSulServer(QStringLiteral("ORV-CLI-102")), 1);
    EXPECT_EQ(ordiniSulServer(QStringLiteral("ORV-CLI-201")), 0);
    QString log = logCli();
    for (const QString& riga :
         {QStringLiteral("Inizio download file ordini da FTP per Orvalis"),
          QStringLiteral("Tentativo di connessione con il server 127.0.0.1 in corso..."),
          QStringLiteral("User orvalis connesso con il server FTP 127.0.0.1"),
          QStringLiteral("Trovati 3 file nella directory del server FTP '/ordini'"),
          QStringLiteral("File leggimi.txt scaricato"), QStringLiteral("File ordini_20261211_0941.csv scaricato"),
          QStringLiteral("3 file scaricati"), QStringLiteral("File scaricati da FTP"),
          QStringLiteral("Inizio importazione ordini per Orvalis"),
          QStringLiteral("Parsing del file ordini_20261211_0941.csv"),
          QStringLiteral("Completato inserimento degli ordini del file ordini_20261211_0941.csv"),
          QStringLiteral("Parsing del file ordini_20261211_1012.csv")})
        EXPECT_TRUE(log.contains(riga)) << riga.toStdString() << "\n" << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("Completato inserimento degli ordini del file ordini_20261211_1012.csv")));
    EXPECT_FALSE(log.contains(m_password)) << "the test account's password never reaches the log";

    // Next run: nothing new on the server; the refused file goes in now.
    sql("DROP TRIGGER rifiuta_prova");
    e = importaFtp();
    ASSERT_EQ(e.codice, 0) << e.err.toStdString();
    EXPECT_EQ(e.out, QStringLiteral("Importazione completata.\n"));
    EXPECT_TRUE(logCli().contains(QStringLiteral("Trovati 0 file nella directory del server FTP '/ordini'")));
    EXPECT_EQ(ordiniSulServer(QStringLiteral("ORV-CLI-201")), 1);
    EXPECT_EQ(ordiniSulServer(QStringLiteral("ORV-CLI-101")), 1) << "nothing is imported twice";
    // The note is never imported nor deleted, and keeps the folder.
    EXPECT_EQ(fileLocali(), QStringList{QStringLiteral("leggimi.txt")});
}

TEST_F(ImportFtpCli, WrongTestPasswordTouchesNothing)
{
    m_ftp->scriviFile(std::string(kSandbox) + "/ordini/ordini_1.csv", fileOrdini({QStringLiteral("ORV-CLI-301")}));
    m_cli.variabile(QStringLiteral("CORVANE_FTP_TEST_PASSWORD"), QStringLiteral("sbagliata"));

    const EsecuzioneCli e = importaFtp();
    EXPECT_EQ(e.codice, 1);
    EXPECT_TRUE(e.err.startsWith(QStringLiteral("Errore di connessione al server: "))) << e.err.toStdString();
    EXPECT_EQ(ordiniFtp(), (std::set<std::string>{"archive", "ordini_1.csv"}));
    EXPECT_TRUE(fileLocali().isEmpty());
    EXPECT_EQ(ordiniSulServer(QStringLiteral("ORV-CLI-301")), 0);
}
