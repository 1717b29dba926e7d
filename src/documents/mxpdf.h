#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

struct _HPDF_Doc_Rec;
struct _HPDF_Dict_Rec;

// The PDF library every document and every text measurement goes through:
// libharu draws and saves, zint encodes the barcodes (drawn as vector boxes).
// Integer results follow the library convention: 1 (or a handle) on success,
// 0 on failure; callers may ignore them. Coordinates are in the measurement
// units and from the origin in force; a box is given by its (left, top) corner
// and extends right by its width and down the page by its height. Text sizes
// are in points whatever the units.
class TMxPdf final {
public:
    // Widths of the 256 WinAnsi codes of one standard font, in 1/1000 of the
    // text size (the AFM widths), with its ascent and descent.
    struct MetricaFont {
        std::array<uint16_t, 256> larghezze{};
        int ascendente = 0;
        int discendente = 0;
    };

    // A new document with one A4 portrait page, Helvetica 12 pt selected,
    // origin 0 (bottom left) and points; none when the library or the
    // standard font metrics cannot be loaded.
    static std::unique_ptr<TMxPdf> CreateAndLoadDLL();
    // Metrics of standard font 0-11 shared by every instance; none when they
    // cannot be loaded.
    static const MetricaFont* MetricaStandard(int fontId);
    // Lets tests take the path on which the library cannot be loaded.
    static void SimulaLibreriaNonDisponibile(bool nonDisponibile);

    ~TMxPdf();
    TMxPdf(const TMxPdf&) = delete;
    TMxPdf& operator=(const TMxPdf&) = delete;

    int AddStandardFont(int standardFontId);
    int SelectFont(int fontHandle);
    int SetTextSize(double size);
    // 0 left, 1 centre, 2 right, 3 justified: text boxes drawn afterwards.
    int SetTextAlign(int alignment);
    double GetTextWidth(const QString& text) const;

    // "A4", "A4 Portrait", "A4 Landscape", also A3, A5, Letter, Legal.
    int SetPageSize(const QString& paperName);
    int SetOrigin(int origin);
    int SetMeasurementUnits(int units);
    int CompressImages(int compress);
    int CompressContent();

    int SetTextColor(double red, double green, double blue);
    int SetLineColor(double red, double green, double blue);
    int SetFillColor(double red, double green, double blue);
    int SetLineWidth(double lineWidth);

    int NewPages(int pageCount);
    int SelectPage(int pageNumber);
    int PageCount() const;
    int SelectedPage() const;

    // Options: low two bits the vertical alignment (0 top, 1 middle,
    // 2 bottom); 4 wraps at word boundaries within the width. Lines that would
    // fall below the box are left out (the first line always shows).
    int DrawTextBox(double left, double top, double width, double height, const QString& text, int options);
    // The text reads along the angle (90: bottom to top) inside the box; at 90
    // and 270 degrees its lines run along the box's height.
    int DrawRotatedTextBox(double left, double top, double width, double height, double angle,
                           const QString& text, int options);
    int DrawLine(double startX, double startY, double endX, double endY);
    // Options: 0 outline, 1 fill, 2 fill and outline.
    int DrawBox(double left, double top, double width, double height, int options);

    // PNG or JPEG; the image becomes the one FitImage draws. A failed load
    // clears that choice, so a later FitImage draws nothing.
    int AddImageFromFile(const QString& fileName, int options);
    // Scales the image to fit the box keeping its proportions; hAlign 0 left,
    // 1 centre, 2 right; vAlign 0 top, 1 middle, 2 bottom; rotate in degrees
    // (multiples of 90).
    int FitImage(double left, double top, double width, double height, int hAlign, int vAlign, int rotate);

