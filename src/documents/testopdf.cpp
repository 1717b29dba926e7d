/*
 * Measures and breaks text for PDF drawing, using the standard-font metrics for text WinAnsi can
 * encode and a TrueType font for anything else. MisureUnicode is a process-wide cache of TrueType
 * glyph widths read through libharu. Misura measures words, choosing per word which of the two
 * width sources applies. righe splits a text into hard lines, and when asked, spezza cuts each one
 * greedily to a width. Each resulting Riga holds pieces grouped by encoding, and chiudiConPuntini
 * shortens one so that it ends with an ellipsis.
 */
#include "documents/testopdf.h"

#include "documents/cartellatemplate.h"
#include "foundation/winansi.h"

#include <QFile>
#include <QHash>

#include <hpdf.h>

#include <memory>
#include <mutex>

namespace TestoPdf {
namespace {

// libharu calls this on every error. Doing nothing leaves the error recorded in the document,
// where the code resets it after each call.
void silenzioso(HPDF_STATUS, HPDF_STATUS, void*) {}

struct DocDeleter {
    void operator()(_HPDF_Doc_Rec* d) const { HPDF_Free(d); }
};

// The TrueType widths, read once per font from a document of their own and
// kept per code point: every measurement gives the widths the text is drawn with.
class MisureUnicode {
public:
    // One instance serves the whole process; its measuring members take m_mutex.
    static MisureUnicode& istanza()
    {
        static MisureUnicode m;
        return m;
    }
    bool disponibile(bool grassetto)
    {
        std::lock_guard lock(m_mutex);
        return font(grassetto) != nullptr;
    }
    // 0 when the font cannot be read.
    long larghezza(char32_t codice, bool grassetto)
    {
        std::lock_guard lock(m_mutex);
        HPDF_Font f = font(grassetto);
        if (!f)
            return 0;
        // Cache index 0 is regular and 1 is bold, so each code point is measured once per font
        // file.
        auto& cache = m_larghezze[grassetto ? 1 : 0];
        if (const auto it = cache.constFind(codice); it != cache.cend())
            return *it;
        // The code point is measured as a single UTF-8 string. Any error the call leaves is
        // cleared so the next call starts clean.
        const QByteArray utf8 = QString::fromUcs4(&codice, 1).toUtf8();
        const long w = long(HPDF_Font_TextWidth(f, reinterpret_cast<const HPDF_BYTE*>(utf8.constData()),
                                                HPDF_UINT(utf8.size()))
                                .width);
        HPDF_ResetError(m_doc.get());
        cache.insert(codice, w);
        return w;
    }

private:
    // Read again when the templates' folder has moved (a test, a new setting).
    HPDF_Font font(bool grassetto)
    {
        const int i = grassetto ? 1 : 0;
        const QString percorso = fileFontUnicode(grassetto);
        // A font is loaded once per path. A failed load stays null until the path changes, so a
        // missing file is not retried on every measure. A new path also empties that weight's
        // width cache.
        if (!m_provato[i] || m_file[i] != percorso) {
            m_provato[i] = true;
            m_file[i] = percorso;
            m_larghezze[i].clear();
            // One document serves both weights. It is created on first need, with UTF encodings
            // enabled before any font is requested in UTF-8.
            if (!m_doc) {
                m_doc.reset(HPDF_New(silenzioso, nullptr));
                if (m_doc)
                    HPDF_UseUTFEncodings(m_doc.get());
            }
            const QByteArray file = QFile::encodeName(percorso);
            // Nothing is loaded when the file is missing. The font is loaded without embedding,
            // because this document only supplies widths.
            const char* nome = m_doc && QFile::exists(percorso)
                ? HPDF_LoadTTFontFromFile(m_doc.get(), file.constData(), HPDF_FALSE)
                : nullptr;
            m_font[i] = nome ? HPDF_GetFont(m_doc.get(), nome, "UTF-8") : nullptr;
            if (m_doc)
                HPDF_ResetError(m_doc.get());
        }
        return m_font[i];
    }

