/*
 * Lays out and draws text for TMxPdf: plain text boxes at any angle, and an HTML subset in flowing
 * paragraphs. Plain boxes are measured against the standard font metrics through TestoPdf, cut
 * into lines, trimmed to the lines that fit the height, and placed in a local frame turned to the
 * angle. HTML is parsed into paragraphs by HtmlTesto, cut into words and spaces, wrapped greedily,
 * and each word is drawn at its own size and colour. Both paths take a box already in PDF points
 * from boxInPdf, and fetch the TrueType font only when the text holds characters WinAnsi cannot
 * encode.
 */
#include "documents/mxpdf.h"

#include "documents/htmltesto.h"
#include "documents/mxpdfpagina.h"
#include "documents/testopdf.h"
#include "foundation/winansi.h"

#include <hpdf.h>

#include <algorithm>
#include <cmath>
#include <vector>

using mxpdf::finiti;
using mxpdf::kInterlinea;

// The text layout of TMxPdf: text boxes, straight or turned, and the HTML
// subset, with the words WinAnsi cannot encode drawn in the TrueType font.

void TMxPdf::disegnaTestoInBox(Pagina& p, const Rettangolo& box, double angolo, const QString& text, int options)
{
    const MetricaFont* m = MetricaStandard(m_font);
    const double size = m_dimensioneTesto;
    if (!m || size <= 0 || text.isEmpty())
        return;
    HPDF_Font font = fontHpdf(m_font);
    if (!font)
        return;

    // Local frame: u along the text, v down the lines, (0, 0) the box's corner
    // where the first line starts; e1 and e2 are the text's right and up.
    double a = std::fmod(angolo, 360.0);
    // fmod keeps the sign, so a negative angle is brought into [0, 360): -90 becomes 270.
    if (a < 0)
        a += 360;
    const double bw = box.x1 - box.x0, bh = box.y1 - box.y0;
    // At 0 degrees the first line starts at the top-left corner and runs right across the box's
    // width.
    double W = bw, H = bh, ox = box.x0, oy = box.y1;
    double e1x = 1, e1y = 0;
    if (a == 90) {
        W = bh, H = bw, ox = box.x0, oy = box.y0, e1x = 0, e1y = 1;
    } else if (a == 180) {
        ox = box.x1, oy = box.y0, e1x = -1, e1y = 0;
    } else if (a == 270) {
        W = bh, H = bw, ox = box.x1, oy = box.y1, e1x = 0, e1y = -1;
    } else if (a != 0) {
        const double rad = a * M_PI / 180.0;
        e1x = std::cos(rad), e1y = std::sin(rad);
    }
    const double e2x = -e1y, e2y = e1x;

    const bool aCapo = (options & 4) != 0;
    // The width in thousandths of the text size, the unit of the metrics: 100 pt at size 10 gives
    // 10000.
    const double maxMilli = W * 1000.0 / size;
    // Words that WinAnsi cannot encode go to the TrueType font, loaded only
    // when a text needs it.
    const bool grassetto = TestoPdf::grassetto(m_font);
    HPDF_Font unicode = TestoPdf::codificabile(text) ? nullptr : fontUnicode(grassetto);
    const TestoPdf::Misura misura(*m, grassetto, unicode != nullptr);
    std::vector<TestoPdf::Riga> righe = TestoPdf::righe(text, misura, aCapo, maxMilli);
    const double asc = m->ascendente * size / 1000.0;
    const double disc = -m->discendente * size / 1000.0;
    const double passo = size * kInterlinea;
    std::size_t quante = 1;
    // Each extra line costs one pitch, and the first line always shows. For size 10 (pitch 11.5),
    // ascent plus descent 9 pt and height 30: 11.5 + 9 = 20.5 fits, 23 + 9 = 32 does not, so two
    // lines.
    while (quante < righe.size() && quante * passo + asc + disc <= H + 0.01)
        ++quante;
    if (quante < righe.size()) {
        // Text that does not fit the box is never dropped silently: the last
        // line shown ends with an ellipsis.
        TestoPdf::chiudiConPuntini(righe[quante - 1], misura, maxMilli);
        righe.resize(quante);
    }
    const double altezza = (righe.size() - 1) * passo + asc + disc;
    double v0 = 0;
    // The block's height is that of the lines kept, so middle and bottom alignment centre or lower
    // the trimmed text.
    if ((options & 3) == 1)
        v0 = (H - altezza) / 2;
    else if ((options & 3) == 2)
        v0 = H - altezza;

    impostaColoreRiempimento(p, m_coloreTesto[0], m_coloreTesto[1], m_coloreTesto[2]);
    HPDF_Page_BeginText(p.page);
    HPDF_Page_SetFontAndSize(p.page, font, size);
    for (std::size_t i = 0; i < righe.size(); ++i) {
        const TestoPdf::Riga& r = righe[i];
        if (r.vuota())
            continue;
        const double w = r.milli * size / 1000.0;
        double u = 0;
        double spaziatura = 0;
        if (m_allineamento == 1) {
            u = (W - w) / 2;
        } else if (m_allineamento == 2) {
            u = W - w;
        } else if (m_allineamento == 3 && !r.ultima) {
            const int spazi = r.spazi();
            if (spazi > 0 && W > w)
                spaziatura = (W - w) / spazi;
        }
        // v is the baseline's distance below the frame's top: one ascent for the first line, then
        // one pitch per line.
        const double v = v0 + asc + i * passo;
        // The point is the origin moved u along the text and v against the text's up direction.
        const double px = ox + u * e1x - v * e2x;
        const double py = oy + u * e1y - v * e2y;
        if (!finiti({px, py}))
            continue;
        HPDF_Page_SetWordSpace(p.page, spaziatura);
        // The text matrix turns the glyphs too, so they read along e1.
        HPDF_Page_SetTextMatrix(p.page, e1x, e1y, e2x, e2y, px, py);
        // Each piece goes on from where the previous one ended.
        for (const TestoPdf::Pezzo& pezzo : r.pezzi) {
            if (pezzo.unicode)
                HPDF_Page_SetFontAndSize(p.page, unicode, size);
            HPDF_Page_ShowText(p.page, pezzo.byte().constData());
            if (pezzo.unicode)
                HPDF_Page_SetFontAndSize(p.page, font, size);
        }
    }
    HPDF_Page_EndText(p.page);
}

