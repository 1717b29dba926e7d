/*
 * Reads and writes the tab-separated template files. LoadFromFile decodes the raw bytes, then
 * LoadFromText splits them into lines and analizzaRiga turns each line into a row: 13 text
 * columns, with the numeric ones also parsed. Saving runs the other way, joining each row's
 * columns with tabs, and SaveToFile writes UTF-8 with a byte-order mark and CR LF endings. Each
 * load clears righeList first. nomeFileImportato is set only after a file has been read without
 * error.
 */
#include "documents/trfilemodellodocumentopdf.h"

#include "foundation/winansi.h"

#include <QFile>
#include <QStringConverter>
#include <QStringDecoder>

#include <cmath>
#include <limits>

TMxErroreFile::TMxErroreFile(const QString& messaggio)
    : std::runtime_error(messaggio.toStdString())
{
}

QStringList TTrRigaModelloDocumentoPdf::colonne() const
{
    return {c000_TipoCampo, c001_CodiceCampo, c002_x, c003_y, c004_dx, c005_dy, c006_testo,
            c007_allineamento, c008_size, c009_font, c010_orientamento, c011_colore, c012_symbolSize};
}

QString TTrFileModelloDocumentoPdf::decodificaTesto(const QByteArray& bytes)
{
    // The UTF-8 mark is three bytes and each UTF-16 mark is two; they are skipped so they do not
    // reach the first column.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
    if (bytes.startsWith("\xFF\xFE")) {
        QStringDecoder dec(QStringConverter::Utf16LE);
        return dec.decode(QByteArrayView(bytes).sliced(2));
    }
    if (bytes.startsWith("\xFE\xFF")) {
        QStringDecoder dec(QStringConverter::Utf16BE);
        return dec.decode(QByteArrayView(bytes).sliced(2));
    }
    // One invalid UTF-8 sequence anywhere makes hasError true, so the whole text is then decoded
    // as WinAnsi, not just the bad bytes.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString testo = utf8.decode(bytes);
    if (!utf8.hasError())
        return testo;
    return WinAnsi::aTesto(bytes);
}

double TTrFileModelloDocumentoPdf::numeroConVirgola(const QString& testo, bool* ok)
{
    if (ok)
        *ok = false;
    QString t = testo.trimmed();
    // The point is not a decimal separator here: "1.5" does not parse.
    if (t.isEmpty() || t.contains(u'.'))
        return 0;
    // After the check above, "1,5" becomes "1.5" and reads as 1.5.
    t.replace(u',', u'.');
    for (const QChar c : t) {
        if (!(c.isDigit() || c == u'.' || c == u'-' || c == u'+' || c == u'e' || c == u'E'))
            return 0;
    }
    bool letto = false;
    const double v = t.toDouble(&letto);
    // Values that are not finite count as failures, just like text that does not parse.
    if (!letto || !std::isfinite(v))
        return 0;
    if (ok)
        *ok = true;
    return v;
}

int32_t TTrFileModelloDocumentoPdf::intero(const QString& testo, bool* ok)
{
    bool letto = false;
    // The text is trimmed, so " 12 " reads as 12. On failure the result is 0 and ok is false.
    const int v = testo.trimmed().toInt(&letto);
    if (ok)
        *ok = letto;
    return letto ? v : 0;
}

