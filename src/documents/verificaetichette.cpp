#include "documents/verificaetichette.h"

#include <QFile>
#include <QRect>
#include <QStringView>

#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>
#include <poppler/Error.h>
#include <poppler/GfxState.h>
#include <poppler/GlobalParams.h>
#include <poppler/OutputDev.h>
#include <poppler/PDFDoc.h>
#include <poppler/Stream.h>
#include <zint.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <optional>

namespace VerificaEtichette {

namespace {

constexpr double kMmPerPollice = 25.4;
// Quiet zones: ten modules each side of a Code 128, one around a DataMatrix.
constexpr int kZonaCode128 = 10;
constexpr int kZonaDataMatrix = 1;
// No label is larger than this many dots a side: a field that would be is
// not drawn (and so not read).
constexpr double kPuntiMassimi = 8000;

QString nomeSimbolo(Simbolo s)
{
    return s == Simbolo::Code128 ? QStringLiteral("il codice a barre")
                                 : QStringLiteral("il codice bidimensionale (DataMatrix)");
}

struct ZintDeleter {
    void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};
using Zint = std::unique_ptr<zint_symbol, ZintDeleter>;

bool modulo(const zint_symbol& s, int riga, int colonna)
{
    return (s.encoded_data[riga][colonna >> 3] >> (colonna & 7)) & 1;
}

// The Code 128 of a text as our labels draw it; null when it cannot be encoded.
Zint code128(const QByteArray& utf8)
{
    Zint sym(ZBarcode_Create());
    if (!sym)
        return {};
    sym->symbology = BARCODE_CODE128;
    sym->input_mode = UNICODE_MODE;
    if (ZBarcode_Encode(sym.get(), reinterpret_cast<const unsigned char*>(utf8.constData()), int(utf8.size()))
        >= ZINT_ERROR)
        return {};
    return sym;
}

// Square side codes of zint's DataMatrix sizes 1-24.
constexpr int kLatiQuadrati[] = {0,  10, 12, 14, 16, 18, 20, 22, 24,  26,  32,  36, 40,
                                 44, 48, 52, 64, 72, 80, 88, 96, 104, 120, 132, 144};

// A DataMatrix of the text: the smallest square (lato 0) or the square of
// `lato` modules; utf8 writes the bytes as they are (ZPL ^CI28), otherwise
// Latin-1 plain and anything beyond under ECI 26, as the PDF labels do.
Zint dataMatrix(const QString& testo, int lato, bool utf8)
{
    const QByteArray bytes = testo.toUtf8();
    for (const int eci : {0, 26}) {
        Zint sym(ZBarcode_Create());
        if (!sym)
            return {};
        sym->symbology = BARCODE_DATAMATRIX;
        sym->input_mode = utf8 ? DATA_MODE : UNICODE_MODE;
        sym->eci = utf8 ? 0 : eci;
        sym->option_3 = DM_SQUARE;
        for (int i = 1; i < int(std::size(kLatiQuadrati)); ++i) {
            if (kLatiQuadrati[i] == lato)
                sym->option_2 = i;
        }
        if (ZBarcode_Encode(sym.get(), reinterpret_cast<const unsigned char*>(bytes.constData()), int(bytes.size()))
            < ZINT_ERROR)
            return sym;
        if (utf8)
            break;
    }
    return {};
}

// What the reader found in one image, in the label's units.
struct Letto {
    Simbolo tipo = Simbolo::Code128;
    bool leggibile = true;
    QString valore;
    QByteArray bytes;
    QRectF box;                   // the symbol itself
    double zona = 0;              // its quiet zone, each side
    QString troppoPiccolo;        // why it cannot be printed legibly, when it cannot
    bool margineOccupato = false; // ink inside its quiet zone
};

bool stessoValore(const Letto& l, const QString& atteso)
{
    return l.valore == atteso || l.bytes == atteso.toUtf8() || QString::fromLatin1(l.bytes) == atteso;
}

// How a zone is read: which symbol is looked for, and whether the image is a
// symbol drawn alone at the printer's dots (read as the pure image it is) or
// a stretch of a sheet (any position; turned when the zone stands upright).
struct Lettura {
    Simbolo tipo = Simbolo::Code128;
    bool puro = false;
    bool girato = false;
    bool aFondo = false; // every row and both directions: the second try
};

const ZXing::DecodeHints& suggerimenti(const Lettura& l)
{
    static const auto crea = [](Simbolo tipo, bool puro, bool girato, bool aFondo) {
        ZXing::DecodeHints h;
        h.setFormats(tipo == Simbolo::Code128 ? ZXing::BarcodeFormat::Code128 : ZXing::BarcodeFormat::DataMatrix);
        h.setTryHarder(aFondo);
        h.setTryRotate(girato);
        h.setTryDownscale(false);
        h.setIsPure(puro);
        return h;
    };
    static const ZXing::DecodeHints tutti[2][2][2][2] = {
        {{{crea(Simbolo::Code128, false, false, false), crea(Simbolo::Code128, false, false, true)},
          {crea(Simbolo::Code128, false, true, false), crea(Simbolo::Code128, false, true, true)}},
         {{crea(Simbolo::Code128, true, false, false), crea(Simbolo::Code128, true, false, true)},
          {crea(Simbolo::Code128, true, true, false), crea(Simbolo::Code128, true, true, true)}}},
        {{{crea(Simbolo::DataMatrix, false, false, false), crea(Simbolo::DataMatrix, false, false, true)},
          {crea(Simbolo::DataMatrix, false, true, false), crea(Simbolo::DataMatrix, false, true, true)}},
         {{crea(Simbolo::DataMatrix, true, false, false), crea(Simbolo::DataMatrix, true, false, true)},
          {crea(Simbolo::DataMatrix, true, true, false), crea(Simbolo::DataMatrix, true, true, true)}}},
    };
    return tutti[l.tipo == Simbolo::DataMatrix][l.puro][l.girato][l.aFondo];
}

// A Code 128's height: the rows around the line the reader crossed whose
// dark pixels in the symbol's span are about as many as on that line.
std::pair<int, int> altezzaBarre(const uint8_t* dati, int larghezza, int altezza, int passo, int x0, int x1, int y)
{
    x0 = std::clamp(x0, 0, larghezza - 1);
    x1 = std::clamp(x1, 0, larghezza - 1);
    auto scuri = [&](int riga) {
        int n = 0;
        const uint8_t* p = dati + size_t(riga) * size_t(passo);
        for (int x = x0; x <= x1; ++x)
            n += p[x] < 128;
        return n;
    };
    y = std::clamp(y, 0, altezza - 1);
    const int base = scuri(y);
    auto simile = [&](int riga) {
        const int n = scuri(riga);
        return base > 0 && n * 4 >= base * 3 && n * 4 <= base * 5;
    };
    int su = y, giu = y;
    while (su > 0 && simile(su - 1))
        --su;
    while (giu + 1 < altezza && simile(giu + 1))
        ++giu;
    return {su, giu + 1};
}

// Every Code 128 and DataMatrix of a grey image; boxes in pixels.
std::vector<Letto> leggi(const uint8_t* dati, int larghezza, int altezza, int passo, const Lettura& lettura)
{
    std::vector<Letto> letti;
    if (larghezza <= 0 || altezza <= 0)
        return letti;
    const ZXing::ImageView immagine(dati, larghezza, altezza, ZXing::ImageFormat::Lum, passo);
    // A quick look first; only a zone where it finds nothing is read again
    // row by row.
    ZXing::Results risultati = ZXing::ReadBarcodes(immagine, suggerimenti(lettura));
    if (std::none_of(risultati.begin(), risultati.end(), [](const ZXing::Result& r) { return r.isValid(); })) {
        Lettura aFondo = lettura;
        aFondo.aFondo = true;
        risultati = ZXing::ReadBarcodes(immagine, suggerimenti(aFondo));
    }
    for (const ZXing::Result& r : risultati) {
        if (!r.isValid())
            continue;
        Letto l;
        l.tipo = r.format() == ZXing::BarcodeFormat::DataMatrix ? Simbolo::DataMatrix : Simbolo::Code128;
        l.valore = QString::fromStdString(r.text());
        const ZXing::ByteArray& b = r.bytes();
        l.bytes = QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size()));
        int x0 = larghezza, y0 = altezza, x1 = 0, y1 = 0;
        for (const auto& p : r.position()) {
            x0 = std::min(x0, p.x);
            y0 = std::min(y0, p.y);
            x1 = std::max(x1, p.x);
            y1 = std::max(y1, p.y);
        }
        if (l.tipo == Simbolo::Code128 && std::abs(r.orientation()) < 45) {
            const auto [su, giu] = altezzaBarre(dati, larghezza, altezza, passo, x0, x1, (y0 + y1) / 2);
            y0 = std::min(y0, su);
            y1 = std::max(y1, giu - 1);
        }
        l.box = QRectF(QPointF(x0, y0), QPointF(x1 + 1, y1 + 1));
        letti.push_back(std::move(l));
    }
    return letti;
}

