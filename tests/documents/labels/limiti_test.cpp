// Labels and manifests of orders at the limits, read back the way a courier's
// scanner and driver read them: every label is cropped to its own area, every
// barcode on it must decode to that parcel's value, and every text must stay
// whole inside its box without touching another. PDF texts are read with their
// word boxes from the text layer; ZPL labels are rendered offline and the
// pixels of every field compared with the box the template gives it.

#include "documents/etichettezpl.h"
#include "documents/manifest.h"
#include "documents/mxmodellopdf.h"
#include "documents/sdautil.h"
#include "documents/stampalabelclient.h"
#include "documents/trfilemodellodocumentopdf.h"
#include "foundation/formato.h"
#include "ordinilimite.h"
#include "support/strumentipdf.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

constexpr double kMmPerPt = 25.4 / 72;
constexpr int kDpi = 300;

// An axis-aligned rectangle using one unit throughout (millimetres for PDF layouts), with x0, y0
// the near corner and x1, y1 the far corner.
struct Box {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool interseca(const Box& o) const
    {
        // Overlap is strict: the 1e-6 margin means two boxes that only share an edge, such as rows
        // stacked exactly one under the other, count as apart.
        constexpr double e = 1e-6;
        return x0 < o.x1 - e && o.x0 < x1 - e && y0 < o.y1 - e && o.y0 < y1 - e;
    }
    // True when o lies inside this box widened by tolX on each side and by tolY above and below;
    // zero tolerances demand exact containment.
    bool contiene(const Box& o, double tolX, double tolY) const
    {
        return o.x0 >= x0 - tolX && o.x1 <= x1 + tolX && o.y0 >= y0 - tolY && o.y1 <= y1 + tolY;
    }
    std::string testo() const
    {
        // Used only to describe boxes in failure messages.
        return QStringLiteral("[%1,%2 - %3,%4]").arg(x0).arg(y0).arg(x1).arg(y1).toStdString();
    }
};

// One block of a PDF template with its rows, in millimetres from the block's origin.
struct Riga {
    // tipo is the row kind from the template (T, L, B, I, BC128, DM); campo and testo are the
    // field code and literal text that risolvi turns into the shown value.
    QString tipo, campo, testo;
    // For DM rows, size is the side of one module; the test multiplies it by the module count to
    // get the square.
    double x, y, dx, dy, size;
    // Symbol-size code of a DataMatrix row, turned into a module count by moduliDataMatrix.
    int symbolSize;
};
struct Blocco {
    // The block's own frame from its heading row; its rows are placed relative to its origin.
    double x = 0, y = 0, dx = 0, dy = 0;
    std::vector<Riga> righe;
};
// Reads the template from the source tree, not from CORVANE_TEMPLATES_DIR, and groups each row
// under the block heading that last preceded it; rows before any heading fall into HEADER PAGINA.
std::map<QString, Blocco> leggiModello(const QString& nome)
{
    TTrFileModelloDocumentoPdf file;
    file.LoadFromFile(QStringLiteral(CORVANE_TEMPLATES_SOURCE_DIR "/") + nome);
    std::map<QString, Blocco> blocchi;
    QString corrente = QStringLiteral("HEADER PAGINA");
    // A row naming one of these starts a block: its coordinates become the block's frame and its
    // row list is emptied, so a block named twice keeps only the rows after its last heading.
    static const QStringList kBlocchi = {"HEADER PAGINA", "FOOTER PAGINA", "HEADER SEZIONE", "FOOTER SEZIONE", "BODY",
                                         "HEADER BODY"};
    for (const auto& r : file.righeList) {
        if (kBlocchi.contains(r->c000_TipoCampo)) {
            corrente = r->c000_TipoCampo;
            blocchi[corrente] = {r->c002_x_asDouble, r->c003_y_asDouble, r->c004_dx_asDouble, r->c005_dy_asDouble, {}};
        } else if (QStringList{"T", "L", "B", "I", "BC128", "DM"}.contains(r->c000_TipoCampo)) {
            blocchi[corrente].righe.push_back({r->c000_TipoCampo, r->c001_CodiceCampo, r->c006_testo, r->c002_x_asDouble,
                                               r->c003_y_asDouble, r->c004_dx_asDouble, r->c005_dy_asDouble,
                                               r->c008_size_asDouble, r->c012_symbolSize_asInteger});
        }
    }
    return blocchi;
}

// Lets the engine's own instruction compute the text, so placeholders and page-number fields
// resolve exactly as they do in the document.
QString risolvi(const Riga& r, const QStringList& valori, int pagina, int pagine)
{
    TMxModelloIstruzioneTestoHtmlPdf t;
    t.nomeCampo = r.campo;
    t.valoreTemplate = r.testo;
    t.risolviValore(valori, pagina, pagine);
    return t.valore;
}

// The side of a square DataMatrix of the given symbol-size code.
int moduliDataMatrix(int symbolSize)
{
    // Indexed directly by the code from 1 to 24, with index 0 as a filler; code 18, for example,
    // reads 80.
    static const int lati[] = {0, 10, 12, 14, 16, 18, 20, 22, 24, 26, 32, 36, 40, 44, 48, 52, 64, 72, 80, 88, 96, 104, 120, 132, 144};
    // Codes outside 1..24 give 0, which fails the 80-module minimum the A4 test asserts.
    return symbolSize >= 1 && symbolSize <= 24 ? lati[symbolSize] : 0;
}

// A text box expected on a page, with the text it must show whole.
struct Campo {
    Box box;
    QString valore;
    QString nome;
};

