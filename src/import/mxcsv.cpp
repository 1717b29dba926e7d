#include "import/mxcsv.h"

#include "documents/winansi.h"

#include <QBuffer>
#include <QFile>

#include <algorithm>

TMxCsvParser::TMxCsvParser(const QString& separatore, const QString& nomeFile, const QString& quoteChar,
                           Codifica codifica)
    : m_file(std::make_unique<QFile>(nomeFile)), m_quote(quoteChar.isEmpty() ? QChar() : quoteChar.front()),
      m_codifica(codifica)
{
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

void TMxCsvParser::apri(const QString& separatore)
{
    if (separatore == QLatin1String("\t") || !separatore.trimmed().isEmpty()) {
        m_sep = separatore.front();
        return;
    }
    QString prima;
    leggiRiga(prima);
    m_sep = prima.contains(QLatin1Char('\t'))   ? QLatin1Char('\t')
            : prima.contains(QLatin1Char('|')) ? QLatin1Char('|')
                                                : QLatin1Char(';');
    m_file->seek(0);
}

bool TMxCsvParser::leggiRiga(QString& riga)
{
    if (!m_file || !m_file->isOpen())
        return false;
    // readLine() gives at least the terminator of a line; empty means the end.
    QByteArray bytes = m_file->readLine();
    if (bytes.isEmpty())
        return false;
    if (bytes.endsWith('\n'))
        bytes.chop(1);
    if (bytes.endsWith('\r'))
        bytes.chop(1);
    if (m_codifica == Codifica::Utf8)
        riga = QString::fromUtf8(bytes);
    else if (std::any_of(bytes.cbegin(), bytes.cend(), [](char c) { return uchar(c) >= 0x80 && uchar(c) <= 0x9F; }))
        riga = WinAnsi::aTesto(bytes);
    else
        riga = QString::fromLatin1(bytes); // the same as Windows-1252 outside 0x80-0x9F
    return true;
}

bool TMxCsvParser::Next()
{
    Values.clear();
    if (!leggiRiga(m_line))
        return false;
    if (m_line.isEmpty())
        return !m_file->peek(1).isEmpty(); // the last line, when empty, ends the file
    Values = dividiRiga(m_line, m_sep, m_quote);
    return true;
}

bool TMxCsvParser::First()
{
    Values.clear();
    m_line.clear();
    return m_file && m_file->isOpen() && m_file->seek(0);
}

bool TMxCsvParser::Close()
{
    if (!m_file || !m_file->isOpen())
        return false;
    m_file->close();
    return true;
}

QStringList TMxCsvParser::dividiRiga(QStringView riga, QChar sep, QChar quote)
{
    QStringList campi;
    if (quote.isNull()) {
        for (const auto pezzo : riga.tokenize(sep))
            campi.append(pezzo.toString());
        return campi;
    }
    const qsizetype n = riga.size();
    qsizetype i = 0;
    while (true) {
        QString campo;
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
            }
        } else {
            const qsizetype fine = riga.indexOf(sep, i);
            campi.append(riga.mid(i, (fine < 0 ? n : fine) - i).toString());
            i = fine < 0 ? n : fine;
        }
        if (i >= n)
            break;
        ++i; // the delimiter
        if (i == n) {
            campi.append(QString());
            break;
        }
    }
    return campi;
}