// The quiet zone of a symbol found, in the units of its box: ten modules of
// a Code 128 (its modules counted from the value), one of a DataMatrix.
double zonaDi(const Letto& l)
{
    const QByteArray utf8 = l.valore.toUtf8();
    if (l.tipo == Simbolo::Code128) {
        const Zint sym = code128(utf8);
        const double lungo = std::max(l.box.width(), l.box.height());
        return sym && sym->width > 0 ? lungo / sym->width * kZonaCode128 : 0;
    }
    const Zint sym = dataMatrix(l.valore, 0, false);
    return sym && sym->rows > 0 ? std::min(l.box.width(), l.box.height()) / sym->rows * kZonaDataMatrix : 0;
}

Difetto difetto(const EtichettaAttesa& e, Simbolo s, Motivo m, const QString& dettaglio = {})
{
    Difetto d;
    d.spedizione = e.spedizione;
    d.collo = e.collo;
    d.totale = e.totale;
    d.simbolo = s;
    d.motivo = m;
    d.dettaglio = dettaglio;
    return d;
}

// The expected symbol against what was found; `area` in the same units.
std::optional<Difetto> confronta(const EtichettaAttesa& e, const SimboloAtteso& atteso, const std::vector<Letto>& letti,
                                 const QRectF& area, double tolleranza)
{
    const Letto* diverso = nullptr;
    const Letto* piccolo = nullptr;
    for (const Letto& l : letti) {
        if (l.tipo != atteso.tipo)
            continue;
        if (!l.troppoPiccolo.isEmpty()) {
            piccolo = &l;
            continue;
        }
        if (!l.leggibile)
            continue;
        if (!stessoValore(l, atteso.valore)) {
            diverso = diverso ? diverso : &l;
            continue;
        }
        // A Code 128 needs its quiet zone before and after the bars only.
        const bool orizzontale = l.box.width() >= l.box.height();
        const double zx = l.tipo == Simbolo::DataMatrix || orizzontale ? l.zona : 0;
        const double zy = l.tipo == Simbolo::DataMatrix || !orizzontale ? l.zona : 0;
        const QRectF conZona = l.box.adjusted(-zx, -zy, zx, zy);
        if (!area.isEmpty() && !area.adjusted(-tolleranza, -tolleranza, tolleranza, tolleranza).contains(conZona))
            return difetto(e, atteso.tipo, Motivo::FuoriArea);
        if (l.margineOccupato)
            return difetto(e, atteso.tipo, Motivo::MargineOccupato);
        return std::nullopt;
    }
    if (piccolo)
        return difetto(e, atteso.tipo, Motivo::TroppoPiccolo, piccolo->troppoPiccolo);
    if (diverso) {
        return difetto(e, atteso.tipo, Motivo::ValoreDiverso, diverso->valore);
    }
    return difetto(e, atteso.tipo, Motivo::NonSiLegge);
}

