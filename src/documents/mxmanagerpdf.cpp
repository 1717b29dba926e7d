/*
 * Lays out a document described by a text template onto the pages of a TMxPdf. setModello reads
 * the template into blocks (page header and footer, section header and footer, body heading and
 * body), each holding its drawing instructions. The write methods then stack blocks down the page,
 * keeping the current y, column and page in the TMxModelloPdf, and open a page when the next block
 * would pass the page footer's y. Page headers and footers come last, from completaValori, once
 * every page exists, so that page number and total are final. The Draw methods are what
 * instructions call: they map positions through xFrame and yFrame and sizes through fScale. The
 * calls go setModello, writeHeaderSezione, the bodies, writeFooterSezione, then completaValori.
 */
#include "documents/mxmanagerpdf.h"

#include "documents/cartellatemplate.h"
#include "documents/mxpdf.h"
#include "documents/trfilemodellodocumentopdf.h"

#include <QLocale>

#include <cmath>
#include <stdexcept>

namespace {

// Set again after every page change, in nuovaPagina and completaValori, as well as in setModello.
constexpr double kSpessoreLinea = 0.1;

// Any text that intero rejects gives the default.
int interoOppure(const QString& testo, int predefinito)
{
    bool ok = false;
    const int v = TTrFileModelloDocumentoPdf::intero(testo, &ok);
    return ok ? v : predefinito;
}

} // namespace

// bottom is top minus height. A null library throws before any font is added. Otherwise the four
// standard fonts are added once and their ids kept for fontPerCodice. The model stays empty until
// setModello.
TMxManagerPdf::TMxManagerPdf(TMxPdf* QP, double left_, double top_, double width_, double height_)
    : fQP(QP)
    , top(top_)
    , left(left_)
    , width(width_)
    , height(height_)
    , bottom(top_ - height_)
    , m_modelloPDF(std::make_unique<TMxModelloPdf>())
{
    if (!fQP)
        throw std::invalid_argument("Libreria PDF non disponibile");
    fStandardFontId0 = fQP->AddStandardFont(0);
    fStandardFontId1 = fQP->AddStandardFont(1);
    fStandardFontId4 = fQP->AddStandardFont(4);
    fStandardFontId5 = fQP->AddStandardFont(5);
}

TMxManagerPdf::~TMxManagerPdf() = default;

int TMxManagerPdf::fontPerCodice(int codice) const
{
    // Codes 0, 1 and 5 have their own font; 4 and every other code get font 4.
    switch (codice) {
    case 0:
        return fStandardFontId0;
    case 1:
        return fStandardFontId1;
    case 5:
        return fStandardFontId5;
    default:
        return fStandardFontId4;
    }
}

namespace {

// The block that a section line of the template opens; null for other lines.
TMxModelloBloccoPdf* bloccoDellaSezione(TMxModelloPdf& modello, const QString& tipo)
{
    if (tipo == u"HEADER PAGINA")
        return modello.headerPagina.get();
    if (tipo == u"FOOTER PAGINA")
        return modello.footerPagina.get();
    if (tipo == u"HEADER SEZIONE")
        return modello.headerSezione.get();
    if (tipo == u"FOOTER SEZIONE")
        return modello.footerSezione.get();
    if (tipo == u"BODY")
        return modello.body.get();
    if (tipo == u"HEADER BODY")
        return modello.headerBody.get();
    return nullptr;
}

// The drawing instruction of a template line, at scale s, without its
// position; null for a kind of line the engine does not know.
std::unique_ptr<TMxModelloIstruzioneBasePdf> istruzioneDellaRiga(const TTrRigaModelloDocumentoPdf& r, double s)
{
    const QString& tipo = r.c000_TipoCampo;
    // Sizes are multiplied by the scale. A box always gets thickness 1, and a DataMatrix gets no
    // dx or dy, only a pixel size.
    const double dx = r.c004_dx_asDouble * s, dy = r.c005_dy_asDouble * s;
    if (tipo == u"T") {
        auto t = std::make_unique<TMxModelloIstruzioneTestoHtmlPdf>();
        t->dx = dx;
        t->dy = dy;
        t->dimensione = r.c008_size_asDouble * s;
        t->allineamento = r.c007_allineamento;
        t->font = r.c009_font_asInteger;
        t->valoreTemplate = r.c006_testo;
        t->orientamento = r.c010_orientamento;
        t->colore = r.c011_colore;
        return t;
    }
    if (tipo == u"L") {
        auto l = std::make_unique<TMxModelloIstruzioneLinePdf>();
        l->dx = dx;
        l->dy = dy;
        return l;
    }
    if (tipo == u"B") {
        auto b = std::make_unique<TMxModelloIstruzioneBoxPdf>();
        b->dx = dx;
        b->dy = dy;
        b->colore = r.c011_colore;
        b->spessore = 1;
        return b;
    }
    if (tipo == u"I") {
        auto i = std::make_unique<TMxModelloIstruzioneImagePdf>();
        i->dx = dx;
        i->dy = dy;
        i->valoreTemplate = r.c006_testo;
        return i;
    }
    if (tipo == u"BC128") {
        auto b = std::make_unique<TMxModelloIstruzioneBarcode128Pdf>();
        b->dx = dx;
        b->dy = dy;
        b->valoreTemplate = r.c006_testo;
        b->orientamento = r.c010_orientamento;
        return b;
    }
    if (tipo == u"DM") {
        auto d = std::make_unique<TMxModelloIstruzioneDataMatrixPdf>();
        d->valoreTemplate = r.c006_testo;
        d->dimensionePixel = r.c008_size_asDouble * s;
        d->symbolSize = r.c012_symbolSize_asInteger;
        return d;
    }
    return nullptr;
}

} // namespace