// Every word on the page inside `area` belongs to exactly one text box and lies
// inside it; the words of each box, in reading order, are its whole value.
void verificaTesti(const QString& pdf, int pagina, const Box& area, const std::vector<Campo>& campi, const QString& dove)
{
    // The words found for each box, filled in page order and sorted into reading order below.
    std::vector<std::vector<StrumentiPdf::Parola>> perCampo(campi.size());
    for (const StrumentiPdf::Parola& p : StrumentiPdf::parole(pdf, pagina)) {
        // The text layer gives word boxes in points; they are turned into millimetres to match the
        // template.
        const Box w{p.xMin * kMmPerPt, p.yMin * kMmPerPt, p.xMax * kMmPerPt, p.yMax * kMmPerPt};
        // A word is assigned by its centre, so a word spilling past an edge is still matched to
        // its box and then reported by the containment check.
        const double cx = (w.x0 + w.x1) / 2, cy = (w.y0 + w.y1) / 2;
        // Words whose centre lies outside this area belong to other labels on the same page and
        // are left to their own call.
        if (cx < area.x0 || cx > area.x1 || cy < area.y0 || cy > area.y1)
            continue;
        int trovato = -1;
        for (size_t i = 0; i < campi.size(); ++i) {
            const Box& b = campi[i].box;
            if (cx >= b.x0 && cx <= b.x1 && cy >= b.y0 && cy <= b.y1) {
                // A centre inside two boxes means those template boxes overlap at that point.
                EXPECT_EQ(trovato, -1) << dove.toStdString() << ": \"" << p.testo.toStdString() << "\" in two boxes";
                trovato = int(i);
            }
        }
        if (trovato < 0) {
            ADD_FAILURE() << dove.toStdString() << ": \"" << p.testo.toStdString() << "\" outside every box at "
                          << w.testo();
            continue;
        }
        // Tolerances are 0.3 mm sideways and 0.6 mm up and down; a word beyond them fails even
        // though its centre lies inside the box.
        EXPECT_TRUE(campi[size_t(trovato)].box.contiene(w, 0.3, 0.6))
            << dove.toStdString() << ": \"" << p.testo.toStdString() << "\" leaves its box "
            << campi[size_t(trovato)].nome.toStdString() << " " << campi[size_t(trovato)].box.testo() << " at " << w.testo();
        perCampo[size_t(trovato)].push_back(p);
    }
    for (size_t i = 0; i < campi.size(); ++i) {
        auto& parole = perCampo[i];
        // Sorting works in points, not millimetres: centres more than 1.5 pt apart vertically are
        // on different lines, ordered top to bottom, and closer ones are one line, ordered left to
        // right.
        std::sort(parole.begin(), parole.end(), [](const auto& a, const auto& b) {
            const double ya = (a.yMin + a.yMax) / 2, yb = (b.yMin + b.yMax) / 2;
            return std::abs(ya - yb) > 1.5 ? ya < yb : a.xMin < b.xMin;
        });
        QStringList testo;
        for (const auto& p : parole)
            testo << p.testo;
        // A word longer than its box is broken over two lines: compared without blanks.
        auto senzaSpazi = [](const QString& t) {
            QString out;
            for (const QChar c : t)
                if (!c.isSpace())
                    out.append(c);
            return out.toStdString();
        };
        // A box that received no words is compared as an empty string, so an empty value passes
        // and a text that never appeared fails.
        EXPECT_EQ(senzaSpazi(testo.join(QString())), senzaSpazi(campi[i].valore))
            << dove.toStdString() << ", box " << campi[i].nome.toStdString() << " " << campi[i].box.testo();
    }
}

// The page area rendered alone at kDpi.
QString ritaglia(const QString& pdf, int pagina, const Box& area, const QString& png)
{
    // Pixels per millimetre, about 11.81 at 300 dpi; a crop starting at 105 mm therefore starts at
    // pixel 1240.
    const double px = kDpi / 25.4;
    // pdftoppm with -singlefile appends .png to the base name, so png must end in ".png" for the
    // returned path to name the file that was written.
    const QString base = png.chopped(4);
    StrumentiPdf::esegui(QStringLiteral("pdftoppm"),
                         {"-png", "-r", QString::number(kDpi), "-f", QString::number(pagina), "-l", QString::number(pagina),
                          "-x", QString::number(qRound(area.x0 * px)), "-y", QString::number(qRound(area.y0 * px)), "-W",
                          QString::number(qRound((area.x1 - area.x0) * px)), "-H",
                          QString::number(qRound((area.y1 - area.y0) * px)), "-singlefile", pdf, base});
    // The path is returned without checking that the tool actually wrote the file.
    return png;
}

// Collects the Code 128 values zbar reads in the image, with the nine-character "CODE-128:" prefix
// removed. The list is sorted so the comparison with attesi128 ignores where each code sits.
QStringList codici128(const QString& png)
{
    QStringList out;
    for (const QString& r : StrumentiPdf::codiciZbar(png))
        if (r.startsWith(QLatin1String("CODE-128:")))
            out << r.mid(9);
    out.sort();
    return out;
}

// The labels of the fixture, in document order.
struct Etichetta {
    // Non-owning pointers into the caller's orders, which must outlive the list.
    const TBeanSpedizione* ordine;
    const TCvDbBeancollo* collo;
    // The parcel's 1-based position within its order; it restarts at 1 for each order.
    int numero;
};
std::vector<Etichetta> etichette(const std::vector<TBeanSpedizione*>& ordini)
{
    std::vector<Etichetta> out;
    for (const TBeanSpedizione* o : ordini) {
        int k = 0;
        for (const auto& c : o->cvDbBeanSpedizione.listcollo)
            out.push_back({o, c.get(), ++k});
    }
    return out;
}

QStringList attesi128(const Etichetta& e)
{
    // Every label carries its parcel's tracking number, trimmed of blanks.
    QStringList attesi{e.collo->cvDbtracking_number.trimmed()};
    // Orders with a scheduled-delivery service also carry that service's barcode; an empty result
    // adds nothing.
    if (const QString b = barcodeServizioConsegnaGiornoDefinito(*e.ordine); !b.isEmpty())
        attesi << b;
    attesi.sort();
    return attesi;
}

struct FormatoA4 {
    const char* nome;
    const char* modello;
    // Each label is printed three times, with three slots per page stacked in one column.
    bool treVolte;
    bool soloSenzaServizio; // orders without scheduled delivery, so the plain template is used
};

class EtichetteA4AlLimite : public ::testing::TestWithParam<FormatoA4> {};

} // namespace