QString millimetri(double mm)
{
    return QString::number(mm, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','));
}

// A grey image, white, with dark boxes: the dots the printer puts down.
struct Bitmap {
    int larghezza = 0, altezza = 0;
    std::vector<uint8_t> pixel;
    Bitmap(int w, int h) : larghezza(w), altezza(h), pixel(size_t(w) * size_t(h), 255) {}
    void riempi(int x, int y, int w, int h)
    {
        for (int r = std::max(0, y); r < std::min(altezza, y + h); ++r)
            std::fill_n(pixel.begin() + r * larghezza + std::max(0, x),
                        std::max(0, std::min(larghezza, x + w) - std::max(0, x)), uint8_t(0));
    }
};

std::vector<Letto> leggiBitmap(const Bitmap& b, const Lettura& lettura)
{
    return leggi(b.pixel.data(), b.larghezza, b.altezza, b.larghezza, lettura);
}

// ---- PDF -------------------------------------------------------------------

// The area rendered for a symbol: its zone with room for a quiet zone and a
// symbol that moved, within the page.
QRectF zonaDaRendere(const SimboloAtteso& s, const EtichettaAttesa& e)
{
    if (s.zona.isEmpty())
        return e.area.adjusted(-5, -5, 5, 5);
    const double dx = s.tipo == Simbolo::Code128 ? 10 : 2;
    const double dy = 2;
    return s.zona.adjusted(-dx, -dy, dx, dy);
}

// What a page puts down, read once by poppler in device pixels at the print
// resolution: the dark fills and strokes as polygons, in drawing order with
// the light ones that cover them. Each symbol's zone is then rasterised from
// these shapes the way a printer's raster does it (a pixel is inked when its
// centre is inside), without walking the page again for every zone: poppler
// renders a slice only by interpreting the whole page, which for a sheet of
// four labels costs far more than reading every symbol.
struct Forma {
    std::vector<QPointF> punti;
    QRectF box;
    bool scura = true;
    bool pariDispari = false;
};

class RaccoltaForme final : public OutputDev {
public:
    std::vector<Forma> forme;
    // The characters drawn, as boxes from the baseline up by the font's size:
    // they are not rasterised, only looked for inside quiet zones.
    std::vector<QRectF> testi;

