#include "documents/mxpdf.h"

#include "documents/mxpdfpagina.h"

#include <hpdf.h>
#include <zint.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

using mxpdf::finiti;

// The barcodes of TMxPdf: zint encodes, the bars and modules are drawn as
// filled boxes.

namespace {

struct ZintDeleter {
    void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};

} // namespace

void TMxPdf::disegnaRettangoliPieni(Pagina& p, const std::vector<Rettangolo>& rettangoli)
{
    if (rettangoli.empty())
        return;
    impostaColoreRiempimento(p, 0, 0, 0);
    for (const Rettangolo& r : rettangoli)
        HPDF_Page_Rectangle(p.page, r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
    HPDF_Page_Fill(p.page);
}

int TMxPdf::DrawBarcode(double left, double top, double width, double height, const QString& text, int barcodeType, int)
{
    Pagina* p = paginaCorrente();
    const auto box = boxInPdf(left, top, width, height);
    if (!p || !box)
        return 0;
    int simbologia = 0;
    switch (barcodeType) {
    case 1: simbologia = BARCODE_CODE39; break;
    case 2: simbologia = BARCODE_EANX; break;
    case 3: simbologia = BARCODE_CODE128; break;
    default: m_ultimoErrore = QStringLiteral("Tipo di codice a barre non gestito: %1").arg(barcodeType); return 0;
    }
    QString dati = text;
    const bool verticale = dati.endsWith(QStringLiteral("/RA"));
    if (verticale)
        dati.chop(3);
    if (dati.isEmpty())
        return 0;
    std::unique_ptr<zint_symbol, ZintDeleter> sym(ZBarcode_Create());
    if (!sym)
        return 0;
    sym->symbology = simbologia;
    sym->input_mode = UNICODE_MODE;
    sym->show_hrt = 0;
    const QByteArray utf8 = dati.toUtf8();
    const int esito = ZBarcode_Encode_and_Buffer_Vector(
        sym.get(), reinterpret_cast<const unsigned char*>(utf8.constData()), static_cast<int>(utf8.size()), 0);
    if (esito >= ZINT_ERROR || !sym->vector || sym->vector->width <= 0 || sym->vector->height <= 0) {
        m_ultimoErrore = QStringLiteral("Codice a barre non valido: %1").arg(QString::fromLatin1(sym->errtxt));
        return 0;
    }
    const double vw = sym->vector->width, vh = sym->vector->height;
    const double bw = box->x1 - box->x0, bh = box->y1 - box->y0;
    std::vector<Rettangolo> barre;
    for (const zint_vector_rect* r = sym->vector->rectangles; r; r = r->next) {
        if (r->colour != -1 && r->colour != 7)
            continue;
        if (!verticale) {
            const double sx = bw / vw, sy = bh / vh;
            barre.push_back({box->x0 + r->x * sx, box->y1 - (r->y + r->height) * sy, box->x0 + (r->x + r->width) * sx,
                             box->y1 - r->y * sy});
        } else {
            // Turned a quarter anticlockwise: the symbol runs up the box, its
            // top edge along the box's left side.
            const double sl = bh / vw, st = bw / vh;
            barre.push_back({box->x0 + r->y * st, box->y0 + r->x * sl, box->x0 + (r->y + r->height) * st,
                             box->y0 + (r->x + r->width) * sl});
        }
    }
    disegnaRettangoliPieni(*p, barre);
    return controlla("DrawBarcode") ? 1 : 0;
}

namespace {

bool moduloAcceso(const zint_symbol& s, int riga, int colonna)
{
    return (s.encoded_data[riga][colonna >> 3] >> (colonna & 7)) & 1;
}

// The module matrix is read from zint's bit rows, which is far cheaper than its
// vector output for a whole sheet of symbols; the finder pattern (solid left
// column and bottom row) confirms the layout before it is trusted.
bool matriceLeggibile(const zint_symbol& s)
{
    if (s.rows <= 0 || s.rows > 200 || s.width <= 0 || s.width > 144 * 8)
        return false;
    for (int r = 0; r < s.rows; ++r) {
        if (!moduloAcceso(s, r, 0))
            return false;
    }
    for (int c = 0; c < s.width; ++c) {
        if (!moduloAcceso(s, s.rows - 1, c))
            return false;
    }
    return true;
}

// Side in modules of the square symbol-size codes 1-24.
constexpr int kLatiQuadrati[] = {0,  10, 12, 14, 16, 18, 20, 22, 24,  26,  32,  36, 40,
                                 44, 48, 52, 64, 72, 80, 88, 96, 104, 120, 132, 144};

// The dark modules as few boxes: runs of a row, and a run carried on down
// while the next row has the same run. Module units, y up from the bottom row.
struct Quadro {
    double x0, y0, x1, y1;
};

std::vector<Quadro> rettangoliModuli(const zint_symbol& s)
{
    struct Corsa {
        int x0, x1, riga0, riga1; // columns [x0, x1), rows [riga0, riga1) from the top
    };
    std::vector<Corsa> chiuse, aperte, correnti;
    for (int r = 0; r < s.rows; ++r) {
        correnti.clear();
        size_t j = 0;
        int c = 0;
        while (c < s.width) {
            if (!moduloAcceso(s, r, c)) {
                ++c;
                continue;
            }
            const int inizio = c;
            while (c < s.width && moduloAcceso(s, r, c))
                ++c;
            while (j < aperte.size() && aperte[j].x0 < inizio)
                chiuse.push_back(aperte[j++]);
            if (j < aperte.size() && aperte[j].x0 == inizio && aperte[j].x1 == c) {
                correnti.push_back({inizio, c, aperte[j].riga0, r + 1});
                ++j;
            } else {
                correnti.push_back({inizio, c, r, r + 1});
            }
        }
        chiuse.insert(chiuse.end(), aperte.begin() + j, aperte.end());
        std::swap(aperte, correnti);
    }
    chiuse.insert(chiuse.end(), aperte.begin(), aperte.end());
    std::vector<Quadro> out;
    out.reserve(chiuse.size());
    for (const Corsa& k : chiuse)
        out.push_back({double(k.x0), double(s.rows - k.riga1), double(k.x1), double(s.rows - k.riga0)});
    return out;
}

void aggiungiNumero(std::string& out, double v)
{
    char buf[32];
    const auto intero = static_cast<long long>(v);
    std::to_chars_result fine;
    if (double(intero) == v) {
        fine = std::to_chars(buf, buf + sizeof buf, intero);
    } else {
        fine = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 4);
        while (fine.ptr[-1] == '0')
            --fine.ptr;
        if (fine.ptr[-1] == '.')
            --fine.ptr;
    }
    out.append(buf, fine.ptr);
    out.push_back(' ');
}

// One path of boxes and one fill. The boxes go straight into the page's
// content: drawn one by one through the library, each costs several number
// conversions and a cleared buffer, which for a sheet of symbols was most of
// the time spent on a label.
void riempiQuadri(HPDF_Page page, const std::vector<Quadro>& quadri)
{
    if (quadri.empty())
        return;
    auto* attr = static_cast<HPDF_PageAttr>(page->attr);
    if (!attr || attr->gmode != HPDF_GMODE_PAGE_DESCRIPTION) {
        for (const Quadro& q : quadri)
            HPDF_Page_Rectangle(page, q.x0, q.y0, q.x1 - q.x0, q.y1 - q.y0);
        HPDF_Page_Fill(page);
        return;
    }
    std::string contenuto;
    contenuto.reserve(quadri.size() * 16 + 4);
    for (const Quadro& q : quadri) {
        aggiungiNumero(contenuto, q.x0);
        aggiungiNumero(contenuto, q.y0);
        aggiungiNumero(contenuto, q.x1 - q.x0);
        aggiungiNumero(contenuto, q.y1 - q.y0);
        contenuto.append("re\n");
    }
    contenuto.append("f\n");
    HPDF_Stream_Write(attr->stream, reinterpret_cast<const HPDF_BYTE*>(contenuto.data()),
                      static_cast<HPDF_UINT>(contenuto.size()));
}

} // namespace