TEST_P(EtichetteA4AlLimite, EveryLabelReadsBackWholeInItsOwnArea)
{
    const FormatoA4 f = GetParam();
    LabelFixture fixture;
    auto possedute = OrdiniLimite::crea();
    // With soloSenzaServizio set, orders with a non-empty scheduled-delivery barcode are left out,
    // since only the plain template is checked.
    std::vector<TBeanSpedizione*> ordini;
    for (const auto& o : possedute)
        if (!f.soloSenzaServizio || barcodeServizioConsegnaGiornoDefinito(*o).isEmpty())
            ordini.push_back(o.get());
    const auto lista = etichette(ordini);

    TStampaLabelClient labels;
    const QString pdf = fixture.path(QStringLiteral("etichette.pdf"));
    // ResInteger must equal the number of labels drawn, which is one per parcel.
    const TMxEsito e = f.treVolte ? labels.generaEtichetteA4_1x3(ordini, pdf) : labels.generaEtichetteA4_4(ordini, pdf);
    ASSERT_TRUE(e.isOk) << e.ResError.toStdString();
    ASSERT_EQ(e.ResInteger, int(lista.size()));

    const auto modello = leggiModello(QString::fromLatin1(f.modello));
    const Blocco& body = modello.at(QStringLiteral("BODY"));
    const int perPagina = f.treVolte ? 3 : 4;
    const int copie = f.treVolte ? 3 : 1;
    // The page count is rounded up: 5 labels on A4_4 need (5 + 3) / 4 = 2 pages, while their 15
    // copies on A4_1x3 need (15 + 2) / 3 = 5.
    const int pagine = (int(lista.size()) * copie + perPagina - 1) / perPagina;
    ASSERT_EQ(StrumentiPdf::numeroPagine(pdf), pagine);

    // The template itself: no two boxes of a label overlap, the DataMatrix has a
    // square of its own, every element stays inside the label's frame.
    Box cornice{};
    std::vector<std::pair<QString, Box>> elementi;
    for (const Riga& r : body.righe) {
        // The first B row is the label's frame, and an x1 still at 0 means no frame has been seen
        // yet. Later B rows are neither the frame nor checked elements.
        if (r.tipo == u"B" && cornice.x1 == 0) {
            cornice = {r.x, r.y, r.x + r.dx, r.y + r.dy};
            continue;
        }
        // The element's name joins its kind, field code and literal text, so a failure says which
        // row is at fault.
        if (r.tipo == u"T" || r.tipo == u"BC128" || r.tipo == u"I")
            elementi.push_back({r.tipo + u' ' + r.campo + r.testo, {r.x, r.y, r.x + r.dx, r.y + r.dy}});
        if (r.tipo == u"DM") {
            // A fixed square (80x80 modules: 456 codewords) for the longest legal text.
            ASSERT_GE(moduliDataMatrix(r.symbolSize), 80);
            // The square's side in mm is the module count times the module size taken from the
            // row's size.
            const double lato = moduliDataMatrix(r.symbolSize) * r.size;
            elementi.push_back({QStringLiteral("DM"), {r.x, r.y, r.x + lato, r.y + lato}});
        }
        if (r.tipo == u"L")
            elementi.push_back({QStringLiteral("L"), {r.x, r.y, r.x + std::max(r.dx, 0.01), r.y + std::max(r.dy, 0.01)}});
    }
    // Every pair is compared once, and the containment check inside the frame uses no tolerance.
    for (size_t i = 0; i < elementi.size(); ++i) {
        EXPECT_TRUE(cornice.contiene(elementi[i].second, 0, 0)) << elementi[i].first.toStdString() << " leaves the label";
        for (size_t j = i + 1; j < elementi.size(); ++j)
            EXPECT_FALSE(elementi[i].second.interseca(elementi[j].second))
                << elementi[i].first.toStdString() << " " << elementi[i].second.testo() << " overlaps "
                << elementi[j].first.toStdString() << " " << elementi[j].second.testo();
    }

    QTemporaryDir png;
    // Running slot counter across all labels and copies; it decides each copy's page and position.
    int corpo = 0;
    for (const Etichetta& et : lista) {
        const QStringList valori = f.treVolte ? valorizzaTemplateA4_1x3(*et.ordine, *et.collo, et.numero)
                                              : valorizzaTemplateA4_4(*et.ordine, *et.collo, et.numero);
        for (int copia = 0; copia < copie; ++copia, ++corpo) {
            // On A4_4, for example, slot 5 is page 2, position 1: the right column of the top row.
            const int pagina = corpo / perPagina + 1;
            const int posto = corpo % perPagina;
            // A4_4 is laid out two columns by two rows, with the right column starting after the
            // left label's offset and width. A4_1x3 stacks its labels at x 0.
            const double x0 = f.treVolte ? 0 : (posto % 2) * (body.x + body.dx);
            const double y0 = f.treVolte ? posto * body.dy : (posto / 2) * body.dy;
            const Box area{x0, y0, x0 + body.dx, y0 + body.dy};
            // Identifies the format, parcel and copy in every failure message.
            const QString dove = QStringLiteral("%1 %2 copy %3").arg(QLatin1String(f.nome), et.collo->cvDbtracking_number).arg(copia + 1);

            std::vector<Campo> campi;
            // Only T rows are text boxes; each value is resolved with this label's values and its
            // page.
            for (const Riga& r : body.righe)
                if (r.tipo == u"T")
                    campi.push_back({{x0 + r.x, y0 + r.y, x0 + r.x + r.dx, y0 + r.y + r.dy},
                                     risolvi(r, valori, pagina, pagine), r.campo + r.testo});
            verificaTesti(pdf, pagina, area, campi, dove);
            // A note typed over several lines or with tabs reaches the label
            // whole: its two boxes, each read back whole above, hold every word in order.
            EXPECT_EQ((ListaValori::valore(valori, u"InvConsigneeNote1") + ListaValori::valore(valori, u"InvConsigneeNote2"))
                          .simplified()
                          .toStdString(),
                      et.ordine->cvDbBeanSpedizione.cvDbdest_note.simplified().toStdString())
                << dove.toStdString();

            // The crop's file name uses the slot counter, so every copy gets its own image.
            const QString immagine = ritaglia(pdf, pagina, area, png.filePath(QStringLiteral("e%1.png").arg(corpo)));
            // Both sides are sorted lists joined with blanks, so the set of Code 128 values must
            // match exactly, with nothing extra and nothing missing.
            EXPECT_EQ(codici128(immagine).join(u' ').toStdString(), attesi128(et).join(u' ').toStdString()) << dove.toStdString();
            const QStringList dm = StrumentiPdf::codiciDataMatrix(immagine);
            // Exactly one DataMatrix must be read from the crop; the ASSERT stops the test at the
            // first label that fails.
            ASSERT_EQ(dm.size(), 1) << dove.toStdString();
            EXPECT_EQ(dm.first().toStdString(), barcode2dbig(*et.ordine, *et.collo).toStdString()) << dove.toStdString();
        }
    }
}