void TMxManagerPdf::setModello(const QString& NomeModello)
{
    // The model is built aside and replaces the old one only at the end, so a template that fails
    // to load leaves the previous model in place.
    auto modello = std::make_unique<TMxModelloPdf>();
    TTrFileModelloDocumentoPdf file;
    file.LoadFromFile(CartellaTemplate::risolvi(NomeModello));

    // Lines before the first section line go into the page header.
    TMxModelloBloccoPdf* corrente = modello->headerPagina.get();
    for (const auto& riga : file.righeList) {
        const TTrRigaModelloDocumentoPdf& r = *riga;
        // Read for each line, so a DOCUMENTO line rescales only the lines after it.
        const double s = modello->DocumentoScala;
        const double x = r.c002_x_asDouble * s, y = r.c003_y_asDouble * s;

        if (r.c000_TipoCampo == u"DOCUMENTO") {
            modello->DocumentoOrigine = interoOppure(r.c001_CodiceCampo, 1);
            modello->DocumentoUnitaMisura = interoOppure(r.c002_x, 1);
            // The scale is read with the system's decimal separator, unlike
            // every other number of the file.
            bool ok = false;
            const double scala = QLocale::system().toDouble(r.c003_y.trimmed(), &ok);
            // An unreadable or infinite scale becomes 1.
            modello->DocumentoScala = ok && std::isfinite(scala) ? scala : 1;
            continue;
        }
        // A section line sets its block's geometry and makes that block current for the
        // instruction lines after it. Naming a section again moves it but keeps the instructions
        // it already has.
        if (TMxModelloBloccoPdf* blocco = bloccoDellaSezione(*modello, r.c000_TipoCampo)) {
            corrente = blocco;
            blocco->x = x;
            blocco->y = y;
            blocco->dx = r.c004_dx_asDouble * s;
            blocco->dy = r.c005_dy_asDouble * s;
            if (blocco == modello->body.get())
                blocco->ncol = interoOppure(r.c006_testo, 1);
            continue;
        }
        std::unique_ptr<TMxModelloIstruzioneBasePdf> istruzione = istruzioneDellaRiga(r, s);
        // Lines of an unknown kind are dropped silently.
        if (!istruzione)
            continue;
        istruzione->nomeCampo = r.c001_CodiceCampo;
        istruzione->x = x;
        istruzione->y = y;
        corrente->listaIstruzioni.push_back(std::move(istruzione));
    }

    fQP->SetPageSize(QStringLiteral("A4"));
    fQP->SetOrigin(modello->DocumentoOrigine);
    fQP->SetMeasurementUnits(modello->DocumentoUnitaMisura);
    fQP->CompressImages(1);
    fQP->CompressContent();
    fQP->SetTextColor(0, 0, 0);
    fQP->SetLineColor(0, 0, 0);
    fQP->SetLineWidth(kSpessoreLinea);

    modello->xBloccoCorrente = 0;
    // The first block goes below the page header: a header at y 10 with dy 30 puts it at 40.
    modello->yBloccoCorrente = modello->headerPagina->y + modello->headerPagina->dy;
    modello->nPaginaCorrente = 1;
    modello->nColCorrente = 1;
    m_modelloPDF = std::move(modello);
}

