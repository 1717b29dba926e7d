/*
 * Tests TMxManagerPdf, which loads a tab-separated text template into a TMxModelloPdf. The
 * template holds blocks (document, page and section headers and footers, body) with text, box,
 * line, image, Code 128 and Data Matrix instructions. The manager draws them on a TMxPdf instance,
 * flowing bodies across columns, rows and pages and tracking the current position in the model.
 * Results are checked by reading the saved PDF back with StrumentiPdf helpers: text extraction,
 * word boxes, rendering and barcode decoding. The fixture makes a new library instance and a
 * manager with a zero frame for each test, and each test loads a template with setModello before
 * writing blocks.
 */
#include "documents/mxmanagerpdf.h"
#include "documents/mxpdf.h"
#include "documents/trfilemodellodocumentopdf.h"

#include "support/strumentipdf.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace StrumentiPdf;

namespace {

// About 2.835 points per millimetre. When a page is rendered at 72 dpi, one pixel is one point, so
// dividing a pixel or word coordinate by this gives millimetres.
constexpr double kPtPerMm = 72.0 / 25.4;

class ManagerPdfTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // A failed load leaves m_qp empty; the ASSERT in SetUp then stops the test before any
        // drawing.
        m_qp = TMxPdf::CreateAndLoadDLL();
        ASSERT_TRUE(m_qp);
        // The manager gets a raw pointer to the library. m_qp is declared before m_manager, so
        // members are destroyed in reverse order and the manager goes first.
        m_manager = std::make_unique<TMxManagerPdf>(m_qp.get(), 0, 0, 0, 0);
    }

    // Writes a template from rows whose columns are separated by '|'.
    QString modello(const QStringList& righe, const QString& nome = QStringLiteral("modello.txt"))
    {
        // The header row has a BOM and names the 13 columns in the order rows use: type, field
        // code, x, y, dx, dy, text, alignment, size, font, orientation, colour, symbol size. Empty
        // fields between '|' become empty columns.
        QByteArray testo = "\xEF\xBB\xBFTipo Campo\tCodice Campo\tx\ty\tdx\tdy\ttesto\tallineamento\tsize\tfont\t"
                           "orientamento\tcolore\tSymbol size\r\n";
        // r is taken by value so replace changes only the copy.
        for (QString r : righe)
            testo += r.replace(u'|', u'\t').toUtf8() + "\r\n";
        const QString file = m_dir.filePath(nome);
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(testo);
        return file;
    }

    QString salva(const QString& nome = QStringLiteral("out.pdf"))
    {
        const QString file = m_dir.filePath(nome);
        EXPECT_EQ(m_qp->SaveToFile(file), 1);
        return file;
    }

    QTemporaryDir m_dir;
    std::unique_ptr<TMxPdf> m_qp;
    std::unique_ptr<TMxManagerPdf> m_manager;
};

// A body of 50 x 20 mm placed at (10, 10) of its row, a 10 mm page header and
// the page footer at 280 mm.
const QStringList kModelloFlusso = {
    "DOCUMENTO|1|1|1",
    "HEADER PAGINA||0|0|210|10",
    "FOOTER PAGINA||0|280|210|10",
    "HEADER SEZIONE||0|0|210|15",
    "T||5|2|100|8|SEZIONE||10|4",
    "BODY||10|10|50|20|3",
    "T|nome|0|0|50|8|||10|4",
    "FOOTER SEZIONE||0|5|210|10",
    "T||5|0|100|8|FINE||10|4",
};

} // namespace

TEST_F(ManagerPdfTest, TextCode128AndDataMatrixReadBackExactly)
{
    // In a BODY row, the column after dy is the column count. The Data Matrix size "0,8" uses a
    // comma as the decimal separator, which the loading test shows is the form that parses.
    m_manager->setModello(modello({
        "DOCUMENTO|1|1|1",
        "FOOTER PAGINA||0|297|210|0",
        "BODY||10|10|190|80|1",
        "T|Testo|0|0|180|10|||14|4",
        "BC128|Codice|0|15|90|20",
        "DM|Dati|120|15|||||0,8",
    }));
    // Values are "Field=value" pairs. They may hold accented letters and '|', which must survive
    // into the Data Matrix unchanged.
    const QStringList valori = {"Testo=Consegna è già partita per Forlì", "Codice=SDA0123456789IT",
                                "Dati=Città di Forlì|è|0042"};
    m_manager->writeBody(valori);
    const QString pdf = salva();

    EXPECT_TRUE(testo(pdf).contains(QStringLiteral("Consegna è già partita per Forlì")));
    // 200 dpi gives zbar and the Data Matrix decoder enough pixels per module.
    const QString png = renderizza(pdf, 1, 200, m_dir.path());
    EXPECT_EQ(codiciZbar(png), QStringList{"CODE-128:SDA0123456789IT"});
    EXPECT_EQ(codiciDataMatrix(png), QStringList{"Città di Forlì|è|0042"});
}

