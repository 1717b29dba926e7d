/*
 * Carries out the client's start-up work against the update server. impostazioniSessione turns the
 * settings file into a TImpostazioniAggiornamento. RichiediNuovaVersione builds the query address,
 * fetches it through platform::httpGet, parses the JSON answer and offers it only when it is newer
 * and carries a well-formed SHA-256. RunVersionUpdater starts the separate updater with that
 * answer. AggiornaDocumenti pulls each listed template through AggiornaFile within one shared time
 * budget, removes the obsolete templates, and records the new template version only when every
 * download succeeded.
 */
#include "session/aggiornamentoversione.h"

#include "foundation/cvlcostanti.h"
#include "foundation/cvllogger.h"
#include "foundation/cvlpath.h"
#include "network/httpget.h"
#include "platform/avvioprogramma.h"
#include "platform/inifile.h"
#include "session/managerparametri.h"
#include "session/sessionlib.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

namespace AggiornamentoVersione {

namespace {

QString senzaBarraFinale(QString url)
{
    while (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    return url;
}

// Accepts a string, a number or a boolean and turns each into text; a missing member, null, an
// array or an object throws and aborts the whole parse. A number is formatted with 17 significant
// digits, so 33 gives "33" and 1.5 gives "1.5".
QString testoMembro(const QJsonObject& o, const char* chiave)
{
    const QJsonValue v = o.value(QLatin1String(chiave));
    switch (v.type()) {
    case QJsonValue::String: return v.toString();
    case QJsonValue::Double: return QString::number(v.toDouble(), 'g', 17);
    case QJsonValue::Bool: return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Undefined:
        throw std::runtime_error("manca il membro \"" + std::string(chiave) + "\"");
    default:
        throw std::runtime_error("il membro \"" + std::string(chiave) + "\" non è un testo né un numero");
    }
}

// A text that is not a plain decimal integer, such as "1.5" or "", becomes 0. A version of 0 never
// counts as newer than a real one.
int interoDecimale(const QString& testo)
{
    bool ok = false;
    const int v = testo.toInt(&ok, 10);
    return ok ? v : 0;
}

platform::HttpGetOptions opzioniHttp(const TImpostazioniAggiornamento& impostazioni)
{
    platform::HttpGetOptions o;
    o.limiti.connectTimeoutMs = impostazioni.connectTimeoutMs;
    o.limiti.stallSeconds = impostazioni.stallSeconds;
    o.limiti.totalSeconds = impostazioni.totalSeconds;
    o.limiti.maxBytes = impostazioni.maxRispostaBytes;
    o.caFile = impostazioni.caFile;
    // Template downloads and the version query go through the same options, so both are restricted
    // to HTTPS.
    o.soloHttps = true;
    o.userAgent = QStringLiteral("Corvane Client v.") + CvlCostanti::GetVersioneClient();
    return o;
}

} // namespace

const QStringList& templateDocumenti()
{
    // Paths are relative to the server's file area; documentiPresenti and AggiornaDocumenti strip
    // the "documents/templates/" prefix to find the local copy.
    static const QStringList lista{
        QStringLiteral("documents/templates/A4_4/TemplatePdf_LabelSda.txt"),
        QStringLiteral("documents/templates/A4_4/TemplatePdf_LabelSda_servizio.txt"),
        QStringLiteral("documents/templates/A4_1x3/TemplatePdf_LabelSda_A4_1x3.txt"),
        QStringLiteral("documents/templates/zpl/sda_template_multicollo_10x10_zefo.zpl"),
        QStringLiteral("documents/templates/zpl/sda_template_multicollo_servizio_10x10_zefo.zpl"),
        QStringLiteral("documents/templates/zpl/sda_template_multicollo_10x15_zefo.zpl"),
        QStringLiteral("documents/templates/zpl/sda_template_multicollo_servizio_10x15_zefo.zpl"),
    };
    return lista;
}

const QStringList& templateObsoleti()
{
    static const QStringList lista{
        QStringLiteral("documents/templates/zpl/sda_template_multicollo_11x12_zefo.zpl"),
        QStringLiteral("documents/templates/zpl/sda_template_multicollo_servizio_11x12_zefo.zpl"),
    };
    return lista;
}

TImpostazioniAggiornamento impostazioniSessione()
{
    TImpostazioniAggiornamento i;
    i.urlServizio = QLatin1String(kUrlPredefinito);
    i.connectTimeoutMs = kConnectTimeoutPredefinito;
    try {
        // Any exception thrown while reading stops the remaining keys, but the values already read
        // stay in i.
        const IniFile ini(TManagerParametri::percorsoIniFile());
        i.urlServizio = ini.readString(QStringLiteral("Url"), QStringLiteral("update"), i.urlServizio);
        // An empty "update" key would otherwise leave no address at all, so it falls back to the
        // built-in one.
        if (i.urlServizio.isEmpty())
            i.urlServizio = QLatin1String(kUrlPredefinito);
        i.urlFile = ini.readString(QStringLiteral("Url"), QStringLiteral("update_files"));
        const int timeout = ini.readInteger(QStringLiteral("Url"), QStringLiteral("update_timeout"));
        if (timeout > 0)
            i.connectTimeoutMs = timeout;
        i.caFile = ini.readString(QStringLiteral("Url"), QStringLiteral("ca_file"));
        // A key that is absent, zero or negative keeps the current default, so a bad entry can
        // never disable a time-out.
        auto positivo = [&](const char* chiave, long predefinito) {
            const int v = ini.readInteger(QStringLiteral("Url"), QLatin1String(chiave));
            return v > 0 ? long(v) : predefinito;
        };
        i.stallSeconds = positivo("update_stallo_secondi", i.stallSeconds);
        i.totalSeconds = positivo("update_timeout_totale_secondi", i.totalSeconds);
        // The setting is in KiB: the 4 MiB default passes as 4096, and a setting of 1024 gives
        // 1024 << 10 = 1048576 bytes.
        i.maxRispostaBytes = qint64(positivo("update_max_risposta_kib", long(i.maxRispostaBytes >> 10))) << 10;
        i.totaleDocumentiSeconds = positivo("update_timeout_documenti_secondi", i.totaleDocumentiSeconds);
    } catch (const std::exception& e) {
        Log(QStringLiteral("Errore nella lettura dell'INI file: ") + QString::fromUtf8(e.what()));
    }
    // Done after the try block, so even a settings file that fails to read leaves the file area
    // equal to the service address.
    if (i.urlFile.isEmpty())
        i.urlFile = i.urlServizio;
    return i;
}

QString indirizzoRichiesta(const QString& urlServizio, const QString& nomeComputer)
{
    // Only the computer name is percent-encoded, so a name containing "&" or "=" arrives as "%26"
    // or "%3D" and stays inside the id value.
    return platform::codificaUrl(senzaBarraFinale(urlServizio)) + QStringLiteral("/update/getversion.php?major=")
        + QString::number(CvlCostanti::VersioneMajor) + QStringLiteral("&minor=")
        + QString::number(CvlCostanti::VersioneMinor) + QStringLiteral("&id=")
        + QString::fromLatin1(QUrl::toPercentEncoding(nomeComputer));
}

TReleaseVersionInfo leggiRisposta(const QByteArray& body)
{
    QJsonParseError errore{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &errore);
    if (errore.error != QJsonParseError::NoError)
        throw std::runtime_error("risposta non valida: " + errore.errorString().toStdString());
    if (!doc.isObject())
        throw std::runtime_error("la risposta non è un oggetto JSON");
    const QJsonObject o = doc.object();
    TReleaseVersionInfo info;
    info.latestMajorVersion = interoDecimale(testoMembro(o, "latestMajorVersion"));
    info.latestMinorVersion = interoDecimale(testoMembro(o, "latestMinorVersion"));
    info.latestVersion = testoMembro(o, "latestVersion");
    info.downloadUrl = testoMembro(o, "downloadUrl");
    info.releaseDate = testoMembro(o, "releaseDate");
    // Only "s" or "S" makes the update mandatory; any other text, "true" included, leaves it
    // optional.
    info.aggiornamentoObbligatorio = testoMembro(o, "aggiornamentoObbligatorio").toLower() == QLatin1String("s");
    info.releaseNotes = testoMembro(o, "releaseNotes");
    // An absent digest leaves sha256 empty rather than throwing; the check in
    // RichiediNuovaVersione then turns that into no offer.
    if (o.contains(QLatin1String("sha256")))
        info.sha256 = testoMembro(o, "sha256").trimmed().toLower();
    return info;
}

bool isVersioneSuccessiva(const TReleaseVersionInfo& info)
{
    // Major decides first: a major of 2 with minor 0 beats a running 1.40, while an equal major
    // needs a strictly higher minor, so the same version is never offered.
    return info.latestMajorVersion > CvlCostanti::VersioneMajor
        || (info.latestMajorVersion == CvlCostanti::VersioneMajor && info.latestMinorVersion > CvlCostanti::VersioneMinor);
}

std::optional<TReleaseVersionInfo> RichiediNuovaVersione(const TImpostazioniAggiornamento& impostazioni,
                                                         const QString& nomeComputer)
{
    try {
        Log(QStringLiteral("Invio richiesta ultima versione:"));
        const QString url = indirizzoRichiesta(impostazioni.urlServizio, nomeComputer);
        Log(url);
        const platform::HttpGetResult r = platform::httpGet(url, opzioniHttp(impostazioni));
        // Turning a failed fetch into an exception sends it down the same single log-and-nullopt
        // path as a parse error.
        if (!r.ok)
            throw std::runtime_error(r.errore.toStdString());
        Log(QStringLiteral("Risposta dal server:"));
        // Only an excerpt goes to the log, so a large answer cannot flood it.
        Log(estrattoPerLog(r.body));
        const TReleaseVersionInfo info = leggiRisposta(r.body);
        if (!isVersioneSuccessiva(info))
            return std::nullopt;
        // The updater refuses a download it cannot check: offering it would
        // cost a whole download, and a failure, at every start.
        static const QRegularExpression impronta(QStringLiteral("^[0-9a-f]{64}$"));
        // The pattern is anchored and allows exactly 64 lowercase hex characters; an empty,
        // shorter or padded digest fails.
        if (!impronta.match(info.sha256).hasMatch()) {
            Log(QStringLiteral("Versione ") + info.latestVersion
                + QStringLiteral(" non proposta: la risposta non contiene l'impronta SHA-256 del nuovo eseguibile"));
            return std::nullopt;
        }
        return info;
    } catch (const std::exception& e) {
        Log(QStringLiteral("Errore richiesta ultima versione : ") + QString::fromUtf8(e.what()));
        return std::nullopt;
    }
}

bool documentiPresenti(const QString& cartellaTemplate)
{
    static const QString prefisso = QStringLiteral("documents/templates/");
    const QDir cartella(cartellaTemplate);
    for (const QString& relativo : templateDocumenti())
        if (!QFileInfo(cartella.filePath(relativo.mid(prefisso.size()))).isReadable())
            return false;
    return true;
}

TMxEsito RunVersionUpdater(const TReleaseVersionInfo& info, const QString& cartellaInstallazione)
{
    Log(QStringLiteral("Lancia il version updater"));
    TMxEsito esito;
    platform::AvvioProgramma avvio;
    avvio.programma = QDir(cartellaInstallazione).filePath(QLatin1String(CvlCostanti::NomeEseguibileUpdater));
    // A list, not one command text: an address with a blank stays one argument.
    avvio.argomenti = {info.downloadUrl, info.latestVersion, info.sha256};
    avvio.cartellaLavoro = cartellaInstallazione;
    avvio.cartellaDaScrivere = cartellaInstallazione;
    QString errore;
    bool negata = false;
    esito.isOk = platform::avviaProgramma(avvio, errore, &negata);
    if (!esito.isOk) {
        // The negata flag filled in by avviaProgramma picks the message: one that says the client
        // carries on with its current version, or a plain error.
        esito.ResError = negata ? QStringLiteral("Aggiornamento alla versione ") + info.latestVersion
                + QStringLiteral(" non avviato: Corvane prosegue con la versione attuale. ") + errore
                                : QStringLiteral("Errore: ") + errore;
        Log(esito.ResError);
    }
    return esito;
}

QString estrattoPerLog(const QByteArray& risposta, int massimo)
{
    // Bytes are compared, not characters, so an answer exactly massimo bytes long is logged whole.
    if (risposta.size() <= massimo)
        return QString::fromUtf8(risposta);
    // Cut on a character boundary: a UTF-8 continuation byte never starts the rest.
    qsizetype fine = massimo;
    // at(fine) is the first byte left out. Example: a 3-byte character at 299..301 with massimo
    // 300 makes at(300) a continuation byte, so fine backs up to 299 and the whole character is
    // dropped rather than split.
    while (fine > 0 && (uchar(risposta.at(fine)) & 0xC0) == 0x80)
        --fine;
    return QString::fromUtf8(risposta.left(fine)) + QStringLiteral("... (%1 byte in tutto)").arg(risposta.size());
}

TMxEsito AggiornaFile(const QString& fileUrlSource, const QString& filePathDest,
                      const TImpostazioniAggiornamento& impostazioni, long totaleSecondi)
{
    Log(QStringLiteral("Aggiornamento file: ") + fileUrlSource);
    TMxEsito esito;
    platform::HttpGetOptions opzioni = opzioniHttp(impostazioni);
    if (totaleSecondi > 0)
        opzioni.limiti.totalSeconds = std::min(opzioni.limiti.totalSeconds, totaleSecondi);
    const platform::HttpGetResult r = platform::httpGet(fileUrlSource, opzioni);
    if (!r.ok) {
        esito.ResError = QStringLiteral("Errore aggiornamento file: ") + r.errore;
        return esito;
    }
    Log(QStringLiteral("File destinazione: ") + filePathDest);
    // Creates any missing parent folders first, so a template in a subfolder new to this
    // installation can still be written.
    QDir().mkpath(QFileInfo(filePathDest).absolutePath());
    QSaveFile file(filePathDest);
    // The first failing step short-circuits the rest; an uncommitted QSaveFile discards its
    // temporary file, so the old template stays in place.
    if (!file.open(QIODevice::WriteOnly) || file.write(r.body) != r.body.size() || !file.commit()) {
        esito.ResError = QStringLiteral("Errore aggiornamento file: ") + platform::erroreScritturaFile(file, errno);
        return esito;
    }
    esito.isOk = true;
    Log(QStringLiteral("Completato."));
    return esito;
}

bool AggiornaDocumenti(const TImpostazioniAggiornamento& impostazioni, const QString& cartellaTemplate)
{
    Log(QStringLiteral("AggiornaDocumenti - begin"));
    static const QString prefisso = QStringLiteral("documents/templates/");
    QString cartella = cartellaTemplate;
    if (!cartella.endsWith(QLatin1Char('/')))
        cartella += QLatin1Char('/');
    // Maps a server-relative path to the local folder: the prefix is cut and the rest appended
    // after the trailing slash ensured above.
    auto locale = [&](const QString& relativo) { return cartella + relativo.mid(prefisso.size()); };

    bool tutti = true;
    const QString area = senzaBarraFinale(impostazioni.urlFile) + QStringLiteral("/update/files/");
    QElapsedTimer tempo;
    tempo.start();
    for (const QString& relativo : templateDocumenti()) {
        // Every file is still attempted, within what is left of the whole update's time.
        const long rimasti = impostazioni.totaleDocumentiSeconds - long(tempo.elapsed() / 1000);
        TMxEsito esito;
        // Once the budget is spent, each remaining template is logged and counted as failed
        // without a request.
        if (rimasti <= 0) {
            Log(QStringLiteral("Aggiornamento file: ") + area + relativo);
            esito.ResError = QStringLiteral("Errore aggiornamento file: tempo massimo dell'aggiornamento dei documenti "
                                            "esaurito (%1 secondi)")
                                 .arg(impostazioni.totaleDocumentiSeconds);
        } else {
            esito = AggiornaFile(area + relativo, locale(relativo), impostazioni, rimasti);
        }
        if (!esito.isOk) {
            tutti = false;
            Log(esito.ResError);
        }
    }
    // Obsolete templates are deleted whether or not the downloads succeeded; a file that cannot be
    // removed is passed over without a log line.
    for (const QString& relativo : templateObsoleti()) {
        const QString percorso = locale(relativo);
        if (QFileInfo::exists(percorso) && QFile::remove(percorso))
            Log(QStringLiteral("Cancellato file: ") + percorso);
    }
    // The version is raised only after a complete set, so a partial update is tried again at a
    // later start.
    if (tutti) {
        if (TSessionLib* s = SessionLib())
            s->versioneDocuments = kVersioneDocumenti;
        if (TManagerParametri* m = ManagerParametri()) {
            m->UpdateParametriSuIniFile();
            platform::restituisciAllUtente(TManagerParametri::percorsoIniFile());
        }
    }
    Log(QStringLiteral("AggiornaDocumenti - end"));
    return tutti;
}

} // namespace AggiornamentoVersione