int TMxPdf::DrawTextBox(double left, double top, double width, double height, const QString& text, int options)
{
    // A plain text box is a turned one at 0 degrees.
    return DrawRotatedTextBox(left, top, width, height, 0, text, options);
}

int TMxPdf::DrawRotatedTextBox(double left, double top, double width, double height, double angle, const QString& text,
                               int options)
{
    Pagina* p = paginaCorrente();
    const auto box = boxInPdf(left, top, width, height);
    // Nothing is drawn for a missing page, a box boxInPdf refuses or a non-finite angle.
    if (!p || !box || !std::isfinite(angle))
        return 0;
    disegnaTestoInBox(*p, *box, angle, text, options);
    return controlla("DrawTextBox") ? 1 : 0;
}

int TMxPdf::SetHTMLNormalFont(const QString&, int fontHandle)
{
    // Handles 1-12 map to standard font indices 0-11, and only a font already added is accepted;
    // the family name is not used.
    if (fontHandle < 1 || fontHandle > 12 || !m_fontHpdf[fontHandle - 1])
        return 0;
    m_fontHtml = fontHandle - 1;
    return 1;
}

namespace {

struct Parola {
    QByteArray testo;
    double dimensione;
    std::array<double, 3> colore;
    double larghezza; // points
    bool spazio;      // a breakable space
    bool unicode;     // drawn with the TrueType font (UTF-8 bytes)
};

// A paragraph's pieces cut into words and the single spaces between them.
std::vector<Parola> paroleDelParagrafo(const HtmlTesto::Paragrafo& par, const TestoPdf::Misura& misura,
                                       double dimensione, const std::array<double, 3>& colore)
{
    std::vector<Parola> parole;
    for (const auto& pezzo : par.pezzi) {
        // A piece without a size takes the current text size; sizes above 600 are clamped to 600.
        const double dim = pezzo.dimensione > 0 ? std::min(pezzo.dimensione, 600.0) : dimensione;
        const std::array<double, 3> col = pezzo.conColore ? std::array<double, 3>{pezzo.r, pezzo.g, pezzo.b} : colore;
        QString testo = pezzo.testo;
        for (QChar& c : testo)
            if (c.unicode() < 0x20 || c.unicode() == 0x7F)
                c = u' ';
        qsizetype i = 0;
        // Each space becomes its own entry and each run of other characters one word: "a  b" gives
        // "a", " ", " ", "b".
        while (i < testo.size()) {
            const bool sp = testo[i] == u' ';
            qsizetype j = i + 1;
            if (!sp) {
                while (j < testo.size() && testo[j] != u' ')
                    ++j;
            }
            const TestoPdf::Misura::Parola p = misura.parola(QStringView(testo).mid(i, j - i));
            // The bytes are UTF-8 for the TrueType font and WinAnsi codes for the standard font.
            const QByteArray t = p.unicode ? p.testo.toUtf8() : WinAnsi::daTesto(p.testo);
            parole.push_back({t, dim, col, p.milli * dim / 1000.0, sp, p.unicode});
            i = j;
        }
    }
    return parole;
}

// Greedy word wrap to the width W: no line starts with a space, and the
// spaces before a break are dropped.
std::vector<std::vector<Parola>> righeDelParagrafo(const std::vector<Parola>& parole, double W)
{
    // It starts with one empty line, so an empty paragraph still yields a line and takes up one
    // pitch.
    std::vector<std::vector<Parola>> righe(1);
    double w = 0;
    for (const Parola& pa : parole) {
        if (pa.spazio && righe.back().empty())
            continue;
        // A word wider than W on an empty line stays there and runs past the width.
        if (!pa.spazio && w + pa.larghezza > W && !righe.back().empty()) {
            while (!righe.back().empty() && righe.back().back().spazio)
                righe.back().pop_back();
            righe.emplace_back();
            w = 0;
        }
        righe.back().push_back(pa);
        w += pa.larghezza;
    }
    for (auto& riga : righe)
        while (!riga.empty() && riga.back().spazio)
            riga.pop_back();
    return righe;
}

} // namespace