TEST_F(ManagerPdfTest, VerticalBarcodeStillReads)
{
    m_manager->setModello(modello({
        "DOCUMENTO|1|1|1",
        "FOOTER PAGINA||0|297|210|0",
        "BODY||10|10|190|120|1",
        "BC128|Codice|20|10|25|100|||||VERTICALE",
    }));
    m_manager->writeBody({"Codice=AB12345678"});
    const QString pdf = salva();
    // Rendered upright the bars run across the page: zbar finds the symbol
    // only when it scans vertically.
    const QString png = renderizza(pdf, 1, 200, m_dir.path());
    EXPECT_EQ(codiciZbar(png), QStringList{"CODE-128:AB12345678"});
    // At 72 dpi each pixel is one point.
    const Immagine img = renderizzaRgb(pdf, 1, 72, m_dir.path());
    ASSERT_GT(img.larghezza, 0);
    // The symbol stays inside its box: 25 mm wide, 100 mm tall.
    int scure = 0, fuori = 0;
    for (int y = 0; y < img.altezza; ++y) {
        for (int x = 0; x < img.larghezza; ++x) {
            if (img.r(x, y) > 128)
                continue;
            // The body's origin (10, 10) plus the instruction's (20, 10) puts the box at x 30 to
            // 55 and y 20 to 120 mm. The test allows 1 mm on each side for anti-aliasing.
            const double xmm = (x + 0.5) / kPtPerMm, ymm = (y + 0.5) / kPtPerMm;
            (xmm >= 29 && xmm <= 56 && ymm >= 19 && ymm <= 121 ? scure : fuori) += 1;
        }
    }
    EXPECT_GT(scure, 100);
    EXPECT_EQ(fuori, 0);
}

TEST_F(ManagerPdfTest, BodiesFillColumnsThenRowsThenPages)
{
    m_manager->setModello(modello(kModelloFlusso));
    TMxModelloPdf& m = *m_manager->ModelloPDF();
    // The first body row starts below the page header, at its y 0 plus dy 10.
    EXPECT_EQ(m.yBloccoCorrente, 10);
    m_manager->writeHeaderSezione({});
    EXPECT_EQ(m.yBloccoCorrente, 25);
    // Rows of three take 30 mm; from y 25 the 8th row ends at 25 + 8 * 30 = 265,
    // the 9th would end at 295 > 280 and moves to page 2.
    for (int i = 1; i <= 26; ++i)
        m_manager->writeBody({QStringLiteral("NOME=N%1").arg(i)});
    EXPECT_EQ(m.nPaginaCorrente, 2);
    // nColCorrente is the column the next body will use: 24 bodies fill page 1, 2 go on page 2, so
    // the next one is column 3.
    EXPECT_EQ(m.nColCorrente, 3);
    m_manager->writeFooterSezione({});
    const QString pdf = salva();
    ASSERT_EQ(numeroPagine(pdf), 2);

    struct Atteso {
        QString nome;
        int pagina;
        double x, y; // mm
    } casi[] = {
        {"N1", 1, 10, 35},   {"N2", 1, 70, 35},  {"N3", 1, 130, 35}, {"N4", 1, 10, 65},
        {"N24", 1, 130, 245}, {"N25", 2, 10, 20}, {"N26", 2, 70, 20},
        {"SEZIONE", 1, 5, 12}, {"FINE", 2, 5, 10 + 20 + 5},
    };
    for (const Atteso& c : casi) {
        const Parola p = trovaParola(pdf, c.pagina, c.nome);
        ASSERT_FALSE(p.testo.isEmpty()) << c.nome.toStdString();
        EXPECT_NEAR(p.xMin / kPtPerMm, c.x, 0.8) << c.nome.toStdString();
        // The word's box starts a little below the text box's top edge.
        EXPECT_NEAR(p.yMin / kPtPerMm, c.y, 1.5) << c.nome.toStdString();
    }
}