int TMxPdf::DrawDataMatrixSymbol(double left, double top, double moduleSize, const QString& text, int, int symbolSize,
                                 int)
{
    Pagina* p = paginaCorrente();
    if (!p || text.isEmpty() || !std::isfinite(moduleSize) || moduleSize <= 0)
        return 0;
    const Punto o = inPdf(left, top);
    const double modulo = moduleSize * fattoreUnita();
    if (!finiti({o.x, o.y, modulo}))
        return 0;
    // A square code reserves its side; the symbol is the smallest square that
    // holds the text, centred in that reservation.
    const int riservato = symbolSize >= 1 && symbolSize < int(std::size(kLatiQuadrati)) ? kLatiQuadrati[symbolSize] : 0;
    const QByteArray utf8 = text.toUtf8();
    std::unique_ptr<zint_symbol, ZintDeleter> sym;
    int esito = ZINT_ERROR;
    // Latin-1 text goes without an ECI, as every reader expects; anything
    // beyond it is written as UTF-8 under ECI 26.
    for (const int eci : {0, 26}) {
        sym.reset(ZBarcode_Create());
        if (!sym)
            return 0;
        sym->symbology = BARCODE_DATAMATRIX;
        sym->input_mode = UNICODE_MODE;
        sym->eci = eci;
        if (symbolSize > 24 && symbolSize <= 30)
            sym->option_2 = symbolSize;
        else
            sym->option_3 = DM_SQUARE;
        esito = ZBarcode_Encode(sym.get(), reinterpret_cast<const unsigned char*>(utf8.constData()),
                                static_cast<int>(utf8.size()));
        if (esito < ZINT_ERROR)
            break;
    }
    if (esito >= ZINT_ERROR) {
        m_ultimoErrore = QStringLiteral("DataMatrix non valido: %1").arg(QString::fromLatin1(sym->errtxt));
        return 0;
    }
    if (riservato > 0 && (sym->rows > riservato || sym->width > riservato)) {
        m_ultimoErrore = QStringLiteral("DataMatrix non valido: il testo non entra in %1x%1 moduli").arg(riservato);
        return 0;
    }
    const double margine = riservato > 0 ? (riservato - sym->rows) / 2.0 : 0;
    std::vector<Quadro> moduli;
    if (matriceLeggibile(*sym)) {
        moduli = rettangoliModuli(*sym);
    } else {
        if (ZBarcode_Buffer_Vector(sym.get(), 0) >= ZINT_ERROR || !sym->vector || sym->width <= 0)
            return 0;
        const double scala = sym->width / static_cast<double>(sym->vector->width);
        for (const zint_vector_rect* r = sym->vector->rectangles; r; r = r->next) {
            if (r->colour == -1 || r->colour == 7)
                moduli.push_back({r->x * scala, sym->rows - (r->y + r->height) * scala, (r->x + r->width) * scala,
                                  sym->rows - r->y * scala});
        }
    }
    // The boxes are in module units: the page matrix scales them, so the
    // content holds small whole numbers.
    impostaColoreRiempimento(*p, 0, 0, 0);
    HPDF_Page_GSave(p->page);
    HPDF_Page_Concat(p->page, modulo, 0, 0, modulo, o.x + margine * modulo, o.y - (margine + sym->rows) * modulo);
    riempiQuadri(p->page, moduli);
    HPDF_Page_GRestore(p->page);
    return controlla("DrawDataMatrixSymbol") ? 1 : 0;
}