// Each instruction takes its value from listaValori with the selected page and the current page
// count, then draws offset by x and y. The count is the final total only once every page exists.
void TMxManagerPdf::writeListaIstruzioni(const std::vector<std::unique_ptr<TMxModelloIstruzioneBasePdf>>& listaIstruzioni,
                                         const QStringList& listaValori, double x, double y)
{
    const int pagina = fQP->SelectedPage();
    const int totale = fQP->PageCount();
    for (const auto& istruzione : listaIstruzioni) {
        istruzione->risolviValore(listaValori, pagina, totale);
        istruzione->disegna(*fQP, *this, x, y);
    }
}

// The column and its x offset are left as they are. y goes back below the page header, and the
// body headings are due again.
void TMxManagerPdf::nuovaPagina()
{
    TMxModelloPdf& m = *m_modelloPDF;
    fQP->NewPages(1);
    m.nPaginaCorrente += 1;
    fQP->SelectPage(fQP->PageCount());
    fQP->SetLineWidth(kSpessoreLinea);
    m.yBloccoCorrente = m.headerPagina->y + m.headerPagina->dy;
    m.headerBodyDaScrivere = true;
}

// A block whose bottom lands exactly on the page footer still fits.
bool TMxManagerPdf::oltreIlFooter(const TMxModelloBloccoPdf& blocco) const
{
    const TMxModelloPdf& m = *m_modelloPDF;
    // With the footer at y 270, current y 250 and a block of y 0 and dy 20, the bottom is 270, so
    // the block stays on this page.
    return m.footerPagina->y < m.yBloccoCorrente + blocco.y + blocco.dy;
}

void TMxManagerPdf::writeHeaderPagina(const QStringList& listaValori)
{
    const TMxModelloBloccoPdf& b = *m_modelloPDF->headerPagina;
    // Drawn at the block's own position, not at the current y, so it sits in the same place on
    // every page.
    writeListaIstruzioni(b.listaIstruzioni, listaValori, b.x, b.y);
}

void TMxManagerPdf::writeFooterPagina(const QStringList& listaValori)
{
    const TMxModelloBloccoPdf& b = *m_modelloPDF->footerPagina;
    writeListaIstruzioni(b.listaIstruzioni, listaValori, b.x, b.y);
}

void TMxManagerPdf::writeHeaderSezione(const QStringList& listaValori)
{
    TMxModelloPdf& m = *m_modelloPDF;
    const TMxModelloBloccoPdf& b = *m.headerSezione;
    // Moves to a new page when the whole block would pass the footer, then advances y by the
    // block's y plus dy.
    if (oltreIlFooter(b))
        nuovaPagina();
    writeListaIstruzioni(b.listaIstruzioni, listaValori, b.x + m.xBloccoCorrente, b.y + m.yBloccoCorrente);
    m.yBloccoCorrente += b.y + b.dy;
}

void TMxManagerPdf::writeBody(const QStringList& listaValori)
{
    posizionaBody(&listaValori);
}

void TMxManagerPdf::saltaBody()
{
    posizionaBody(nullptr);
}

void TMxManagerPdf::posizionaBody(const QStringList* valori)
{
    TMxModelloPdf& m = *m_modelloPDF;
    const TMxModelloBloccoPdf& b = *m.body;
    const TMxModelloBloccoPdf& intestazione = *m.headerBody;
    // A heading counts when it has a height or any instruction.
    const bool conIntestazione = intestazione.dy > 0 || !intestazione.listaIstruzioni.empty();
    // The headings go on the page of the first body under them, never alone
    // at the foot of a page.
    const double altezzaIntestazione =
        conIntestazione && m.headerBodyDaScrivere && m.nColCorrente == 1 ? intestazione.y + intestazione.dy : 0;
    // The headings' height counts only when they are about to be drawn: while headerBodyDaScrivere
    // is set and in the first column.
    if (m.footerPagina->y < m.yBloccoCorrente + altezzaIntestazione + b.y + b.dy)
        nuovaPagina();
    // A skipped body leaves its slot (and the headings) blank and keeps the
    // headings for the first body drawn.
    if (!valori) {
        avanzaBody(b);
        return;
    }
    if (conIntestazione && m.headerBodyDaScrivere && m.nColCorrente == 1) {
        // The headings use their own x, not the column offset.
        writeListaIstruzioni(intestazione.listaIstruzioni, *valori, intestazione.x, intestazione.y + m.yBloccoCorrente);
        m.yBloccoCorrente += intestazione.y + intestazione.dy;
    }
    // Cleared even without headings; only nuovaPagina sets it again.
    m.headerBodyDaScrivere = false;
    writeListaIstruzioni(b.listaIstruzioni, *valori, b.x + m.xBloccoCorrente, b.y + m.yBloccoCorrente);
    avanzaBody(b);
}

