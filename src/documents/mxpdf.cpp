#include "documents/mxpdf.h"

#include "documents/htmltesto.h"
#include "documents/testopdf.h"
#include "documents/winansi.h"

#include <QFile>
#include <QSaveFile>

#include <hpdf.h>
#include <hpdf_pages.h>
#include <zint.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <mutex>
#include <string>

namespace {

// The library's size for a paper name; anything unknown is A4.
HPDF_PageSizes dimensionePagina(const QString& formato)
{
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

constexpr const char* kNomiFontStandard[12] = {
    "Courier", "Courier-Bold", "Courier-BoldOblique", "Courier-Oblique",
    "Helvetica", "Helvetica-Bold", "Helvetica-BoldOblique", "Helvetica-Oblique",
    "Times-Roman", "Times-Bold", "Times-Italic", "Times-BoldItalic",
};
constexpr const char* kCodifica = "WinAnsiEncoding";
constexpr int kFontIniziale = 4;          // Helvetica
constexpr double kDimensioneIniziale = 12; // points
constexpr double kInterlinea = 1.15;       // line pitch as a multiple of the text size
constexpr int kMaxPagine = 100000;         // keeps a runaway caller from exhausting memory

std::atomic<bool> g_simulaNonDisponibile{false};

struct Metriche {
    std::array<TMxPdf::MetricaFont, 12> font;
    bool caricate = false;
};

void silenzioso(HPDF_STATUS, HPDF_STATUS, void*) {}

struct DocTemporaneo {
    void operator()(_HPDF_Doc_Rec* d) const { HPDF_Free(d); }
};

// The AFM widths come from libharu's own copies of the standard fonts, read
// once: every measurement then gives exactly the widths the PDF is drawn with.
const Metriche& metriche()
{
    static Metriche m;
    static std::once_flag once;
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
    long w = 0;
    for (const char c : bytes)
        w += m.larghezze[static_cast<unsigned char>(c)];
    return w;
}

bool finiti(std::initializer_list<double> valori)
{
    return std::all_of(valori.begin(), valori.end(), [](double v) { return std::isfinite(v); });
}

// Components are clamped to 0..1; one that is not a number refuses the colour.
int impostaColore(std::array<double, 3>& colore, double red, double green, double blue)
{
    if (!finiti({red, green, blue}))
        return 0;
    colore = {std::clamp(red, 0.0, 1.0), std::clamp(green, 0.0, 1.0), std::clamp(blue, 0.0, 1.0)};
    return 1;
}

struct ZintDeleter {
    void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};

} // namespace

struct TMxPdf::Pagina {
    HPDF_Page page = nullptr;
    // Last values written to this page's content, so repeated settings are not
    // written again.
    std::array<double, 3> riempimento{-1, -1, -1};
    std::array<double, 3> linea{-1, -1, -1};
    double spessore = -1;
};

void TMxPdf::DocDeleter::operator()(_HPDF_Doc_Rec* doc) const
{
    HPDF_Free(doc);
}

const TMxPdf::MetricaFont* TMxPdf::MetricaStandard(int fontId)
{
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
    std::unique_ptr<TMxPdf> pdf(new TMxPdf());
    pdf->m_doc.reset(HPDF_New(&TMxPdf::gestoreErrori, pdf.get()));
    if (!pdf->m_doc)
        return nullptr;
    if (HPDF_SetCompressionMode(pdf->m_doc.get(), HPDF_COMP_ALL) != HPDF_OK)
        return nullptr;
    HPDF_SetInfoAttr(pdf->m_doc.get(), HPDF_INFO_PRODUCER, "Corvane");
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
    if (self && self->m_erroreHpdf == 0)
        self->m_erroreHpdf = errorNo;
}

bool TMxPdf::controlla(const char* operazione)
{
    if (m_erroreHpdf == 0)
        return true;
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
    if (m_paginaSelezionata < 0 || m_paginaSelezionata >= static_cast<int>(m_pagine.size()))
        return nullptr;
    return m_pagine[m_paginaSelezionata].get();
}

double TMxPdf::fattoreUnita() const
{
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
    const Punto b = inPdf(left + width, yVersoIlBasso ? top + height : top - height);
    if (!finiti({a.x, a.y, b.x, b.y}))
        return std::nullopt;
    return Rettangolo{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

_HPDF_Dict_Rec* TMxPdf::fontHpdf(int fontIndex)
{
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
        if (!m_fontUnicode[i]) {
            HPDF_ResetError(m_doc.get());
            m_erroreHpdf = 0;
        }
    }
    return m_fontUnicode[i];
}

void TMxPdf::impostaColoreRiempimento(Pagina& p, double r, double g, double b)
{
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
    return standardFontId + 1;
}

int TMxPdf::SelectFont(int fontHandle)
{
    if (fontHandle < 1 || fontHandle > 12 || !m_fontHpdf[fontHandle - 1])
        return 0;
    m_font = fontHandle - 1;
    return 1;
}

int TMxPdf::SetTextSize(double size)
{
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
    const long milli = TestoPdf::codificabile(text) ? larghezzaMilli(*m, WinAnsi::daTesto(text))
                                                    : TestoPdf::Misura(*m, TestoPdf::grassetto(m_font), true).larghezza(text);
    return milli * m_dimensioneTesto / 1000.0 / fattoreUnita();
}

int TMxPdf::SetPageSize(const QString& paperName)
{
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
    for (const QString& f : formati) {
        if (f.compare(parti[0], Qt::CaseInsensitive) == 0)
            m_formato = f;
    }
    m_orizzontale = orizzontale;
    const HPDF_PageSizes size = dimensionePagina(m_formato);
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
    m_spessoreLinea = lineWidth * fattoreUnita();
    return 1;
}

int TMxPdf::NewPages(int pageCount)
{
    if (pageCount < 1)
        return 0;
    for (int i = 0; i < pageCount; ++i) {
        if (!nuovaPaginaHpdf())
            return 0;
    }
    return 1;
}

int TMxPdf::SelectPage(int pageNumber)
{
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
    if (a < 0)
        a += 360;
    const double bw = box.x1 - box.x0, bh = box.y1 - box.y0;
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
        const double v = v0 + asc + i * passo;
        const double px = ox + u * e1x - v * e2x;
        const double py = oy + u * e1y - v * e2y;
        if (!finiti({px, py}))
            continue;
        HPDF_Page_SetWordSpace(p.page, spaziatura);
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
    return DrawRotatedTextBox(left, top, width, height, 0, text, options);
}

int TMxPdf::DrawRotatedTextBox(double left, double top, double width, double height, double angle,
                               const QString& text, int options)
{
    Pagina* p = paginaCorrente();
    const auto box = boxInPdf(left, top, width, height);
    if (!p || !box || !std::isfinite(angle))
        return 0;
    disegnaTestoInBox(*p, *box, angle, text, options);
    return controlla("DrawTextBox") ? 1 : 0;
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
    if (firma.startsWith("\x89PNG"))
        img = HPDF_LoadPngImageFromFile(m_doc.get(), nome.constData());
    else if (firma.startsWith("\xFF\xD8"))
        img = HPDF_LoadJpegImageFromFile(m_doc.get(), nome.constData());
    if (!controlla("AddImageFromFile"))
        img = nullptr;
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
    const int giri = ((rotate / 90) % 4 + 4) % 4;
    const bool girata = giri % 2 == 1;
    const double bw = box->x1 - box->x0, bh = box->y1 - box->y0;
    // Size on the page of the image as it appears (width and height swap when turned).
    const double ew = girata ? ih : iw, eh = girata ? iw : ih;
    const double scala = std::min(bw / ew, bh / eh);
    const double pw = ew * scala, ph = eh * scala;
    double px = box->x0, py = box->y1 - ph;
    if (hAlign == 1)
        px = box->x0 + (bw - pw) / 2;
    else if (hAlign == 2)
        px = box->x1 - pw;
    if (vAlign == 1)
        py = box->y0 + (bh - ph) / 2;
    else if (vAlign == 2)
        py = box->y0;
    double a = pw, b = 0, c = 0, d = ph, e = px, f = py;
    if (giri == 1)
        a = 0, b = ph, c = -pw, d = 0, e = px + pw, f = py;
    else if (giri == 2)
        a = -pw, b = 0, c = 0, d = -ph, e = px + pw, f = py + ph;
    else if (giri == 3)
        a = 0, b = -ph, c = pw, d = 0, e = px, f = py + ph;
    if (!finiti({a, b, c, d, e, f}) || scala <= 0)
        return 0;
    HPDF_Page_GSave(p->page);
    HPDF_Page_Concat(p->page, a, b, c, d, e, f);
    HPDF_Page_ExecuteXObject(p->page, m_immagineScelta);
    HPDF_Page_GRestore(p->page);
    return controlla("FitImage") ? 1 : 0;
}

void TMxPdf::disegnaRettangoliPieni(Pagina& p, const std::vector<Rettangolo>& rettangoli)
{
    if (rettangoli.empty())
        return;
    impostaColoreRiempimento(p, 0, 0, 0);
    for (const Rettangolo& r : rettangoli)
        HPDF_Page_Rectangle(p.page, r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
    HPDF_Page_Fill(p.page);
}

int TMxPdf::DrawBarcode(double left, double top, double width, double height, const QString& text, int barcodeType,
                        int)
{
    Pagina* p = paginaCorrente();
    const auto box = boxInPdf(left, top, width, height);
    if (!p || !box)
        return 0;
    int simbologia = 0;
    switch (barcodeType) {
    case 1:
        simbologia = BARCODE_CODE39;
        break;
    case 2:
        simbologia = BARCODE_EANX;
        break;
    case 3:
        simbologia = BARCODE_CODE128;
        break;
    default:
        m_ultimoErrore = QStringLiteral("Tipo di codice a barre non gestito: %1").arg(barcodeType);
        return 0;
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
    const int esito = ZBarcode_Encode_and_Buffer_Vector(sym.get(), reinterpret_cast<const unsigned char*>(utf8.constData()),
                                                        static_cast<int>(utf8.size()), 0);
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
constexpr int kLatiQuadrati[] = {0,  10, 12, 14, 16, 18, 20, 22, 24, 26, 32, 36,  40,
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

int TMxPdf::SetHTMLNormalFont(const QString&, int fontHandle)
{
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
        const double dim = pezzo.dimensione > 0 ? std::min(pezzo.dimensione, 600.0) : dimensione;
        const std::array<double, 3> col = pezzo.conColore ? std::array<double, 3>{pezzo.r, pezzo.g, pezzo.b} : colore;
        QString testo = pezzo.testo;
        for (QChar& c : testo)
            if (c.unicode() < 0x20 || c.unicode() == 0x7F)
                c = u' ';
        qsizetype i = 0;
        while (i < testo.size()) {
            const bool sp = testo[i] == u' ';
            qsizetype j = i + 1;
            if (!sp) {
                while (j < testo.size() && testo[j] != u' ')
                    ++j;
            }
            const TestoPdf::Misura::Parola p = misura.parola(QStringView(testo).mid(i, j - i));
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
    std::vector<std::vector<Parola>> righe(1);
    double w = 0;
    for (const Parola& pa : parole) {
        if (pa.spazio && righe.back().empty())
            continue;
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
            const double fondoRiga = y - (m->ascendente - m->discendente) * dimMax / 1000.0;
            // In a box, lines that would cross its bottom are left out.
            if (conFondo && usata > 0 && fondoRiga < box.y0 - 0.01)
                return usata;
            const double baseline = y - m->ascendente * dimMax / 1000.0;
            double x = box.x0, extra = 0;
            switch (par.allineamento) {
            case HtmlTesto::Allineamento::Centro:
                x += (W - lw) / 2;
                break;
            case HtmlTesto::Allineamento::Destra:
                x += W - lw;
                break;
            case HtmlTesto::Allineamento::Giustificato:
                if (r + 1 < righe.size() && spazi > 0 && W > lw)
                    extra = (W - lw) / spazi;
                break;
            default:
                break;
            }
            for (const Parola& pa : riga) {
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
    const double altezza = disegnaHtml(*p, *box, false, htmlText);
    controlla("DrawHTMLText");
    return altezza / fattoreUnita();
}

int TMxPdf::DrawHTMLTextBox(double left, double top, double width, double height, const QString& htmlText)
{
    Pagina* p = paginaCorrente();
    const auto box = boxInPdf(left, top, width, height);
    if (!p || !box)
        return 0;
    disegnaHtml(*p, *box, true, htmlText);
    return controlla("DrawHTMLTextBox") ? 1 : 0;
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
        documento.resize(qsizetype(HPDF_GetStreamSize(m_doc.get())));
        qsizetype letti = 0;
        while (letti < documento.size()) {
            HPDF_UINT32 n = HPDF_UINT32(documento.size() - letti);
            const HPDF_STATUS st = HPDF_ReadFromStream(m_doc.get(), reinterpret_cast<HPDF_BYTE*>(documento.data() + letti), &n);
            letti += qsizetype(n);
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
            if (scritti != documento.size() || !file.commit())
                causa = file.errorString();
        }
    }
    if (!causa.isEmpty()) {
        m_ultimoErrore = QStringLiteral("Impossibile salvare il file PDF \"%1\": %2").arg(fileName, causa);
        return 0;
    }
    return 1;
}
