/*
 * Tests TMxPdf end to end. Each test draws through a fresh instance, saves the PDF into a
 * temporary folder and reads the file back with the helpers from strumentipdf.h: extracted text,
 * word boxes, page sizes, renders and barcode decoders. Every check is therefore on the written
 * output, not on the object's state. Font, size, units, origin, alignment and colours are set
 * before the calls that use them and apply to every later call. Most tests first switch to
 * top-left millimetres through millimetri(). Tests that need the default point coordinates create
 * their own instances.
 */
#include "documents/mxpdf.h"

#include "support/strumentipdf.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace StrumentiPdf;

namespace {

// Points per millimetre, about 2.835. Word boxes come back in points, and so do pixels of a 72 dpi
// render, so results are divided by this value before they are compared with the millimetre
// coordinates that were drawn.
constexpr double kPtPerMm = 72.0 / 25.4;

// Each test gets its own temporary folder and a new TMxPdf. The folder and everything saved in it
// are removed when the fixture is destroyed.
class PdfTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The ASSERTs in SetUp end the test before any call can go through a null m_qp.
        m_qp = TMxPdf::CreateAndLoadDLL();
        ASSERT_TRUE(m_qp);
    }
    QString salva(const QString& nome = QStringLiteral("out.pdf"))
    {
        const QString file = m_dir.filePath(nome);
        // An EXPECT, not an ASSERT: the path is returned even when saving fails, with the
        // library's last error text attached. Later reads of that path then fail on their own.
        EXPECT_EQ(m_qp->SaveToFile(file), 1) << m_qp->UltimoErrore().toStdString();
        return file;
    }
    // Top-left origin in millimetres, as the templates use.
    void millimetri()
    {
        m_qp->SetOrigin(1);
        m_qp->SetMeasurementUnits(1);
    }
    QTemporaryDir m_dir;
    std::unique_ptr<TMxPdf> m_qp;
};

} // namespace

// Each case selects a standard font, size and unit, then compares the measured width with the AFM
// widths. For example, "Hello" in Helvetica 12 is 2278 × 12 / 1000 = 27.336 points, 9.644 in unit
// 1 (millimetres) and 0.3797 in unit 2 (inches).
TEST_F(PdfTest, TextWidthsAreTheStandardMetrics)
{
    struct Caso {
        int font;
        double size;
        int unita;
        QString testo;
        double attesa;
    } casi[] = {
        // AFM: Helvetica H 722 e 556 l 222 o 556; Courier 600 for every character.
        {4, 12, 0, "Hello", (722 + 556 + 222 + 222 + 556) * 12 / 1000.0},
        {0, 10, 0, "Hello è", 7 * 600 * 10 / 1000.0},
        {1, 10, 0, "WWW", 3 * 600 * 10 / 1000.0},
        {5, 20, 0, "A", 722 * 20 / 1000.0},
        {4, 12, 0, "è", 556 * 12 / 1000.0},
        {4, 12, 1, "Hello", (722 + 556 + 222 + 222 + 556) * 12 / 1000.0 / kPtPerMm},
        {4, 12, 2, "Hello", (722 + 556 + 222 + 222 + 556) * 12 / 1000.0 / 72},
        {4, 12, 0, "", 0},
    };
    // The Courier case counts "è" and the space like any other character: 7 × 600 × 10 / 1000 = 42
    // points. An empty string measures 0 whatever the font.
    for (const Caso& c : casi) {
        // An ASSERT, so a font that cannot be selected stops the loop instead of measuring with
        // the font of the previous case.
        ASSERT_EQ(m_qp->SelectFont(m_qp->AddStandardFont(c.font)), 1);
        m_qp->SetTextSize(c.size);
        m_qp->SetMeasurementUnits(c.unita);
        EXPECT_DOUBLE_EQ(m_qp->GetTextWidth(c.testo), c.attesa) << c.testo.toStdString();
    }
}

