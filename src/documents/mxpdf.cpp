/*
 * Wraps a libharu document in a TMxPdf object that holds a list of pages with one selected page,
 * standard fonts loaded on demand, and text, line and fill colours and a line width kept as
 * pending state. Drawing calls convert the caller's coordinates with inPdf or boxInPdf, push a
 * colour or width to the page only when it differs from what the page last received, issue libharu
 * path operators and finish with controlla. controlla turns an error recorded by gestoreErrori
 * into m_ultimoErrore and resets libharu's error state. Instances come from CreateAndLoadDLL,
 * which checks the font metrics, creates a compressed document and adds its first page. Most calls
 * return 1 on success and 0 on failure.
 */
#include "documents/mxpdf.h"

#include "documents/mxpdfpagina.h"
#include "documents/testopdf.h"
#include "foundation/winansi.h"

#include <QFile>
#include <QSaveFile>

#include <hpdf.h>
#include <hpdf_pages.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <mutex>
#include <string>

using mxpdf::finiti;

// The facade: the document, its pages, fonts, colours, lines, boxes, images
// and the save. The text layout is in mxpdftesto.cpp, the barcodes in
// mxpdfcodici.cpp.

namespace {

// The library's size for a paper name; anything unknown is A4.
HPDF_PageSizes dimensionePagina(const QString& formato)
{
    // The comparison is case-sensitive; SetPageSize stores the canonical spelling, so a lower-case
    // request still matches here.
    if (formato == u"A3")
        return HPDF_PAGE_SIZE_A3;
    if (formato == u"A5")
        return HPDF_PAGE_SIZE_A5;
    if (formato == u"Letter")
        return HPDF_PAGE_SIZE_LETTER;
    if (formato == u"Legal")
        return HPDF_PAGE_SIZE_LEGAL;
    return HPDF_PAGE_SIZE_A4;
}

// The index is the standard font id, and font handles are id + 1 (see AddStandardFont), so
// Helvetica is id 4 and handle 5.
constexpr const char* kNomiFontStandard[12] = {
    "Courier", "Courier-Bold", "Courier-BoldOblique", "Courier-Oblique",
    "Helvetica", "Helvetica-Bold", "Helvetica-BoldOblique", "Helvetica-Oblique",
    "Times-Roman", "Times-Bold", "Times-Italic", "Times-BoldItalic",
};
// All standard fonts use this single-byte encoding, and the widths measured at load time are per
// byte in it.
constexpr const char* kCodifica = "WinAnsiEncoding";
constexpr int kFontIniziale = 4;          // Helvetica
constexpr double kDimensioneIniziale = 12; // points
constexpr int kMaxPagine = 100000;         // keeps a runaway caller from exhausting memory

// When set, MetricaStandard reports no metrics, so CreateAndLoadDLL returns null.
std::atomic<bool> g_simulaNonDisponibile{false};

// caricate becomes true only after all twelve fonts have loaded, each with a non-zero width for
// 'a'.
struct Metriche {
    std::array<TMxPdf::MetricaFont, 12> font;
    bool caricate = false;
};

// Error handler for the temporary measuring document only; failures there show up as null returns
// instead.
void silenzioso(HPDF_STATUS, HPDF_STATUS, void*) {}

// Frees the temporary document on every return path of the loading lambda.
struct DocTemporaneo {
    void operator()(_HPDF_Doc_Rec* d) const { HPDF_Free(d); }
};

// The AFM widths come from libharu's own copies of the standard fonts, read
// once: every measurement then gives exactly the widths the PDF is drawn with.
const Metriche& metriche()
{
    static Metriche m;
    static std::once_flag once;
    // The load runs once, even across threads. A failed load leaves caricate false for good,
    // because call_once does not run the lambda again after it returns normally.
    std::call_once(once, [] {
        std::unique_ptr<_HPDF_Doc_Rec, DocTemporaneo> doc(HPDF_New(silenzioso, nullptr));
        if (!doc)
            return;
        for (int f = 0; f < 12; ++f) {
            HPDF_Font font = HPDF_GetFont(doc.get(), kNomiFontStandard[f], kCodifica);
            if (!font)
                return;
            auto& mf = m.font[f];
            for (int c = 1; c < 256; ++c) {
                const HPDF_BYTE b = static_cast<HPDF_BYTE>(c);
                mf.larghezze[c] = static_cast<uint16_t>(HPDF_Font_TextWidth(font, &b, 1).width);
            }
            mf.ascendente = HPDF_Font_GetAscent(font);
            mf.discendente = HPDF_Font_GetDescent(font);
            // A zero width for 'a' is taken as a failed load and stops it before caricate is set.
            if (mf.larghezze['a'] == 0)
                return;
        }
        m.caricate = true;
    });
    return m;
}

// Width in 1/1000 of the text size.
long larghezzaMilli(const TMxPdf::MetricaFont& m, const QByteArray& bytes)
{
    // Sums the per-byte widths. For example, bytes of width 500 and 278 give 778, which at size 12
    // is 778 × 12 / 1000 = 9.336 points.
    long w = 0;
    for (const char c : bytes)
        w += m.larghezze[static_cast<unsigned char>(c)];
    return w;
}

// Components are clamped to 0..1; one that is not a number refuses the colour.
int impostaColore(std::array<double, 3>& colore, double red, double green, double blue)
{
    // A NaN or infinite component refuses the whole colour and leaves the previous one in place.
    // Otherwise each component is clamped, so (1.5, -0.2, 0.5) becomes (1, 0, 0.5).
    if (!finiti({red, green, blue}))
        return 0;
    colore = {std::clamp(red, 0.0, 1.0), std::clamp(green, 0.0, 1.0), std::clamp(blue, 0.0, 1.0)};
    return 1;
}

} // namespace