double TMxPdf::disegnaHtml(Pagina& p, const Rettangolo& box, bool conFondo, const QString& htmlText)
{
    const MetricaFont* m = MetricaStandard(m_fontHtml);
    HPDF_Font font = fontHpdf(m_fontHtml);
    if (!m || !font)
        return 0;
    const bool grassetto = TestoPdf::grassetto(m_fontHtml);
    HPDF_Font unicode = TestoPdf::codificabile(htmlText) ? nullptr : fontUnicode(grassetto);
    const TestoPdf::Misura misura(*m, grassetto, unicode != nullptr);
    double usata = 0;
    double y = box.y1;
    const double W = box.x1 - box.x0;
    for (const auto& par : HtmlTesto::analizza(htmlText)) {
        const std::vector<std::vector<Parola>> righe =
            righeDelParagrafo(paroleDelParagrafo(par, misura, m_dimensioneTesto, m_coloreTesto), W);
        for (std::size_t r = 0; r < righe.size(); ++r) {
            const auto& riga = righe[r];
            double dimMax = 0, lw = 0;
            int spazi = 0;
            for (const Parola& pa : riga) {
                dimMax = std::max(dimMax, pa.dimensione);
                lw += pa.larghezza;
                spazi += pa.spazio ? 1 : 0;
            }
            if (dimMax <= 0)
                dimMax = m_dimensioneTesto;
            const double passo = dimMax * kInterlinea;
            // Every line's height and pitch come from its largest word, with the selected HTML
            // font's metrics.
            const double fondoRiga = y - (m->ascendente - m->discendente) * dimMax / 1000.0;
            // In a box, lines that would cross its bottom are left out.
            if (conFondo && usata > 0 && fondoRiga < box.y0 - 0.01)
                return usata;
            const double baseline = y - m->ascendente * dimMax / 1000.0;
            double x = box.x0, extra = 0;
            switch (par.allineamento) {
            case HtmlTesto::Allineamento::Centro: x += (W - lw) / 2; break;
            case HtmlTesto::Allineamento::Destra: x += W - lw; break;
            case HtmlTesto::Allineamento::Giustificato:
                // Justified paragraphs stretch every line but their last.
                if (r + 1 < righe.size() && spazi > 0 && W > lw)
                    extra = (W - lw) / spazi;
                break;
            default: break;
            }
            for (const Parola& pa : riga) {
                // Each word is its own text object at an explicit position; spaces only move x on,
                // widened by the justification share.
                if (!pa.spazio && finiti({x, baseline}) && pa.dimensione > 0) {
                    impostaColoreRiempimento(p, pa.colore[0], pa.colore[1], pa.colore[2]);
                    HPDF_Page_BeginText(p.page);
                    HPDF_Page_SetFontAndSize(p.page, pa.unicode ? unicode : font, pa.dimensione);
                    HPDF_Page_TextOut(p.page, x, baseline, pa.testo.constData());
                    HPDF_Page_EndText(p.page);
                }
                x += pa.larghezza + (pa.spazio ? extra : 0);
            }
            y -= passo;
            usata += passo;
        }
    }
    return usata;
}

double TMxPdf::DrawHTMLText(double left, double top, double width, const QString& htmlText)
{
    Pagina* p = paginaCorrente();
    const auto box = boxInPdf(left, top, width, 0);
    if (!p || !box)
        return 0;
    // A zero-height box with no bottom limit: the text flows down as far as it needs.
    const double altezza = disegnaHtml(*p, *box, false, htmlText);
    controlla("DrawHTMLText");
    // The height comes back in the measurement units, the points divided by the points per unit;
    // it is returned even when controlla reports a failure.
    return altezza / fattoreUnita();
}

int TMxPdf::DrawHTMLTextBox(double left, double top, double width, double height, const QString& htmlText)
{
    Pagina* p = paginaCorrente();
    const auto box = boxInPdf(left, top, width, height);
    if (!p || !box)
        return 0;
    // The box version reports success or failure, not the height used.
    disegnaHtml(*p, *box, true, htmlText);
    return controlla("DrawHTMLTextBox") ? 1 : 0;
}