TEST_F(ManagerPdfTest, PageTestIsStrict)
{
    // Header ends at 10, body 10 + 20 + ... : three rows of one column end
    // at 10 + 3 * 30 = 100, exactly on the footer.
    m_manager->setModello(modello({
        "DOCUMENTO|1|1|1",
        "HEADER PAGINA||0|0|210|10",
        "FOOTER PAGINA||0|100|210|10",
        "BODY||0|10|50|20|1",
    }));
    for (int i = 0; i < 3; ++i)
        m_manager->writeBody({});
    // Ending exactly on the footer's top still fits; only going past it starts a new page.
    EXPECT_EQ(m_manager->ModelloPDF()->nPaginaCorrente, 1);
    m_manager->writeBody({});
    EXPECT_EQ(m_manager->ModelloPDF()->nPaginaCorrente, 2);
    EXPECT_EQ(m_qp->PageCount(), 2);
    // The new page also becomes the library's selected page.
    EXPECT_EQ(m_qp->SelectedPage(), 2);
}

TEST_F(ManagerPdfTest, ColumnOffsetsFollowBodyXAndWidth)
{
    m_manager->setModello(modello({"DOCUMENTO|1|1|1", "FOOTER PAGINA||0|280|210|10", "BODY||7|0|40|20|3"}));
    TMxModelloPdf& m = *m_manager->ModelloPDF();
    // Offsets exclude the body's own x and step by x + dx = 47. The fourth body wraps back to 0 on
    // a new row.
    const double attesi[] = {0, 47, 94, 0};
    for (double x : attesi) {
        EXPECT_EQ(m.xBloccoCorrente, x);
        m_manager->writeBody({});
    }
    // The first row took y 0 + dy 20; one body sits on the second row, so the next column is 2.
    EXPECT_EQ(m.yBloccoCorrente, 20);
    EXPECT_EQ(m.nColCorrente, 2);
    // A section footer after a partly filled row first moves down by the body's dy.
    m_manager->writeFooterSezione({});
    EXPECT_EQ(m.yBloccoCorrente, 40);
    EXPECT_EQ(m.nColCorrente, 1);
    EXPECT_EQ(m.xBloccoCorrente, 0);
}

TEST_F(ManagerPdfTest, CompletaValoriNumbersEveryPage)
{
    m_manager->setModello(modello({
        "DOCUMENTO|1|1|1",
        "HEADER PAGINA||0|0|210|10",
        "T||10|2|150|8|Pagina [NUMERO_PAGINA] di [NUMERO_TOTALE_PAGINE] [Cliente]||10|4",
        "FOOTER PAGINA||0|280|210|10",
        "T||10|2|90|8|piede [NUMERO_PAGINA]||10|4",
        "T||100|2|90|8|minuscolo [numero_pagina]||10|4",
        "BODY||0|0|100|100|1",
    }));
    // 100 mm bodies between the header end at 10 and the footer at 280 fit two per page, so six
    // bodies make three pages.
    for (int i = 0; i < 6; ++i)
        m_manager->writeBody({});
    ASSERT_EQ(m_qp->PageCount(), 3);
    // completaValori runs after all pages exist so the total page count is known. It fills headers
    // and footers on every page without adding pages; "cliente" matches "[Cliente]" regardless of
    // case, while the lowercase "[numero_pagina]" stays as written.
    m_manager->completaValori({"cliente=Rossi"});
    const QString pdf = salva();
    EXPECT_EQ(m_qp->PageCount(), 3);
    EXPECT_TRUE(testo(pdf, 2).contains(QStringLiteral("Pagina 2 di 3 Rossi"))) << testo(pdf, 2).toStdString();
    EXPECT_TRUE(testo(pdf, 2).contains(QStringLiteral("minuscolo [numero_pagina]"))) << testo(pdf, 2).toStdString();
    EXPECT_TRUE(testo(pdf, 3).contains(QStringLiteral("Pagina 3 di 3")));
    EXPECT_TRUE(testo(pdf, 1).contains(QStringLiteral("piede 1")));
}

