/*
 * Runs command-line PDF and barcode tools for tests and reads back what they produce. Every helper
 * builds an argument list and runs its tool through esegui, which waits for the process and
 * returns its exit code and standard output. The helpers then either parse that output (page text,
 * word boxes, page count or size, decoded symbols) or read the image file the tool wrote. The
 * parsing helpers report failure as empty results, -1 or an empty image rather than raising
 * errors, so callers check the values they get.
 */
#include "support/strumentipdf.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

namespace StrumentiPdf {

// Standard error goes to its own channel and is never read, so only standard output reaches
// uscita. codice stays -1 when the program does not start within 10 seconds or ends by crashing;
// otherwise it holds the program's exit code.
Esecuzione esegui(const QString& programma, const QStringList& argomenti, int timeoutMs)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.start(programma, argomenti);
    Esecuzione e;
    if (!p.waitForStarted(10000))
        return e;
    p.waitForFinished(timeoutMs);
    e.codice = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    e.uscita = p.readAllStandardOutput();
    return e;
}

QString testo(const QString& pdf, int pagina)
{
    // -layout keeps columns where they stand on the page. With pagina 0 no -f/-l is added, so
    // every page comes out. The trailing '-' sends the text to standard output.
    QStringList args{QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8")};
    if (pagina > 0)
        args << QStringLiteral("-f") << QString::number(pagina) << QStringLiteral("-l") << QString::number(pagina);
    args << pdf << QStringLiteral("-");
    return QString::fromUtf8(esegui(QStringLiteral("pdftotext"), args).uscita);
}

std::vector<Parola> parole(const QString& pdf, int pagina)
{
    const QStringList args{QStringLiteral("-bbox"), QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                           QStringLiteral("-f"), QString::number(pagina), QStringLiteral("-l"),
                           QString::number(pagina), pdf, QStringLiteral("-")};
    const QString html = QString::fromUtf8(esegui(QStringLiteral("pdftotext"), args).uscita);
    // Matches each word element of the pdftotext -bbox output: captures 1 to 4 are the box corners
    // and capture 5 is the escaped text. It is static, so the pattern is compiled only once.
    static const QRegularExpression re(QStringLiteral(
        R"re(<word xMin="([-\d.]+)" yMin="([-\d.]+)" xMax="([-\d.]+)" yMax="([-\d.]+)">([^<]*)</word>)re"));
    std::vector<Parola> out;
    auto it = re.globalMatch(html);
    while (it.hasNext()) {
        const auto m = it.next();
        QString t = m.captured(5);
        // Turns the XML entities in the word back into characters, so trovaParola can search for
        // '&', '<' or quotes as typed.
        t.replace(QStringLiteral("&amp;"), QStringLiteral("&")).replace(QStringLiteral("&lt;"), QStringLiteral("<"))
            .replace(QStringLiteral("&gt;"), QStringLiteral(">")).replace(QStringLiteral("&quot;"), QStringLiteral("\""))
            .replace(QStringLiteral("&apos;"), QStringLiteral("'")).replace(QStringLiteral("&#39;"), QStringLiteral("'"));
        out.push_back({t, m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                       m.captured(4).toDouble()});
    }
    return out;
}

Parola trovaParola(const QString& pdf, int pagina, const QString& testo)
{
    for (const Parola& p : parole(pdf, pagina)) {
        if (p.testo == testo)
            return p;
    }
    // When no word matches, the result has an empty text and a zero box; the empty text marks the
    // miss.
    return {QString(), 0, 0, 0, 0};
}

QString renderizza(const QString& pdf, int pagina, int dpi, const QString& cartella)
{
    // The file name carries the page and the dpi: page 2 at 300 dpi gives pagina_2_300 inside
    // cartella. -singlefile makes pdftoppm write exactly base plus .png instead of a page-numbered
    // name.
    const QString base = QDir(cartella).filePath(QStringLiteral("pagina_%1_%2").arg(pagina).arg(dpi));
    esegui(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi),
                                        QStringLiteral("-f"), QString::number(pagina), QStringLiteral("-l"),
                                        QString::number(pagina), QStringLiteral("-singlefile"), pdf, base});
    return base + QStringLiteral(".png");
}

