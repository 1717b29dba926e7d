/*
 * Parses a settings file into a list of text lines and edits that list one line at a time, so
 * unrelated lines, comments and blank lines survive a rewrite. Every lookup goes through
 * findSection, which gives a header's line index, then through sectionEnd and findKey, which scan
 * only the lines up to the next header. readString and readInteger read through these, and
 * writeString edits through them. Nothing touches the disk between the constructor and save, which
 * writes the whole list back through a temporary file and a rename.
 */
#include "platform/inifile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Returns the trimmed text between the opening bracket and the first closing one, so "[ Net ] ; x"
// gives "Net"; a line without a closing bracket gives an empty name.
QString sectionName(const QString& line)
{
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('[')))
        return {};
    const qsizetype close = t.indexOf(QLatin1Char(']'));
    return close > 0 ? t.mid(1, close - 1).trimmed() : QString();
}

bool isSectionLine(const QString& line)
{
    const QString t = line.trimmed();
    return t.startsWith(QLatin1Char('[')) && t.indexOf(QLatin1Char(']')) > 0;
}

// Blank lines and lines starting with ';' are comments. The first '=' splits the line, so "a=b=c"
// gives key "a" and value "b=c".
bool splitEntry(const QString& line, QString& key, QString& value)
{
    const QString t = line.trimmed();
    if (t.isEmpty() || t.startsWith(QLatin1Char(';')))
        return false;
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
        return false;
    key = line.left(eq).trimmed();
    value = line.mid(eq + 1).trimmed();
    return true;
}

// Matching quotes around a value are dropped, as the profile functions do.
QString unquote(const QString& value)
{
    // Only a matching pair is removed: "\"x\"" gives x, while "\"x'" stays as it is. A lone quote
    // is kept because the size must be at least two.
    if (value.size() >= 2
        && ((value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
            || (value.startsWith(QLatin1Char('\'')) && value.endsWith(QLatin1Char('\'')))))
        return value.mid(1, value.size() - 2);
    return value;
}

QString systemError(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};

} // namespace

IniFile::IniFile(const QString& path) : m_path(path)
{
    // A missing file leaves m_lines empty and m_exists false, so reads give their defaults and
    // save creates the file.
    QFile file(path);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly))
        throw Error(file.errorString().toStdString());
    m_exists = true;
    QString text = QString::fromUtf8(file.readAll());
    // A UTF-8 byte order mark would otherwise become part of the first section's name.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_lines = text.split(QLatin1Char('\n'));
    // Text ending in a newline splits into a final empty string. Dropping it stops save from
    // adding a blank line on every write, and an empty file gives no lines at all.
    if (!m_lines.isEmpty() && m_lines.last().isEmpty())
        m_lines.removeLast();
}