TEST_F(ManagerPdfTest, ValueResolution)
{
    struct Caso {
        QString nomeCampo, valoreTemplate;
        QStringList valori;
        QString atteso;
    } casi[] = {
        {"Nome", "Sig. [Nome] e altro", {"NOME=Mario"}, "Mario"},
        {"Assente", "testo", {"Nome=Mario"}, ""},
        {"", "Ciao [nome]!", {"Nome=Mario", "nome=Luigi"}, "Ciao Mario!"},
        {"", "[Ignoto] resta", {"Nome=Mario"}, "[Ignoto] resta"},
        {"", "[Vuoto]x", {"Vuoto="}, "x"},
        {"", "[numero_pagina]", {}, "[numero_pagina]"},
        {"", "[numero_pagina]", {"numero_pagina=7"}, "7"},
        {"", "p. [NUMERO_PAGINA]/[NUMERO_TOTALE_PAGINE] [numero_PAGINA]", {}, "p. 2/5 2"},
        {"", "[a]=[b]", {"a=[b]", "b=2"}, "[b]=2"}, // a value is never read for placeholders
        {"", "senza chiusa [Nome", {"Nome=x"}, "senza chiusa [Nome"},
        {"", "", {"=x"}, ""},
    };
    for (const Caso& c : casi) {
        TMxModelloIstruzioneLinePdf i;
        i.nomeCampo = c.nomeCampo;
        i.valoreTemplate = c.valoreTemplate;
        // The last two arguments are the page number and the total page count.
        i.risolviValore(c.valori, 2, 5);
        EXPECT_EQ(i.valore, c.atteso) << c.valoreTemplate.toStdString();
    }
}

TEST(ColoreTest, ParsesPairsAndIgnoresTheHash)
{
    struct Caso {
        QString testo;
        double r, g, b;
    } casi[] = {
        {"#FF8000", 1, 128 / 255.0, 0},
        {"FF8000", 1, 128 / 255.0, 0},
        {"#ZZ8000", 0, 128 / 255.0, 0},
        {"#0000", 0, 0, 0},
        {"#00000F", 0, 0, 15 / 255.0},
        {"", 0, 0, 0},
        {"#ffffff", 1, 1, 1},
    };
    for (const Caso& c : casi) {
        const TMxColore col = TMxColore::daTesto(c.testo);
        EXPECT_DOUBLE_EQ(col.r, c.r) << c.testo.toStdString();
        EXPECT_DOUBLE_EQ(col.g, c.g) << c.testo.toStdString();
        EXPECT_DOUBLE_EQ(col.b, c.b) << c.testo.toStdString();
    }
    // A trailing space or the abbreviation "vert" is not read as vertical.
    for (const char* v : {"v", "V", "Vertical", "VERTICALE"})
        EXPECT_TRUE(orientamentoVerticale(v)) << v;
    for (const char* v : {"v ", "", "orizzontale", "vert"})
        EXPECT_FALSE(orientamentoVerticale(v)) << v;
}