TEST_F(PdfTest, InitialFontIsHelvetica12Points)
{
    // With no font, size or unit set, a new document measures in points with Helvetica 12, giving
    // the same 27.336 as the first case above.
    EXPECT_DOUBLE_EQ(m_qp->GetTextWidth("Hello"), (722 + 556 + 222 + 222 + 556) * 12 / 1000.0);
}

TEST_F(PdfTest, AccentedTextReadsBack)
{
    millimetri();
    // The phrase mixes accented letters, the en dash and the euro sign, all of them in WinAnsi, so
    // each standard font has to carry them by itself.
    const QString frase = QString::fromUtf8("Perché è già così: più città, Forlì – 10 €");
    for (int f : {0, 1, 4, 5}) {
        m_qp->SelectFont(m_qp->AddStandardFont(f));
        // The boxes start at 10 + f × 12 mm (10, 22, 58 and 70), so the four copies never share a
        // line.
        m_qp->DrawTextBox(10, 10 + f * 12, 190, 10, frase, 4);
    }
    const QString t = testo(salva());
    // The text must appear exactly four times, once per font, so no letter was dropped or replaced
    // in any of the fonts.
    EXPECT_EQ(t.count(frase), 4) << t.toStdString();
}

TEST_F(PdfTest, PagesCanBeDrawnInAnyOrder)
{
    millimetri();
    // A document starts with one page. NewPages(2) appends two more and selects the last one, so
    // the next drawing lands on page 3.
    m_qp->NewPages(2);
    EXPECT_EQ(m_qp->PageCount(), 3);
    EXPECT_EQ(m_qp->SelectedPage(), 3);
    m_qp->DrawTextBox(10, 10, 100, 10, "terza", 0);
    EXPECT_EQ(m_qp->SelectPage(1), 1);
    m_qp->DrawTextBox(10, 10, 100, 10, "prima", 0);
    // Page numbers start at 1. Both 4 and 0 are outside a three-page document: they return 0 and
    // leave page 1 selected.
    EXPECT_EQ(m_qp->SelectPage(4), 0);
    EXPECT_EQ(m_qp->SelectPage(0), 0);
    EXPECT_EQ(m_qp->SelectedPage(), 1);
    m_qp->SelectPage(2);
    m_qp->DrawTextBox(10, 10, 100, 10, "seconda", 0);
    m_qp->SelectPage(3);
    // Going back to page 3 adds to what is already there. At y 20 the word sits below "terza", so
    // the page reads "terza ancora".
    m_qp->DrawTextBox(10, 20, 100, 10, "ancora", 0);
    const QString pdf = salva();
    EXPECT_EQ(testo(pdf, 1).simplified(), "prima");
    EXPECT_EQ(testo(pdf, 2).simplified(), "seconda");
    EXPECT_EQ(testo(pdf, 3).simplified(), "terza ancora");
}

TEST_F(PdfTest, PageSizeAppliesToCurrentAndLaterPages)
{
    // A known name returns 1 and resizes the current page. The page appended next takes the same
    // size.
    EXPECT_EQ(m_qp->SetPageSize("A4 Landscape"), 1);
    m_qp->NewPages(1);
    // An unknown name returns 0 and changes nothing, so page 2 stays landscape A4, 841.89 ×
    // 595.276 points.
    EXPECT_EQ(m_qp->SetPageSize("B7"), 0);
    const QString pdf = salva();
    EXPECT_EQ(dimensionePagina(pdf), "841.89 x 595.276");
    // dimensionePagina looks at the first page, so pdfinfo with -f 2 -l 2 checks the second one.
    const auto e = esegui("pdfinfo", {"-f", "2", "-l", "2", pdf});
    EXPECT_TRUE(QString::fromUtf8(e.uscita).contains("841.89 x 595.276")) << e.uscita.toStdString();
}