    bool upsideDown() override { return true; }
    bool useDrawChar() override { return true; }
    bool interpretType3Chars() override { return false; }
    void startPage(int, GfxState*, XRef*) override
    {
        forme.clear();
        testi.clear();
    }
    void drawChar(GfxState* state, double x, double y, double dx, double dy, double, double, CharCode, int,
                  const Unicode* u, int uLen) override
    {
        if (uLen == 1 && u && (u[0] == 0x20 || u[0] == 0xA0))
            return;
        double x0, y0, x1, y1;
        state->transform(x, y, &x0, &y0);
        state->transform(x + dx, y + dy, &x1, &y1);
        const double corpo = state->getTransformedFontSize();
        const QRectF box(QPointF(std::min(x0, x1), y0 - 0.7 * corpo), QPointF(std::max(x0, x1), y0 + 0.2 * corpo));
        if (std::isfinite(box.left()) && std::isfinite(box.right()) && std::isfinite(box.top())
            && std::isfinite(box.bottom()))
            testi.push_back(box);
    }
    void fill(GfxState* state) override { riempimento(state, false); }
    void eoFill(GfxState* state) override { riempimento(state, true); }
    void stroke(GfxState* state) override
    {
        const bool scura = scuro(state, false);
        const double meta = std::max(state->getTransformedLineWidth(), 1.0) / 2;
        const GfxPath* path = state->getPath();
        for (int i = 0; i < path->getNumSubpaths(); ++i) {
            const GfxSubpath* sp = path->getSubpath(i);
            for (int j = 1; j < sp->getNumPoints(); ++j)
                segmento(state, sp->getX(j - 1), sp->getY(j - 1), sp->getX(j), sp->getY(j), meta, scura);
            if (sp->isClosed() && sp->getNumPoints() > 2)
                segmento(state, sp->getX(sp->getNumPoints() - 1), sp->getY(sp->getNumPoints() - 1), sp->getX(0),
                         sp->getY(0), meta, scura);
        }
    }

private:
    static bool scuro(GfxState* state, bool riempimento)
    {
        GfxRGB rgb;
        if (riempimento)
            state->getFillRGB(&rgb);
        else
            state->getStrokeRGB(&rgb);
        const double y = 0.299 * colToDbl(rgb.r) + 0.587 * colToDbl(rgb.g) + 0.114 * colToDbl(rgb.b);
        return y < 0.5;
    }
    void aggiungi(Forma f)
    {
        if (f.punti.size() < 3)
            return;
        double x0 = f.punti[0].x(), x1 = x0, y0 = f.punti[0].y(), y1 = y0;
        for (const QPointF& p : f.punti) {
            x0 = std::min(x0, p.x());
            x1 = std::max(x1, p.x());
            y0 = std::min(y0, p.y());
            y1 = std::max(y1, p.y());
        }
        if (!std::isfinite(x0) || !std::isfinite(x1) || !std::isfinite(y0) || !std::isfinite(y1))
            return;
        f.box = QRectF(QPointF(x0, y0), QPointF(x1, y1));
        forme.push_back(std::move(f));
    }
    void riempimento(GfxState* state, bool pariDispari)
    {
        const bool scura = scuro(state, true);
        const GfxPath* path = state->getPath();
        // Subpaths of one nonzero fill are inked one by one: their union is
        // the fill wherever they do not wind against each other, which is
        // how every symbol of ours is drawn (boxes side by side).
        Forma tutta{{}, {}, scura, true};
        for (int i = 0; i < path->getNumSubpaths(); ++i) {
            const GfxSubpath* sp = path->getSubpath(i);
            Forma f{{}, {}, scura, false};
            for (int j = 0; j < sp->getNumPoints(); ++j) {
                double x, y;
                state->transform(sp->getX(j), sp->getY(j), &x, &y);
                f.punti.emplace_back(x, y);
            }
            if (pariDispari)
                tutta.punti.insert(tutta.punti.end(), f.punti.begin(), f.punti.end());
            else
                aggiungi(std::move(f));
        }
        if (pariDispari)
            aggiungi(std::move(tutta));
    }
    void segmento(GfxState* state, double ux0, double uy0, double ux1, double uy1, double meta, bool scura)
    {
        double x0, y0, x1, y1;
        state->transform(ux0, uy0, &x0, &y0);
        state->transform(ux1, uy1, &x1, &y1);
        const double dx = x1 - x0, dy = y1 - y0;
        const double l = std::hypot(dx, dy);
        if (!(l > 0))
            return;
        // The pen's square end, half a width past each end, as a printer draws a line.
        const double nx = -dy / l * meta, ny = dx / l * meta, ex = dx / l * meta, ey = dy / l * meta;
        aggiungi(Forma{{QPointF(x0 - ex + nx, y0 - ey + ny), QPointF(x1 + ex + nx, y1 + ey + ny),
                        QPointF(x1 + ex - nx, y1 + ey - ny), QPointF(x0 - ex - nx, y0 - ey - ny)},
                       {},
                       scura,
                       false});
    }
};