// Frees the main document when m_doc is reset or the TMxPdf is destroyed.
void TMxPdf::DocDeleter::operator()(_HPDF_Doc_Rec* doc) const
{
    HPDF_Free(doc);
}

const TMxPdf::MetricaFont* TMxPdf::MetricaStandard(int fontId)
{
    // An id outside 0..11 or the simulated absence gives null; otherwise null comes only from a
    // failed metric load.
    if (g_simulaNonDisponibile.load() || fontId < 0 || fontId >= 12)
        return nullptr;
    const Metriche& m = metriche();
    return m.caricate ? &m.font[fontId] : nullptr;
}

void TMxPdf::SimulaLibreriaNonDisponibile(bool nonDisponibile)
{
    g_simulaNonDisponibile.store(nonDisponibile);
}

TMxPdf::TMxPdf() = default;
TMxPdf::~TMxPdf() = default;

std::unique_ptr<TMxPdf> TMxPdf::CreateAndLoadDLL()
{
    if (!MetricaStandard(kFontIniziale))
        return nullptr;
    // The object exists before HPDF_New so that its address can be passed as the user data that
    // gestoreErrori receives. Every early return below destroys it together with its document.
    std::unique_ptr<TMxPdf> pdf(new TMxPdf());
    pdf->m_doc.reset(HPDF_New(&TMxPdf::gestoreErrori, pdf.get()));
    if (!pdf->m_doc)
        return nullptr;
    if (HPDF_SetCompressionMode(pdf->m_doc.get(), HPDF_COMP_ALL) != HPDF_OK)
        return nullptr;
    HPDF_SetInfoAttr(pdf->m_doc.get(), HPDF_INFO_PRODUCER, "Corvane");
    // A fresh instance always has one page, and it is selected.
    if (!pdf->nuovaPaginaHpdf())
        return nullptr;
    pdf->m_font = kFontIniziale;
    pdf->m_dimensioneTesto = kDimensioneIniziale;
    return pdf;
}

void TMxPdf::gestoreErrori(unsigned long errorNo, unsigned long detailNo, void* userData)
{
    // Only recorded: libharu's callers go on and return the error code.
    auto* self = static_cast<TMxPdf*>(userData);
    // Only the first error number is kept until controlla clears it.
    if (self && self->m_erroreHpdf == 0)
        self->m_erroreHpdf = errorNo;
}