// A 50 × 30 box at (100, 200), in the default point units, is drawn under each origin on a 595 ×
// 842 page. The page is rendered at 72 dpi, so one pixel is one point, and the top-left dark pixel
// shows the corner the box was measured from.
TEST_F(PdfTest, OriginsPlaceTheSameBoxInEachCorner)
{
    struct Caso {
        int origine;
        double xPt, yPt; // expected top-left of the box from the page's top-left, points
    } casi[] = {
        {0, 100, 842 - 200}, // y up: the box hangs down from y = 200
        {1, 100, 200},
        {2, 595 - 100 - 50, 200},
        {3, 595 - 100 - 50, 842 - 200},
    };
    for (const Caso& c : casi) {
        // A new instance per case, so neither the previous origin nor the previous box carries
        // over.
        auto qp = TMxPdf::CreateAndLoadDLL();
        qp->SetOrigin(c.origine);
        qp->DrawBox(100, 200, 50, 30, 1);
        const QString pdf = m_dir.filePath(QStringLiteral("o%1.pdf").arg(c.origine));
        ASSERT_EQ(qp->SaveToFile(pdf), 1);
        const Immagine img = renderizzaRgb(pdf, 1, 72, m_dir.path());
        ASSERT_GT(img.larghezza, 0);
        // 10000 is larger than any pixel coordinate, so a case that drew nothing fails the
        // comparison below.
        int minX = 10000, minY = 10000;
        for (int y = 0; y < img.altezza; ++y)
            for (int x = 0; x < img.larghezza; ++x)
                if (img.r(x, y) < 128) {
                    minX = std::min(minX, x);
                    minY = std::min(minY, y);
                }
        // 1.5 points of tolerance for anti-aliased edges and rounding.
        EXPECT_NEAR(minX, c.xPt, 1.5) << c.origine;
        EXPECT_NEAR(minY, c.yPt, 1.5) << c.origine;
    }
}

TEST_F(PdfTest, TextBoxWrapsAndAligns)
{
    millimetri();
    m_qp->SetTextSize(12);
    // Option 4 wraps inside the 40 mm width, from 10 to 50 mm. No word may end past 50.2 mm, and
    // "sette" must lie on a later line than "uno".
    m_qp->DrawTextBox(10, 10, 40, 40, "uno due tre quattro cinque sei sette", 4);
    // Alignment 2 is right, 1 is centre and 0 is left. The checks below expect "destra" to end at
    // 100 + 80 = 180 mm and "centro" to be centred on 140 mm. Alignment is reset to 0 so the later
    // boxes start at their left edge.
    m_qp->SetTextAlign(2);
    m_qp->DrawTextBox(100, 10, 80, 10, "destra", 0);
    m_qp->SetTextAlign(1);
    m_qp->DrawTextBox(100, 30, 80, 10, "centro", 0);
    m_qp->SetTextAlign(0);
    // Without the wrap option the line stays whole.
    m_qp->DrawTextBox(10, 100, 20, 10, "senza ritorno a capo", 0);
    // A box one line high shows only the first line, and says with an
    // ellipsis that the text goes on.
    m_qp->DrawTextBox(10, 150, 15, 5, "visibile nascosta", 4);
    // The 15 mm box shortens the word to "visibil…" so that the ellipsis fits. The 25 mm box keeps
    // "visibile…", and in neither box is the second word drawn.
    m_qp->DrawTextBox(10, 170, 25, 5, "visibile nascosta", 4);
    // A word wider than the box starts on the line it comes to.
    m_qp->DrawTextBox(10, 190, 40, 20, "Rif. PS-2026-ORDINE-000123456789-ABCDEFGHIJKLMNOP", 4);
    const QString pdf = salva();
    // The whole word list of page 1, used below to rebuild the long reference from its pieces.
    std::vector<Parola> ps = parole(pdf, 1);
    // trova returns a Parola with empty text when the word is not on the page, which is how the
    // tests express "absent".
    auto trova = [&](const QString& t) { return trovaParola(pdf, 1, t); };
    for (const QString t : {"uno", "due", "tre", "quattro", "cinque", "sei", "sette"}) {
        const Parola p = trova(t);
        ASSERT_FALSE(p.testo.isEmpty()) << t.toStdString();
        EXPECT_LE(p.xMax / kPtPerMm, 50.2) << t.toStdString();
    }
    EXPECT_GT(trova("sette").yMin, trova("uno").yMin + 10);
    EXPECT_NEAR(trova("destra").xMax / kPtPerMm, 180, 0.5);
    const Parola c = trova("centro");
    EXPECT_NEAR((c.xMin + c.xMax) / 2 / kPtPerMm, 140, 0.5);
    // Without wrapping, "capo" runs past 40 mm although the box ends at 30 mm.
    EXPECT_GT(trova("capo").xMax / kPtPerMm, 40);
    EXPECT_FALSE(trova(QStringLiteral("visibile…")).testo.isEmpty()) << "the whole word and the ellipsis";
    EXPECT_FALSE(trova(QStringLiteral("visibil…")).testo.isEmpty()) << "a narrower box shortens the word for the ellipsis";
    EXPECT_TRUE(trova("nascosta").testo.isEmpty());
    EXPECT_TRUE(trova("visibile").testo.isEmpty()) << "never a cut text without the ellipsis";
    const Parola rif = trova("Rif.");
    ASSERT_FALSE(rif.testo.isEmpty());
    QString riferimento;
    bool sullaRigaDiRif = false;
    // Collects every word from the top of "Rif." down through the 20 mm box height, leaving out
    // "Rif." itself. Joined without spaces they must give back the reference, so the long word is
    // split across lines without losing a character. At least one piece must start on the line of
    // "Rif.", within 0.5 points.
    for (const Parola& p : ps) {
        if (p.yMin < rif.yMin - 1 || p.yMin >= rif.yMin + 20 * kPtPerMm || p.testo == u"Rif.")
            continue;
        riferimento += p.testo;
        sullaRigaDiRif = sullaRigaDiRif || std::abs(p.yMin - rif.yMin) < 0.5;
    }
    EXPECT_EQ(riferimento, QStringLiteral("PS-2026-ORDINE-000123456789-ABCDEFGHIJKLMNOP"));
    EXPECT_TRUE(sullaRigaDiRif) << "it starts on the line of \"Rif.\"";
}