// The pixels of a zone (device pixels, whole numbers) as the raster prints them.
Bitmap rasterizza(const std::vector<Forma>& forme, int x0, int y0, int w, int h)
{
    Bitmap b(w, h);
    const QRectF zona(x0, y0, w, h);
    std::vector<std::pair<double, int>> incroci;
    for (const Forma& f : forme) {
        if (!f.box.intersects(zona))
            continue;
        const uint8_t colore = f.scura ? 0 : 255;
        const int r0 = std::max(0, int(std::ceil(f.box.top() - 0.5)) - y0);
        const int r1 = std::min(h, int(std::ceil(f.box.bottom() - 0.5)) - y0);
        const size_t n = f.punti.size();
        for (int r = r0; r < r1; ++r) {
            const double yc = y0 + r + 0.5;
            incroci.clear();
            for (size_t i = 0; i < n; ++i) {
                const QPointF& a = f.punti[i];
                const QPointF& c = f.punti[(i + 1) % n];
                if ((a.y() <= yc) == (c.y() <= yc))
                    continue;
                const double x = a.x() + (yc - a.y()) * (c.x() - a.x()) / (c.y() - a.y());
                incroci.emplace_back(x, c.y() > a.y() ? 1 : -1);
            }
            std::sort(incroci.begin(), incroci.end());
            int avvolgimento = 0;
            for (size_t k = 0; k + 1 < incroci.size(); ++k) {
                avvolgimento += incroci[k].second;
                const bool dentro = f.pariDispari ? (k % 2 == 0) : avvolgimento != 0;
                if (!dentro)
                    continue;
                const int c0 = std::max(0, int(std::ceil(incroci[k].first - 0.5)) - x0);
                const int c1 = std::min(w, int(std::ceil(incroci[k + 1].first - 0.5)) - x0);
                if (c1 > c0)
                    std::fill_n(b.pixel.begin() + size_t(r) * size_t(w) + size_t(c0), c1 - c0, colore);
            }
        }
    }
    return b;
}

// Whether the quiet zone of a symbol found in the image holds ink: the bands
// before and after a Code 128's bars, the frame around a DataMatrix (one
// pixel off the symbol, which antialiasing and rounding may touch). The part
// of a zone outside the image is the label area's business.
bool inchiostroNelMargine(const Bitmap& img, const std::vector<QRectF>& testi, const Letto& l, double zona)
{
    std::vector<QRect> bande;
    const QRect box(int(l.box.left()), int(l.box.top()), int(l.box.width()), int(l.box.height()));
    const int z = int(std::floor(zona));
    if (z < 2)
        return false;
    const bool orizzontale = box.width() >= box.height();
    if (l.tipo == Simbolo::Code128 && orizzontale) {
        bande.push_back(QRect(box.left() - z, box.top(), z - 1, box.height()));
        bande.push_back(QRect(box.right() + 2, box.top(), z - 1, box.height()));
    } else if (l.tipo == Simbolo::Code128) {
        bande.push_back(QRect(box.left(), box.top() - z, box.width(), z - 1));
        bande.push_back(QRect(box.left(), box.bottom() + 2, box.width(), z - 1));
    } else {
        const QRect fuori = box.adjusted(-z, -z, z, z);
        const QRect dentro = box.adjusted(-1, -1, 1, 1);
        bande.push_back(QRect(fuori.left(), fuori.top(), fuori.width(), dentro.top() - fuori.top()));
        bande.push_back(QRect(fuori.left(), dentro.bottom() + 1, fuori.width(), fuori.bottom() - dentro.bottom()));
        bande.push_back(QRect(fuori.left(), dentro.top(), dentro.left() - fuori.left(), dentro.height()));
        bande.push_back(QRect(dentro.right() + 1, dentro.top(), fuori.right() - dentro.right(), dentro.height()));
    }
    const QRect immagine(0, 0, img.larghezza, img.altezza);
    for (const QRect& banda : bande) {
        for (const QRectF& t : testi) {
            if (QRectF(banda).contains(t.center()))
                return true;
        }
        const QRect b = banda.intersected(immagine);
        int scuri = 0;
        for (int y = b.top(); y <= b.bottom(); ++y) {
            const uint8_t* riga = img.pixel.data() + size_t(y) * size_t(img.larghezza);
            for (int x = b.left(); x <= b.right(); ++x)
                scuri += riga[x] < 128;
        }
        // A stray pixel is not a mark; a line or a character is.
        if (scuri > std::max(4, int(b.width() * b.height() / 200)))
            return true;
    }
    return false;
}

