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
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <limits>
#include <vector>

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
const QString kInScrittura = QStringLiteral(" ancora in scrittura (cambiato fra due elenchi o durante il download): "
                                            "resta sul server per il prossimo caricamento");

// The files of a detailed listing (folders left out), each with its size:
// asked with SIZE when the listing's form does not give it.
std::vector<TFtpVoceElenco> fileElencati(TFtp& ftp)
{
    std::vector<TFtpVoceElenco> voci;
    for (const QString& riga : ftp.ListDirResult()) {
        TFtpVoceElenco voce = TFtp::leggiVoceElenco(riga);
        if (voce.cartella)
            continue;
        if (voce.dimensione < 0) {
            try {
                voce.dimensione = ftp.FileSize(voce.nome);
            } catch (const TFtpError&) {
                // Unknown: the download's own check against the server's size stays.
            }
        }
        voci.push_back(std::move(voce));
    }
    return voci;
}

// Seconds between the two listings that tell a finished file from one still
// being written: the customer parameter "ftp" / "secondi_file_stabile", else 2.
int secondiStabilita(const TSessionLib& session)
{
    bool ok = false;
    const int n = session.GetParametroCliente(QStringLiteral("ftp"), QStringLiteral("secondi_file_stabile"))
                      .cvDbvalore.trimmed()
                      .toInt(&ok);
    return ok && n >= 0 && n <= 600 ? n : 2;
}

void attendi(int secondi, ProgressoImportazione* progresso)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < qint64(secondi) * 1000) {
        if (progresso)
            progresso->byte(0, 0); // lets the window repaint
        QThread::msleep(50);
    }
}

// A file left on the server for the next run: logged, and named to the
// operator beside the run's outcome.
void rimandaFile(TMxEsito& esito, const QString& nome)
{
    const QString riga = QStringLiteral("File ") + nome + kInScrittura;
    Log(riga);
    if (!esito.ResWarning.isEmpty())
        esito.ResWarning += QLatin1Char('\n');
    esito.ResWarning += riga + QLatin1Char('.');
}

bool stessoContenuto(const QString& a, const QString& b)
{
    QFile fa(a);
    QFile fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly) || fa.size() != fb.size())
        return false;
    constexpr qint64 kBlocco = 256 * 1024;
    while (!fa.atEnd()) {
        if (fa.read(kBlocco) != fb.read(kBlocco))
            return false;
    }
    return true;
}

} // namespace

// What the feed knows about the orders of one local file already sent, kept
// beside it as "<file>.stato" until the file is deleted: the bytes of the file
// whose orders are stored for sure ("confermati"), and up to where orders
// were sent without an answer ("inviati"), which may or may not be stored.
// Orders in that stretch are checked against the server by their reference
// before they are sent again; orders past it were never sent. The file's
// size and time tell whether it was changed since (by the operator): then
// every order of it is checked.
class TGiornaleImportazione {
public:
    static constexpr qint64 kTutto = std::numeric_limits<qint64>::max();

    explicit TGiornaleImportazione(const QString& fileCsv) : m_csv(fileCsv) {}

    static QString nomeGiornale(const QString& fileCsv) { return fileCsv + QStringLiteral(".stato"); }

    // Marks a file whose orders may all be stored already; what it knows
    // stored for sure stays known.
    static void daVerificare(const QString& fileCsv)
    {
        TGiornaleImportazione g(fileCsv);
        g.leggi();
        g.inviati = kTutto;
        g.scrivi();
    }

    void leggi()
    {
        confermati = 0;
        inviati = 0;
        QFile f(nomeGiornale(m_csv));
        if (!f.open(QIODevice::ReadOnly))
            return;
        QHash<QByteArray, qint64> valori;
        for (const QByteArray& riga : f.readAll().split('\n')) {
            const qsizetype uguale = riga.indexOf('=');
            if (uguale > 0)
                valori.insert(riga.left(uguale).trimmed(), riga.mid(uguale + 1).trimmed().toLongLong());
        }
        const QFileInfo info(m_csv);
        if (valori.value("dimensione", -1) != info.size()
            || valori.value("modificato", -1) != info.lastModified().toMSecsSinceEpoch()) {
            confermati = 0;
            inviati = kTutto;
            return;
        }
        confermati = std::max<qint64>(0, valori.value("confermati"));
        inviati = std::max(confermati, valori.value("inviati"));
    }