    // Type 1 Code 39, 2 EAN-13, 3 Code 128. The bars fill the box; a text
    // ending in "/RA" draws the symbol turned 90 degrees (reading bottom to
    // top), without the suffix.
    int DrawBarcode(double left, double top, double width, double height, const QString& text, int barcodeType,
                    int options);
    // Square modules of moduleSize from (left, top). symbolSize 0 draws the
    // smallest square symbol that holds the text; 1-24 reserve the square
    // sides 10 to 144 modules: the smallest square symbol that holds the text
    // is drawn in the middle of the reserved square, and a text that needs more
    // is refused. 25-30 draw the rectangular sizes. encodeOptions is accepted
    // for compatibility: the data is always encoded in the mode that fits it best.
    int DrawDataMatrixSymbol(double left, double top, double moduleSize, const QString& text, int encodeOptions,
                             int symbolSize, int orientation);

    int SetHTMLNormalFont(const QString& fontFamily, int fontHandle);
    // Draws from (left, top) within the width and returns the height used.
    double DrawHTMLText(double left, double top, double width, const QString& htmlText);
    int DrawHTMLTextBox(double left, double top, double width, double height, const QString& htmlText);

    int SaveToFile(const QString& fileName);
    // The text of the last failure, in Italian.
    QString UltimoErrore() const { return m_ultimoErrore; }

private:
    TMxPdf();
    struct Pagina;
    struct Punto {
        double x, y;
    };
    struct Rettangolo {
        double x0, y0, x1, y1; // PDF points, x0 < x1, y0 < y1
    };

    static void gestoreErrori(unsigned long errorNo, unsigned long detailNo, void* userData);
    bool controlla(const char* operazione);
    Pagina* paginaCorrente();
    double fattoreUnita() const;
    Punto inPdf(double x, double y) const;
    std::optional<Rettangolo> boxInPdf(double left, double top, double width, double height) const;
    _HPDF_Dict_Rec* fontHpdf(int fontIndex);
    // The TrueType font for the words WinAnsi cannot encode; none when it
    // cannot be read (those letters then print as "?").
    _HPDF_Dict_Rec* fontUnicode(bool grassetto);
    void impostaColoreRiempimento(Pagina& p, double r, double g, double b);
    void impostaColoreLinea(Pagina& p, double r, double g, double b);
    void impostaSpessoreLinea(Pagina& p, double spessorePt);
    void disegnaTestoInBox(Pagina& p, const Rettangolo& box, double angolo, const QString& text, int options);
    double disegnaHtml(Pagina& p, const Rettangolo& box, bool conFondo, const QString& htmlText);
    void disegnaRettangoliPieni(Pagina& p, const std::vector<Rettangolo>& rettangoli);
    _HPDF_Dict_Rec* nuovaPaginaHpdf();

    struct DocDeleter {
        void operator()(_HPDF_Doc_Rec* doc) const;
    };
    std::unique_ptr<_HPDF_Doc_Rec, DocDeleter> m_doc;
    std::vector<std::unique_ptr<Pagina>> m_pagine;
    int m_paginaSelezionata = 0; // 0-based
    QString m_formato = QStringLiteral("A4");
    bool m_orizzontale = false;
    int m_origine = 0;
    int m_unita = 0;
    int m_font = 4; // standard font index of the selected font
    double m_dimensioneTesto = 12;
    int m_allineamento = 0;
    std::array<double, 3> m_coloreTesto{0, 0, 0};
    std::array<double, 3> m_coloreLinea{0, 0, 0};
    std::array<double, 3> m_coloreRiempimento{0, 0, 0};
    double m_spessoreLinea = 1; // points
    int m_fontHtml = 4;
    std::array<_HPDF_Dict_Rec*, 12> m_fontHpdf{};
    std::array<_HPDF_Dict_Rec*, 2> m_fontUnicode{};
    std::array<bool, 2> m_unicodeProvato{};
    bool m_utf = false;
    QHash<QString, _HPDF_Dict_Rec*> m_immagini; // loaded once per document
    _HPDF_Dict_Rec* m_immagineScelta = nullptr;
    unsigned long m_erroreHpdf = 0;
    QString m_ultimoErrore;
};