std::vector<Letto> leggiZonaPdf(const RaccoltaForme& pagina, const QRectF& paginaMm, QRectF zonaMm, int dpi,
                                Simbolo tipo)
{
    const std::vector<Forma>& forme = pagina.forme;
    const double pxPerMm = dpi / kMmPerPollice;
    zonaMm = zonaMm.intersected(paginaMm);
    if (zonaMm.isEmpty())
        return {};
    const int x = int(std::floor(zonaMm.left() * pxPerMm));
    const int y = int(std::floor(zonaMm.top() * pxPerMm));
    const int w = int(std::ceil(zonaMm.right() * pxPerMm)) - x;
    const int h = int(std::ceil(zonaMm.bottom() * pxPerMm)) - y;
    const Bitmap img = rasterizza(forme, x, y, w, h);
    std::vector<Letto> letti = leggiBitmap(img, {tipo, false, h > w});
    for (Letto& l : letti) {
        const double zona = zonaDi(l);
        std::vector<QRectF> testi;
        for (const QRectF& t : pagina.testi) {
            if (t.intersects(QRectF(x, y, w, h)))
                testi.push_back(t.translated(-x, -y));
        }
        l.margineOccupato = inchiostroNelMargine(img, testi, l, zona);
        l.zona = zona / pxPerMm;
        l.box = QRectF((l.box.left() + x) / pxPerMm, (l.box.top() + y) / pxPerMm, l.box.width() / pxPerMm,
                       l.box.height() / pxPerMm);
    }
    return letti;
}

void senzaMessaggi(ErrorCategory, Goffset, const char*)
{}

// ---- ZPL -------------------------------------------------------------------

struct CampoZpl {
    QChar tipo;            // 'C' (^BC) or 'X' (^BX)
    QStringList parametri; // of the ^BC / ^BX command
    QStringList barra;     // the ^BY in force
    double x = 0, y = 0;   // ^FO plus ^LH, template dots
    bool daBasso = false;  // ^FT: y is the symbol's bottom edge
    QString dati;
};

struct LabelZpl {
    double larghezza = 0, altezza = 0;    // ^PW, ^LL (0 when absent)
    int dpiModello = 0, dpiStampante = 0; // ^MUd,a,b
    std::vector<CampoZpl> campi;
};

double numero(const QStringList& p, int i, double predefinito)
{
    if (i >= p.size())
        return predefinito;
    bool ok = false;
    const double v = p[i].trimmed().toDouble(&ok);
    return ok && std::isfinite(v) ? v : predefinito;
}

LabelZpl analizza(const QString& testo)
{
    LabelZpl label;
    QStringList barra{QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("10")};
    double lhX = 0, lhY = 0;
    CampoZpl campo;
    bool inCampo = false;
    qsizetype i = 0;
    while (true) {
        const qsizetype inizio = testo.indexOf(QLatin1Char('^'), i);
        if (inizio < 0)
            break;
        qsizetype fine = testo.indexOf(QLatin1Char('^'), inizio + 1);
        const qsizetype tilde = testo.indexOf(QLatin1Char('~'), inizio + 1);
        if (tilde >= 0 && (fine < 0 || tilde < fine))
            fine = tilde;
        const QString comando = testo.mid(inizio + 1, fine < 0 ? -1 : fine - inizio - 1);
        i = fine < 0 ? testo.size() : fine;
        const QString nome = comando.left(2).toUpper();
        const QString resto = comando.mid(2);
        const QStringList p = resto.trimmed().split(QLatin1Char(','));
        if (nome == u"FD") {
            campo.dati = resto;
            // The field data runs to ^FS; a CR LF at the end of a line is not data.
            while (campo.dati.endsWith(QLatin1Char('\n')) || campo.dati.endsWith(QLatin1Char('\r')))
                campo.dati.chop(1);
        } else if (nome == u"PW") {
            label.larghezza = numero(p, 0, 0);
        } else if (nome == u"LL") {
            label.altezza = numero(p, 0, 0);
        } else if (nome == u"LH") {
            lhX = numero(p, 0, 0);
            lhY = numero(p, 1, 0);
        } else if (nome == u"MU") {
            label.dpiModello = int(numero(p, 1, 0));
            label.dpiStampante = int(numero(p, 2, 0));
        } else if (nome == u"BY") {
            for (int k = 0; k < std::min<qsizetype>(3, p.size()); ++k) {
                if (!p[k].trimmed().isEmpty())
                    barra[k] = p[k].trimmed();
            }
        } else if (nome == u"FO" || nome == u"FT") {
            inCampo = true;
            campo = {};
            campo.x = numero(p, 0, 0) + lhX;
            campo.y = numero(p, 1, 0) + lhY;
            campo.daBasso = nome == u"FT";
        } else if (nome == u"BC" || nome == u"BX") {
            campo.tipo = nome[1];
            campo.parametri = p;
            campo.barra = barra;
        } else if (nome == u"FS") {
            if (inCampo && !campo.tipo.isNull())
                label.campi.push_back(campo);
            inCampo = false;
            campo = {};
        }
    }
    return label;
}

