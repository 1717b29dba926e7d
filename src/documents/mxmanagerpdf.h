#pragma once

#include "documents/mxmodellopdf.h"

#include <QString>
#include <QStringList>

#include <memory>

class TMxPdf;

// Draws one document from a template: blocks placed at the running position,
// new pages when a block would run into the page footer, bodies in columns.
// The library instance is the caller's; the manager owns the loaded model.
class TMxManagerPdf final {
public:
    // Throws std::invalid_argument when no library instance is given.
    TMxManagerPdf(TMxPdf* QP, double left, double top, double width, double height);
    ~TMxManagerPdf();
    TMxManagerPdf(const TMxManagerPdf&) = delete;
    TMxManagerPdf& operator=(const TMxManagerPdf&) = delete;

    // NomeModello may be "..\documents\templates\..." (see CartellaTemplate).
    // Throws TMxErroreFile when the file cannot be read.
    void setModello(const QString& NomeModello);

    void writeHeaderPagina(const QStringList& listaValori);
    void writeFooterPagina(const QStringList& listaValori);
    void writeHeaderSezione(const QStringList& listaValori);
    void writeBody(const QStringList& listaValori);
    // Moves past the next body's place without drawing it: a slot of the
    // sheet left blank.
    void saltaBody();
    void writeFooterSezione(const QStringList& listaValori);
    void writeListaIstruzioni(const std::vector<std::unique_ptr<TMxModelloIstruzioneBasePdf>>& listaIstruzioni,
                              const QStringList& listaValori, double x, double y);
    // Page header and footer on every page, once the page count is final.
    void completaValori(const QStringList& listaValori);

    // Direct drawing in the manager's frame: (x, y) lands at
    // (x * Scale + left, y * Scale + bottom).
    void Move(double x, double y);
    void Draw(double dx, double dy, bool visible);
    void DrawLine(double x, double y, double dx, double dy);
    void DrawBox(double x, double y, double dx, double dy, int option);
    void DrawHtmlText(double x, double y, double dx, const QString& testo, const QString& alignment, double size,
                      int font);
    void DrawHtmlTextBox(double x, double y, double dx, double dy, const QString& testo, const QString& alignment,
                         double size, int font);
    void DrawMultiLineHtmlText(double x, double y, double dx, const QString& testo, const QString& alignment,
                               double size, int font);
    void DrawRotatedTextBox(double x, double y, double dx, double dy, double angle, const QString& testo,
                            const QString& alignment, double size, int font);
    void FitImage(double x, double y, double dx, double dy, int hAlign, int vAlign, int rotate);
    static QString TestoHtml(const QString& testo, const QString& align, double size, const QString& color);

    TMxPdf* QP() const { return fQP; }
    double X() const { return fX; }
    double Y() const { return fY; }
    double Scale() const { return fScale; }
    void setScale(double scale) { fScale = scale; }
    int StandardFontId0() const { return fStandardFontId0; }
    int StandardFontId1() const { return fStandardFontId1; }
    int StandardFontId4() const { return fStandardFontId4; }
    int StandardFontId5() const { return fStandardFontId5; }
    TMxModelloPdf* ModelloPDF() const { return m_modelloPDF.get(); }

    // Handle of font code 0, 1, 4 or 5; any other code gives Helvetica (4).
    int fontPerCodice(int codice) const;

private:
    void nuovaPagina();
    // writeBody, or saltaBody when `valori` is null.
    void posizionaBody(const QStringList* valori);
    void avanzaBody(const TMxModelloBloccoPdf& b);
    bool oltreIlFooter(const TMxModelloBloccoPdf& blocco) const;
    double xFrame(double x) const { return x * fScale + left; }
    double yFrame(double y) const { return y * fScale + bottom; }
    QString htmlPerFont(const QString& html, int font) const;

    TMxPdf* fQP;
    double top;
    double left;
    double width;
    double height;
    double bottom;
    double fScale = 1;
    double fX = 0;
    double fY = 0;
    int fStandardFontId0 = 0;
    int fStandardFontId1 = 0;
    int fStandardFontId4 = 0;
    int fStandardFontId5 = 0;
    std::unique_ptr<TMxModelloPdf> m_modelloPDF;
};
