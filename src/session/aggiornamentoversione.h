#pragma once

#include "foundation/mxesito.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// The start-up duties towards the update server, without their windows: the
// version check (is there a newer client?), starting the version updater, and
// the update of the document templates.

// The version service's answer. Every member may come as a JSON string or a
// JSON number; the seven of the release are required, "sha256" (the digest of
// the new executable, which the updater checks) is read when present.
struct TReleaseVersionInfo {
    int latestMajorVersion = 0;
    int latestMinorVersion = 0;
    QString latestVersion;
    QString downloadUrl;
    QString releaseDate;
    bool aggiornamentoObbligatorio = false;
    QString releaseNotes;
    QString sha256;
};

// Where and how the update server is reached; from the settings file. A
// silent or endless update server costs the start-up a few seconds at most:
// stall and total time-outs and a size limit bound every request.
struct TImpostazioniAggiornamento {
    QString urlServizio;
    QString urlFile;
    long connectTimeoutMs = 20000;
    QString caFile;
    long stallSeconds = 5;
    long totalSeconds = 15;
    qint64 maxRispostaBytes = qint64(4) << 20;
    // All the templates together, so that seven silent downloads do not add up.
    long totaleDocumentiSeconds = 60;
};

namespace AggiornamentoVersione {

inline constexpr const char* kUrlPredefinito = "https://update.corvane.it";
inline constexpr int kConnectTimeoutPredefinito = 20000;
inline constexpr int kVersioneDocumenti = 5;

// The seven templates and the two obsolete ones, below the file area and
// below the installation folder.
const QStringList& templateDocumenti();
const QStringList& templateObsoleti();

// The update settings of the settings file ("Url": "update", "update_files",
// "update_timeout", "ca_file", "update_stallo_secondi",
// "update_timeout_totale_secondi", "update_max_risposta_kib",
// "update_timeout_documenti_secondi"), with the defaults for missing ones.
TImpostazioniAggiornamento impostazioniSessione();

// Base + "/update/getversion.php?major=1&minor=32&id=" + the computer name,
// percent-encoded: the name cannot add query keys of its own.
QString indirizzoRichiesta(const QString& urlServizio, const QString& nomeComputer);

// Throws std::runtime_error with the reason when the body is not a JSON
// object or a member is missing.
TReleaseVersionInfo leggiRisposta(const QByteArray& body);

// Newer than the running 1.32.
bool isVersioneSuccessiva(const TReleaseVersionInfo& info);

// The GET and the reading of the answer, with the log lines of the check (the
// answer's first few hundred bytes only). Any failure logs
// "Errore richiesta ultima versione : " + the reason and gives nothing; an
// answer that is not newer gives nothing as well, and so does a newer one
// without the SHA-256 the updater needs (one log line).
std::optional<TReleaseVersionInfo> RichiediNuovaVersione(const TImpostazioniAggiornamento& impostazioni,
                                                         const QString& nomeComputer);

// Whether the seven templates are all in cartellaTemplate (whatever their
// version): the client can print with them.
bool documentiPresenti(const QString& cartellaTemplate);

// Starts the version updater of the installation folder with the download
// address, the version and the digest, elevated only when the folder is not
// writable. A failure's ResError tells the operator what was not done and why.
TMxEsito RunVersionUpdater(const TReleaseVersionInfo& info, const QString& cartellaInstallazione);

// One file of the area into place: written to a temporary name in the same
// folder and renamed over the old one, so a failed download never leaves a
// half-written template. totaleSecondi, when positive, replaces the total
// time-out of the settings.
TMxEsito AggiornaFile(const QString& fileUrlSource, const QString& filePathDest,
                      const TImpostazioniAggiornamento& impostazioni, long totaleSecondi = 0);

// At most `massimo` bytes of an answer for the log, with its full size when
// it was cut.
QString estrattoPerLog(const QByteArray& risposta, int massimo = 300);

// The seven templates from urlFile + "/update/files/" into cartellaTemplate
// (the local "documents/templates/"), and the obsolete ones deleted. True when
// all seven arrived; only then the session's template version becomes 5 and
// is written to the settings file.
bool AggiornaDocumenti(const TImpostazioniAggiornamento& impostazioni, const QString& cartellaTemplate);

} // namespace AggiornamentoVersione