TEST_F(ManagerPdfTest, LoadingReadsBlocksAndScalesRows)
{
    // Rows use types DOCUMENTO, block names and instruction codes. The DOCUMENTO row sets origin,
    // units and a scale of 2, which multiplies later coordinates and sizes written with a comma
    // decimal. The lowercase "t" row is not counted among the header's two instructions.
    m_manager->setModello(modello({
        "T||1|1|1|1|prima del documento||10|4",
        "DOCUMENTO|abc|x|2",
        "HEADER PAGINA||1,5|2|3|4",
        "T|campo|1,5|1.5|10|5|testo|c|9|2|V|#FF0000",
        "t||1|1|1|1|minuscola||10|4",
        "BODY||1|2|3|4|",
        "L||1|2|3|4",
        "B||1|2|3|4||||||#00FF00",
        "I||1|2|3|4|logo.png",
        "BC128|cod|1|2|3|4|||||v",
        "DM|dm|1|2|||x||2|||| 12",
        "FOOTER SEZIONE||1|1|1|1",
        "HEADER SEZIONE||2|2|2|2",
        "FOOTER PAGINA||3|3|3|3",
    }));
    const TMxModelloPdf& m = *m_manager->ModelloPDF();
    EXPECT_EQ(m.DocumentoOrigine, 1);
    EXPECT_EQ(m.DocumentoUnitaMisura, 1);
    EXPECT_EQ(m.DocumentoScala, 2);
    const auto& hp = *m.headerPagina;
    // 1,5 × 2 = 3, and dy 4 × 2 = 8.
    EXPECT_EQ(hp.x, 3);
    EXPECT_EQ(hp.dy, 8);
    ASSERT_EQ(hp.listaIstruzioni.size(), 2u);
    // Read before the DOCUMENTO row: scale 0.
    EXPECT_EQ(hp.listaIstruzioni[0]->x, 0);
    const auto* t = dynamic_cast<const TMxModelloIstruzioneTestoHtmlPdf*>(hp.listaIstruzioni[1].get());
    ASSERT_TRUE(t);
    EXPECT_EQ(t->nomeCampo, "campo");
    EXPECT_EQ(t->x, 3);
    EXPECT_EQ(t->y, 0); // "1.5" does not parse
    EXPECT_EQ(t->dx, 20);
    // Size 9 is scaled to 18, while the font code 2 is not.
    EXPECT_EQ(t->dimensione, 18);
    EXPECT_EQ(t->font, 2);
    EXPECT_EQ(t->allineamento, "c");
    EXPECT_EQ(t->orientamento, "V");
    EXPECT_EQ(t->colore, "#FF0000");
    EXPECT_EQ(m.body->ncol, 1);
    // The body holds the line, box, image, Code 128 and Data Matrix rows in order; the empty
    // column count gives 1 column.
    ASSERT_EQ(m.body->listaIstruzioni.size(), 5u);
    const auto* dm = dynamic_cast<const TMxModelloIstruzioneDataMatrixPdf*>(m.body->listaIstruzioni[4].get());
    ASSERT_TRUE(dm);
    // The size 2 doubles to 4, and the symbol size " 12" parses despite its leading space.
    EXPECT_EQ(dm->dimensionePixel, 4);
    EXPECT_EQ(dm->symbolSize, 12);
    EXPECT_EQ(dm->valoreTemplate, "x");
    const auto* box = dynamic_cast<const TMxModelloIstruzioneBoxPdf*>(m.body->listaIstruzioni[1].get());
    ASSERT_TRUE(box);
    EXPECT_EQ(box->colore, "#00FF00");
    EXPECT_EQ(box->spessore, 1);
    EXPECT_EQ(m.footerSezione->x, 2);
    EXPECT_EQ(m.headerSezione->x, 4);
    EXPECT_EQ(m.footerPagina->y, 6);
    // The first row starts at the page header's scaled y 4 plus its scaled dy 8.
    EXPECT_EQ(m.yBloccoCorrente, 4 + 8);
    EXPECT_EQ(m.nPaginaCorrente, 1);
    EXPECT_EQ(m.nColCorrente, 1);
}

TEST_F(ManagerPdfTest, WithoutDocumentRowEverythingIsAtScaleZero)
{
    // With no DOCUMENTO row the scale stays 0, so every coordinate and size is zero.
    m_manager->setModello(modello({"HEADER PAGINA||10|10|10|10", "BODY||5|5|5|5|2", "T||1|1|1|1|x||10|4"}));
    const TMxModelloPdf& m = *m_manager->ModelloPDF();
    EXPECT_EQ(m.DocumentoOrigine, 0);
    EXPECT_EQ(m.DocumentoUnitaMisura, 0);
    EXPECT_EQ(m.DocumentoScala, 0);
    EXPECT_EQ(m.headerPagina->x, 0);
    EXPECT_EQ(m.body->dx, 0);
    // Bodies of zero height never reach the footer, so all five stay on page 1 and the file still
    // saves.
    for (int i = 0; i < 5; ++i)
        m_manager->writeBody({});
    EXPECT_EQ(m_qp->PageCount(), 1);
    salva();
}

TEST_F(ManagerPdfTest, MissingTemplateRaisesAFileError)
{
    try {
        // A template path that doesn't exist makes setModello throw TMxErroreFile.
        m_manager->setModello(m_dir.filePath("manca.txt"));
        FAIL() << "nessun errore";
    } catch (const TMxErroreFile& e) {
        EXPECT_TRUE(e.messaggio().startsWith("Impossibile aprire il file")) << e.what();
    }
}

