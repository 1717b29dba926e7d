/*
 * Reads delimited text records from a file or an in-memory buffer. On opening, the encoding can be
 * detected by a strict UTF-8 scan and the separator guessed from the first line; each time the
 * device rewinds past any UTF-8 byte-order mark. Next reads physical lines through a reused 64 KiB
 * buffer and decodes them. When a quote character is set, it joins lines while a quoted field
 * stays open, then splits the record with dividiRiga. Flags mark unclosed quotes, text after a
 * closing quote, over-long records and decoding errors.
 */
#include "import/mxcsv.h"

#include "foundation/winansi.h"

#include <QBuffer>
#include <QFile>
#include <QStringDecoder>

#include <algorithm>

namespace {

// The longest line kept in bytes: a UTF-8 character takes up to four.
constexpr qint64 kMaxByteRiga = qint64(TMxCsvParser::kMaxCaratteriRecord) * 4;

const QByteArray kBomUtf8("\xEF\xBB\xBF");

// Where a record stands after a stretch of text, by the quoting rules.
enum class Stato { InizioCampo, NonQuotato, Quotato, VirgolettaInQuotato };

// Resumes the quoting state machine from a given state, so a record can be checked line by line.
// With quote ", the text "ab"" goes Quotato, then VirgolettaInQuotato, then back to Quotato, so
// the field is still open.
Stato scorri(QStringView testo, Stato stato, QChar sep, QChar quote)
{
    for (const QChar c : testo) {
        switch (stato) {
        case Stato::InizioCampo:
            stato = c == quote ? Stato::Quotato : c == sep ? Stato::InizioCampo : Stato::NonQuotato;
            break;
        case Stato::NonQuotato:
            if (c == sep)
                stato = Stato::InizioCampo;
            break;
        case Stato::Quotato:
            if (c == quote)
                stato = Stato::VirgolettaInQuotato;
            break;
        case Stato::VirgolettaInQuotato:
            // A quote right after a closing quote is a doubled quote and reopens the quoted state;
            // any other non-separator text makes the rest of the field unquoted.
            stato = c == quote ? Stato::Quotato : c == sep ? Stato::InizioCampo : Stato::NonQuotato;
            break;
        }
    }
    return stato;
}

// A strict UTF-8 check that can be fed in pieces.
class VerificaUtf8 {
public:
    // State carries over between calls, so a multi-byte sequence may be split across blocks; once
    // invalid, later bytes are ignored.
    void aggiungi(const char* dati, qint64 n)
    {
        for (qint64 i = 0; i < n && m_valido; ++i) {
            const auto b = uchar(dati[i]);
            if (m_mancanti > 0) {
                if (b < m_min || b > m_max) {
                    m_valido = false;
                    return;
                }
                // Only the first continuation byte uses the narrowed range set by the lead byte;
                // later ones take the plain 0x80-0xBF range.
                m_min = 0x80;
                m_max = 0xBF;
                --m_mancanti;
                continue;
            }
            if (b < 0x80)
                continue;
            m_nonAscii = true;
            m_min = 0x80;
            m_max = 0xBF;
            if (b >= 0xC2 && b <= 0xDF) {
                m_mancanti = 1;
            } else if (b >= 0xE0 && b <= 0xEF) {
                m_mancanti = 2;
                if (b == 0xE0)
                    m_min = 0xA0; // no overlong forms
                else if (b == 0xED)
                    m_max = 0x9F; // no surrogates
            } else if (b >= 0xF0 && b <= 0xF4) {
                m_mancanti = 3;
                if (b == 0xF0)
                    m_min = 0x90;
                else if (b == 0xF4)
                    m_max = 0x8F; // nothing past U+10FFFF
            } else {
                // Lead bytes 0xC0, 0xC1, 0xF5 and above, and stray continuation bytes, make the
                // text invalid.
                m_valido = false;
            }
        }
    }
    bool valido() const { return m_valido && m_mancanti == 0; }
    bool nonAscii() const { return m_nonAscii; }

private:
    int m_mancanti = 0;
    uchar m_min = 0x80;
    uchar m_max = 0xBF;
    bool m_valido = true;
    bool m_nonAscii = false;
};

} // namespace

TMxCsvParser::TMxCsvParser(const QString& separatore, const QString& nomeFile, const QString& quoteChar,
                           Codifica codifica)
    : m_file(std::make_unique<QFile>(nomeFile)), m_quote(quoteChar.isEmpty() ? QChar() : quoteChar.front()),
      m_codifica(codifica)
{
    // An unopened file throws CvlIoError; the buffer constructor below has no such failure path.
    if (!m_file->open(QIODevice::ReadOnly))
        throw CvlIoError("Impossibile aprire il file " + nomeFile.toStdString() + ": "
                         + m_file->errorString().toStdString());
    apri(separatore);
}