// One ZPL symbol field drawn at the printer's dots and read back; its box
// and quiet zone in printer dots.
Letto disegnaCampo(const CampoZpl& c, double scala, int dpi, const Opzioni& o)
{
    Letto l;
    l.tipo = c.tipo == u'X' ? Simbolo::DataMatrix : Simbolo::Code128;
    l.leggibile = false;
    const double x = c.x * scala, y = c.y * scala;
    const int margine = 20;
    if (l.tipo == Simbolo::Code128) {
        const int moduloPunti = int(std::floor(numero(c.barra, 0, 2) * scala + 1e-9));
        const int alto = int(std::floor(numero(c.parametri, 1, numero(c.barra, 2, 10)) * scala + 1e-9));
        const Zint sym = code128(c.dati.toUtf8());
        if (moduloPunti < 1 || alto < 1 || !sym || sym->width <= 0)
            return l; // below one dot, nothing a printer can draw
        if (double(sym->width) * moduloPunti > kPuntiMassimi || alto > kPuntiMassimi)
            return l;
        const bool girato =
            c.parametri.value(0).trimmed().toUpper() == u"R" || c.parametri.value(0).trimmed().toUpper() == u"B";
        const int lungo = sym->width * moduloPunti;
        l.box = girato ? QRectF(x, y, alto, lungo) : QRectF(x, y, lungo, alto);
        if (c.daBasso)
            l.box.translate(0, -l.box.height());
        l.zona = kZonaCode128 * moduloPunti;
        const int zona = int(l.zona);
        Bitmap b(lungo + 2 * zona, alto + 2 * margine);
        for (int col = 0; col < sym->width; ++col) {
            if (modulo(*sym, 0, col))
                b.riempi(zona + col * moduloPunti, margine, moduloPunti, alto);
        }
        for (Letto& letto : leggiBitmap(b, {Simbolo::Code128, true, false})) {
            if (letto.tipo == Simbolo::Code128) {
                l.leggibile = true;
                l.valore = letto.valore;
                l.bytes = letto.bytes;
                break;
            }
        }
        return l;
    }
    const int moduloPunti = int(std::floor(numero(c.parametri, 1, 0) * scala + 1e-9));
    if (moduloPunti < 1 || moduloPunti * 144.0 > kPuntiMassimi)
        return l;
    const double mm = moduloPunti * kMmPerPollice / dpi;
    if (mm + 1e-9 < o.moduloMinimoDataMatrixMm) {
        l.troppoPiccolo =
            QStringLiteral("moduli di %1 mm, almeno %2 mm").arg(millimetri(mm), millimetri(o.moduloMinimoDataMatrixMm));
        return l;
    }
    const int colonne = int(numero(c.parametri, 3, 0)), righe = int(numero(c.parametri, 4, 0));
    const int lato = colonne > 0 && righe > 0 ? std::min(colonne, righe) : 0;
    const Zint sym = dataMatrix(c.dati, lato, true);
    if (!sym || sym->rows <= 0 || sym->width <= 0)
        return l;
    l.box = QRectF(x, y, sym->width * moduloPunti, sym->rows * moduloPunti);
    if (c.daBasso)
        l.box.translate(0, -l.box.height());
    l.zona = kZonaDataMatrix * moduloPunti;
    const int bordo = 4 * moduloPunti;
    Bitmap b(sym->width * moduloPunti + 2 * bordo, sym->rows * moduloPunti + 2 * bordo);
    for (int r = 0; r < sym->rows; ++r) {
        for (int col = 0; col < sym->width; ++col) {
            if (modulo(*sym, r, col))
                b.riempi(bordo + col * moduloPunti, bordo + r * moduloPunti, moduloPunti, moduloPunti);
        }
    }
    for (Letto& letto : leggiBitmap(b, {Simbolo::DataMatrix, true, false})) {
        if (letto.tipo == Simbolo::DataMatrix) {
            l.leggibile = true;
            l.valore = letto.valore;
            l.bytes = letto.bytes;
            break;
        }
    }
    return l;
}

} // namespace

QString Difetto::messaggio() const
{
    if (motivo == Motivo::DocumentoIlleggibile)
        return QStringLiteral("Il foglio delle etichette non si legge: ") + dettaglio;
    const QString inizio =
        QStringLiteral("Etichetta del collo %1/%2 della spedizione %3: ").arg(collo).arg(totale).arg(spedizione)
        + nomeSimbolo(simbolo);
    switch (motivo) {
    case Motivo::NonSiLegge: return inizio + QStringLiteral(" non si legge alla risoluzione di stampa");
    case Motivo::TroppoPiccolo:
        return inizio + QStringLiteral(" è troppo piccolo alla risoluzione di stampa (") + dettaglio + QLatin1Char(')');
    case Motivo::ValoreDiverso:
        return inizio + QStringLiteral(" si legge \"") + dettaglio
            + QStringLiteral("\", non il valore di questo collo");
    case Motivo::FuoriArea:
        return inizio + QStringLiteral(" è fuori dall'area dell'etichetta (margine bianco compreso)");
    case Motivo::MargineOccupato: return inizio + QStringLiteral(" ha altri segni nel suo margine bianco");
    case Motivo::DocumentoIlleggibile: break;
    }
    return inizio;
}