// Fills columns left to right. With ncol 3, the first two bodies of a row move x by the body's x
// plus dx, and the third returns x to 0 and moves y down one row.
void TMxManagerPdf::avanzaBody(const TMxModelloBloccoPdf& b)
{
    TMxModelloPdf& m = *m_modelloPDF;
    if (m.nColCorrente == b.ncol) {
        m.nColCorrente = 1;
        m.yBloccoCorrente += b.y + b.dy;
        m.xBloccoCorrente = 0;
    } else {
        m.nColCorrente += 1;
        m.xBloccoCorrente += b.x + b.dx;
    }
}

void TMxManagerPdf::writeFooterSezione(const QStringList& listaValori)
{
    TMxModelloPdf& m = *m_modelloPDF;
    const TMxModelloBloccoPdf& b = *m.footerSezione;
    if (oltreIlFooter(b))
        nuovaPagina();
    // A row left partly filled is closed by moving y down one body height, so the footer does not
    // overlap it.
    if (m.nColCorrente > 1) {
        m.yBloccoCorrente += m.body->dy;
        m.nColCorrente = 1;
    }
    m.xBloccoCorrente = 0;
    writeListaIstruzioni(b.listaIstruzioni, listaValori, b.x, b.y + m.yBloccoCorrente);
    m.yBloccoCorrente += b.y + b.dy;
}

// Must follow all the content: it selects each page in turn and draws both page blocks on it with
// the same values.
void TMxManagerPdf::completaValori(const QStringList& listaValori)
{
    const int pagine = fQP->PageCount();
    for (int pagina = 1; pagina <= pagine; ++pagina) {
        fQP->SelectPage(pagina);
        fQP->SetLineWidth(kSpessoreLinea);
        writeHeaderPagina(listaValori);
        writeFooterPagina(listaValori);
    }
}

void TMxManagerPdf::Move(double x, double y)
{
    fX = x;
    fY = y;
}

// The pen moves by dx and dy whether or not the stroke is drawn, so Draw with visible false works
// as a relative Move.
void TMxManagerPdf::Draw(double dx, double dy, bool visible)
{
    if (visible)
        fQP->DrawLine(xFrame(fX), yFrame(fY), xFrame(fX + dx), yFrame(fY + dy));
    fX += dx;
    fY += dy;
}

void TMxManagerPdf::DrawLine(double x, double y, double dx, double dy)
{
    Move(x, y);
    Draw(dx, dy, true);
}

void TMxManagerPdf::DrawBox(double x, double y, double dx, double dy, int option)
{
    fQP->DrawBox(xFrame(x), yFrame(y), dx * fScale, dy * fScale, option);
}

void TMxManagerPdf::FitImage(double x, double y, double dx, double dy, int hAlign, int vAlign, int rotate)
{
    fQP->FitImage(xFrame(x), yFrame(y), dx * fScale, dy * fScale, hAlign, vAlign, rotate);
}

void TMxManagerPdf::DrawRotatedTextBox(double x, double y, double dx, double dy, double angle, const QString& testo,
                                       const QString& alignment, double size, int)
{
    fQP->SetTextSize(size * fScale);
    // c, r and j give 1, 2 and 3; anything else, empty included, gives 0. The last parameter is
    // ignored.
    int codice = 0;
    if (alignment == u"c")
        codice = 1;
    else if (alignment == u"r")
        codice = 2;
    else if (alignment == u"j")
        codice = 3;
    fQP->SetTextAlign(codice);
    fQP->DrawRotatedTextBox(xFrame(x), yFrame(y), dx * fScale, dy * fScale, angle, testo, 0);
}