int IniFile::findSection(const QString& section) const
{
    for (int i = 0; i < m_lines.size(); ++i) {
        // The first header with this name wins; later sections of the same name are never read or
        // written.
        if (isSectionLine(m_lines[i]) && sectionName(m_lines[i]).compare(section, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int IniFile::sectionEnd(int sectionLine) const
{
    // Returns one past the section's last line, which is the next header's index or the line
    // count.
    int i = sectionLine + 1;
    while (i < m_lines.size() && !isSectionLine(m_lines[i]))
        ++i;
    return i;
}

int IniFile::findKey(int sectionLine, const QString& key) const
{
    const int end = sectionEnd(sectionLine);
    // Entries above the first header belong to no section and can never be found.
    for (int i = sectionLine + 1; i < end; ++i) {
        QString k, v;
        if (splitEntry(m_lines[i], k, v) && k.compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString IniFile::readString(const QString& section, const QString& key, const QString& defaultValue) const
{
    const int s = findSection(section);
    if (s < 0)
        return defaultValue;
    const int k = findKey(s, key);
    if (k < 0)
        return defaultValue;
    QString name, value;
    splitEntry(m_lines[k], name, value);
    return unquote(value);
}

int IniFile::readInteger(const QString& section, const QString& key, int defaultValue) const
{
    const QString value = readString(section, key);
    qsizetype n = 0;
    // For "-12px" the sign and the digits 1 and 2 are taken and "-12" is parsed. For "px" or "-"
    // no digit is found and defaultValue comes back. Non-ASCII digits stop the scan, and too many
    // digits for an int make toInt fail, which also gives defaultValue.
    if (n < value.size() && (value[n] == QLatin1Char('-') || value[n] == QLatin1Char('+')))
        ++n;
    const qsizetype digitsStart = n;
    while (n < value.size() && value[n].isDigit() && value[n].unicode() < 128)
        ++n;
    if (n == digitsStart)
        return defaultValue;
    bool ok = false;
    const int result = value.left(n).toInt(&ok);
    return ok ? result : defaultValue;
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    // A line break inside a value would start a new entry when read back.
    QString clean = value;
    clean.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QString line = key + QLatin1Char('=') + clean;
    const int s = findSection(section);
    if (s < 0) {
        // A new section is separated from earlier content by one blank line, unless the file is
        // empty or already ends with a blank line.
        if (!m_lines.isEmpty() && !m_lines.last().trimmed().isEmpty())
            m_lines.append(QString());
        m_lines.append(QLatin1Char('[') + section + QLatin1Char(']'));
        m_lines.append(line);
        return;
    }
    const int k = findKey(s, key);
    if (k >= 0) {
        // The whole line is replaced, so the key takes the case the caller gives now, not the case
        // of the old line.
        m_lines[k] = line;
        return;
    }
    // After the section's last entry, before any blank lines that separate it
    // from the next section.
    int at = sectionEnd(s);
    // For [A], x=1, a blank line and [B], sectionEnd gives 3 and the loop stops at 2, so the new
    // entry lands right after x=1. The bound s + 1 keeps it below the header.
    while (at > s + 1 && m_lines[at - 1].trimmed().isEmpty())
        --at;
    m_lines.insert(at, line);
}

void IniFile::save() const
{
    const QFileInfo info(m_path);
    const QString folder = info.absolutePath();
    if (!QFileInfo(folder).isDir())
        throw Error(("cartella inesistente: " + folder).toStdString());
    // A file without its owner's write permission stays as it is, like a
    // read-only file under the profile functions.
    struct stat st {};
    // A missing file fails stat and will be created; only an existing file without its owner's
    // write bit is refused.
    if (::stat(m_path.toLocal8Bit().constData(), &st) == 0 && !(st.st_mode & S_IWUSR))
        throw Error(("file in sola lettura: " + m_path).toStdString());
    // The temporary file lives in the same folder, so the rename stays within one file system and
    // replaces the target in one step; mkstemp creates it under a unique name.
    QByteArray templ = (folder + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX")).toLocal8Bit();
    const int fd = ::mkstemp(templ.data());
    if (fd < 0)
        throw Error(systemError(errno).toStdString());
    std::unique_ptr<FILE, FileCloser> file(::fdopen(fd, "wb"));
    // When fdopen fails the descriptor is still open, so it must be closed here and the empty
    // temporary file removed.
    if (!file) {
        const int err = errno;
        ::close(fd);
        ::unlink(templ.constData());
        throw Error(systemError(err).toStdString());
    }
    QByteArray bytes;
    for (const QString& l : m_lines)
        bytes += l.toUtf8() + "\r\n";
    // Permissions are set on the temporary file before any data is written. The rename carries
    // them over, replacing the old file's mode.
    bool ok = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0;
    ok = ok && std::fwrite(bytes.constData(), 1, size_t(bytes.size()), file.get()) == size_t(bytes.size());
    ok = ok && std::fflush(file.get()) == 0 && ::fsync(fd) == 0;
    // errno is kept from the first failing step; a later fclose failure only counts when
    // everything before it succeeded.
    int err = ok ? 0 : errno;
    if (std::fclose(file.release()) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && ::rename(templ.constData(), m_path.toLocal8Bit().constData()) != 0) {
        ok = false;
        err = errno;
    }
    // On any failure the temporary file is removed and the original stays untouched; EIO is
    // reported when no errno was recorded.
    if (!ok) {
        ::unlink(templ.constData());
        throw Error(systemError(err ? err : EIO).toStdString());
    }
}
