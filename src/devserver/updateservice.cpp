/*
 * Serves the update area. The constructor fixes the area's canonical root. file() returns a file's
 * bytes only when its resolved path stays below that root. versione builds the JSON answer from
 * update.json with built-in defaults and adds the SHA-256 of the named file, read through file().
 * An empty root, which comes from an empty or missing folder, makes file() return nothing and
 * leaves versione with defaults only.
 */
#include "devserver/updateservice.h"

#include "devserver/passwordhash.h"
#include "foundation/cvlcostanti.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// 512 MiB, the largest file that is served.
constexpr qint64 kMaxFile = qint64(512) << 20;

} // namespace

TUpdateService::TUpdateService(QString filesDir)
{
    if (!filesDir.isEmpty())
        m_root = QFileInfo(filesDir).canonicalFilePath();
}

bool TUpdateService::percorsoAmmesso(const std::string& p)
{
    // A colon is refused as well, which rules out drive-letter prefixes.
    if (p.empty() || p.front() == '/' || p.find('\\') != std::string::npos || p.find('\0') != std::string::npos
        || p.find(':') != std::string::npos)
        return false;
    size_t start = 0;
    // Each "/"-separated segment must be non-empty and neither "." nor "..". For example,
    // "bin/app" passes, while "bin//app", "bin/../app" and "bin/" fail; the last one fails because
    // start reaches p.size() and yields an empty segment.
    while (start <= p.size()) {
        const size_t end = p.find('/', start);
        const std::string part = p.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return true;
}

std::optional<QByteArray> TUpdateService::file(const std::string& relativePath) const
{
    if (m_root.isEmpty() || !percorsoAmmesso(relativePath))
        return std::nullopt;
    const QFileInfo info(QDir(m_root).filePath(QString::fromStdString(relativePath)));
    // canonicalFilePath resolves links and is empty for a missing file. The prefix check includes
    // the slash, so a sibling folder whose name begins with the root's name does not pass.
    const QString canonical = info.canonicalFilePath();
    // A symbolic link may still point outside the area.
    if (canonical.isEmpty() || !canonical.startsWith(m_root + QLatin1Char('/')) || !info.isFile() || info.size() > kMaxFile)
        return std::nullopt;
    QFile f(canonical);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return f.readAll();
}

std::string TUpdateService::versione(const std::string& baseUrl) const
{
    QJsonObject config;
    if (!m_root.isEmpty()) {
        QFile f(QDir(m_root).filePath(QStringLiteral("update.json")));
        if (f.open(QIODevice::ReadOnly))
            config = QJsonDocument::fromJson(f.readAll()).object();
    }
    const QString file = config.value(QStringLiteral("file")).toString(QStringLiteral("CorvaneClient"));
    QJsonObject r;
    auto testo = [&](const char* key, const QString& def) {
        const QJsonValue v = config.value(QLatin1String(key));
        // A member present in update.json is copied with whatever JSON type it has; only an absent
        // member gets the default text.
        r.insert(QLatin1String(key), v.isUndefined() ? QJsonValue(def) : v);
    };
    testo("latestMajorVersion", QString::number(CvlCostanti::VersioneMajor));
    testo("latestMinorVersion", QString::number(CvlCostanti::VersioneMinor));
    testo("latestVersion", CvlCostanti::GetVersioneClient());
    testo("downloadUrl", QString::fromStdString(baseUrl) + QStringLiteral("/update/files/") + file);
    testo("releaseDate", QStringLiteral("2026-01-15"));
    testo("aggiornamentoObbligatorio", QStringLiteral("N"));
    testo("releaseNotes", QStringLiteral("Versione corrente del server di sviluppo."));
    const auto bytes = percorsoAmmesso(file.toStdString()) ? this->file(file.toStdString()) : std::nullopt;
    // The digest always comes from the file itself, never from update.json, and it is an empty
    // string when the file cannot be read.
    r.insert(QStringLiteral("sha256"), bytes ? PasswordHash::sha256Hex(*bytes) : QString());
    return QJsonDocument(r).toJson(QJsonDocument::Compact).toStdString();
}