QString testo(const std::vector<Difetto>& difetti)
{
    QStringList righe;
    for (const Difetto& d : difetti)
        righe.push_back(d.messaggio());
    return righe.join(QLatin1Char('\n'));
}

std::vector<Difetto> verificaPdf(const QByteArray& pdf, const std::vector<EtichettaAttesa>& etichette,
                                 const Opzioni& opzioni)
{
    std::vector<Difetto> difetti;
    if (!opzioni.attiva || etichette.empty())
        return difetti;
    static std::once_flag avvio;
    std::call_once(avvio, [] {
        if (!globalParams)
            globalParams = std::make_unique<GlobalParams>();
        setErrorCallback(senzaMessaggi);
    });
    // The document reads the bytes in place: they outlive it.
    auto doc = std::make_unique<PDFDoc>(new MemStream(pdf.constData(), 0, pdf.size(), Object(objNull)));
    if (!doc->isOk() || doc->getNumPages() < 1) {
        Difetto d;
        d.motivo = Motivo::DocumentoIlleggibile;
        d.dettaglio = QStringLiteral("il PDF è danneggiato o vuoto");
        difetti.push_back(d);
        return difetti;
    }
    RaccoltaForme raccolta;
    int paginaLetta = 0;
    QRectF paginaMm;
    const double tolleranza = 2 * kMmPerPollice / opzioni.dpiPdf; // two pixels of rendering
    for (const EtichettaAttesa& e : etichette) {
        const bool esiste = e.pagina >= 1 && e.pagina <= doc->getNumPages();
        if (esiste && e.pagina != paginaLetta) {
            doc->displayPage(&raccolta, e.pagina, opzioni.dpiPdf, opzioni.dpiPdf, 0, true, false, true);
            paginaLetta = e.pagina;
            paginaMm = QRectF(0, 0, doc->getPageMediaWidth(e.pagina) * kMmPerPollice / 72.0,
                              doc->getPageMediaHeight(e.pagina) * kMmPerPollice / 72.0);
        }
        // One reading per distinct zone and kind of symbol of the label.
        std::vector<std::pair<std::pair<QRectF, Simbolo>, std::vector<Letto>>> zone;
        for (const SimboloAtteso& s : e.simboli) {
            const std::pair<QRectF, Simbolo> z{zonaDaRendere(s, e), s.tipo};
            auto it = std::find_if(zone.begin(), zone.end(), [&](const auto& k) { return k.first == z; });
            if (it == zone.end()) {
                zone.emplace_back(z,
                                  esiste ? leggiZonaPdf(raccolta, paginaMm, z.first, opzioni.dpiPdf, s.tipo)
                                         : std::vector<Letto>{});
                it = zone.end() - 1;
            }
            if (auto d = confronta(e, s, it->second, e.area, tolleranza))
                difetti.push_back(*d);
        }
    }
    return difetti;
}

std::vector<Difetto> verificaFilePdf(const QString& file, const std::vector<EtichettaAttesa>& etichette,
                                     const Opzioni& opzioni)
{
    if (!opzioni.attiva || etichette.empty())
        return {};
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        Difetto d;
        d.motivo = Motivo::DocumentoIlleggibile;
        d.dettaglio = file + QStringLiteral(": ") + f.errorString();
        return {d};
    }
    return verificaPdf(f.readAll(), etichette, opzioni);
}

std::vector<Difetto> verificaZpl(const QByteArray& zpl, const EtichettaAttesa& etichetta, const Opzioni& opzioni)
{
    std::vector<Difetto> difetti;
    if (!opzioni.attiva)
        return difetti;
    const LabelZpl label = analizza(QString::fromUtf8(zpl));
    const int dpi = label.dpiStampante > 0 ? label.dpiStampante : opzioni.dpiStampante;
    const double scala = label.dpiModello > 0 ? double(dpi) / label.dpiModello : 1.0;
    std::vector<Letto> letti;
    letti.reserve(label.campi.size());
    for (const CampoZpl& c : label.campi)
        letti.push_back(disegnaCampo(c, scala, dpi, opzioni));
    const double w = label.larghezza > 0 ? label.larghezza * scala : 1e9;
    const double h = label.altezza > 0 ? label.altezza * scala : 1e9;
    for (const SimboloAtteso& s : etichetta.simboli) {
        if (auto d = confronta(etichetta, s, letti, QRectF(0, 0, w, h), 0))
            difetti.push_back(*d);
    }
    return difetti;
}

} // namespace VerificaEtichette
