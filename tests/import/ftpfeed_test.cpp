// The FTP feed of the customer ORVALIS against vsftpd on loopback and the dev
// server: download, archive, parse, insert, delete, and what happens when
// something fails on the way.

#include "import/cvlserviceftporvalis.h"
#include "import/progresso.h"

#include "importtestsupport.h"

#include <QDir>
#include <QRegularExpression>

#include <functional>

namespace {

namespace Feed = CvlServiceFtpOrvalis;

// Records the progress and can act when a given file starts moving bytes.
class ProgressoRegistrato final : public ProgressoImportazione {
public:
    void fase(const QString& descrizione, int totaleFile) override { fasi << descrizione + QStringLiteral(" %1").arg(totaleFile); }
    void file(int indice, const QString& nome, qint64) override
    {
        corrente = indice;
        file_ << nome;
    }
    void byte(qint64 fatti, qint64) override
    {
        if (fatti > 0 && allaRicezione && corrente == fileDaInterrompere) {
            auto azione = std::move(allaRicezione);
            allaRicezione = nullptr;
            azione();
        }
    }
    bool annullato() override { return corrente + 1 >= annullaDopo; }

    QStringList fasi;
    QStringList file_;
    int corrente = -1;
    int fileDaInterrompere = -1;
    int annullaDopo = 1 << 30;
    std::function<void()> allaRicezione;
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
        accedi(QStringLiteral("ORVALIS"));
        ftpMode() = FtpMode{}; // production: the location's own values
        TCvDbBeanftp_list* posizione = SessionLib()->getFtpList(QStringLiteral("ORVALIS"), 1);
        ASSERT_NE(posizione, nullptr);
        posizione->setCvDbhost(QStringLiteral("127.0.0.1"));
        posizione->setCvDbport(porta.isNull() ? QString::number(ftp.port()) : porta);
        posizione->setCvDbusername(QString::fromLatin1(FtpServerProcess::kUtente));
        posizione->setCvDbpassword(QString::fromLatin1(FtpServerProcess::kPassword));
        posizione->setCvDbpath(QStringLiteral("/ordini"));
    }

    QString locale() const { return Feed::cartellaLavoro(); }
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
        const QRegularExpression forma(QStringLiteral("^\\d{8}-\\d{6}(-\\d+)?_") + QRegularExpression::escape(QString::fromStdString(nome)) + QLatin1Char('$'));
        for (const auto& a : archivio)
            if (forma.match(QString::fromStdString(a)).hasMatch())
                return true;
        return false;
    }
};

} // namespace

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
    EXPECT_TRUE(righe.contains(QRegularExpression(QStringLiteral("(^|\\s)0 file scaricati")))) << righe.toStdString();
    EXPECT_EQ(ordiniSulServer({QStringLiteral("ORV-900001")}), 1);
    EXPECT_FALSE(QDir(locale()).exists()) << "the emptied working folder is removed";
}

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
    FtpServerProcess ftp(256 * 1024); // slow enough to be stopped mid-transfer
    ftp.cartella("ordini/archive");
    ftp.scriviFile("ordini/a_primo.csv", fileOrvalis({QStringLiteral("ORV-920001")}));
    std::string grande = fileOrvalis({QStringLiteral("ORV-920002")});
    grande.append(2 * 1024 * 1024, ' ');
    ftp.scriviFile("ordini/b_secondo.csv", grande);
    apriSessione(ftp);
    ProgressoRegistrato progresso;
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
    cliente->cvDbid_cliente = 987654; // a customer the server refuses

    const TMxEsito rifiutato = Feed::ImportaOrdiniDaFtpOrvalis();
    EXPECT_FALSE(rifiutato.isOk);
    EXPECT_TRUE(rifiutato.ResError.startsWith(QStringLiteral(" Errore importazione file rifiutato.csv: Errore: ")))
        << rifiutato.ResError.toStdString();
    EXPECT_EQ(fileLocali(), QStringList{QStringLiteral("rifiutato.csv")});
    EXPECT_TRUE(archiviato(ftp.elenco("ordini/archive"), "rifiutato.csv"));

    cliente->cvDbid_cliente = id;
    const TMxEsito ritentato = Feed::ImportaOrdiniDaFtpOrvalis();
    ASSERT_TRUE(ritentato.isOk) << ritentato.ResError.toStdString();
    EXPECT_EQ(ordiniSulServer({QStringLiteral("ORV-930001")}), 1);
    EXPECT_FALSE(QDir(locale()).exists());
}

