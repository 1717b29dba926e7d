#include "import/cvlserviceftporvalis.h"

#include "foundation/cvllogger.h"
#include "foundation/cvlpath.h"
#include "import/ftp.h"
#include "import/progresso.h"
#include "import/tracciatoordiniorvalis.h"
#include "protocol/actionclients.h"
#include "session/sessionlib.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace CvlServiceFtpOrvalis {

namespace {

// A name from the server's listing becomes a local file name: nothing that
// could lead out of the working folder.
bool nomeSicuro(const QString& nome)
{
    return !nome.isEmpty() && nome != QLatin1String(".") && nome != QLatin1String("..")
        && !nome.contains(QLatin1Char('/')) && !nome.contains(QLatin1Char('\\')) && !nome.contains(QChar(0));
}

// A file kept from an earlier run (its orders not yet stored) is never
// overwritten by a newer file of the same name: the newer one gets "-2", "-3"...
QString nomeLocaleLibero(const QDir& cartella, const QString& nome)
{
    if (!QFileInfo::exists(cartella.filePath(nome)))
        return nome;
    const QFileInfo info(nome);
    const QString base = info.completeBaseName();
    const QString estensione = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    for (int n = 2;; ++n) {
        const QString candidato = base + QLatin1Char('-') + QString::number(n) + estensione;
        if (!QFileInfo::exists(cartella.filePath(candidato)))
            return candidato;
    }
}

// "archive/yyyymmdd-hhnnss_name"; when a file of that name and second is
// already archived, "archive/yyyymmdd-hhnnss-2_name" and so on.
QString nomeArchivio(TFtp& ftp, const QString& nome)
{
    const QString stampo = QStringLiteral("archive/") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString candidato = stampo + QLatin1Char('_') + nome;
    for (int n = 2; ftp.FileExists(candidato); ++n)
        candidato = stampo + QLatin1Char('-') + QString::number(n) + QLatin1Char('_') + nome;
    return candidato;
}

int porta(const QString& testo)
{
    bool ok = false;
    const int p = testo.trimmed().toInt(&ok, 10);
    return ok && p > 0 && p < 65536 ? p : 21;
}

const QString kAnnullato = QStringLiteral(" Importazione interrotta dall'operatore: i file non ancora elaborati "
                                          "restano per il prossimo caricamento.");

} // namespace

QString cartellaLavoro()
{
    return CvlPath::EsplicitaPathCartelleSpeciali(QStringLiteral("[documenti]/Corvane/tmp/"));
}

TMxEsito ScaricaFileOrdiniDaFtp(ProgressoImportazione* progresso)
{
    Log(QStringLiteral("Inizio download file ordini da FTP per Orvalis"));
    TMxEsito esito;
    esito.isOk = true;
    const TSessionLib* s = SessionLib();
    const TCvDbBeanftp_list* posizione =
        s ? s->getFtpList(QLatin1String(kCodiceCliente), int(TTipoFile::SpedizioniCliente)) : nullptr;
    const QString cartella = cartellaLavoro();
    CvlPath::CreaCartellaSeNonEsiste(cartella);
    const QDir locale(cartella);

    if (!posizione) {
        esito.isOk = false;
        esito.ResError = QStringLiteral("Parametri FTP non configurati.");
        Log(esito.ResError);
    } else {
        const QString host = posizione->cvDbhost;
        const QString percorso = posizione->cvDbpath;
        Log(QStringLiteral("Tentativo di connessione con il server ") + host + QStringLiteral(" in corso..."));
        TFtp ftp;
        ftp.setHostFtp(host);
        ftp.setPort(porta(posizione->cvDbport));
        ftp.setUsername(posizione->cvDbusername);
        ftp.setPassword(posizione->cvDbpassword);
        ftp.PassiveMode = true;
        if (progresso)
            ftp.progresso = [progresso](qint64 fatti, qint64 totali) { progresso->byte(fatti, totali); };
        int scaricati = 0;
        try {
            ftp.Connect();
            Log(QStringLiteral("User ") + posizione->cvDbusername + QStringLiteral(" connesso con il server FTP ") + host);
            ftp.ChangeDir(percorso);
            ftp.TransferMode = TFtp::TMode::Binario;
            ftp.ListDir(QStringLiteral("*.*"), false);
            const QStringList nomi = ftp.ListDirResult();
            Log(QStringLiteral("Trovati ") + QString::number(nomi.size()) + QStringLiteral(" file nella directory del server FTP '")
                + percorso + QLatin1Char('\''));
            if (progresso)
                progresso->fase(QStringLiteral("Download dei file ordini"), int(nomi.size()));
            for (int i = 0; i < nomi.size(); ++i) {
                const QString& nome = nomi[i];
                if (progresso && progresso->annullato()) {
                    esito.isOk = false;
                    esito.ResError += kAnnullato;
                    Log(kAnnullato.trimmed());
                    break;
                }
                if (progresso)
                    progresso->file(i, nome, -1);
                if (!nomeSicuro(nome)) {
                    Log(QStringLiteral("Nome di file non accettato: ") + nome, true);
                    esito.ResError += QStringLiteral(" Errore nel download del file ") + nome;
                    esito.isOk = false;
                    continue;
                }
                const QString destinazione = locale.filePath(nomeLocaleLibero(locale, nome));
                if (!ftp.GetFile(nome, destinazione, true, false)) {
                    esito.ResError += QStringLiteral(" Errore nel download del file ") + nome;
                    esito.isOk = false;
                    continue;
                }
                Log(QStringLiteral("File ") + nome + QStringLiteral(" scaricato"));
                bool archiviato = false;
                try {
                    archiviato = ftp.RenameFile(nome, nomeArchivio(ftp, nome));
                } catch (const TFtpError&) {
                    // Still in the order folder: the local copy goes, so the
                    // next run cannot import the file twice.
                    QFile::remove(destinazione);
                    throw;
                }
                if (!archiviato) {
                    QFile::remove(destinazione);
                    esito.ResError += QStringLiteral(" Errore nell'archiviare il file ") + nome;
                    esito.isOk = false;
                    continue;
                }
                ++scaricati;
            }
            ftp.Disconnect();
            Log(QString::number(scaricati) + QStringLiteral(" file scaricati"));
        } catch (const std::exception& e) {
            esito.isOk = false;
            esito.ResError = QStringLiteral("Errore di connessione al server: ") + QString::fromStdString(e.what());
            Log(esito.ResError, true);
        }
    }
    Log(QStringLiteral("File scaricati da FTP"));
    return esito;
}