TTrRigaModelloDocumentoPdf TTrFileModelloDocumentoPdf::analizzaRiga(QStringView riga)
{
    QStringList col;
    qsizetype i = 0;
    const qsizetype n = riga.size();
    // Using <= keeps an empty last field, so "a\t" gives "a" and "". An empty line gives one empty
    // column, which is then padded to 13.
    while (i <= n) {
        QString valore;
        if (i < n && riga[i] == u'"') {
            // Quoted text up to its closing quote; "" inside is one quote.
            ++i;
            while (i < n) {
                if (riga[i] == u'"') {
                    if (i + 1 < n && riga[i + 1] == u'"') {
                        valore.append(u'"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                valore.append(riga[i++]);
            }
            // Whatever follows the closing quote up to the tab is ignored.
            const qsizetype tab = riga.indexOf(u'\t', i);
            // With no tab after the closing quote, i becomes n + 1 and the loop ends.
            i = tab < 0 ? n + 1 : tab + 1;
        } else {
            const qsizetype tab = riga.indexOf(u'\t', i);
            const qsizetype fine = tab < 0 ? n : tab;
            valore = riga.mid(i, fine - i).toString();
            i = fine + 1;
        }
        col.append(valore);
        // Columns past the thirteenth are dropped, and missing ones are filled with empty text
        // below.
        if (col.size() == 13)
            break;
    }
    while (col.size() < 13)
        col.append(QString());

    TTrRigaModelloDocumentoPdf r;
    r.c000_TipoCampo = col[0];
    r.c001_CodiceCampo = col[1];
    r.c002_x = col[2];
    r.c002_x_asDouble = numeroConVirgola(col[2]);
    r.c003_y = col[3];
    r.c003_y_asDouble = numeroConVirgola(col[3]);
    r.c004_dx = col[4];
    r.c004_dx_asDouble = numeroConVirgola(col[4]);
    r.c005_dy = col[5];
    r.c005_dy_asDouble = numeroConVirgola(col[5]);
    r.c006_testo = col[6];
    r.c007_allineamento = col[7];
    r.c008_size = col[8];
    r.c008_size_asDouble = numeroConVirgola(col[8]);
    r.c009_font = col[9];
    r.c009_font_asInteger = intero(col[9]);
    r.c010_orientamento = col[10];
    r.c011_colore = col[11];
    r.c012_symbolSize = col[12];
    r.c012_symbolSize_asInteger = intero(col[12]);
    return r;
}

void TTrFileModelloDocumentoPdf::LoadFromText(const QString& testo)
{
    righeList.clear();
    qsizetype i = 0;
    const qsizetype n = testo.size();
    const QStringView vista(testo);
    // Lines end at CR LF, LF or CR; a final line ending does not add a row.
    while (i < n) {
        qsizetype j = i;
        while (j < n && vista[j] != u'\n' && vista[j] != u'\r')
            ++j;
        righeList.push_back(std::make_unique<TTrRigaModelloDocumentoPdf>(analizzaRiga(vista.mid(i, j - i))));
        // CR LF is one break, while a lone CR or LF is one break each. So "a\r\n\r\nb" gives three
        // rows: "a", "", "b".
        if (j < n && vista[j] == u'\r' && j + 1 < n && vista[j + 1] == u'\n')
            ++j;
        i = j + 1;
    }
}

void TTrFileModelloDocumentoPdf::LoadFromFile(const QString& nomeFile)
{
    QFile file(nomeFile);
    // Failures are thrown rather than returned. When opening or reading fails, righeList and
    // nomeFileImportato are left as they were.
    if (!file.open(QIODevice::ReadOnly))
        throw TMxErroreFile(QStringLiteral("Impossibile aprire il file \"%1\": %2").arg(nomeFile, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw TMxErroreFile(QStringLiteral("Impossibile leggere il file \"%1\": %2").arg(nomeFile, file.errorString()));
    LoadFromText(decodificaTesto(bytes));
    nomeFileImportato = nomeFile;
}

QStringList TTrFileModelloDocumentoPdf::SaveToStringList() const
{
    QStringList out;
    out.reserve(static_cast<qsizetype>(righeList.size()));
    for (const auto& r : righeList) {
        QStringList c = r->colonne();
        // A tab inside a value would split it into an extra column when read back, so it is
        // written as a blank.
        for (QString& v : c)
            v.replace(u'\t', u' ');
        out.append(c.join(u'\t'));
    }
    return out;
}

QStringList TTrFileModelloDocumentoPdf::SaveToStringList_TSV() const
{
    QStringList out;
    // Only this list has the header row; SaveToFile writes the rows without it.
    out.append(QStringLiteral("Tipo Campo\tCodice Campo\tx\ty\tdx\tdy\ttesto\tallineamento\tsize\tfont\t"
                              "orientamento\tcolore\tSymbol size  "));
    out.append(SaveToStringList());
    return out;
}

bool TTrFileModelloDocumentoPdf::SaveToFile(const QString& nomeFile) const
{
    QFile file(nomeFile);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw TMxErroreFile(QStringLiteral("Impossibile scrivere il file \"%1\": %2").arg(nomeFile, file.errorString()));
    // The byte-order mark makes decodificaTesto read the file back as UTF-8 whatever its bytes
    // hold.
    QByteArray bytes = "\xEF\xBB\xBF";
    for (const QString& riga : SaveToStringList())
        bytes += riga.toUtf8() + "\r\n";
    // A short write throws, so the function returns true or throws.
    if (file.write(bytes) != bytes.size())
        throw TMxErroreFile(QStringLiteral("Impossibile scrivere il file \"%1\": %2").arg(nomeFile, file.errorString()));
    return true;
}