// Case names come from nome, so each template appears as its own case.
INSTANTIATE_TEST_SUITE_P(Formati, EtichetteA4AlLimite,
                         ::testing::Values(FormatoA4{"A4_4", "A4_4/TemplatePdf_LabelSda.txt", false, true},
                                           FormatoA4{"A4_4_servizio", "A4_4/TemplatePdf_LabelSda_servizio.txt", false, false},
                                           FormatoA4{"A4_1x3", "A4_1x3/TemplatePdf_LabelSda_A4_1x3.txt", true, false}),
                         [](const auto& info) { return std::string(info.param.nome); });

TEST(EtichetteAlLimite, WeightsAsACourierReadsThem)
{
    LabelFixture fixture;
    auto ordini = OrdiniLimite::crea();
    struct Caso {
        int ordine;
        const char* peso;       // label, each parcel
        const char* pesoTotale; // two-dimensional barcode, the shipment
    } casi[] = {{0, "0,33", "0,33"}, {1, "7", "21"}, {2, "1,17", "1,17"}, {4, "33,33", "33,33"}, {5, "12,75", "12,75"}};
    for (const Caso& c : casi) {
        const TBeanSpedizione& o = *ordini[size_t(c.ordine)];
        const TCvDbBeancollo& collo = *o.cvDbBeanSpedizione.listcollo.front();
        // Both A4 value lists must give the same weight.
        for (const QStringList& valori : {valorizzaTemplateA4_4(o, collo, 1), valorizzaTemplateA4_1x3(o, collo, 1)}) {
            EXPECT_EQ(ListaValori::valore(valori, u"Weight"), QLatin1String(c.peso));
            // Both spellings of the key are expected to hold the weight.
            EXPECT_EQ(ListaValori::valore(valori, u"Weigth"), QLatin1String(c.peso));
        }
        // The shipment's total weight must be the last field of the two-dimensional code, enclosed
        // in pipes.
        EXPECT_TRUE(barcode2dbig(o, collo).endsWith(QLatin1Char('|') + QLatin1String(c.pesoTotale) + QLatin1Char('|')))
            << barcode2dbig(o, collo).toStdString();
        // The ZPL label for the 10x15 format must show the parcel weight in the same form,
        // followed by "kg".
        const QStringList zpl = valorizzaTemplateZpl(o, collo, valorizzaNoteEtichetta(o), 1, TFormatoStampaEtichetta::ZPL_10x15);
        EXPECT_TRUE(zpl.join(u'\n').contains(QLatin1String("Peso ") + QLatin1String(c.peso) + QLatin1String(" kg")));
    }
}

TEST(EtichetteAlLimite, ScheduledDeliveryCaptionOnlyOnLabelsWithTheService)
{
    auto ordini = OrdiniLimite::crea();
    for (const auto& o : ordini) {
        const QStringList valori = valorizzaTemplateA4_4(*o, *o->cvDbBeanSpedizione.listcollo.front(), 1);
        const QString barcode = ListaValori::valore(valori, u"BarcodeServizioConsegnaGiornoDefinito");
        const QString titolo = ListaValori::valore(valori, u"ServizioConsegna");
        // The caption and the barcode appear together or not at all; the failing order's id is
        // printed.
        EXPECT_EQ(titolo.isEmpty(), barcode.isEmpty()) << o->cvDbBeanSpedizione.cvDbid_spedizione;
        if (o->hasServizioSupplemento(int(TIdServizioSupplemento::CONSPROG))) {
            EXPECT_EQ(titolo, QStringLiteral("CONSEGNA PROGRAMMATA"));
        }
        if (o->hasServizioSupplemento(int(TIdServizioSupplemento::GIORNSTAB))) {
            EXPECT_EQ(titolo, QStringLiteral("CONSEGNA GIORNO STABILITO"));
        }
    }
}

// ---- ZPL -------------------------------------------------------------------

