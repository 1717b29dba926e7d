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

// Reads a delimited text file forwards, one record per Next(). A record ends
// at LF or CR LF, except inside a quoted field, whose line breaks belong to
// the field (kept as LF): such a record spans several lines of the file.
// Bytes are decoded as Windows-1252 by default, the code page of the shop
// systems that write these files; with Codifica::Automatica a file that opens
// with a UTF-8 byte-order mark, or that is valid UTF-8 and holds non-ASCII
// bytes, is read as UTF-8 (the mark skipped), any other as Windows-1252.
//
// Memory stays bounded whatever the file: a record longer than
// kMaxCaratteriRecord is cut there and flagged (RecordTroppoLungo), the rest
// of its line skipped.
class TMxCsvParser {
public:
    enum class Codifica { Windows1252, Utf8, Automatica };

    static constexpr qsizetype kMaxCaratteriRecord = 1 << 20;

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

    // The next record into Line and Values; false at the end or on a read error.
    bool Next();
    // Back to the start of the file.
    bool First();
    bool Close();

    const QString& Line() const { return m_line; }
    QChar separatore() const { return m_sep; }
    // The decoding in use (never Automatica once opened).
    Codifica codifica() const { return m_codifica; }
    QStringList Values;

    // What the last record holds besides its fields.
    // Its first and last line in the file, from 1.
    qint64 RigaInizio() const { return m_rigaInizio; }
    qint64 RigaFine() const { return m_rigaFine; }
    // Bytes of the file read up to the end of the record.
    qint64 Posizione() const;
    // The file ended inside a quoted field.
    bool VirgoletteNonChiuse() const { return m_virgoletteNonChiuse; }
    // Text followed a closing quote before the delimiter (`"Mario"Rossi`):
    // the rules make it a field of its own, shifting the later ones.
    bool TestoDopoVirgolette() const { return m_testoDopoVirgolette; }
    // Cut at kMaxCaratteriRecord.
    bool RecordTroppoLungo() const { return m_troppoLungo; }
    // Bytes that are not valid in the decoding (UTF-8 only).
    bool ErroreCodifica() const { return m_erroreCodifica; }

    // One line split by the rules of the reader; quote null for no quoting.
    static QStringList dividiRiga(QStringView riga, QChar sep, QChar quote, bool* testoDopoVirgolette = nullptr);
    // The decoding of a whole stream by the rules of Codifica::Automatica; the
    // device is read from its current position to the end.
    static Codifica rilevaCodifica(QIODevice& dispositivo);

private:
    void apri(const QString& separatore);
    // One line of the file, without its terminator; false at the end.
    bool leggiRiga(QString& riga);
    bool inizioFile();

    std::unique_ptr<QIODevice> m_file;
    QByteArray m_pezzo; // the reading buffer
    QString m_line;
    QChar m_sep;
    QChar m_quote;
    Codifica m_codifica;
    qint64 m_righeLette = 0;
    qint64 m_rigaInizio = 0;
    qint64 m_rigaFine = 0;
    bool m_virgoletteNonChiuse = false;
    bool m_testoDopoVirgolette = false;
    bool m_troppoLungo = false;
    bool m_erroreCodifica = false;
    bool m_rigaTagliata = false;
};
