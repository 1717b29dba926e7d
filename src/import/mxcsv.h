#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <stdexcept>

class QIODevice;

// A file that cannot be opened for reading.
class CvlIoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads a delimited text file forwards, one physical line per Next(): a line
// ends at LF or CR LF, so a quoted field never spans lines. Bytes are decoded
// as Windows-1252 by default, the code page of the shop systems that write
// these files; no byte-order mark is recognised.
class TMxCsvParser {
public:
    enum class Codifica { Windows1252, Utf8 };

    // An empty or blank separator (other than a tab) is detected from the
    // first line: a tab, else "|", else ";". Raises CvlIoError when the file
    // cannot be opened.
    TMxCsvParser(const QString& separatore, const QString& nomeFile, const QString& quoteChar,
                 Codifica codifica = Codifica::Windows1252);
    // The same over bytes in memory.
    TMxCsvParser(const QString& separatore, const QByteArray& contenuto, const QString& quoteChar,
                 Codifica codifica = Codifica::Windows1252);
    ~TMxCsvParser();
    TMxCsvParser(const TMxCsvParser&) = delete;
    TMxCsvParser& operator=(const TMxCsvParser&) = delete;

    // The next line into Line and Values; false at the end or on a read error.
    bool Next();
    // Back to the start of the file.
    bool First();
    bool Close();

    const QString& Line() const { return m_line; }
    QChar separatore() const { return m_sep; }
    QStringList Values;

    // One line split by the rules of the reader; quote null for no quoting.
    static QStringList dividiRiga(QStringView riga, QChar sep, QChar quote);

private:
    void apri(const QString& separatore);
    bool leggiRiga(QString& riga);

    std::unique_ptr<QIODevice> m_file;
    QString m_line;
    QChar m_sep;
    QChar m_quote;
    Codifica m_codifica;
};