// A word with letters that WinAnsi cannot encode is drawn whole with the
// TrueType font of the templates, in text boxes and HTML text alike, and
// measured with it; the other words keep their standard font.
TEST_F(PdfTest, LettersOutsideWinAnsiPrintAsTheyAre)
{
    // The TrueType font is looked up in the templates folder, so the variable points at the source
    // tree for this test and is removed at its end.
    qputenv("CORVANE_TEMPLATES_DIR", CORVANE_TEMPLATES_SOURCE_DIR);
    millimetri();
    m_qp->SetTextSize(11);
    // "Łódź" and "Ōsaka" contain letters WinAnsi lacks, while "Ørsted" does not. Each word is
    // handled on its own, so only the first and last take the TrueType font.
    m_qp->DrawTextBox(10, 10, 120, 10, QStringLiteral("Łódź Ørsted Ōsaka"), 4);
    m_qp->SelectFont(m_qp->AddStandardFont(1));
    // With standard font 1 selected, "Πάτρα" needs the bold TrueType face and "Kraków" stays in
    // the standard font. pdffonts must then list both DejaVuSans-Bold and Courier-Bold.
    m_qp->DrawTextBox(10, 30, 120, 10, QStringLiteral("Πάτρα Kraków"), 4);
    const double larghezza = m_qp->GetTextWidth(QStringLiteral("Łódź"));
    EXPECT_GT(larghezza, 0);
    // The same word with '?' in place of the outside letters must measure differently. This shows
    // GetTextWidth uses the TrueType widths for such a word, just as drawing does.
    EXPECT_NE(larghezza, m_qp->GetTextWidth(QStringLiteral("?ód?"))) << "measured with the font it is drawn with";
    m_qp->SetHTMLNormalFont(QStringLiteral("Default"), m_qp->AddStandardFont(4));
    // HTML text follows the same per-word rule: "Щецин" and "Łódź" take the TrueType font, and the
    // other words take the HTML normal font, Helvetica.
    m_qp->DrawHTMLTextBox(10, 50, 120, 20, QStringLiteral("<p align=\"left\"><font size=\"10pt\">Città di Щецин e Łódź</font></p>"));
    const QString pdf = salva();
    QStringList lette;
    // The words read back in page order and joined with single spaces must match the text as
    // written, so no letter came out as a replacement character.
    for (const Parola& p : parole(pdf, 1))
        lette << p.testo;
    EXPECT_EQ(lette.join(u' ').toStdString(), "Łódź Ørsted Ōsaka Πάτρα Kraków Città di Щецин e Łódź");
    const QString font = QString::fromUtf8(StrumentiPdf::esegui(QStringLiteral("pdffonts"), {pdf}).uscita);
    EXPECT_TRUE(font.contains(QLatin1String("DejaVuSans,Book")) && font.contains(QLatin1String("DejaVuSans-Bold")))
        << font.toStdString();
    // The trailing space in "Helvetica " requires the plain Helvetica row, not just a longer name
    // that starts with it.
    EXPECT_TRUE(font.contains(QLatin1String("Helvetica ")) && font.contains(QLatin1String("Courier-Bold")))
        << font.toStdString();
    qunsetenv("CORVANE_TEMPLATES_DIR");
}

