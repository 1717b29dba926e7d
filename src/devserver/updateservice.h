#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <string>

// The update server: the version answer of getversion.php and the file area.
// The answer comes from "update.json" in the file area when present (any of
// the seven members, plus "file", the area path of the new executable), with
// the running version as default; "sha256" is the digest of that file.
class TUpdateService {
public:
    explicit TUpdateService(QString filesDir);

    // The JSON answer; baseUrl ("http://host:port") builds the default download address.
    std::string versione(const std::string& baseUrl) const;
    // The bytes of one file below the area; nothing for a path that is missing,
    // leaves the area (".." or a link pointing out) or names a folder.
    std::optional<QByteArray> file(const std::string& relativePath) const;
    // Whether a relative path is acceptable at all ("..", "\\", absolute: no).
    static bool percorsoAmmesso(const std::string& relativePath);

private:
    QString m_root;
};