TMxCsvParser::TMxCsvParser(const QString& separatore, const QByteArray& contenuto, const QString& quoteChar,
                           Codifica codifica)
    : m_file(std::make_unique<QBuffer>()), m_quote(quoteChar.isEmpty() ? QChar() : quoteChar.front()),
      m_codifica(codifica)
{
    static_cast<QBuffer*>(m_file.get())->setData(contenuto);
    m_file->open(QIODevice::ReadOnly);
    apri(separatore);
}

TMxCsvParser::~TMxCsvParser() = default;

TMxCsvParser::Codifica TMxCsvParser::rilevaCodifica(QIODevice& dispositivo)
{
    if (dispositivo.peek(3) == kBomUtf8)
        return Codifica::Utf8;
    VerificaUtf8 verifica;
    QByteArray blocco(64 * 1024, Qt::Uninitialized);
    for (;;) {
        const qint64 n = dispositivo.read(blocco.data(), blocco.size());
        if (n <= 0)
            break;
        verifica.aggiungi(blocco.constData(), n);
        if (!verifica.valido() && n == blocco.size())
            return Codifica::Windows1252; // invalid already: no need to read further
    }
    // Pure ASCII is valid UTF-8 but sets no non-ASCII flag, so it is reported as Windows-1252,
    // which decodes it the same way.
    return verifica.valido() && verifica.nonAscii() ? Codifica::Utf8 : Codifica::Windows1252;
}

void TMxCsvParser::apri(const QString& separatore)
{
    // Detection reads the device through to its end, hence the seek back before anything else.
    if (m_codifica == Codifica::Automatica) {
        m_codifica = rilevaCodifica(*m_file);
        m_file->seek(0);
    }
    inizioFile();
    // A tab passes although it trims to empty; any other non-blank separator uses its first
    // character, and blank or empty text means guess.
    if (separatore == QLatin1String("\t") || !separatore.trimmed().isEmpty()) {
        m_sep = separatore.front();
        return;
    }
    QString prima;
    leggiRiga(prima);
    // A tab anywhere in the first line wins over a pipe, and a semicolon is the fallback, so a
    // line holding both a pipe and a tab gives a tab.
    m_sep = prima.contains(QLatin1Char('\t'))   ? QLatin1Char('\t')
            : prima.contains(QLatin1Char('|')) ? QLatin1Char('|')
                                                : QLatin1Char(';');
    inizioFile();
}

bool TMxCsvParser::inizioFile()
{
    // Physical line numbers restart, so m_rigaInizio and m_rigaFine count from 1 after each
    // rewind.
    m_righeLette = 0;
    if (!m_file->seek(0))
        return false;
    // A UTF-8 file's byte-order mark is not text.
    if (m_codifica == Codifica::Utf8 && m_file->peek(3) == kBomUtf8)
        m_file->skip(3);
    return true;
}

qint64 TMxCsvParser::Posizione() const
{
    return m_file && m_file->isOpen() ? m_file->pos() : 0;
}

bool TMxCsvParser::leggiRiga(QString& riga)
{
    m_rigaTagliata = false;
    if (!m_file || !m_file->isOpen())
        return false;
    // Read in pieces through one buffer: a line costs what it holds, and a
    // line past the limit is kept up to it, its rest skipped.
    QByteArray bytes;
    if (m_pezzo.isEmpty())
        m_pezzo.resize(64 * 1024);
    bool letto = false;
    for (;;) {
        // readLine stops at a newline or when the buffer is full, so a long line arrives in
        // several pieces, of which only the last ends with a newline.
        const qint64 n = m_file->readLine(m_pezzo.data(), m_pezzo.size());
        if (n <= 0)
            break;
        letto = true;
        const bool fine = m_pezzo[n - 1] == '\n';
        // Pieces that would pass kMaxByteRiga are dropped, but reading goes on to the newline, so
        // the next call starts at the next line.
        if (bytes.size() + n <= kMaxByteRiga)
            bytes.append(m_pezzo.constData(), n);
        else
            m_rigaTagliata = true;
        if (fine)
            break;
    }
    if (!letto)
        return false;
    ++m_righeLette;
    if (bytes.endsWith('\n'))
        bytes.chop(1);
    if (bytes.endsWith('\r'))
        bytes.chop(1);
    if (m_codifica == Codifica::Utf8) {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        riga = decoder(bytes);
        // The error flag accumulates over all the lines of one record and is reset only by Next.
        m_erroreCodifica = m_erroreCodifica || decoder.hasError();
    } else if (std::any_of(bytes.cbegin(), bytes.cend(), [](char c) { return uchar(c) >= 0x80 && uchar(c) <= 0x9F; })) {
        riga = WinAnsi::aTesto(bytes);
    } else {
        riga = QString::fromLatin1(bytes); // the same as Windows-1252 outside 0x80-0x9F
    }
    return true;
}