TMxEsito InserisciOrdini(CvBeanList<TBeanSpedizione>& listBeanSpedizione)
{
    TActionInsertSpedizioniResponse response;
    const TMxEsito chiamata = TActionInsertSpedizioniClient().eseguiChiamata(listBeanSpedizione, response);
    return esitoChiamata(chiamata, response.beanMeta);
}

TMxEsito ImportaFileOrdiniScaricati(ProgressoImportazione* progresso)
{
    Log(QStringLiteral("Inizio importazione ordini per Orvalis"));
    TMxEsito esito;
    esito.isOk = true;
    const TSessionLib* s = SessionLib();
    const int32_t idCliente = s ? s->getIdCliente() : 0;
    if (idCliente < 1) {
        esito.isOk = false;
        esito.ResError = QStringLiteral("Cliente non definito");
        return esito;
    }
    const QString cartella = cartellaLavoro();
    const QDir locale(cartella);
    const QStringList nomi = CvlPath::ElencaFileCartella(cartella, QStringLiteral("*.csv"));
    const TTracciatoOrdiniOrvalis tracciato(MittenteOrvalis::daSessione(*s));
    if (progresso)
        progresso->fase(QStringLiteral("Importazione degli ordini"), int(nomi.size()));
    for (int i = 0; i < nomi.size(); ++i) {
        const QString& nome = nomi[i];
        if (progresso && progresso->annullato()) {
            esito.isOk = false;
            esito.ResError += kAnnullato;
            Log(kAnnullato.trimmed());
            break;
        }
        const QString percorso = locale.filePath(nome);
        if (progresso)
            progresso->file(i, nome, QFileInfo(percorso).size());
        CvBeanList<TBeanSpedizione> ordini;
        try {
            Log(QStringLiteral("Parsing del file ") + nome);
            const TMxEsito lettura = tracciato.ParseFileCsvOrdiniOrvalis(percorso, ordini);
            if (lettura.isOk) {
                for (auto& o : ordini) {
                    o->cvDbBeanSpedizione.setCvDbid_cliente(idCliente);
                    troncaCampiDatabase(*o);
                }
                const TMxEsito inserimento = InserisciOrdini(ordini);
                if (inserimento.isOk) {
                    Log(QStringLiteral("Completato inserimento degli ordini del file ") + nome);
                    QFile::remove(percorso);
                } else {
                    esito.isOk = false;
                    esito.ResError += QStringLiteral(" Errore importazione file ") + nome + QStringLiteral(": ")
                        + inserimento.ResError;
                }
            } else {
                esito.isOk = false;
                esito.ResError += QStringLiteral(" Errore importazione file ") + nome + QStringLiteral(": ") + lettura.ResError;
            }
        } catch (const std::exception& e) {
            esito.isOk = false;
            esito.ResError = QStringLiteral("Errore: ") + QString::fromStdString(e.what());
        }
        if (!esito.ResError.isEmpty())
            Log(esito.ResError);
    }
    if (locale.exists() && locale.entryList(QDir::Files | QDir::Hidden | QDir::System).isEmpty())
        locale.rmdir(cartella);
    return esito;
}

TMxEsito ImportaOrdiniDaFtpOrvalis(ProgressoImportazione* progresso)
{
    const TMxEsito download = ScaricaFileOrdiniDaFtp(progresso);
    if (!download.isOk)
        return download;
    return ImportaFileOrdiniScaricati(progresso);
}

} // namespace CvlServiceFtpOrvalis