namespace {

struct CampoZpl {
    QString tipo; // "T" text, "BX" DataMatrix, "BC" Code 128, "GB" graphic box or line
    int x = 0, y = 0;
    // altezza is the font height in dots, while larghezzaBlocco and righe are the width and line
    // count of the ^FB block. righe stays 1 for fields that are not text.
    int altezza = 0, larghezzaBlocco = 0, righe = 1;
    QString testo;
    QString sorgente; // the field as written, ^FO … ^FS
};

// Parses only lines holding one whole field from ^FO to ^FS; every other line, such as settings or
// the end of the format, is skipped.
std::vector<CampoZpl> campiZpl(const QStringList& righe)
{
    static const QRegularExpression fo(QStringLiteral(R"(^\^FO(\d+),(\d+)(.*)\^FS$)"));
    static const QRegularExpression font(QStringLiteral(R"(\^A0N,(\d+),(\d+))"));
    static const QRegularExpression fb(QStringLiteral(R"(\^FB(\d+),(\d+))"));
    std::vector<CampoZpl> out;
    for (const QString& r : righe) {
        const auto m = fo.match(r);
        if (!m.hasMatch())
            continue;
        CampoZpl c;
        c.x = m.captured(1).toInt();
        c.y = m.captured(2).toInt();
        c.sorgente = r;
        const QString resto = m.captured(3);
        // testo holds everything after the first ^FD, with ^FS already cut off by the match; it is
        // empty when the field has no ^FD.
        c.testo = resto.section(QStringLiteral("^FD"), 1);
        // The kind is decided in this order, so a field with both a barcode command and a font
        // counts as the barcode. A field matching none keeps an empty kind and is still kept.
        if (resto.contains(QLatin1String("^BX")))
            c.tipo = QStringLiteral("BX");
        else if (resto.contains(QLatin1String("^BC")))
            c.tipo = QStringLiteral("BC");
        else if (resto.contains(QLatin1String("^GB")))
            c.tipo = QStringLiteral("GB");
        else if (const auto f = font.match(resto); f.hasMatch()) {
            c.tipo = QStringLiteral("T");
            c.altezza = f.captured(1).toInt();
            const auto b = fb.match(resto);
            // When ^FB is missing, the failure is recorded and the empty captures read as 0,
            // giving a zero-width box.
            EXPECT_TRUE(b.hasMatch()) << "every text has its block width: " << r.toStdString();
            c.larghezzaBlocco = b.captured(1).toInt();
            c.righe = b.captured(2).toInt();
        }
        out.push_back(c);
    }
    return out;
}

// The bounding box of the dark pixels, in dots; empty when all is white.
std::optional<QRect> scuri(const QImage& img)
{
    // Pixels darker than mid-grey 128 count as dark.
    const QImage g = img.convertToFormat(QImage::Format_Grayscale8);
    // The bounds start inverted so the first dark pixel sets all four of them.
    int x0 = g.width(), y0 = g.height(), x1 = -1, y1 = -1;
    for (int y = 0; y < g.height(); ++y) {
        const uchar* riga = g.constScanLine(y);
        for (int x = 0; x < g.width(); ++x)
            if (riga[x] < 128) {
                x0 = std::min(x0, x), x1 = std::max(x1, x);
                y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
    }
    if (x1 < 0)
        return std::nullopt;
    // Built from two corners, so the rectangle includes both the first and the last dark column
    // and row.
    return QRect(QPoint(x0, y0), QPoint(x1, y1));
}

struct Render {
    QString zpl;
    QString png;
};

// Renders every job in one run of the offline renderer.
void renderizza(const std::vector<Render>& lavori, double larghezzaMm, double altezzaMm, const QString& cartella)
{
    // One JSON job per render, with the label size in millimetres and the output path.
    QJsonArray jobs;
    for (const Render& r : lavori)
        jobs.append(QJsonObject{{"zpl", r.zpl}, {"w", larghezzaMm}, {"h", altezzaMm}, {"out", r.png}});
    const QString json = QDir(cartella).filePath(QStringLiteral("jobs.json"));
    QFile f(json);
    // These ASSERTs return only from this helper; the caller carries on and then fails when it
    // loads the missing images.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QJsonDocument(jobs).toJson(QJsonDocument::Compact));
    f.close();
    const QString tools = QStringLiteral(CORVANE_BINARY_DIR "/tools");
    ASSERT_TRUE(QFile::exists(tools + QStringLiteral("/node_modules/zpl-renderer-js/package.json")))
        << "the offline ZPL renderer is missing: run ./scripts/deps";
    // Set in the environment that the node process inherits.
    qputenv("CORVANE_TOOLS_DIR", tools.toUtf8());
    const auto e = StrumentiPdf::esegui(QStringLiteral("node"),
                                        {QStringLiteral(CORVANE_SOURCE_DIR "/tests/support/zplrender.cjs"), json}, 600000);
    ASSERT_EQ(e.codice, 0) << e.uscita.toStdString();
}

struct FormatoZpl {
    const char* nome;
    TFormatoStampaEtichetta formato;
    // Label height in dots. At 8 dots per mm, which is what the render size divides by, 1218 dots
    // give 152.25 mm and 812 dots give 101.5 mm, the width used for both formats.
    int altezzaPunti;
};

class EtichetteZplAlLimite : public ::testing::TestWithParam<FormatoZpl> {};

} // namespace

TEST_P(EtichetteZplAlLimite, EveryFieldStaysInItsBoxAndEveryBarcodeReadsBack)
{
    const FormatoZpl f = GetParam();
    LabelFixture fixture;
    auto possedute = OrdiniLimite::crea();
    std::vector<TBeanSpedizione*> ordini;
    for (const auto& o : possedute)
        ordini.push_back(o.get());
    // The ZPL files are written into the fixture's label folder, named by nomeFileZpl, which the
    // loop below reads back.
    const TMxEsito esito = generaEtichetteZpl(ordini, fixture.impostazioni(f.formato), false);
    ASSERT_TRUE(esito.isOk) << esito.ResError.toStdString();

    const auto lista = etichette(ordini);
    QTemporaryDir cartella;
    std::vector<Render> lavori;
    std::vector<std::vector<CampoZpl>> campiPerEtichetta;
    QStringList intestazione;
    for (size_t i = 0; i < lista.size(); ++i) {
        const Etichetta& et = lista[i];
        QFile file(QDir(fixture.path(QStringLiteral("etichette")))
                       .filePath(nomeFileZpl(et.ordine->cvDbBeanSpedizione.cvDbid_spedizione, et.collo->cvDbtracking_number)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        const QString zpl = QString::fromUtf8(file.readAll());
        // Every line ends in CR LF, and no field holds a bare LF or CR.
        EXPECT_EQ(zpl.count(u'\n'), zpl.count(QStringLiteral("\r\n"))) << file.fileName().toStdString();
        EXPECT_EQ(zpl.count(u'\r'), zpl.count(QStringLiteral("\r\n"))) << file.fileName().toStdString();
        // Lines are split on CR LF, and empty pieces, such as the one after the final break, are
        // dropped.
        const QStringList righe = zpl.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        // The whole label is job e{i}; each of its fields alone follows as e{i}_{j}.
        lavori.push_back({zpl, cartella.filePath(QStringLiteral("e%1.png").arg(i))});
        campiPerEtichetta.push_back(campiZpl(righe));
        // The note's two fields hold every word of it, in order.
        const auto& campi = campiPerEtichetta.back();
        const auto nota = std::find_if(campi.begin(), campi.end(),
                                       [](const CampoZpl& c) { return c.testo.startsWith(QLatin1String("Note: ")); });
        // The note's continuation is the field right after the one starting "Note: ".
        ASSERT_TRUE(nota != campi.end() && nota + 1 != campi.end()) << file.fileName().toStdString();
        // mid(6) drops "Note: ", and simplified() folds the breaks and tabs of the typed note into
        // single blanks on both sides.
        EXPECT_EQ((nota->testo.mid(6) + (nota + 1)->testo).simplified().toStdString(),
                  et.ordine->cvDbBeanSpedizione.cvDbdest_note.simplified().toStdString())
            << file.fileName().toStdString();
        // Each field alone, texts on one unbounded line: its true extent.
        QStringList testa;
        // The header is every line that is not a field, the ^XZ end or the ^PQ quantity, so each
        // field renders alone with the label's own settings.
        for (const QString& r : righe)
            if (!r.startsWith(QLatin1String("^FO")) && r != QLatin1String("^XZ") && !r.startsWith(QLatin1String("^PQ")))
                testa << r;
        for (size_t j = 0; j < campiPerEtichetta.back().size(); ++j) {
            QString campo = campiPerEtichetta.back()[j].sorgente;
            // A 4000-dot single-line block neither wraps nor bounds the text, so the dark pixels
            // show how wide the text really is.
            campo.replace(QRegularExpression(QStringLiteral(R"(\^FB\d+,\d+)")), QStringLiteral("^FB4000,1"));
            // Each job is the header, one field and the end of format.
            lavori.push_back({testa.join(QString()) + campo + QStringLiteral("^XZ"),
                              cartella.filePath(QStringLiteral("e%1_%2.png").arg(i).arg(j))});
        }
    }
    renderizza(lavori, 101.5, f.altezzaPunti / 8.0, cartella.path());

    for (size_t i = 0; i < lista.size(); ++i) {
        const Etichetta& et = lista[i];
        const QString dove = QStringLiteral("%1 %2").arg(QLatin1String(f.nome), et.collo->cvDbtracking_number);
        const QString etichetta = cartella.filePath(QStringLiteral("e%1.png").arg(i));
        EXPECT_EQ(codici128(etichetta).join(u' ').toStdString(), attesi128(et).join(u' ').toStdString()) << dove.toStdString();
        const QStringList dm = StrumentiPdf::codiciDataMatrix(etichetta);
        ASSERT_EQ(dm.size(), 1) << dove.toStdString();
        const QString atteso = barcode2dbig(*et.ordine, *et.collo);
        // The decoder may return UTF-8 bytes as Latin-1 characters, so re-reading them as UTF-8
        // accepts that form as well.
        EXPECT_TRUE(dm.first() == atteso || QString::fromUtf8(dm.first().toLatin1()) == atteso)
            << dove.toStdString() << "\n" << dm.first().toStdString() << "\n" << atteso.toStdString();

        const auto& campi = campiPerEtichetta[i];
        // The whole label in dots, 812 wide by the format's height.
        const QRect tutta(0, 0, 812, f.altezzaPunti);
        std::vector<std::pair<const CampoZpl*, QRect>> estensioni;
        for (size_t j = 0; j < campi.size(); ++j) {
            const QImage img(cartella.filePath(QStringLiteral("e%1_%2.png").arg(i).arg(j)));
            ASSERT_FALSE(img.isNull());
            const auto area = scuri(img);
            // Fields that draw nothing take no part in the checks.
            if (!area)
                continue;
            const CampoZpl& c = campi[j];
            EXPECT_TRUE(tutta.contains(*area)) << dove.toStdString() << ": " << c.sorgente.toStdString() << " leaves the label";
            if (c.tipo == u"T") {
                // The box the field is given is its block width by its font height times its line
                // count; the check allows 1 dot sideways and 3 dots up and down.
                const QRect box(c.x, c.y, c.larghezzaBlocco, c.altezza * c.righe);
                EXPECT_TRUE(box.adjusted(-1, -3, 1, 3).contains(*area))
                    << dove.toStdString() << ": the text of " << c.sorgente.toStdString() << " needs "
                    << area->width() << "x" << area->height() << " dots, its box is " << box.width() << "x" << box.height();
                // Only the part of the text inside its box counts for overlaps, so a text already
                // reported for leaving its box is not reported again against its neighbours.
                estensioni.push_back({&c, box.intersected(*area)});
            } else {
                estensioni.push_back({&c, *area});
            }
        }
        for (size_t a = 0; a < estensioni.size(); ++a)
            for (size_t b = a + 1; b < estensioni.size(); ++b) {
                const auto& [ca, ra] = estensioni[a];
                const auto& [cb, rb] = estensioni[b];
                // A frame around a caption is the one overlap by design.
                if ((ca->tipo == u"GB" && ra.contains(rb)) || (cb->tipo == u"GB" && rb.contains(ra)))
                    continue;
                // The rectangles are inclusive pixel rectangles, so two fields sharing even a
                // single pixel count as overlapping.
                EXPECT_FALSE(ra.intersects(rb)) << dove.toStdString() << ": " << ca->sorgente.toStdString() << " overlaps "
                                                << cb->sorgente.toStdString();
            }
    }
}

INSTANTIATE_TEST_SUITE_P(Formati, EtichetteZplAlLimite,
                         ::testing::Values(FormatoZpl{"ZPL_10x15", TFormatoStampaEtichetta::ZPL_10x15, 1218},
                                           FormatoZpl{"ZPL_10x10", TFormatoStampaEtichetta::ZPL_10x10, 812}),
                         [](const auto& info) { return std::string(info.param.nome); });

TEST(EtichetteZpl, ValuesAreNeverReadForPlaceholdersAndFileNamesAreSafe)
{
    LabelFixture fixture;
    auto o = ordineDiProva(61, 1);
    // A recipient name that looks like two placeholders; the file must show it exactly as typed.
    o->cvDbBeanSpedizione.setCvDbdest_nome(QStringLiteral("#barcode2dbig# #SenderCmpy#"));
    // A tracking number that begins with path steps and runs to 306 characters.
    o->cvDbBeanSpedizione.listcollo.front()->setCvDbtracking_number(QStringLiteral("../../") + QString(300, u'9'));
    std::vector<TBeanSpedizione*> ordini{o.get()};
    const TMxEsito e = generaEtichetteZpl(ordini, fixture.impostazioni(TFormatoStampaEtichetta::ZPL_10x15), false);
    ASSERT_TRUE(e.isOk) << e.ResError.toStdString();
    const QStringList scritti = QDir(fixture.path(QStringLiteral("etichette"))).entryList(QDir::Files);
    ASSERT_EQ(scritti.size(), 1);
    // The file name keeps 64 characters after "61_": 6 from the rewritten path prefix and 58
    // nines. The file lands directly in the folder.
    EXPECT_EQ(scritti.first(), QStringLiteral("61__._.._") + QString(64 - 6, u'9') + QStringLiteral(".zpl"));
    QFile f(QDir(fixture.path(QStringLiteral("etichette"))).filePath(scritti.first()));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString zpl = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(zpl.contains(QLatin1String("^FD#barcode2dbig# #SenderCmpy#^FS"))) << zpl.toStdString();
    EXPECT_EQ(nomeFileZpl(61, QStringLiteral(" SDA/1\\2:3 ")), QStringLiteral("61_SDA_1_2_3.zpl"));
}

// ---- Manifests ---------------------------------------------------------------

namespace {

struct Manifesto {
    const char* nome;
    const char* modello;
    bool perCollo;
};

class ManifestAlLimite : public ::testing::TestWithParam<Manifesto> {};

} // namespace

TEST_P(ManifestAlLimite, EveryLineWholeWithHeadingsAndPageNumbersOnEveryPage)
{
    const Manifesto m = GetParam();
    LabelFixture fixture;
    // Enough orders for a second and a third page.
    std::vector<std::unique_ptr<TBeanSpedizione>> possedute;
    // Seven rounds of the limit orders, enough to fill more than two pages.
    for (int giro = 0; giro < 7; ++giro)
        for (auto& o : OrdiniLimite::crea())
            possedute.push_back(std::move(o));
    std::vector<TBeanSpedizione*> ordini;
    for (const auto& o : possedute)
        ordini.push_back(o.get());
    TCvDbBeananagrafica_mittente mittente;
    // The orders must pass verificaStessoRitiro with this sender object before a manifest is made;
    // the same object then feeds the section header.
    ASSERT_TRUE(verificaStessoRitiro(ordini, mittente));
    const QString pdf = fixture.path(QStringLiteral("manifest.pdf"));
    const TMxEsito e = m.perCollo ? generaManifestPerCollo(ordini, mittente, pdf)
                                  : generaManifestPerSpedizione(ordini, mittente, pdf);
    ASSERT_TRUE(e.isOk) << e.ResError.toStdString();

    const auto modello = leggiModello(QString::fromLatin1(m.modello));
    const Blocco& hp = modello.at(QStringLiteral("HEADER PAGINA"));
    const Blocco& fp = modello.at(QStringLiteral("FOOTER PAGINA"));
    const Blocco& hs = modello.at(QStringLiteral("HEADER SEZIONE"));
    const Blocco& hb = modello.at(QStringLiteral("HEADER BODY"));
    const Blocco& body = modello.at(QStringLiteral("BODY"));
    const Blocco& fs = modello.at(QStringLiteral("FOOTER SEZIONE"));
    const int pagine = StrumentiPdf::numeroPagine(pdf);
    ASSERT_GE(pagine, 3);

    // The block flow of the engine, page by page: where each block lands.
    std::map<int, std::vector<Campo>> perPagina;
    int pagina = 1;
    // y is the top of the free space on the current page, starting under the page header.
    double y = hp.y + hp.dy;
    // Column headings are due at the top of every page that gets a body row.
    bool intestazione = true;
    std::set<int> conCorpi;
    // Records the T boxes of a block placed at x0, y0 under the current page; the page number is
    // read at call time, both as the key and for resolving values.
    auto disegna = [&](const Blocco& b, double x0, double y0, const QStringList& valori) {
        for (const Riga& r : b.righe)
            if (r.tipo == u"T")
                perPagina[pagina].push_back({{x0 + r.x, y0 + r.y, x0 + r.x + r.dx, y0 + r.y + r.dy},
                                             risolvi(r, valori, pagina, pagine), r.campo + r.testo});
    };
    // The section header appears once, on the first page.
    disegna(hs, hs.x, hs.y + y, valorizzaHeaderSezioneTemplateManifestPerSpedizione(mittente));
    y += hs.y + hs.dy;
    auto corpo = [&](const QStringList& valori) {
        // The space needed includes the column headings when they are due.
        const double testa = intestazione ? hb.y + hb.dy : 0;
        // A row that would reach past the top of the page footer moves to a new page, under a
        // fresh page header, and the headings are due again.
        if (fp.y < y + testa + body.y + body.dy) {
            ++pagina, y = hp.y + hp.dy, intestazione = true;
        }
        if (intestazione) {
            disegna(hb, hb.x, hb.y + y, {});
            y += hb.y + hb.dy;
            intestazione = false;
        }
        disegna(body, body.x, body.y + y, valori);
        conCorpi.insert(pagina);
        y += body.y + body.dy;
    };
    for (const TBeanSpedizione* o : ordini) {
        if (!m.perCollo) {
            corpo(valorizzaBodyTemplateManifestPerSpedizione(*o));
            continue;
        }
        int k = 0;
        for (const auto& c : o->cvDbBeanSpedizione.listcollo)
            corpo(valorizzaBodyTemplateManifestPerCollo(*o, *c, ++k));
    }
    // The section footer likewise moves to a new page when it does not fit.
    if (fp.y < y + fs.y + fs.dy)
        ++pagina, y = hp.y + hp.dy;
    disegna(fs, fs.x, fs.y + y, valorizzaFooterSezioneTemplateManifestPerSpedizione(ordini));
    // The simulated flow must end on the PDF's last page, or the boxes would be expected on the
    // wrong pages.
    ASSERT_EQ(pagina, pagine);
    for (int p = 1; p <= pagine; ++p) {
        pagina = p;
        // The page header and footer go on every page; they are added last so their page-number
        // fields resolve with the final count.
        disegna(hp, hp.x, hp.y, {});
        disegna(fp, fp.x, fp.y, {});
        // The area is the whole A4 page in millimetres, so every word on the page must belong to
        // one of the recorded boxes.
        verificaTesti(pdf, p, {0, 0, 210, 297}, perPagina[p], QStringLiteral("%1 page %2").arg(QLatin1String(m.nome)).arg(p));
        const QString testo = StrumentiPdf::testo(pdf, p).simplified();
        EXPECT_TRUE(testo.contains(QStringLiteral("pagina %1 di %2").arg(p).arg(pagine))) << testo.toStdString();
        // Only pages with body rows are expected to carry the column headings.
        if (conCorpi.count(p)) {
            EXPECT_TRUE(testo.contains(QLatin1String("Contrassegno"))) << "column headings on page " << p;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Layout, ManifestAlLimite,
                         ::testing::Values(Manifesto{"PerSpedizione", "manifest/template_manifest_per_spedizione.txt", false},
                                           Manifesto{"PerCollo", "manifest/template_manifest_per_collo.txt", true}),
                         [](const auto& info) { return std::string(info.param.nome); });

// ---- Two-dimensional codes that do not fit their square ---------------------

namespace {

// An order whose names and addresses are at the database's limits, far past
// the courier's: its two-dimensional code cannot fit any label's square.
std::unique_ptr<TBeanSpedizione> ordineOltreILimiti(int id)
{
    auto o = ordineDiProva(id, 1);
    auto& s = o->cvDbBeanSpedizione;
    // Repeats the piece with a running number and a blank until the text reaches 255 characters,
    // then cuts it to exactly 255.
    auto lungo = [](const QString& pezzo) {
        QString t;
        for (int i = 0; t.size() < 255; ++i)
            t += pezzo + QString::number(i) + QLatin1Char(' ');
        return t.left(255);
    };
    s.setCvDbdest_nome(lungo(QStringLiteral("Società Àgricola Mäller & Figli n°")));
    s.setCvDbdest_indirizzo1(lungo(QStringLiteral("Via dell'Orto, Scala/b-")));
    s.setCvDbdest_citta(lungo(QStringLiteral("Borgo-San;Dalmazzo")));
    s.setCvDbmitt_nome(lungo(QStringLiteral("Bottega #Rossi e C. snc")));
    s.setCvDbmitt_indirizzo1(lungo(QStringLiteral("Piazza XX Settembre int.")));
    return o;
}

} // namespace

TEST(EtichetteAlLimite, ACodeThatDoesNotFitItsSquareFailsItsParcelAndNoLabelPrintsWithoutIt)
{
    LabelFixture fixture;
    auto primo = ordineDiProva(70, 1);
    auto lungo = ordineOltreILimiti(71);
    auto terzo = ordineDiProva(72, 1);
    std::vector<TBeanSpedizione*> ordini{primo.get(), lungo.get(), terzo.get()};
    // %1 is the module side of the square: the test fills in 80 for A4 and 88 for ZPL.
    const QString attesoErrore = QStringLiteral(
        "Errore nella generazione dell'etichetta: etichetta del collo SDA0000711 della spedizione 71 non stampata: "
        "i dati del codice 2D non entrano nel suo riquadro di %1x%1 moduli (nome destinatario di 255 caratteri "
        "(massimo 40), indirizzo destinatario di 255 caratteri (massimo 50), città destinatario di 255 caratteri "
        "(massimo 32), nome mittente di 255 caratteri (massimo 40), indirizzo mittente di 255 caratteri (massimo 50)). "
        "Accorciare i dati ai limiti del corriere e ristampare.");

    // A4: the label is left out, the others are drawn with their codes, and
    // the print fails with the reason.
    TStampaLabelClient labels;
    const QString pdf = fixture.path(QStringLiteral("etichette.pdf"));
    const TMxEsito e = labels.generaEtichetteA4_4(ordini, pdf);
    EXPECT_FALSE(e.isOk);
    EXPECT_EQ(e.ResError.toStdString(), attesoErrore.arg(80).toStdString());
    // Two labels are drawn, those of the first and third orders.
    EXPECT_EQ(e.ResInteger, 2);
    const Blocco body = leggiModello(QStringLiteral("A4_4/TemplatePdf_LabelSda.txt")).at(QStringLiteral("BODY"));
    QTemporaryDir png;
    // Slots 0 and 1 of the two-by-two page hold the first and third orders, and slot 2, bottom
    // left, must be empty.
    const TBeanSpedizione* attesi[] = {primo.get(), terzo.get(), nullptr};
    for (int posto = 0; posto < 3; ++posto) {
        // The same two-by-two layout as the A4 test: columns by position % 2, rows by position /
        // 2.
        const double x0 = (posto % 2) * (body.x + body.dx), y0 = (posto / 2) * body.dy;
        const QString immagine =
            ritaglia(pdf, 1, {x0, y0, x0 + body.dx, y0 + body.dy}, png.filePath(QStringLiteral("p%1.png").arg(posto)));
        const QStringList dm = StrumentiPdf::codiciDataMatrix(immagine);
        if (!attesi[posto]) {
            EXPECT_TRUE(dm.isEmpty()) << "nothing where the third label would be";
            continue;
        }
        ASSERT_EQ(dm.size(), 1) << posto;
        EXPECT_EQ(dm.first(), barcode2dbig(*attesi[posto], *attesi[posto]->cvDbBeanSpedizione.listcollo.front()));
    }
    // The failed parcel's tracking number appears nowhere in the PDF's text.
    EXPECT_FALSE(StrumentiPdf::testo(pdf).contains(QLatin1String("SDA0000711")));

    // ZPL: no file for that parcel (its code would grow over the parcel's
    // barcode), the others saved and sent to the printer.
    const TMxEsito z = generaEtichetteZpl(ordini, fixture.impostazioni(TFormatoStampaEtichetta::ZPL_10x15), true);
    // The ZPL run also fails as a whole, with the 88-module reason.
    EXPECT_FALSE(z.isOk);
    EXPECT_EQ(z.ResError.toStdString(), attesoErrore.arg(88).toStdString());
    const QDir cartella(fixture.path(QStringLiteral("etichette")));
    EXPECT_TRUE(cartella.exists(nomeFileZpl(70, QStringLiteral("SDA0000701"))));
    EXPECT_FALSE(cartella.exists(nomeFileZpl(71, QStringLiteral("SDA0000711"))));
    EXPECT_TRUE(cartella.exists(nomeFileZpl(72, QStringLiteral("SDA0000721"))));
    QFile stampante(fixture.path(QStringLiteral("stampante.zpl")));
    ASSERT_TRUE(stampante.open(QIODevice::ReadOnly));
    const QByteArray stampato = stampante.readAll();
    // The printer file must hold both the first and the third parcels.
    EXPECT_TRUE(stampato.contains("SDA0000701") && stampato.contains("SDA0000721"));
    EXPECT_FALSE(stampato.contains("SDA0000711"));
    // A single label through generaEtichettaZpl in the 10x10 format fails with the same 88-module
    // reason.
    EXPECT_EQ(generaEtichettaZpl(*lungo, *lungo->cvDbBeanSpedizione.listcollo.front(), 1,
                                 fixture.impostazioni(TFormatoStampaEtichetta::ZPL_10x10), false)
                  .ResError.toStdString(),
              attesoErrore.arg(88).toStdString());
}