TEST_F(FtpFeedTest, NonCsvFileIsLeftBehindAndNewerFileOfTheSameNameKeepsTheOlder)
{
    FtpServerProcess ftp;
    ftp.cartella("ordini/archive");
    ftp.scriviFile("ordini/leggimi.txt", "Istruzioni per il corriere\r\n");
    ftp.scriviFile("ordini/ordini.csv", fileOrvalis({QStringLiteral("ORV-940002")}));
    apriSessione(ftp);
    // A file kept from an earlier run whose orders are not stored yet.
    std::string vecchio = fileOrvalis({QStringLiteral("ORV-940001")});
    vecchio.replace(vecchio.find("2026-12-11"), 10, "2026-02-30");
    scriviLocale(QStringLiteral("ordini.csv"), vecchio);

    const TMxEsito esito = Feed::ImportaOrdiniDaFtpOrvalis();
    EXPECT_FALSE(esito.isOk);
    EXPECT_TRUE(esito.ResError.contains(QStringLiteral(" Errore importazione file ordini.csv: Errore: "))) << esito.ResError.toStdString();
    EXPECT_EQ(ordiniSulServer({QStringLiteral("ORV-940002")}), 1) << "the newer download was saved beside the older file";
    EXPECT_EQ(fileLocali(), (QStringList{QStringLiteral("leggimi.txt"), QStringLiteral("ordini.csv")}));
    EXPECT_TRUE(archiviato(ftp.elenco("ordini/archive"), "leggimi.txt"));
}

TEST_F(FtpFeedTest, ArchiveNeverOverwritesAnOlderArchivedFile)
{
    FtpServerProcess ftp;
    ftp.cartella("ordini/archive");
    ftp.scriviFile("ordini/doppio.csv", fileOrvalis({QStringLiteral("ORV-950001")}));
    // Archived copies for this second and the next few, as a fast earlier run leaves them.
    const QDateTime ora = QDateTime::currentDateTime();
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
    progresso.annullaDopo = 1; // asked before the second file

    const TMxEsito esito = Feed::ImportaOrdiniDaFtpOrvalis(&progresso);
    EXPECT_FALSE(esito.isOk);
    EXPECT_TRUE(esito.ResError.contains(QStringLiteral("interrotta"))) << esito.ResError.toStdString();
    EXPECT_EQ(ftp.elenco("ordini/archive").size(), 1u);
    EXPECT_EQ(ftp.elenco("ordini").size(), 2u) << "one file archived, one still waiting";
    EXPECT_EQ(fileLocali().size(), 1);

    const TMxEsito dopo = Feed::ImportaOrdiniDaFtpOrvalis();
    ASSERT_TRUE(dopo.isOk) << dopo.ResError.toStdString();
    EXPECT_EQ(ordiniSulServer({QStringLiteral("ORV-960001"), QStringLiteral("ORV-960002")}), 2);
}

TEST_F(FtpFeedTest, NonNumericPortConnectsOnPort21)
{
    FtpServerProcess ftp;
    apriSessione(ftp, QStringLiteral("ventuno"));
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
    SessionLib()->getFtpList(QStringLiteral("ORVALIS"), 1)->setCvDbid_tipo_file(2);
    const TMxEsito esito = Feed::ImportaOrdiniDaFtpOrvalis();
    EXPECT_FALSE(esito.isOk);
    EXPECT_EQ(esito.ResError, QStringLiteral("Parametri FTP non configurati."));
}