QString TMxManagerPdf::htmlPerFont(const QString& html, int font) const
{
    // Courier keeps runs of spaces, which HTML would collapse.
    if (font == 0 || font == 1) {
        // A run of three spaces, "a   b", becomes "a &nbsp; b", which HtmlTesto keeps as three
        // blanks.
        QString h = html;
        h.replace(QStringLiteral("  "), QStringLiteral(" &nbsp;"));
        return h;
    }
    return html;
}

void TMxManagerPdf::DrawHtmlText(double x, double y, double dx, const QString& testo, const QString& alignment,
                                 double size, int font)
{
    fQP->SetHTMLNormalFont(QStringLiteral("Default"), fontPerCodice(font));
    // The size is scaled before it goes into the markup.
    const QString html = htmlPerFont(TestoHtml(testo, alignment, size * fScale, QStringLiteral("black")), font);
    fQP->DrawHTMLText(xFrame(x), yFrame(y), dx * fScale, html);
}

void TMxManagerPdf::DrawHtmlTextBox(double x, double y, double dx, double dy, const QString& testo,
                                    const QString& alignment, double size, int font)
{
    fQP->SetHTMLNormalFont(QStringLiteral("Default"), fontPerCodice(font));
    const QString html = htmlPerFont(TestoHtml(testo, alignment, size * fScale, QStringLiteral("black")), font);
    fQP->DrawHTMLTextBox(xFrame(x), yFrame(y), dx * fScale, dy * fScale, html);
}

void TMxManagerPdf::DrawMultiLineHtmlText(double x, double y, double dx, const QString& testo,
                                          const QString& alignment, double size, int font)
{
    fQP->SetHTMLNormalFont(QStringLiteral("Default"), fontPerCodice(font));
    const QString t = htmlPerFont(testo, font);
    double yCorrente = y;
    // Splits only at the literal lowercase "<br>", and each piece is its own paragraph, drawn one
    // line lower. The step is size × 25.4/72 × 1.2, the points-to-millimetres factor times a line
    // spacing of 1.2, so about 4.23 for size 10.
    for (const QString& pezzo : t.split(QStringLiteral("<br>"))) {
        fQP->DrawHTMLText(xFrame(x), yFrame(yCorrente), dx * fScale,
                          TestoHtml(pezzo, alignment, size * fScale, QStringLiteral("black")));
        yCorrente -= size * 25.4 / 72 * 1.2;
    }
}

// Wraps the text in the markup HtmlTesto reads, with the alignment chosen by the first letter of
// align. For example, align "center", size 9 and "red" give <p align="center"><font size="9pt"
// color="#FF0000">…</font></p>. The text goes in unchanged, so any markup in it takes effect.
QString TMxManagerPdf::TestoHtml(const QString& testo, const QString& align, double size, const QString& color)
{
    QString html;
    const QChar iniziale = align.isEmpty() ? QChar() : align[0];
    if (iniziale == u'c')
        html = QStringLiteral("<p align=\"center\">");
    else if (iniziale == u'j')
        html = QStringLiteral("<p align=\"justified\">");
    else if (iniziale == u'r')
        html = QStringLiteral("<p align=\"right\">");
    else
        html = QStringLiteral("<p align=\"left\">");

    // Uses up to 15 significant digits and no trailing zeros, so 9.5 gives "9.5pt".
    const QString dimensione = QString::number(size, 'g', 15) + QStringLiteral("pt");
    QString colore;
    if (color == u"red")
        colore = QStringLiteral("#FF0000");
    else if (color == u"green")
        colore = QStringLiteral("#00FF00");
    else if (color == u"darkGreen")
        colore = QStringLiteral("#006400");
    else if (color == u"blue")
        colore = QStringLiteral("#0000FF");
    else if (color == u"black")
        colore = QStringLiteral("#000000");
    // An unknown colour name writes no color attribute.
    if (colore.isEmpty())
        html += QStringLiteral("<font size=\"%1\">").arg(dimensione);
    else
        html += QStringLiteral("<font size=\"%1\" color=\"%2\">").arg(dimensione, colore);
    html += testo;
    html += QStringLiteral("</font></p>");
    return html;
}