QString ritaglia(const QString& pdf, int pagina, int dpi, double x, double y, double larghezza, double altezza,
                 const QString& png)
{
    // Pixels per millimetre. At 300 dpi px is about 11.81, so a crop at x = 10 mm starts at pixel
    // 118 and a 50 mm width becomes 591 pixels.
    const double px = dpi / 25.4;
    // png must end in '.png': its last four characters are cut off because pdftoppm appends the
    // extension itself.
    esegui(QStringLiteral("pdftoppm"),
           {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"), QString::number(pagina),
            QStringLiteral("-l"), QString::number(pagina), QStringLiteral("-x"), QString::number(qRound(x * px)),
            QStringLiteral("-y"), QString::number(qRound(y * px)), QStringLiteral("-W"), QString::number(qRound(larghezza * px)),
            QStringLiteral("-H"), QString::number(qRound(altezza * px)), QStringLiteral("-singlefile"), pdf, png.chopped(4)});
    return png;
}

Immagine renderizzaRgb(const QString& pdf, int pagina, int dpi, const QString& cartella)
{
    const QString base = QDir(cartella).filePath(QStringLiteral("rgb_%1_%2").arg(pagina).arg(dpi));
    // Without -png, pdftoppm writes a binary PPM, which is parsed by hand below.
    esegui(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"),
                                        QString::number(pagina), QStringLiteral("-l"), QString::number(pagina),
                                        QStringLiteral("-singlefile"), pdf, base});
    QFile f(base + QStringLiteral(".ppm"));
    Immagine img;
    if (!f.open(QIODevice::ReadOnly))
        return img;
    const QByteArray dati = f.readAll();
    // "P6\n<w> <h>\n255\n" then the pixels.
    qsizetype pos = 0;
    QList<QByteArray> campi;
    // Collects the four header tokens (magic, width, height, maximum value) and skips the
    // whitespace between them. For example, 'P6\n640 480\n255\n' yields P6, 640, 480 and 255,
    // leaving pos on the newline after 255.
    while (campi.size() < 4 && pos < dati.size()) {
        while (pos < dati.size() && QChar(dati[pos]).isSpace())
            ++pos;
        qsizetype fine = pos;
        while (fine < dati.size() && !QChar(dati[fine]).isSpace())
            ++fine;
        campi.append(dati.mid(pos, fine - pos));
        pos = fine;
    }
    // Skips the single whitespace byte that ends the header, so the pixels start right after it.
    ++pos;
    if (campi.size() < 4 || campi[0] != "P6")
        return img;
    img.larghezza = campi[1].toInt();
    img.altezza = campi[2].toInt();
    const QByteArray pixel = dati.mid(pos);
    img.rgb.assign(pixel.begin(), pixel.end());
    // A short file empties the whole image, so callers see width and height 0 instead of indexing
    // past rgb. A 640x480 image needs 921600 bytes.
    if (img.rgb.size() < static_cast<std::size_t>(img.larghezza) * img.altezza * 3)
        img = Immagine{};
    return img;
}

QStringList codiciZbar(const QString& png)
{
    const auto e = esegui(QStringLiteral("zbarimg"), {QStringLiteral("--quiet"), png});
    // Each symbol comes on its own line; empty pieces, including the one after the final newline,
    // are dropped.
    return QString::fromUtf8(e.uscita).split(u'\n', Qt::SkipEmptyParts);
}

QStringList codiciDataMatrix(const QString& png, int quanti)
{
    // One symbol per line; the bytes are Latin-1, as the symbol carries them.
    const auto e = esegui(QStringLiteral("dmtxread"), {QStringLiteral("-n"), QStringLiteral("-N%1").arg(quanti), QStringLiteral("-m"),
                                                       QStringLiteral("30000"), png});
    QStringList out;
    // split leaves an empty piece after the last newline, and the isEmpty check skips it.
    for (const QByteArray& riga : e.uscita.split('\n')) {
        if (!riga.isEmpty())
            out.append(QString::fromLatin1(riga));
    }
    return out;
}

int numeroPagine(const QString& pdf)
{
    const QString info = QString::fromUtf8(esegui(QStringLiteral("pdfinfo"), {pdf}).uscita);
    static const QRegularExpression re(QStringLiteral(R"(Pages:\s+(\d+))"));
    const auto m = re.match(info);
    // Returns -1 when pdfinfo printed no Pages line.
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QString dimensionePagina(const QString& pdf)
{
    const QString info = QString::fromUtf8(esegui(QStringLiteral("pdfinfo"), {pdf}).uscita);
    static const QRegularExpression re(QStringLiteral(R"(Page size:\s+([\d.]+ x [\d.]+))"));
    const auto m = re.match(info);
    // Keeps the two numbers in points as pdfinfo prints them, without the unit or paper name that
    // follow. Returns an empty string when the line is not found.
    return m.hasMatch() ? m.captured(1) : QString();
}

} // namespace StrumentiPdf