bool TMxCsvParser::Next()
{
    Values.clear();
    m_virgoletteNonChiuse = false;
    m_testoDopoVirgolette = false;
    m_troppoLungo = false;
    m_erroreCodifica = false;
    if (!leggiRiga(m_line))
        return false;
    m_rigaInizio = m_rigaFine = m_righeLette;
    m_troppoLungo = m_rigaTagliata || m_line.size() > kMaxCaratteriRecord;
    if (m_line.isEmpty())
        return !m_file->peek(1).isEmpty(); // the last line, when empty, ends the file
    if (!m_quote.isNull()) {
        // A quoted field still open at the end of the line goes on in the next one.
        Stato stato = scorri(m_line, Stato::InizioCampo, m_sep, m_quote);
        // Joining stops once the record is too long, leaving a partial record instead of pulling
        // the rest of the file into it.
        while (stato == Stato::Quotato && !m_troppoLungo) {
            QString seguito;
            if (!leggiRiga(seguito)) {
                m_virgoletteNonChiuse = true;
                break;
            }
            m_rigaFine = m_righeLette;
            // leggiRiga removed the line break, so a newline is put back inside the field; a CRLF
            // break becomes a plain newline.
            m_line += QLatin1Char('\n');
            m_line += seguito;
            m_troppoLungo = m_rigaTagliata || m_line.size() > kMaxCaratteriRecord;
            stato = scorri(seguito, Stato::Quotato, m_sep, m_quote);
        }
    }
    Values = dividiRiga(m_line, m_sep, m_quote, &m_testoDopoVirgolette);
    return true;
}

bool TMxCsvParser::First()
{
    Values.clear();
    m_line.clear();
    return m_file && m_file->isOpen() && inizioFile();
}

bool TMxCsvParser::Close()
{
    if (!m_file || !m_file->isOpen())
        return false;
    m_file->close();
    return true;
}

QStringList TMxCsvParser::dividiRiga(QStringView riga, QChar sep, QChar quote, bool* testoDopoVirgolette)
{
    QStringList campi;
    if (testoDopoVirgolette)
        *testoDopoVirgolette = false;
    if (quote.isNull()) {
        for (const auto pezzo : riga.tokenize(sep))
            campi.append(pezzo.toString());
        return campi;
    }
    const qsizetype n = riga.size();
    qsizetype i = 0;
    while (true) {
        QString campo;
        // Only a quote as a field's first character opens quoting; a quote elsewhere is plain
        // text.
        if (i < n && riga[i] == quote) {
            ++i;
            // Runs of plain characters are copied at once; a doubled quote is one quote.
            while (i < n) {
                const qsizetype q = riga.indexOf(quote, i);
                if (q < 0) {
                    campo += riga.mid(i);
                    i = n;
                    break;
                }
                campo += riga.mid(i, q - i);
                if (q + 1 < n && riga[q + 1] == quote) {
                    campo += quote;
                    i = q + 2;
                    continue;
                }
                i = q + 1;
                break;
            }
            campi.append(campo);
            // What follows the closing quote up to the delimiter is a field of its own.
            if (i < n && riga[i] != sep) {
                const qsizetype fine = riga.indexOf(sep, i);
                campi.append(riga.mid(i, (fine < 0 ? n : fine) - i).toString());
                i = fine < 0 ? n : fine;
                if (testoDopoVirgolette)
                    *testoDopoVirgolette = true;
            }
        } else {
            const qsizetype fine = riga.indexOf(sep, i);
            campi.append(riga.mid(i, (fine < 0 ? n : fine) - i).toString());
            i = fine < 0 ? n : fine;
        }
        if (i >= n)
            break;
        ++i; // the delimiter
        // A separator at the very end adds an empty last field, so "a;b;" gives three fields.
        if (i == n) {
            campi.append(QString());
            break;
        }
    }
    return campi;
}