bool TMxPdf::controlla(const char* operazione)
{
    if (m_erroreHpdf == 0)
        return true;
    // The error number is shown in hexadecimal, zero-padded to at least four digits.
    m_ultimoErrore = QStringLiteral("Errore della libreria PDF in %1 (codice 0x%2)")
                         .arg(QLatin1String(operazione))
                         .arg(m_erroreHpdf, 4, 16, QLatin1Char('0'));
    // libharu refuses every later call on the document until the error is reset.
    HPDF_ResetError(m_doc.get());
    m_erroreHpdf = 0;
    return false;
}

_HPDF_Dict_Rec* TMxPdf::nuovaPaginaHpdf()
{
    // The new page takes the stored paper format and orientation and becomes the selected page.
    if (static_cast<int>(m_pagine.size()) >= kMaxPagine) {
        m_ultimoErrore = QStringLiteral("Troppe pagine nel documento");
        return nullptr;
    }
    HPDF_Page page = HPDF_AddPage(m_doc.get());
    if (!page) {
        controlla("NewPages");
        return nullptr;
    }
    const HPDF_PageSizes size = dimensionePagina(m_formato);
    HPDF_Page_SetSize(page, size, m_orizzontale ? HPDF_PAGE_LANDSCAPE : HPDF_PAGE_PORTRAIT);
    auto p = std::make_unique<Pagina>();
    p->page = page;
    m_pagine.push_back(std::move(p));
    m_paginaSelezionata = static_cast<int>(m_pagine.size()) - 1;
    controlla("NewPages");
    return page;
}

TMxPdf::Pagina* TMxPdf::paginaCorrente()
{
    // Null when no valid page is selected.
    if (m_paginaSelezionata < 0 || m_paginaSelezionata >= static_cast<int>(m_pagine.size()))
        return nullptr;
    return m_pagine[m_paginaSelezionata].get();
}

double TMxPdf::fattoreUnita() const
{
    // Unit 1 gives 72 / 25.4 ≈ 2.835 points per millimetre, unit 2 gives 72 points per inch, and
    // any other value is taken as points.
    switch (m_unita) {
    case 1:
        return 72.0 / 25.4;
    case 2:
        return 72.0;
    default:
        return 1.0;
    }
}

TMxPdf::Punto TMxPdf::inPdf(double x, double y) const
{
    // Indexes the selected page without checking it, so a valid selection is required. The origin
    // picks the corner: 0 bottom-left, 1 top-left, 2 top-right, 3 bottom-right. For example, with
    // origin 1, millimetres and an A4 portrait page 841.89 points high, (10, 20) maps to (28.35,
    // 785.2).
    const HPDF_Page page = m_pagine[m_paginaSelezionata]->page;
    const double w = HPDF_Page_GetWidth(page);
    const double h = HPDF_Page_GetHeight(page);
    const double u = fattoreUnita();
    const bool daDestra = m_origine == 2 || m_origine == 3;
    const bool daAlto = m_origine == 1 || m_origine == 2;
    return {daDestra ? w - x * u : x * u, daAlto ? h - y * u : y * u};
}