    void scrivi() const
    {
        const QFileInfo info(m_csv);
        QSaveFile f(nomeGiornale(m_csv));
        if (!f.open(QIODevice::WriteOnly))
            throw std::runtime_error("impossibile scrivere " + nomeGiornale(m_csv).toStdString() + ": "
                                     + f.errorString().toStdString());
        f.write("confermati=" + QByteArray::number(confermati) + "\ninviati=" + QByteArray::number(inviati)
                + "\ndimensione=" + QByteArray::number(info.size())
                + "\nmodificato=" + QByteArray::number(info.lastModified().toMSecsSinceEpoch()) + "\n");
        if (!f.commit())
            throw std::runtime_error("impossibile scrivere " + nomeGiornale(m_csv).toStdString() + ": "
                                     + f.errorString().toStdString());
    }

    void rimuovi() const { QFile::remove(nomeGiornale(m_csv)); }

    qint64 confermati = 0;
    qint64 inviati = 0;

private:
    QString m_csv;
};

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
            ftp.ListDir(QStringLiteral("*.*"), true);
            const std::vector<TFtpVoceElenco> elenco = fileElencati(ftp);
            Log(QStringLiteral("Trovati ") + QString::number(elenco.size()) + QStringLiteral(" file nella directory del server FTP '")
                + percorso + QLatin1Char('\''));
            // A file still being written changes between two listings: it waits for the next run.
            std::vector<TFtpVoceElenco> stabili;
            if (!elenco.empty()) {
                attendi(secondiStabilita(*s), progresso);
                ftp.ListDir(QStringLiteral("*.*"), true);
                const std::vector<TFtpVoceElenco> secondo = fileElencati(ftp);
                for (const TFtpVoceElenco& voce : elenco) {
                    const auto dopo = std::find_if(secondo.cbegin(), secondo.cend(),
                                                   [&](const TFtpVoceElenco& v) { return v.nome == voce.nome; });
                    if (dopo == secondo.cend())
                        continue; // gone meanwhile
                    if (dopo->dimensione == voce.dimensione && dopo->data == voce.data)
                        stabili.push_back(voce);
                    else
                        rimandaFile(esito, voce.nome);
                }
            }
            if (progresso)
                progresso->fase(QStringLiteral("Download dei file ordini"), int(stabili.size()));
            for (int i = 0; i < int(stabili.size()); ++i) {
                const QString& nome = stabili[size_t(i)].nome;
                if (progresso && progresso->annullato()) {
                    esito.isOk = false;
                    esito.ResError += kAnnullato;
                    Log(kAnnullato.trimmed());
                    break;
                }
                if (progresso)
                    progresso->file(i, nome, stabili[size_t(i)].dimensione);
                if (!nomeSicuro(nome)) {
                    Log(QStringLiteral("Nome di file non accettato: ") + nome, true);
                    esito.ResError += QStringLiteral(" Errore nel download del file ") + nome;
                    esito.isOk = false;
                    continue;
                }
                const QString nomeLocale = nomeLocaleLibero(locale, nome);
                const QString destinazione = locale.filePath(nomeLocale);
                if (!ftp.GetFile(nome, destinazione, true, false)) {
                    esito.ResError += QStringLiteral(" Errore nel download del file ") + nome;
                    esito.isOk = false;
                    continue;
                }
                if (stabili[size_t(i)].dimensione >= 0 && QFileInfo(destinazione).size() != stabili[size_t(i)].dimensione) {
                    // Written to after the listing: not archived, fetched again next time.
                    QFile::remove(destinazione);
                    rimandaFile(esito, nome);
                    continue;
                }
                Log(QStringLiteral("File ") + nome + QStringLiteral(" scaricato"));
                if (nomeLocale != nome) {
                    if (stessoContenuto(destinazione, locale.filePath(nome))) {
                        // The same file, already waiting here: an earlier run could
                        // not archive it. One copy is enough.
                        QFile::remove(destinazione);
                        Log(QStringLiteral("File ") + nome + QStringLiteral(" già presente nella cartella locale"));
                    } else {
                        // The two may share orders: whichever is imported second
                        // must not store them again, so every reference of both is
                        // checked against the server before sending.
                        TGiornaleImportazione::daVerificare(destinazione);
                        TGiornaleImportazione::daVerificare(locale.filePath(nome));
                    }
                }
                // The local copy stays whatever the archive does: when the
                // connection drops after the server moved the file but before
                // its answer, this copy is the only one the feed still sees.
                bool archiviato = false;
                try {
                    archiviato = ftp.RenameFile(nome, nomeArchivio(ftp, nome));
                } catch (const TFtpError&) {
                    Log(QStringLiteral("Archiviazione del file ") + nome
                            + QStringLiteral(" non confermata dal server: la copia locale resta da importare"),
                        true);
                    throw;
                }
                if (!archiviato) {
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

namespace {

// Lines not read as orders named in the log, at most, for one file.
constexpr int kMaxRigheNelLog = 1000;

// The references among those of `lotto` that the customer already has on
// the server. The orders of the feed carry the file's order number and date:
// the search asks for the customer's orders of the batch's dates whose
// reference starts as every reference of the batch does, so that the answer
// holds little more than the batch itself.
QSet<QString> riferimentiPresenti(int32_t idCliente, const CvBeanList<TBeanSpedizione>& lotto)
{
    double primo = std::numeric_limits<double>::max();
    double ultimo = std::numeric_limits<double>::lowest();
    QString prefisso = lotto.front()->cvDbBeanSpedizione.cvDbrif_cliente;
    for (const auto& o : lotto) {
        const auto& s = o->cvDbBeanSpedizione;
        primo = std::min(primo, s.cvDbdata_ordine);
        ultimo = std::max(ultimo, s.cvDbdata_ordine);
        qsizetype n = 0;
        while (n < prefisso.size() && n < s.cvDbrif_cliente.size() && prefisso[n] == s.cvDbrif_cliente[n])
            ++n;
        prefisso.truncate(n);
    }
    // Only plain characters in the pattern: no wildcard or escape of any SQL dialect.
    qsizetype semplici = 0;
    while (semplici < prefisso.size() && (prefisso[semplici].isLetterOrNumber() || prefisso[semplici] == QLatin1Char('-')
                                          || prefisso[semplici] == QLatin1Char('.') || prefisso[semplici] == QLatin1Char('/')))
        ++semplici;
    prefisso.truncate(semplici);
    constexpr double kUnSecondo = 1.0 / 86400.0;
    TCvDbBeanFiltrospedizione filtro;
    filtro.setCvDbid_cliente(idCliente);
    filtro.setCvDbdata_ordine__maggioreUguale(primo - kUnSecondo);
    filtro.setCvDbdata_ordine__minoreUguale(ultimo + kUnSecondo);
    if (!prefisso.isEmpty())
        filtro.setCvDbrif_cliente__like(prefisso + QLatin1Char('%'));
    TActionListSpedizioniResponse response;
    const TMxEsito esito = esitoChiamata(TActionListSpedizioniClient().eseguiChiamata(filtro, response), response.beanMeta);
    if (!esito.isOk)
        throw std::runtime_error(("verifica degli ordini già presenti non riuscita: " + esito.ResError).toStdString());
    QSet<QString> presenti;
    for (const auto& o : *response.listBeanSpedizione)
        presenti.insert(o->cvDbBeanSpedizione.cvDbrif_cliente);
    return presenti;
}

// Reads the whole file once: the lines that are not orders, if any. Nothing is sent.
qint64 verificaFile(const QString& percorso, const QString& nome, std::vector<RigaNonLetta>& primeRighe)
{
    TLettoreOrdiniOrvalis lettore(percorso);
    TTrRigaOrdiniOrvalis riga;
    RigaNonLetta errore;
    qint64 nonLette = 0;
    for (;;) {
        const auto esito = lettore.prossima(riga, errore);
        if (esito == TLettoreOrdiniOrvalis::Esito::Fine)
            break;
        if (esito != TLettoreOrdiniOrvalis::Esito::NonLetta)
            continue;
        if (nonLette < kMaxRigheNelLog)
            Log(QStringLiteral("File %1, riga %2 non letta come ordine: %3").arg(nome).arg(errore.riga).arg(errore.motivo), true);
        if (primeRighe.size() < 20)
            primeRighe.push_back(errore);
        ++nonLette;
    }
    if (nonLette > kMaxRigheNelLog)
        Log(QStringLiteral("File %1: altre %2 righe non lette come ordini").arg(nome).arg(nonLette - kMaxRigheNelLog), true);
    return nonLette;
}

} // namespace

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
    // The record of a file that is no longer there has nothing to tell.
    for (const QString& stato : CvlPath::ElencaFileCartella(cartella, QStringLiteral("*.csv.stato")))
        if (!QFileInfo::exists(locale.filePath(stato.chopped(6))))
            QFile::remove(locale.filePath(stato));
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
        const qint64 dimensione = QFileInfo(percorso).size();
        if (progresso)
            progresso->file(i, nome, dimensione);
        auto fallito = [&](const QString& perche) {
            esito.isOk = false;
            esito.ResError += QStringLiteral(" Errore importazione file ") + nome + QStringLiteral(": ") + perche;
        };
        try {
            Log(QStringLiteral("Parsing del file ") + nome);
            // A file with a line that is not an order is not imported at all: it
            // stays whole for the operator, who is told which lines and why.
            std::vector<RigaNonLetta> primeRighe;
            if (const qint64 nonLette = verificaFile(percorso, nome, primeRighe); nonLette > 0) {
                fallito(QStringLiteral("Errore: ") + TTracciatoOrdiniOrvalis::descriviRigheNonLette(primeRighe, nonLette)
                        + QStringLiteral(". Il file resta nella cartella ") + QDir::toNativeSeparators(cartella)
                        + QStringLiteral(" per essere corretto."));
            } else {
                // Sent in batches as it is read: memory does not grow with the file.
                TGiornaleImportazione giornale(percorso);
                giornale.leggi();
                const qint64 inviatiPrima = giornale.inviati;
                TLettoreOrdiniOrvalis lettore(percorso);
                CvBeanList<TBeanSpedizione> lotto;
                std::vector<qint64> righeLotto;
                qint64 fineLetta = 0;   // bytes read up to the end of the last order line
                qint64 inizioLotto = 0; // where the batch's first line starts
                bool interrotto = false;
                auto invia = [&] {
                    if (lotto.empty())
                        return true;
                    if (inizioLotto < giornale.inviati) {
                        // Sent before without an answer, or a copy: only what the server lacks.
                        const QSet<QString> presenti = riferimentiPresenti(idCliente, lotto);
                        CvBeanList<TBeanSpedizione> mancanti;
                        for (size_t k = 0; k < lotto.size(); ++k) {
                            const QString& rif = lotto[k]->cvDbBeanSpedizione.cvDbrif_cliente;
                            if (presenti.contains(rif))
                                Log(QStringLiteral("File %1, riga %2: l'ordine %3 è già presente, non viene inserito di nuovo")
                                        .arg(nome)
                                        .arg(righeLotto[k])
                                        .arg(rif));
                            else
                                mancanti.push_back(std::move(lotto[k]));
                        }
                        lotto = std::move(mancanti);
                    }
                    giornale.inviati = std::max(giornale.inviati, fineLetta);
                    giornale.scrivi();
                    if (!lotto.empty()) {
                        TActionInsertSpedizioniResponse response;
                        const TMxEsito chiamata = TActionInsertSpedizioniClient().eseguiChiamata(lotto, response);
                        const TMxEsito inserimento = esitoChiamata(chiamata, response.beanMeta);
                        if (!inserimento.isOk) {
                            if (chiamata.isOk) {
                                // Refused: the server stored none of the batch.
                                giornale.inviati = std::max(inviatiPrima, giornale.confermati);
                                if (giornale.inviati == 0)
                                    giornale.rimuovi();
                                else
                                    giornale.scrivi();
                            }
                            fallito(inserimento.ResError);
                            return false;
                        }
                    }
                    giornale.confermati = fineLetta;
                    giornale.scrivi();
                    lotto.clear();
                    righeLotto.clear();
                    if (progresso)
                        progresso->byte(fineLetta, dimensione);
                    return true;
                };
                bool ok = true;
                TTrRigaOrdiniOrvalis riga;
                RigaNonLetta errore;
                for (;;) {
                    const auto letta = lettore.prossima(riga, errore);
                    if (letta == TLettoreOrdiniOrvalis::Esito::Fine)
                        break;
                    if (letta == TLettoreOrdiniOrvalis::Esito::NonLetta) {
                        // Changed since it was checked: left for the next run.
                        fallito(QStringLiteral("Errore: riga %1: %2").arg(errore.riga).arg(errore.motivo));
                        ok = false;
                        break;
                    }
                    const qint64 inizio = fineLetta;
                    fineLetta = lettore.posizione();
                    if (fineLetta <= giornale.confermati)
                        continue; // stored by an earlier run
                    if (lotto.empty())
                        inizioLotto = inizio;
                    auto ordine = std::make_unique<TBeanSpedizione>();
                    tracciato.riempi(riga, *ordine);
                    ordine->cvDbBeanSpedizione.setCvDbid_cliente(idCliente);
                    troncaCampiDatabase(*ordine);
                    lotto.push_back(std::move(ordine));
                    righeLotto.push_back(lettore.rigaCorrente());
                    if (lotto.size() >= kOrdiniPerLotto) {
                        if (!invia()) {
                            ok = false;
                            break;
                        }
                        if (progresso && progresso->annullato()) {
                            interrotto = true;
                            break;
                        }
                    }
                }
                if (interrotto) {
                    esito.isOk = false;
                    esito.ResError += kAnnullato;
                    Log(kAnnullato.trimmed());
                    break;
                }
                if (ok && invia()) {
                    Log(QStringLiteral("Completato inserimento degli ordini del file ") + nome);
                    QFile::remove(percorso);
                    giornale.rimuovi();
                }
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
    TMxEsito esito = ImportaFileOrdiniScaricati(progresso);
    esito.ResWarning = download.ResWarning + (download.ResWarning.isEmpty() || esito.ResWarning.isEmpty() ? QString() : QStringLiteral("\n")) + esito.ResWarning;
    return esito;
}

} // namespace CvlServiceFtpOrvalis