TEST_F(PdfTest, LinesBoxesAndColours)
{
    millimetri();
    // Line width 1 is 1 mm in these units, so sampling the blue line on its centre at y 10 mm
    // stays inside it.
    m_qp->SetLineWidth(1);
    m_qp->SetLineColor(0, 0, 1);
    m_qp->DrawLine(10, 10, 100, 10);
    m_qp->SetFillColor(1, 0, 0);
    // Colour components run from 0 to 1 and render as 0 or 255 per channel. Style 1 fills with the
    // fill colour. Style 0 only strokes, so its inside stays white and its top edge is black.
    // Style 2 fills green and strokes black.
    m_qp->DrawBox(10, 20, 50, 20, 1);
    m_qp->SetLineColor(0, 0, 0);
    m_qp->DrawBox(70, 20, 50, 20, 0);
    m_qp->SetFillColor(0, 1, 0);
    m_qp->DrawBox(130, 20, 50, 20, 2);
    const Immagine img = renderizzaRgb(salva(), 1, 72, m_dir.path());
    ASSERT_GT(img.larghezza, 0);
    auto px = [&](double xmm, double ymm) {
        // Millimetres to the 72 dpi pixel, truncating: (50, 10) mm gives pixel (141, 28).
        const int x = int(xmm * kPtPerMm), y = int(ymm * kPtPerMm);
        return std::array<int, 3>{img.r(x, y), img.g(x, y), img.b(x, y)};
    };
    EXPECT_EQ(px(50, 10), (std::array<int, 3>{0, 0, 255}));
    EXPECT_EQ(px(35, 30), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(px(95, 30), (std::array<int, 3>{255, 255, 255}));
    // y 20 mm is the top edge of the second box, so this sample lands on the stroked outline.
    EXPECT_EQ(px(95, 20), (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(px(155, 30), (std::array<int, 3>{0, 255, 0}));
    EXPECT_EQ(px(155, 20), (std::array<int, 3>{0, 0, 0}));
}

TEST_F(PdfTest, ImagesAreFittedAndCentred)
{
    // A JPEG made from a blue page by poppler itself.
    auto blu = TMxPdf::CreateAndLoadDLL();
    // This instance keeps the y-up origin, so a box at y 842 hanging down 842 points covers the
    // whole 595 × 842 page in blue.
    blu->SetFillColor(0, 0, 1);
    blu->DrawBox(0, 842, 595, 842, 1);
    const QString pdfBlu = m_dir.filePath("blu.pdf");
    ASSERT_EQ(blu->SaveToFile(pdfBlu), 1);
    // pdftoppm at 10 dpi with -singlefile writes blu.jpg, a small JPEG with the proportions of the
    // portrait page.
    esegui("pdftoppm", {"-jpeg", "-r", "10", "-singlefile", pdfBlu, m_dir.filePath("blu")});
    const QString jpeg = m_dir.filePath("blu.jpg");
    ASSERT_TRUE(QFile::exists(jpeg));

    millimetri();
    const QString png = QStringLiteral(CORVANE_FIXTURES_DIR "/rosso_40x20.png");
    ASSERT_EQ(m_qp->AddImageFromFile(png, 0), 1);
    // A 2:1 image in a 100 x 100 box: 100 x 50, centred vertically.
    m_qp->FitImage(10, 10, 100, 100, 1, 1, 0);
    ASSERT_EQ(m_qp->AddImageFromFile(jpeg, 0), 1);
    // An A4-shaped image in an 80 × 40 mm box is 40 mm high and about 40 × 210 / 297 ≈ 28.3 mm
    // wide. Centred, it spans about 145.9 to 174.1 mm, so 160 mm falls inside and 125 mm outside.
    m_qp->FitImage(120, 10, 80, 40, 1, 1, 0);
    // A missing file leaves its element out and clears the chosen image.
    EXPECT_EQ(m_qp->AddImageFromFile(m_dir.filePath("manca.png"), 0), 0);
    // After the failed add no image is chosen, so FitImage returns 0 and draws nothing. The white
    // sample at (60, 200) confirms this.
    EXPECT_EQ(m_qp->FitImage(10, 150, 100, 100, 1, 1, 0), 0);
    const QString pdf = salva();
    const Immagine img = renderizzaRgb(pdf, 1, 72, m_dir.path());
    ASSERT_GT(img.larghezza, 0);
    auto px = [&](double xmm, double ymm) {
        const int x = int(xmm * kPtPerMm), y = int(ymm * kPtPerMm);
        return std::array<int, 3>{img.r(x, y), img.g(x, y), img.b(x, y)};
    };
    // The red image fills 35 to 85 mm vertically. Rows 37 and 33 straddle its top edge, row 87
    // lies below its bottom, and x 12 mm is just inside its left edge at 10 mm.
    EXPECT_EQ(px(60, 60), (std::array<int, 3>{230, 20, 20}));
    EXPECT_EQ(px(60, 37), (std::array<int, 3>{230, 20, 20}));
    EXPECT_EQ(px(60, 33), (std::array<int, 3>{255, 255, 255}));
    EXPECT_EQ(px(60, 87), (std::array<int, 3>{255, 255, 255}));
    EXPECT_EQ(px(12, 60), (std::array<int, 3>{230, 20, 20}));
    // The portrait JPEG (A4 shape) in a landscape box: full height, centred.
    const auto centro = px(160, 30);
    // JPEG compression shifts the colour, so the centre is only required to be mostly blue.
    EXPECT_LT(centro[0], 40);
    EXPECT_GT(centro[2], 200);
    EXPECT_EQ(px(125, 30), (std::array<int, 3>{255, 255, 255}));
    EXPECT_EQ(px(60, 200), (std::array<int, 3>{255, 255, 255}));
    // One image object however often the same file is added.
    const QList<QByteArray> righe = esegui("pdfimages", {"-list", pdf}).uscita.split('\n');
    // pdfimages -list prints one row per image object. Exactly two rows must start with page
    // number 1: one for the PNG and one for the JPEG.
    EXPECT_EQ(std::count_if(righe.begin(), righe.end(), [](const QByteArray& r) { return r.trimmed().startsWith("1 "); }), 2);
}

TEST_F(PdfTest, Code128FillsItsBox)
{
    millimetri();
    ASSERT_EQ(m_qp->DrawBarcode(20, 20, 100, 30, "CV-2024/0001", 3, 0), 1);
    // Empty text and barcode type 99 each return 0 and draw nothing, so the page holds a single
    // symbol.
    EXPECT_EQ(m_qp->DrawBarcode(20, 80, 100, 30, "", 3, 0), 0);
    EXPECT_EQ(m_qp->DrawBarcode(20, 80, 100, 30, "x", 99, 0), 0);
    const QString pdf = salva();
    // A 200 dpi render for zbar, which reports the symbology followed by the decoded text.
    EXPECT_EQ(codiciZbar(renderizza(pdf, 1, 200, m_dir.path())), QStringList{"CODE-128:CV-2024/0001"});
    const Immagine img = renderizzaRgb(pdf, 1, 72, m_dir.path());
    int minX = 10000, maxX = 0, minY = 10000, maxY = 0;
    for (int y = 0; y < img.altezza; ++y)
        for (int x = 0; x < img.larghezza; ++x)
            if (img.r(x, y) < 128) {
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                minY = std::min(minY, y), maxY = std::max(maxY, y);
            }
    EXPECT_NEAR(minX / kPtPerMm, 20, 0.5);
    // maxX + 1 is the right edge of the last dark pixel. With it, the bars span the whole box, 20
    // to 120 mm wide and 20 to 50 mm high, within half a millimetre.
    EXPECT_NEAR((maxX + 1) / kPtPerMm, 120, 0.5);
    EXPECT_NEAR(minY / kPtPerMm, 20, 0.5);
    EXPECT_NEAR((maxY + 1) / kPtPerMm, 50, 0.5);
}

TEST_F(PdfTest, DataMatrixSizesAndText)
{
    millimetri();
    struct Caso {
        int symbolSize;
        int moduli; // modules per side
    } casi[] = {{0, 20}, {5, 18}, {10, 32}};
    const QString dati = QString::fromUtf8("Perché 1234");
    double y = 10;
    for (const Caso& c : casi) {
        ASSERT_EQ(m_qp->DrawDataMatrixSymbol(20, y, 1, dati, 1, c.symbolSize, 0), 1);
        y += c.moduli + 10;
    }
    // Empty data returns 0 and draws nothing.
    EXPECT_EQ(m_qp->DrawDataMatrixSymbol(20, y, 1, "", 1, 0, 0), 0);
    // A text too long for the size asked for is refused, not drawn wrong.
    EXPECT_EQ(m_qp->DrawDataMatrixSymbol(120, 10, 1, QString(200, u'x'), 1, 1, 0), 0);
    const QString pdf = salva();
    // Exactly three symbols must decode, each back to the same accented text.
    const QStringList letti = codiciDataMatrix(renderizza(pdf, 1, 150, m_dir.path()), 3);
    EXPECT_EQ(letti, (QStringList{dati, dati, dati}));
    const Immagine img = renderizzaRgb(pdf, 1, 72, m_dir.path());
    // The third code reserves 32 modules of 1 mm (x 20..52 mm, y 68..100 mm);
    // the text needs a far smaller square, drawn in the middle of it.
    int minX = img.larghezza, maxX = 0, minY = img.altezza, maxY = 0;
    // Rows from 64 to 104 mm cover the third code's 68 to 100 mm with 4 mm to spare. The second
    // code ends at 40 + 18 = 58 mm, outside the scan.
    for (int yy = int(64 * kPtPerMm); yy < int(104 * kPtPerMm); ++yy)
        for (int x = 0; x < img.larghezza; ++x)
            if (img.r(x, yy) < 128) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, yy);
                maxY = std::max(maxY, yy);
            }
    const double lato = (maxX + 1 - minX) / kPtPerMm;
    EXPECT_LT(lato, 20);
    EXPECT_NEAR((maxY + 1 - minY) / kPtPerMm, lato, 0.6);
    // The centre must be 20 + 16 = 36 mm across and 68 + 16 = 84 mm down, so the smaller square
    // sits in the middle of the 32 mm one reserved.
    EXPECT_NEAR((minX + maxX + 1) / 2.0 / kPtPerMm, 36, 0.6);
    EXPECT_NEAR((minY + maxY + 1) / 2.0 / kPtPerMm, 84, 0.6);
}

TEST_F(PdfTest, HtmlTextSubset)
{
    millimetri();
    // Courier is selected for plain text while the HTML normal font is standard font 4. The
    // pdffonts check at the end finds no Courier, so HTML text does not use the selected font.
    m_qp->SelectFont(m_qp->AddStandardFont(0));
    m_qp->SetHTMLNormalFont("Default", m_qp->AddStandardFont(4));
    // DrawHTMLText returns the height it used, in millimetres here. Three lines of 10 pt text over
    // two paragraphs take more than 10 mm.
    const double h = m_qp->DrawHTMLText(10, 10, 190,
        R"(<p align="left"><font size="10pt" color="#FF0000">Rosso&nbsp;&nbsp;vivo</font> e &amp; nero<br>a capo</p>)"
        R"(<p align="right"><font size="10pt">destra</font></p>)");
    EXPECT_GT(h, 10);
    // The 5 mm box holds only the first line, yet the call still returns 1. "prima" is drawn and
    // "terza" is not.
    EXPECT_EQ(m_qp->DrawHTMLTextBox(10, 100, 190, 5, "<p>prima<br>seconda<br>terza</p>"), 1);
    const QString pdf = salva();
    // &nbsp; and &amp; are decoded, and simplified() folds the run of spaces before "vivo".
    EXPECT_TRUE(testo(pdf).simplified().contains("Rosso vivo e & nero"));
    // Two no-break spaces of 10 pt Helvetica: 5.56 points.
    EXPECT_NEAR(trovaParola(pdf, 1, "vivo").xMin - trovaParola(pdf, 1, "Rosso").xMax, 5.56, 0.3);
    const Parola capo = trovaParola(pdf, 1, "capo");
    const Parola rosso = trovaParola(pdf, 1, "Rosso");
    // <br> starts a new line, so "capo" lies more than 2 points below "Rosso".
    EXPECT_GT(capo.yMin, rosso.yMin + 2);
    // The right-aligned paragraph ends at 10 + 190 = 200 mm.
    EXPECT_NEAR(trovaParola(pdf, 1, "destra").xMax / kPtPerMm, 200, 0.5);
    EXPECT_FALSE(trovaParola(pdf, 1, "prima").testo.isEmpty());
    EXPECT_TRUE(trovaParola(pdf, 1, "terza").testo.isEmpty());
    // Helvetica, not the selected Courier.
    const QString fonts = QString::fromUtf8(esegui("pdffonts", {pdf}).uscita);
    EXPECT_FALSE(fonts.contains("Courier"));
}

TEST_F(PdfTest, OutputIsCompressed)
{
    millimetri();
    for (int i = 0; i < 50; ++i)
        m_qp->DrawTextBox(10, 10 + i * 5, 190, 5, "Testo ripetuto per la compressione", 0);
    QFile f(salva());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray dati = f.readAll();
    // Fifty copies of one line. With Flate compression the phrase never appears as plain bytes,
    // and the file stays under 4000 bytes.
    EXPECT_TRUE(dati.contains("/FlateDecode"));
    EXPECT_FALSE(dati.contains("ripetuto"));
    EXPECT_LT(dati.size(), 4000);
}

TEST_F(PdfTest, SavingToAnUnwritablePlaceFails)
{
    // The folder "manca" does not exist, so saving returns 0 and UltimoErrore holds a message.
    EXPECT_EQ(m_qp->SaveToFile(m_dir.filePath("manca/x.pdf")), 0);
    EXPECT_FALSE(m_qp->UltimoErrore().isEmpty());
    // The document is still usable afterwards.
    EXPECT_EQ(m_qp->DrawTextBox(10, 10, 100, 10, "dopo", 0), 1);
    EXPECT_TRUE(testo(salva()).contains("dopo"));
}

// A plain TEST rather than the fixture, whose SetUp requires a loaded library. The simulation is
// switched on through a static call and switched off again so that later tests can load. While it
// is on, both CreateAndLoadDLL and MetricaStandard return null.
TEST(PdfCaricamentoTest, NoInstanceWhenTheLibraryCannotLoad)
{
    TMxPdf::SimulaLibreriaNonDisponibile(true);
    EXPECT_EQ(TMxPdf::CreateAndLoadDLL(), nullptr);
    EXPECT_EQ(TMxPdf::MetricaStandard(4), nullptr);
    TMxPdf::SimulaLibreriaNonDisponibile(false);
    EXPECT_NE(TMxPdf::CreateAndLoadDLL(), nullptr);
}