std::optional<TMxPdf::Rettangolo> TMxPdf::boxInPdf(double left, double top, double width, double height) const
{
    // The height always runs down the page, whichever corner is the origin.
    const bool yVersoIlBasso = m_origine == 1 || m_origine == 2;
    const Punto a = inPdf(left, top);
    // With a bottom origin y grows upwards, so the far corner is at top - height. For example, top
    // 100 and height 30 give y from 70 to 100.
    const Punto b = inPdf(left + width, yVersoIlBasso ? top + height : top - height);
    if (!finiti({a.x, a.y, b.x, b.y}))
        return std::nullopt;
    return Rettangolo{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

_HPDF_Dict_Rec* TMxPdf::fontHpdf(int fontIndex)
{
    // An out-of-range index falls back to Helvetica. A font that failed to load stays null and is
    // requested again on the next call.
    if (fontIndex < 0 || fontIndex >= 12)
        fontIndex = kFontIniziale;
    if (!m_fontHpdf[fontIndex]) {
        m_fontHpdf[fontIndex] = HPDF_GetFont(m_doc.get(), kNomiFontStandard[fontIndex], kCodifica);
        controlla("SelectFont");
    }
    return m_fontHpdf[fontIndex];
}

_HPDF_Dict_Rec* TMxPdf::fontUnicode(bool grassetto)
{
    const int i = grassetto ? 1 : 0;
    // Each weight is tried only once, whether or not it loads. UTF encodings are enabled for the
    // document before its first TrueType load.
    if (!m_unicodeProvato[i]) {
        m_unicodeProvato[i] = true;
        const QString file = TestoPdf::fileFontUnicode(grassetto);
        if (TestoPdf::fontUnicodeDisponibile(grassetto) && QFile::exists(file)) {
            if (!m_utf) {
                HPDF_UseUTFEncodings(m_doc.get());
                m_utf = true;
            }
            // Embedded, so that the letters print on any reader.
            const char* nome = HPDF_LoadTTFontFromFile(m_doc.get(), QFile::encodeName(file).constData(), HPDF_TRUE);
            m_fontUnicode[i] = nome ? HPDF_GetFont(m_doc.get(), nome, "UTF-8") : nullptr;
        }
        // A failed load has its error reset here so that it does not surface in the next
        // controlla.
        if (!m_fontUnicode[i]) {
            HPDF_ResetError(m_doc.get());
            m_erroreHpdf = 0;
        }
    }
    return m_fontUnicode[i];
}

void TMxPdf::impostaColoreRiempimento(Pagina& p, double r, double g, double b)
{
    // Each page keeps its own last fill colour, so a repeated colour sends no new operator to that
    // page.
    if (p.riempimento == std::array<double, 3>{r, g, b})
        return;
    HPDF_Page_SetRGBFill(p.page, r, g, b);
    p.riempimento = {r, g, b};
}

void TMxPdf::impostaColoreLinea(Pagina& p, double r, double g, double b)
{
    if (p.linea == std::array<double, 3>{r, g, b})
        return;
    HPDF_Page_SetRGBStroke(p.page, r, g, b);
    p.linea = {r, g, b};
}

void TMxPdf::impostaSpessoreLinea(Pagina& p, double spessorePt)
{
    // The width is clamped to libharu's maximum before it is compared and sent.
    spessorePt = std::clamp(spessorePt, 0.0, static_cast<double>(HPDF_MAX_LINEWIDTH));
    if (p.spessore == spessorePt)
        return;
    HPDF_Page_SetLineWidth(p.page, spessorePt);
    p.spessore = spessorePt;
}

int TMxPdf::AddStandardFont(int standardFontId)
{
    if (standardFontId < 0 || standardFontId >= 12 || !fontHpdf(standardFontId))
        return 0;
    // Returns the handle id + 1, so id 4 gives 5; 0 means failure.
    return standardFontId + 1;
}

int TMxPdf::SelectFont(int fontHandle)
{
    // Only fonts already added through AddStandardFont can be selected; on failure the current
    // font stays.
    if (fontHandle < 1 || fontHandle > 12 || !m_fontHpdf[fontHandle - 1])
        return 0;
    m_font = fontHandle - 1;
    return 1;
}

int TMxPdf::SetTextSize(double size)
{
    // A size of 0 is accepted, and larger sizes are capped at libharu's maximum.
    if (!std::isfinite(size) || size < 0)
        return 0;
    m_dimensioneTesto = std::min(size, static_cast<double>(HPDF_MAX_FONTSIZE));
    return 1;
}

int TMxPdf::SetTextAlign(int alignment)
{
    if (alignment < 0 || alignment > 3)
        return 0;
    m_allineamento = alignment;
    return 1;
}

double TMxPdf::GetTextWidth(const QString& text) const
{
    const MetricaFont* m = MetricaStandard(m_font);
    if (!m)
        return 0;
    // Text that WinAnsi can encode is measured byte by byte; other text goes through
    // TestoPdf::Misura. The points are converted to the caller's units, so 9.336 points is about
    // 3.29 mm.
    const long milli = TestoPdf::codificabile(text) ? larghezzaMilli(*m, WinAnsi::daTesto(text))
                                                    : TestoPdf::Misura(*m, TestoPdf::grassetto(m_font), true).larghezza(text);
    return milli * m_dimensioneTesto / 1000.0 / fattoreUnita();
}

int TMxPdf::SetPageSize(const QString& paperName)
{
    // simplified collapses the spaces, so " a4   landscape " gives the format "A4" in landscape.
    const QStringList parti = paperName.simplified().split(u' ');
    static const QStringList formati = {QStringLiteral("A3"), QStringLiteral("A4"), QStringLiteral("A5"),
                                        QStringLiteral("Letter"), QStringLiteral("Legal")};
    if (parti.isEmpty() || parti.size() > 2 || !formati.contains(parti[0], Qt::CaseInsensitive))
        return 0;
    bool orizzontale = false;
    if (parti.size() == 2) {
        if (parti[1].compare(u"Landscape", Qt::CaseInsensitive) == 0)
            orizzontale = true;
        else if (parti[1].compare(u"Portrait", Qt::CaseInsensitive) != 0)
            return 0;
    }
    // Stores the canonical spelling of the format, matching what dimensionePagina expects.
    for (const QString& f : formati) {
        if (f.compare(parti[0], Qt::CaseInsensitive) == 0)
            m_formato = f;
    }
    m_orizzontale = orizzontale;
    const HPDF_PageSizes size = dimensionePagina(m_formato);
    // Only the current page is resized; pages added later take the stored format when they are
    // created.
    if (Pagina* p = paginaCorrente())
        HPDF_Page_SetSize(p->page, size, m_orizzontale ? HPDF_PAGE_LANDSCAPE : HPDF_PAGE_PORTRAIT);
    return controlla("SetPageSize") ? 1 : 0;
}

int TMxPdf::SetOrigin(int origin)
{
    if (origin < 0 || origin > 3)
        return 0;
    m_origine = origin;
    return 1;
}

int TMxPdf::SetMeasurementUnits(int units)
{
    if (units < 0 || units > 2)
        return 0;
    m_unita = units;
    return 1;
}

// Content and images are compressed from the document's creation: libharu
// fixes a page's filter when the page is made.
int TMxPdf::CompressImages(int)
{
    return 1;
}

int TMxPdf::CompressContent()
{
    return 1;
}

int TMxPdf::SetTextColor(double red, double green, double blue)
{
    return impostaColore(m_coloreTesto, red, green, blue);
}

int TMxPdf::SetLineColor(double red, double green, double blue)
{
    return impostaColore(m_coloreLinea, red, green, blue);
}

int TMxPdf::SetFillColor(double red, double green, double blue)
{
    return impostaColore(m_coloreRiempimento, red, green, blue);
}

int TMxPdf::SetLineWidth(double lineWidth)
{
    if (!std::isfinite(lineWidth) || lineWidth < 0)
        return 0;
    // The width is converted to points when set, so changing the units afterwards does not alter
    // it. For example, 0.5 mm gives about 1.417 points.
    m_spessoreLinea = lineWidth * fattoreUnita();
    return 1;
}

int TMxPdf::NewPages(int pageCount)
{
    if (pageCount < 1)
        return 0;
    for (int i = 0; i < pageCount; ++i) {
        // Stops at the first failure; pages already added stay, and the last one added is
        // selected.
        if (!nuovaPaginaHpdf())
            return 0;
    }
    return 1;
}

int TMxPdf::SelectPage(int pageNumber)
{
    // Page numbers start at 1.
    if (pageNumber < 1 || pageNumber > static_cast<int>(m_pagine.size()))
        return 0;
    m_paginaSelezionata = pageNumber - 1;
    return 1;
}

int TMxPdf::PageCount() const
{
    return static_cast<int>(m_pagine.size());
}

int TMxPdf::SelectedPage() const
{
    return m_paginaSelezionata + 1;
}

int TMxPdf::DrawLine(double startX, double startY, double endX, double endY)
{
    Pagina* p = paginaCorrente();
    if (!p)
        return 0;
    const Punto a = inPdf(startX, startY);
    const Punto b = inPdf(endX, endY);
    if (!finiti({a.x, a.y, b.x, b.y}))
        return 0;
    // The stroke colour and width are sent only if they differ from the page's last values.
    impostaColoreLinea(*p, m_coloreLinea[0], m_coloreLinea[1], m_coloreLinea[2]);
    impostaSpessoreLinea(*p, m_spessoreLinea);
    HPDF_Page_MoveTo(p->page, a.x, a.y);
    HPDF_Page_LineTo(p->page, b.x, b.y);
    HPDF_Page_Stroke(p->page);
    return controlla("DrawLine") ? 1 : 0;
}

int TMxPdf::DrawBox(double left, double top, double width, double height, int options)
{
    Pagina* p = paginaCorrente();
    const auto box = boxInPdf(left, top, width, height);
    // Option 0 strokes the outline, 1 fills and 2 fills and strokes; only the colours that will be
    // painted are sent.
    if (!p || !box || options < 0 || options > 2)
        return 0;
    impostaSpessoreLinea(*p, m_spessoreLinea);
    if (options != 0)
        impostaColoreRiempimento(*p, m_coloreRiempimento[0], m_coloreRiempimento[1], m_coloreRiempimento[2]);
    if (options != 1)
        impostaColoreLinea(*p, m_coloreLinea[0], m_coloreLinea[1], m_coloreLinea[2]);
    HPDF_Page_Rectangle(p->page, box->x0, box->y0, box->x1 - box->x0, box->y1 - box->y0);
    if (options == 0)
        HPDF_Page_Stroke(p->page);
    else if (options == 1)
        HPDF_Page_Fill(p->page);
    else
        HPDF_Page_FillStroke(p->page);
    return controlla("DrawBox") ? 1 : 0;
}

int TMxPdf::AddImageFromFile(const QString& fileName, int)
{
    m_immagineScelta = nullptr;
    if (fileName.isEmpty())
        return 0;
    // The lookup uses the exact file name. A file remembered as failed returns 0 at once, without
    // being read again.
    if (const auto it = m_immagini.constFind(fileName); it != m_immagini.cend()) {
        m_immagineScelta = it.value();
        return m_immagineScelta ? 1 : 0;
    }
    QFile file(fileName);
    QByteArray firma;
    if (file.open(QIODevice::ReadOnly))
        firma = file.read(8);
    file.close();
    const QByteArray nome = QFile::encodeName(fileName);
    HPDF_Image img = nullptr;
    // The first bytes decide the loader: the PNG signature or the JPEG start bytes FF D8. Any
    // other content, including a file that could not be opened, gives no image.
    if (firma.startsWith("\x89PNG"))
        img = HPDF_LoadPngImageFromFile(m_doc.get(), nome.constData());
    else if (firma.startsWith("\xFF\xD8"))
        img = HPDF_LoadJpegImageFromFile(m_doc.get(), nome.constData());
    if (!controlla("AddImageFromFile"))
        img = nullptr;
    // An error message already set, such as one from controlla, is kept.
    if (!img && m_ultimoErrore.isEmpty())
        m_ultimoErrore = QStringLiteral("Immagine non leggibile: %1").arg(fileName);
    // A file that failed is remembered too: it is not read again for every body.
    m_immagini.insert(fileName, img);
    m_immagineScelta = img;
    return img ? 1 : 0;
}

int TMxPdf::FitImage(double left, double top, double width, double height, int hAlign, int vAlign, int rotate)
{
    Pagina* p = paginaCorrente();
    const auto box = boxInPdf(left, top, width, height);
    if (!p || !box || !m_immagineScelta || rotate % 90 != 0)
        return 0;
    const double iw = HPDF_Image_GetWidth(m_immagineScelta);
    const double ih = HPDF_Image_GetHeight(m_immagineScelta);
    if (iw <= 0 || ih <= 0)
        return 0;
    // Any multiple of 90 is reduced to 0-3 quarter turns, so -90 gives 3.
    const int giri = ((rotate / 90) % 4 + 4) % 4;
    const bool girata = giri % 2 == 1;
    const double bw = box->x1 - box->x0, bh = box->y1 - box->y0;
    // Size on the page of the image as it appears (width and height swap when turned).
    const double ew = girata ? ih : iw, eh = girata ? iw : ih;
    // The image is scaled to fit the box with its aspect ratio kept. For example, a 400×100 image
    // in a 200×100 box gives a scale of 0.5 and a 200×50 image; with vAlign 1, py = y0 + 25.
    const double scala = std::min(bw / ew, bh / eh);
    const double pw = ew * scala, ph = eh * scala;
    // Alignment 0 places the image at the left and at the top, since PDF y grows upwards.
    double px = box->x0, py = box->y1 - ph;
    if (hAlign == 1)
        px = box->x0 + (bw - pw) / 2;
    else if (hAlign == 2)
        px = box->x1 - pw;
    if (vAlign == 1)
        py = box->y0 + (bh - ph) / 2;
    else if (vAlign == 2)
        py = box->y0;
    // The matrix maps the image's unit square onto the placed rectangle. For each quarter turn,
    // (e, f) moves so that the turned image still covers px..px+pw by py..py+ph.
    double a = pw, b = 0, c = 0, d = ph, e = px, f = py;
    if (giri == 1)
        a = 0, b = ph, c = -pw, d = 0, e = px + pw, f = py;
    else if (giri == 2)
        a = -pw, b = 0, c = 0, d = -ph, e = px + pw, f = py + ph;
    else if (giri == 3)
        a = 0, b = -ph, c = pw, d = 0, e = px, f = py + ph;
    if (!finiti({a, b, c, d, e, f}) || scala <= 0)
        return 0;
    // Saving and restoring the graphics state keeps the transformation from affecting later
    // drawing.
    HPDF_Page_GSave(p->page);
    HPDF_Page_Concat(p->page, a, b, c, d, e, f);
    HPDF_Page_ExecuteXObject(p->page, m_immagineScelta);
    HPDF_Page_GRestore(p->page);
    return controlla("FitImage") ? 1 : 0;
}

int TMxPdf::SaveToFile(const QString& fileName)
{
    // The document is built in memory and written whole under a temporary
    // name in the target's folder, then renamed over it: a write that fails
    // (disk full, file size limit, no permission) leaves no cut file behind.
    QString causa;
    QByteArray documento;
    if (fileName.isEmpty()) {
        causa = QStringLiteral("nome del file vuoto");
    } else if (HPDF_SaveToStream(m_doc.get()) != HPDF_OK) {
        controlla("SaveToFile");
        causa = m_ultimoErrore;
    } else {
        // Read from the start: a document saved before has moved the stream's
        // read position.
        HPDF_ResetStream(m_doc.get());
        // The buffer is sized to the whole saved stream, which the loop then fills.
        documento.resize(qsizetype(HPDF_GetStreamSize(m_doc.get())));
        qsizetype letti = 0;
        while (letti < documento.size()) {
            HPDF_UINT32 n = HPDF_UINT32(documento.size() - letti);
            const HPDF_STATUS st = HPDF_ReadFromStream(m_doc.get(), reinterpret_cast<HPDF_BYTE*>(documento.data() + letti), &n);
            letti += qsizetype(n);
            // Stops when a read makes no progress or fails; a short total is caught below.
            if (n == 0 || (st != HPDF_OK && st != HPDF_STREAM_EOF))
                break;
        }
        // The end of the stream is reported as an error: not one.
        HPDF_ResetError(m_doc.get());
        m_erroreHpdf = 0;
        if (letti != documento.size()) {
            causa = QStringLiteral("documento incompleto");
        } else {
            // Unbuffered and in a loop: a write the system cuts short (file
            // size limit) is tried again, so that its error is seen and told.
            QSaveFile file(fileName);
            qsizetype scritti = 0;
            if (file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
                while (scritti < documento.size()) {
                    const qint64 n = file.write(documento.constData() + scritti, documento.size() - scritti);
                    if (n <= 0)
                        break;
                    scritti += qsizetype(n);
                }
            }
            // commit replaces the target only if every byte was written; otherwise the file's
            // error text becomes the cause.
            if (scritti != documento.size() || !file.commit())
                causa = file.errorString();
        }
    }
    if (!causa.isEmpty()) {
        // Any cause builds the message in m_ultimoErrore, and 0 is returned.
        m_ultimoErrore = QStringLiteral("Impossibile salvare il file PDF \"%1\": %2").arg(fileName, causa);
        return 0;
    }
    return 1;
}