TEST(ManagerPdfSenzaLibreriaTest, NoLibraryInstanceIsAnError)
{
    // The constructor rejects a null library instance with std::invalid_argument.
    EXPECT_THROW(TMxManagerPdf(nullptr, 0, 0, 0, 0), std::invalid_argument);
}

TEST_F(ManagerPdfTest, FontsColoursAndOrientation)
{
    // Font codes 0, 5 and 2 give Courier, Helvetica-Bold and Helvetica, as pdffonts reports below.
    // The last T row has no text, and the "Dueuno" row ends with empty columns.
    m_manager->setModello(modello({
        "DOCUMENTO|1|1|1",
        "FOOTER PAGINA||0|297|210|0",
        "BODY||0|0|210|290|1",
        "T||10|10|150|10|Corriere||12|0",
        "T||10|30|150|10|Grassetto||12|5",
        "T||10|50|150|10|Dueuno||12|2|||",
        "T||10|70|150|10|Rosso||40|5||#FF0000",
        "T||100|100|20|80|Verticale||14|4|Vertical",
        "B||10|200|40|20||||||00C000",
        "B||60|200|40|20",
        "T||10|250|100|10|||10|4",
    }));
    m_manager->writeBody({});
    const QString pdf = salva();
    // pdffonts lists the fonts the saved file uses; the trailing space tells "Helvetica " apart
    // from "Helvetica-Bold".
    const QString fonts = QString::fromUtf8(esegui("pdffonts", {pdf}).uscita);
    EXPECT_TRUE(fonts.contains("Courier ")) << fonts.toStdString();
    EXPECT_TRUE(fonts.contains("Helvetica-Bold")) << fonts.toStdString();
    EXPECT_TRUE(fonts.contains("Helvetica ")) << fonts.toStdString();
    EXPECT_FALSE(fonts.contains("Times")) << fonts.toStdString();

    const Immagine img = renderizzaRgb(pdf, 1, 72, m_dir.path());
    ASSERT_GT(img.larghezza, 0);
    // Samples one pixel of the 72 dpi rendering at a point given in millimetres.
    auto px = [&](double xmm, double ymm) {
        const int x = int(xmm * kPtPerMm), y = int(ymm * kPtPerMm);
        return std::array<int, 3>{img.r(x, y), img.g(x, y), img.b(x, y)};
    };
    // A box with a colour is filled with it, and "00C000" reads without '#'. A box without a
    // colour draws only its outline, so its inside stays white.
    EXPECT_EQ(px(30, 210), (std::array<int, 3>{0, 192, 0}));     // filled box
    EXPECT_EQ(px(80, 210), (std::array<int, 3>{255, 255, 255})); // outline only
    // Red text somewhere on its line.
    bool rosso = false;
    for (double x = 10; x < 60 && !rosso; x += 0.3) {
        for (double y = 70; y < 80 && !rosso; y += 0.3) {
            const auto c = px(x, y);
            rosso = c[0] > 200 && c[1] < 60 && c[2] < 60;
        }
    }
    EXPECT_TRUE(rosso);
    // Rotated text: taller than wide, inside its box.
    const Parola v = trovaParola(pdf, 1, "Verticale");
    ASSERT_FALSE(v.testo.isEmpty());
    // The 20 × 80 mm box at (100, 100) holds text rotated to run along its height, so the word's
    // extent is mostly vertical. It is checked against x 100 to 120 and y up to 180 mm, with a
    // little tolerance.
    EXPECT_GT(v.yMax - v.yMin, 3 * (v.xMax - v.xMin));
    EXPECT_GE(v.xMin / kPtPerMm, 98.5);
    EXPECT_LE(v.xMax / kPtPerMm, 120.5);
    EXPECT_LE(v.yMax / kPtPerMm, 180.5);
}

TEST_F(ManagerPdfTest, EmptyValuesDrawNothing)
{
    m_manager->setModello(modello({
        "DOCUMENTO|1|1|1",
        "FOOTER PAGINA||0|297|210|0",
        "BODY||0|0|210|290|1",
        "BC128|cod|10|10|80|20",
        "DM|dm|10|50|||||1|",
        "T|txt|10|100|80|20|||10|4",
        "I|img|10|150|80|20",
    }));
    // The barcode and Data Matrix get empty values, and the text and image fields get none at all.
    m_manager->writeBody({"cod=", "dm="});
    const QString pdf = salva();
    const Immagine img = renderizzaRgb(pdf, 1, 36, m_dir.path());
    ASSERT_GT(img.larghezza, 0);
    // rgb holds three bytes per pixel, so i / 3 is the pixel index; every byte must be white.
    for (std::size_t i = 0; i < img.rgb.size(); ++i)
        ASSERT_EQ(img.rgb[i], 255) << "pixel " << i / 3;
}

