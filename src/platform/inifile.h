#pragma once

#include <QString>
#include <QStringList>

#include <stdexcept>

// A settings file with the semantics of the Windows profile functions:
// sections in square brackets, "key=value" lines, section and key names
// compared without regard to case, values trimmed. Writing a key changes its
// line in place (or adds it at the end of its section, or adds the section at
// the end of the file) and leaves every other line as it was. Files are read
// and written as UTF-8.
class IniFile {
public:
    class Error : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    // Reads the file; a missing file gives an empty one. Throws Error when the
    // file exists but cannot be read.
    explicit IniFile(const QString& path);

    bool exists() const { return m_exists; }
    QString path() const { return m_path; }

    QString readString(const QString& section, const QString& key, const QString& defaultValue = {}) const;
    // The leading decimal digits of the value (with an optional sign); otherwise defaultValue.
    int readInteger(const QString& section, const QString& key, int defaultValue = 0) const;
    void writeString(const QString& section, const QString& key, const QString& value);

    // Writes the file, replacing it at once so that a failure never leaves it
    // half written. New and rewritten files are readable by their owner only:
    // they hold the password digest. Throws Error; the folder must exist.
    void save() const;

    QStringList lines() const { return m_lines; }

private:
    // Line index of the section header, or -1.
    int findSection(const QString& section) const;
    // Line index of the key inside the section starting at sectionLine, or -1.
    int findKey(int sectionLine, const QString& key) const;
    int sectionEnd(int sectionLine) const;

    QString m_path;
    QStringList m_lines;
    bool m_exists = false;
};