    // Guards every member below across concurrent measures.
    std::mutex m_mutex;
    std::unique_ptr<_HPDF_Doc_Rec, DocDeleter> m_doc;
    // Null when that weight's font could not be read.
    HPDF_Font m_font[2] = {nullptr, nullptr};
    // Set once a load of m_file was tried, whether it worked or not.
    bool m_provato[2] = {false, false};
    QString m_file[2];
    // Widths by code point, emptied when the font's path changes.
    QHash<char32_t, long> m_larghezze[2];
};

// The length (1 or 2 code units) of the code point at i.
qsizetype lunghezzaCodice(QStringView testo, qsizetype i)
{
    // A lone surrogate counts as one unit, so a broken pair is still stepped over.
    return QChar::isHighSurrogate(testo[i].unicode()) && i + 1 < testo.size()
            && QChar::isLowSurrogate(testo[i + 1].unicode())
        ? 2
        : 1;
}

// Control characters print as blanks, as WinAnsi has them.
QString senzaControlli(QStringView riga)
{
    // The length stays the same, so positions in the cleaned line match the input.
    QString out = riga.toString();
    for (QChar& c : out)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = u' ';
    return out;
}

// The greedy cut of one hard line to the width.
void spezza(const QString& linea, const Misura& misura, double maxMilli, std::vector<Riga>& out)
{
    // Remembers where this hard line's rows begin, so an empty line can still get one row.
    const size_t inizio = out.size();
    Riga corrente;
    const long wSpazio = misura.spazio();
    auto aggiungiParola = [](Riga& r, const Misura::Parola& p) { r.aggiungi(p.testo, p.unicode, p.milli); };
    qsizetype i = 0;
    const qsizetype n = linea.size();
    while (i < n) {
        qsizetype fine = linea.indexOf(u' ', i);
        if (fine < 0)
            fine = n;
        Misura::Parola parola = misura.parola(QStringView(linea).mid(i, fine - i));
        // Moves past the blank that ended the word. A run of blanks yields empty words, which keep
        // the extra blanks in the row.
        i = fine < n ? fine + 1 : fine;
        const long spazio = corrente.vuota() ? 0 : wSpazio;
        // A word fits when the row plus a blank plus the word stays within maxMilli, and an empty
        // word always goes onto an empty row. Example with maxMilli 1000 and a blank of 250: "aa"
        // (600) fits, but adding "bb" (600) would make 1450, so the row "aa" closes and "bb"
        // starts the next one.
        if (corrente.milli + spazio + parola.milli <= maxMilli || (corrente.vuota() && parola.testo.isEmpty())) {
            if (!corrente.vuota())
                corrente.aggiungi(QStringLiteral(" "), false, wSpazio);
            aggiungiParola(corrente, parola);
            continue;
        }
        if (!corrente.vuota()) {
            // A word wider than a whole line (a long reference, a web
            // address) starts on this line: only what cannot fit moves on.
            if (parola.milli > maxMilli) {
                const qsizetype k = misura.quantiEntrano(parola, maxMilli - corrente.milli - wSpazio);
                if (k > 0) {
                    corrente.aggiungi(QStringLiteral(" "), false, wSpazio);
                    aggiungiParola(corrente, misura.parte(parola, 0, k));
                    parola = misura.parte(parola, k, parola.testo.size() - k);
                }
            }
            out.push_back(std::exchange(corrente, Riga()));
        }
        // A word still wider than the line is cut into rows of whatever fits, at least one code
        // point each, so a glyph wider than the line cannot loop forever. The word's last part
        // starts the current row.
        while (parola.milli > maxMilli && parola.testo.size() > lunghezzaCodice(parola.testo, 0)) {
            qsizetype k = misura.quantiEntrano(parola, maxMilli);
            if (k == 0)
                k = lunghezzaCodice(parola.testo, 0);
            Riga pezzo;
            aggiungiParola(pezzo, misura.parte(parola, 0, k));
            out.push_back(std::move(pezzo));
            parola = misura.parte(parola, k, parola.testo.size() - k);
        }
        aggiungiParola(corrente, parola);
    }
    // An empty hard line yields one empty row.
    if (!corrente.vuota() || out.size() == inizio)
        out.push_back(std::move(corrente));
    // Marks the row that ends a hard line.
    out.back().ultima = true;
}

} // namespace

QString fileFontUnicode(bool grassetto)
{
    return CartellaTemplate::risolvi(grassetto ? QStringLiteral("..\\documents\\templates\\fonts\\DejaVuSans-Bold.ttf")
                                               : QStringLiteral("..\\documents\\templates\\fonts\\DejaVuSans.ttf"));
}

bool grassetto(int fontStandard)
{
    // Courier-Bold, Courier-BoldOblique, Helvetica-Bold, Helvetica-BoldOblique,
    // Times-Bold, Times-BoldItalic.
    return fontStandard == 1 || fontStandard == 2 || fontStandard == 5 || fontStandard == 6 || fontStandard == 9
        || fontStandard == 11;
}

bool codificabile(QStringView testo)
{
    // Checked per UTF-16 unit: a single unit without a WinAnsi code sends the text to the TrueType
    // font.
    for (const QChar c : testo)
        if (!WinAnsi::haCodice(c.unicode()))
            return false;
    return true;
}

bool fontUnicodeDisponibile(bool grassetto)
{
    return MisureUnicode::istanza().disponibile(grassetto);
}

// Unicode is on only when asked for and the TrueType font of that weight can be read; otherwise
// everything uses the standard metrics.
Misura::Misura(const TMxPdf::MetricaFont& metrica, bool grassetto, bool unicode)
    : m_metrica(metrica), m_grassetto(grassetto), m_unicode(unicode && fontUnicodeDisponibile(grassetto))
{
}

long Misura::larghezzaCarattere(QStringView carattere, bool unicode) const
{
    if (unicode)
        return MisureUnicode::istanza().larghezza(carattere.toUcs4().value(0), m_grassetto);
    long w = 0;
    // WinAnsi text is measured byte by byte in the standard font's width table.
    for (const char b : WinAnsi::daTesto(carattere))
        w += m_metrica.larghezze[static_cast<unsigned char>(b)];
    return w;
}

Misura::Parola Misura::parola(QStringView testo) const
{
    Parola p;
    p.testo = testo.toString();
    // A word goes to the TrueType font only when some character has no WinAnsi code. A word
    // WinAnsi can carry keeps the standard metrics even with Unicode on.
    p.unicode = m_unicode && !codificabile(testo);
    p.milli = parte(p, 0, p.testo.size()).milli;
    return p;
}

Misura::Parola Misura::parte(const Parola& parola, qsizetype da, qsizetype n) const
{
    Parola p;
    // da and n count UTF-16 units, so callers cut at code-point bounds such as those quantiEntrano
    // returns.
    p.testo = parola.testo.mid(da, n);
    p.unicode = parola.unicode;
    if (!p.unicode) {
        for (const char b : WinAnsi::daTesto(p.testo))
            p.milli += m_metrica.larghezze[static_cast<unsigned char>(b)];
        return p;
    }
    for (qsizetype i = 0; i < p.testo.size();) {
        const qsizetype l = lunghezzaCodice(p.testo, i);
        p.milli += larghezzaCarattere(QStringView(p.testo).mid(i, l), true);
        i += l;
    }
    return p;
}

qsizetype Misura::quantiEntrano(const Parola& parola, double milli) const
{
    long w = 0;
    qsizetype i = 0;
    // Stops at the first code point that would pass milli, never inside a surrogate pair. Returns
    // 0 when even the first does not fit.
    while (i < parola.testo.size()) {
        const qsizetype l = lunghezzaCodice(parola.testo, i);
        const long c = larghezzaCarattere(QStringView(parola.testo).mid(i, l), parola.unicode);
        if (w + c > milli)
            break;
        w += c;
        i += l;
    }
    return i;
}

long Misura::larghezza(QStringView testo) const
{
    // A line WinAnsi can carry is measured whole. Otherwise it is measured word by word as righe
    // lays it out, with blanks between words in the standard metrics.
    if (!m_unicode || codificabile(testo)) {
        long w = 0;
        for (const char b : WinAnsi::daTesto(testo))
            w += m_metrica.larghezze[static_cast<unsigned char>(b)];
        return w;
    }
    const QString linea = senzaControlli(testo);
    long w = 0;
    qsizetype i = 0;
    while (i <= linea.size()) {
        qsizetype fine = linea.indexOf(u' ', i);
        if (fine < 0)
            fine = linea.size();
        w += parola(QStringView(linea).mid(i, fine - i)).milli;
        if (fine < linea.size())
            w += spazio();
        i = fine + 1;
    }
    return w;
}

long Misura::spazio() const
{
    return m_metrica.larghezze[' '];
}

long Misura::puntini() const
{
    // 0x85 is the WinAnsi byte of the ellipsis that chiudiConPuntini appends.
    return m_metrica.larghezze[0x85];
}

QByteArray Pezzo::byte() const
{
    // The bytes to draw: UTF-8 for a TrueType piece, WinAnsi bytes otherwise.
    return unicode ? testo.toUtf8() : WinAnsi::daTesto(testo);
}

bool Riga::vuota() const
{
    for (const Pezzo& p : pezzi)
        if (!p.testo.isEmpty())
            return false;
    return true;
}

int Riga::spazi() const
{
    // Rows built here add blanks only as WinAnsi pieces, so counting those pieces finds every
    // blank between words.
    int n = 0;
    for (const Pezzo& p : pezzi)
        if (!p.unicode)
            n += int(p.testo.count(u' '));
    return n;
}

void Riga::aggiungi(const QString& testo, bool unicode, long w)
{
    if (testo.isEmpty())
        return;
    // Neighbouring pieces of one encoding merge, so a row alternates between WinAnsi and TrueType
    // pieces.
    if (!pezzi.empty() && pezzi.back().unicode == unicode) {
        pezzi.back().testo += testo;
        pezzi.back().milli += w;
    } else {
        pezzi.push_back({testo, unicode, w});
    }
    milli += w;
}

std::vector<Riga> righe(const QString& testo, const Misura& misura, bool aCapo, double maxMilli)
{
    QString t = testo;
    // CR LF and lone CR both become LF before splitting, so every kind of break makes one hard
    // line.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(u'\r', u'\n');
    std::vector<Riga> out;
    for (const QStringView duro : QStringView(t).split(u'\n')) {
        const QString linea = senzaControlli(duro);
        if (aCapo) {
            spezza(linea, misura, maxMilli, out);
            continue;
        }
        // Uncut: the words one after the other, blanks as they are.
        Riga r;
        qsizetype i = 0;
        // The <= makes an empty line or a trailing blank still yield an empty word, so an empty
        // line becomes one row.
        while (i <= linea.size()) {
            qsizetype fine = linea.indexOf(u' ', i);
            if (fine < 0)
                fine = linea.size();
            const Misura::Parola p = misura.parola(QStringView(linea).mid(i, fine - i));
            r.aggiungi(p.testo, p.unicode, p.milli);
            if (fine < linea.size())
                r.aggiungi(QStringLiteral(" "), false, misura.spazio());
            i = fine + 1;
        }
        r.ultima = true;
        out.push_back(std::move(r));
    }
    return out;
}

void chiudiConPuntini(Riga& riga, const Misura& misura, double maxMilli)
{
    // Cuts one code point at a time from the end, remeasuring the last piece, until the row plus
    // the ellipsis fits. Example: maxMilli 1000, three letters of 300 and an ellipsis of 200; 900
    // + 200 is too wide, so one letter goes, 600 + 200 fits, and the row ends at 800.
    while (!riga.pezzi.empty() && riga.milli + misura.puntini() > maxMilli) {
        Pezzo& ultimo = riga.pezzi.back();
        if (ultimo.testo.isEmpty()) {
            riga.pezzi.pop_back();
            continue;
        }
        qsizetype l = 1;
        if (ultimo.testo.size() >= 2 && QChar::isLowSurrogate(ultimo.testo.back().unicode())
            && QChar::isHighSurrogate(ultimo.testo[ultimo.testo.size() - 2].unicode()))
            l = 2;
        ultimo.testo.chop(l);
        const Misura::Parola resto = misura.parte({ultimo.testo, ultimo.unicode, 0}, 0, ultimo.testo.size());
        riga.milli += resto.milli - ultimo.milli;
        ultimo.milli = resto.milli;
        if (ultimo.testo.isEmpty())
            riga.pezzi.pop_back();
    }
    // The ellipsis is appended even to a row emptied to nothing, whatever its width. As U+2026 it
    // is drawn as a WinAnsi piece.
    riga.aggiungi(QString(QChar(0x2026)), false, misura.puntini());
    riga.ultima = true;
}

} // namespace TestoPdf