TEST_F(ManagerPdfTest, DirectDrawingUsesTheManagersFrame)
{
    // Origin bottom-left, millimetres: the frame's bottom-left corner is at (20, 30).
    m_qp->SetMeasurementUnits(1);
    // The arguments put the frame's left edge at x 20 and its top at y 130, with width 170 and
    // height 100, so its bottom edge is at 130 − 100 = 30.
    TMxManagerPdf frame(m_qp.get(), 20, 130, 170, 100);
    frame.setScale(2);
    frame.DrawRotatedTextBox(10, 40, 60, 10, 0, "Diretto", "l", 6, 4);
    frame.DrawHtmlText(10, 30, 60, "Uno  due", "l", 6, 0);
    frame.DrawMultiLineHtmlText(10, 15, 60, "Prima<br>Seconda", "c", 6, 4);
    const QString pdf = salva();
    const Parola d = trovaParola(pdf, 1, "Diretto");
    ASSERT_FALSE(d.testo.isEmpty());
    // The frame's left edge 20 plus 10 × scale 2 gives 40 mm.
    EXPECT_NEAR(d.xMin / kPtPerMm, 40, 0.8);
    // Top edge at y = 40 * 2 + 30 = 110 mm from the bottom, i.e. 187 mm from the top.
    EXPECT_NEAR(d.yMin / kPtPerMm, 297 - 110, 1.5);
    // Courier keeps both spaces (the second one a no-break space): 12 pt
    // Courier spaces are 7.2 points wide.
    const Parola uno = trovaParola(pdf, 1, "Uno");
    const Parola due = trovaParola(pdf, 1, "due");
    ASSERT_FALSE(uno.testo.isEmpty());
    ASSERT_FALSE(due.testo.isEmpty());
    // Size 6 at scale 2 is 12 pt, so two spaces span 2 × 7.2 = 14.4 points.
    EXPECT_NEAR(due.xMin - uno.xMax, 14.4, 0.5);
    const Parola prima = trovaParola(pdf, 1, "Prima");
    const Parola seconda = trovaParola(pdf, 1, "Seconda");
    ASSERT_FALSE(prima.testo.isEmpty());
    ASSERT_FALSE(seconda.testo.isEmpty());
    // Each piece 6 * 25.4 / 72 * 1.2 mm lower, times the scale.
    EXPECT_NEAR((seconda.yMin - prima.yMin) / kPtPerMm, 6 * 25.4 / 72 * 1.2 * 2, 0.3);
    // Centred in 120 mm from x = 40.
    EXPECT_NEAR((prima.xMin + prima.xMax) / 2 / kPtPerMm, 100, 1);
}

TEST(TestoHtmlTest, BuildsParagraphAndFont)
{
    struct Caso {
        QString testo, align;
        double size;
        QString colore, atteso;
    } casi[] = {
        {"a", "left", 10, "black", R"(<p align="left"><font size="10pt" color="#000000">a</font></p>)"},
        {"a", "c", 8.5, "red", R"(<p align="center"><font size="8.5pt" color="#FF0000">a</font></p>)"},
        {"a", "justify", 12, "darkGreen", R"(<p align="justified"><font size="12pt" color="#006400">a</font></p>)"},
        {"a", "r", 7, "green", R"(<p align="right"><font size="7pt" color="#00FF00">a</font></p>)"},
        {"a", "", 7, "blue", R"(<p align="left"><font size="7pt" color="#0000FF">a</font></p>)"},
        {"a", "x", 7, "Red", R"(<p align="left"><font size="7pt">a</font></p>)"},
        {"a", "C", 0.1 + 0.2, "", R"(<p align="left"><font size="0.3pt">a</font></p>)"},
    };
    for (const Caso& c : casi)
        EXPECT_EQ(TMxManagerPdf::TestoHtml(c.testo, c.align, c.size, c.colore), c.atteso);
}
