/*
 * Tests the label and manifest templates in the source tree, both as files and through
 * TMxManagerPdf drawing on TMxPdf. One test checks that each value name the program fills in
 * appears in each template. Other tests fill label and manifest templates with values as long as
 * the text-fitting helpers allow and read the PDF back. They check that every word stays inside
 * its own label or above the page's bottom margin, that no two words overlap, and that the Code
 * 128 and DataMatrix symbols decode. The fixture points CORVANE_TEMPLATES_DIR at the source tree,
 * so the Windows-style template paths resolve there.
 */
#include "documents/cartellatemplate.h"
#include "documents/mxmanagerpdf.h"
#include "documents/mxpdf.h"
#include "documents/adattatestopdf.h"

#include "support/strumentipdf.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace StrumentiPdf;

namespace {

constexpr double kPtPerMm = 72.0 / 25.4;
// The trailing slash lets relative names be appended directly.
const QString kCartella = QStringLiteral(CORVANE_TEMPLATES_SOURCE_DIR "/");

// Reads a template as UTF-8. If the file cannot be opened, the expectation fails and an empty
// string comes back.
QString leggi(const QString& relativo)
{
    QFile f(kCartella + relativo);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << relativo.toStdString();
    return QString::fromUtf8(f.readAll());
}

// Value names the label templates are checked for, spelled as the program uses them.
const QStringList kNomiEtichetta = {
    "IdSpedizione", "RifCliente", "DepDate", "servizio", "SenderCmpy", "SenderAddr", "SenderCap", "SenderCity",
    "SenderProvince", "SenderTel", "InvConsigneeCmpy", "InvConsigneeAddr1", "InvConsigneeAddr2", "InvConsigneeCity",
    "InvConsigneeProvince", "InvConsigneeNation", "InvConsigneeCap", "dest_contatto", "codice_collo_mittente",
    "codice_collo_corrispondente", "InvConsigneeNote1", "InvConsigneeNote2", "note_linea_1", "note_linea_2",
    "note_linea_3", "note_linea_4", "note_linea_5", "TelServizio", "CodiceServizio", "NumTaxableUnit", "Weight",
    "Weigth", "barcode2dbig", "BarcodeServizioConsegnaGiornoDefinito"};
const QStringList kNomiZpl = {
    "DepDate", "servizio", "SenderCmpy", "SenderAddr", "SenderCap", "SenderCity", "SenderProvince", "SenderTel",
    "InvConsigneeCmpy", "InvConsigneeAddr1", "InvConsigneeAddr2", "InvConsigneeCity", "InvConsigneeProvince",
    "InvConsigneeNation", "InvConsigneeCap", "dest_contatto", "codice_collo_mittente", "codice_collo_corrispondente",
    "note_linea_1", "note_linea_2", "note_linea_3", "note_linea_4", "note_linea_5", "TelServizio", "CodiceServizio",
    "InvConsigneeNote1", "InvConsigneeNote2", "NumTaxableUnit", "Weight", "Weigth", "barcode2dbig"};
const QStringList kNomiManifest = {
    "nome_ritiro", "indirizzo1_ritiro", "indirizzo2_ritiro", "cap_ritiro", "citta_ritiro", "provincia_ritiro",
    "nazione_ritiro", "persona_riferimento_ritiro", "email_ritiro", "telefono_ritiro", "note_ritiro",
    "numeroSpedizioni", "numeroTotaleColli", "totalePeso", "totaleVolume", "sommaCod", "sommaAssicurata"};
const QStringList kNomiPerSpedizione = {"Destinatario", "LdV", "Rif", "Colli", "Peso", "Volume", "Cod", "ImportoCod",
                                        "ImportoAssicurazione"};
const QStringList kNomiPerCollo = {"Tracking_number", "Destinatario", "Riferimento", "Indirizzo1", "Indirizzo2",
                                   "Numero_collo", "Totale_colli", "Peso", "Volume", "TipoContrassegno",
                                   "ImportoContrassegno", "ImportoAssicurazione"};

// A name is used as a field code (its own column) or as a [placeholder].
bool usaNome(const QString& modello, const QString& nome)
{
    // The tabs on both sides keep a name from matching inside a longer field code.
    return modello.contains(u'\t' + nome + u'\t') || modello.contains(u'[' + nome + u']');
}

// A label with every text as long as its fitting limit lets it be.
QStringList valoriEtichetta(bool a4x3, const QString& barcodeServizio)
{
    // The widths passed to the fitting helpers: 280 for the A4_1x3 label and 330 for a quarter of
    // A4.
    const double w = a4x3 ? 280 : 330;
    const QString lungo = QStringLiteral("Ditta Lunghissima Società Cooperativa di Trasporti e Servizi Generali");
    const QString citta = QStringLiteral("San Giovanni in Persiceto Località Molto Lunga");
    // The city leaves room for the postcode and province written on the same line.
    const double wCitta = w - larghezzaTesto("00000 (XY)");
    const QString nota = QStringLiteral("Consegnare al portiere dello stabile, secondo piano, scala B, "
                                        "chiedere di Giulia; citofono guasto, telefonare prima dell'arrivo");
    // The first note line takes the words that fit after "Note: " at 8/7 of the width. The rest of
    // the note is fitted to the second line at 8/7 of the full width.
    const int n = calcolaLunghezzaPrimaRigaAParola(nota, (w - larghezzaTesto("Note: ")) * 8 / 7);
    // Values are name=value strings. Index 32 is barcode2dbig, whose value the tests read back
    // from the DataMatrix. TelServizio gets "Tel: " only for the quarter label.
    return {
        "IdSpedizione=123456",
        "RifCliente=" + adattaTestoALarghezza("ORD-2024-000123-ABCDEFGHIJKLMNOP", a4x3 ? 200 : 130),
        "DepDate=05/03/2024",
        "servizio=Invio Extralarge Contr. RACC.TA CTRA",
        "SenderCmpy=" + adattaTestoALarghezza(lungo, w),
        "SenderAddr=" + adattaTestoALarghezza("Via dei Mille Novecento Quarantasei 123/B interno 4", w),
        "SenderCap=40017",
        "SenderCity=" + adattaTestoALarghezza(citta, wCitta),
        "SenderProvince=(BO)",
        "SenderTel=+39 051 1234567",
        "InvConsigneeCmpy=" + adattaTestoALarghezza(QStringLiteral("Perché è così Srl ") + lungo, w),
        "InvConsigneeAddr1=" + adattaTestoALarghezza("Corso Vittorio Emanuele Secondo di Savoia 1024 scala C", w),
        "InvConsigneeAddr2=",
        "InvConsigneeCity=" + adattaTestoALarghezza(citta, wCitta),
        "InvConsigneeProvince=(FC)",
        "InvConsigneeNation=IT",
        "InvConsigneeCap=47121",
        "dest_contatto=333 1234567",
        "codice_collo_mittente=987654",
        "codice_collo_corrispondente=SDA0123456789IT",
        "InvConsigneeNote1=" + nota.left(n),
        "InvConsigneeNote2=" + adattaTestoALarghezza(nota.mid(n), w * 8 / 7),
        "note_linea_1=APPUNTAMENTO CONS. SABATO CONS. SERA AL PIANO ",
        "note_linea_2=CONSEGNA GIORNO STABILITO 05/03/2024",
        "note_linea_3=Importo Contrassegno: 1.234,56 €",
        "note_linea_4=Pagamento: CONTANTI",
        "note_linea_5=",
        "TelServizio=" + (a4x3 ? QString() : QStringLiteral("Tel: ")) + "333 1234567",
        "CodiceServizio=PI0",
        "NumTaxableUnit=2/3",
        "Weight=12,5",
        "Weigth=12,5",
        "barcode2dbig=SDA0123456789IT|987654||Perché è così Srl||Corso Vittorio Emanuele 1|47121|47121|Forlì||ITA|3|"
        "Ditta Srl||Via dei Mille 1|40017|San Giovanni|BO|IT||||||333 1234567||PI0|12,5|",
        "BarcodeServizioConsegnaGiornoDefinito=" + barcodeServizio,
    };
}

// A label's area in millimetres from the page's top-left corner, from (x0, y0) to (x1, y1),
// matching word boxes divided by kPtPerMm.
struct Rett {
    double x0, y0, x1, y1;
};

class TemplatesTest : public ::testing::Test {
protected:
    // TearDown removes the variable so it cannot leak into tests that expect the installed folder.
    void SetUp() override { qputenv("CORVANE_TEMPLATES_DIR", QFile::encodeName(kCartella)); }
    void TearDown() override { qunsetenv("CORVANE_TEMPLATES_DIR"); }

    // Writes n labels with the template, three times each for A4_1x3.
    QString etichette(const QString& modello, const QString& formato, int n, int ripetizioni,
                      const QStringList& valori)
    {
        auto qp = TMxPdf::CreateAndLoadDLL();
        EXPECT_TRUE(qp);
        // qp is declared first, so the instance outlives the manager that draws through it.
        TMxManagerPdf manager(qp.get(), 0, 0, 0, 0);
        manager.setModello(modello);
        qp->SetPageSize(formato);
        manager.writeHeaderPagina({});
        // n labels, each written ripetizioni times. Five labels at four per A4 sheet fill two
        // pages.
        for (int i = 0; i < n; ++i)
            for (int r = 0; r < ripetizioni; ++r)
                manager.writeBody(valori);
        // Every call writes to the same file name, replacing the previous output.
        const QString pdf = m_dir.filePath("etichette.pdf");
        EXPECT_EQ(qp->SaveToFile(pdf), 1);
        return pdf;
    }

    // Every word lies inside one of the labels and no two words overlap.
    void paroleDentroLeEtichette(const QString& pdf, const std::vector<Rett>& etichette)
    {
        const auto ps = parole(pdf, 1);
        // More than 50 words are required, so an empty or half-drawn page cannot pass the checks
        // below.
        ASSERT_GT(ps.size(), 50u);
        for (const Parola& p : ps) {
            const bool dentro = std::any_of(etichette.begin(), etichette.end(), [&](const Rett& e) {
                // A word must fit one label entirely, with 1 mm of slack above its top edge.
                return p.xMin / kPtPerMm >= e.x0 && p.xMax / kPtPerMm <= e.x1 && p.yMin / kPtPerMm >= e.y0 - 1 &&
                    p.yMax / kPtPerMm <= e.y1;
            });
            EXPECT_TRUE(dentro) << p.testo.toStdString() << " " << p.xMin / kPtPerMm << "," << p.yMin / kPtPerMm
                                << " - " << p.xMax / kPtPerMm << "," << p.yMax / kPtPerMm;
        }
        for (std::size_t i = 0; i < ps.size(); ++i) {
            for (std::size_t j = i + 1; j < ps.size(); ++j) {
                const double ox = std::min(ps[i].xMax, ps[j].xMax) - std::max(ps[i].xMin, ps[j].xMin);
                const double oy = std::min(ps[i].yMax, ps[j].yMax) - std::max(ps[i].yMin, ps[j].yMin);
                // Two words clash only if they overlap by more than 0.5 points across and by more
                // than half the shorter word's height down.
                const double hMin = std::min(ps[i].yMax - ps[i].yMin, ps[j].yMax - ps[j].yMin);
                // Line boxes of neighbouring rows may touch; real overlaps cover half a line.
                EXPECT_FALSE(ox > 0.5 && oy > hMin / 2)
                    << ps[i].testo.toStdString() << " / " << ps[j].testo.toStdString();
            }
        }
    }

    QTemporaryDir m_dir;
};

} // namespace

TEST(TemplatesNomiTest, EveryValueNameAppears)
{
    const QString a4 = leggi("A4_4/TemplatePdf_LabelSda.txt");
    const QString a4s = leggi("A4_4/TemplatePdf_LabelSda_servizio.txt");
    const QString a13 = leggi("A4_1x3/TemplatePdf_LabelSda_A4_1x3.txt");
    for (const QString& nome : kNomiEtichetta) {
        // Every name must appear in at least one of the three label templates.
        EXPECT_TRUE(usaNome(a4 + a4s + a13, nome)) << nome.toStdString();
        // Apart from the service barcode, the names starting with "Weig" and dest_contatto, each
        // name must appear in both the A4 and the A4_1x3 templates.
        if (nome != u"BarcodeServizioConsegnaGiornoDefinito" && !nome.startsWith(u"Weig") && nome != u"dest_contatto") {
            EXPECT_TRUE(usaNome(a4, nome) && usaNome(a13, nome)) << nome.toStdString();
        }
    }
    // The scheduled-delivery barcode belongs to the service template only.
    EXPECT_TRUE(usaNome(a4s, "BarcodeServizioConsegnaGiornoDefinito"));
    EXPECT_FALSE(usaNome(a4, "BarcodeServizioConsegnaGiornoDefinito"));

    const QString sped = leggi("manifest/template_manifest_per_spedizione.txt");
    const QString collo = leggi("manifest/template_manifest_per_collo.txt");
    for (const QString& nome : kNomiManifest)
        EXPECT_TRUE(usaNome(sped, nome) && usaNome(collo, nome)) << nome.toStdString();
    for (const QString& nome : kNomiPerSpedizione)
        EXPECT_TRUE(usaNome(sped, nome)) << nome.toStdString();
    for (const QString& nome : kNomiPerCollo)
        EXPECT_TRUE(usaNome(collo, nome)) << nome.toStdString();

    for (const char* file : {"sda_template_multicollo_10x15_zefo.zpl", "sda_template_multicollo_10x10_zefo.zpl",
                             "sda_template_multicollo_servizio_10x15_zefo.zpl",
                             "sda_template_multicollo_servizio_10x10_zefo.zpl"}) {
        const QString zpl = leggi(QStringLiteral("zpl/") + file);
        ASSERT_FALSE(zpl.isEmpty()) << file;
        // ZPL templates mark values as #name#, and each must start with ^XA and end with ^XZ.
        for (const QString& nome : kNomiZpl)
            EXPECT_TRUE(zpl.contains(u'#' + nome + u'#')) << file << " " << nome.toStdString();
        // Only files whose name contains "servizio" carry the scheduled-delivery barcode.
        EXPECT_EQ(zpl.contains("#BarcodeServizioConsegnaGiornoDefinito#"), QString(file).contains("servizio")) << file;
        EXPECT_TRUE(zpl.startsWith("^XA")) << file;
        EXPECT_TRUE(zpl.trimmed().endsWith("^XZ")) << file;
    }
}

TEST_F(TemplatesTest, A4LabelsFitTheirQuartersAndScan)
{
    const QString pdf = etichette("..\\documents\\templates\\A4_4\\TemplatePdf_LabelSda.txt", "A4 Landscape", 5, 1,
                                  valoriEtichetta(false, QString()));
    EXPECT_EQ(numeroPagine(pdf), 2);
    EXPECT_EQ(dimensionePagina(pdf), "841.89 x 595.276");
    // The four quarters of a landscape A4 sheet, 148.5 × 105 mm each.
    paroleDentroLeEtichette(pdf, {{0, 0, 148.5, 105}, {148.5, 0, 297, 105}, {0, 105, 148.5, 210},
                                  {148.5, 105, 297, 210}});
    const QString t = testo(pdf, 1);
    // Four labels on page 1 (the fifth goes to page 2), each with the consignee and the postcode
    // once.
    EXPECT_EQ(t.count("Perché è così Srl"), 4);
    EXPECT_EQ(t.count("47121"), 4);
    const QString png = renderizza(pdf, 1, 200, m_dir.path());
    // zbar reports identical symbols of one image once.
    EXPECT_EQ(codiciZbar(png), QStringList{"CODE-128:SDA0123456789IT"});
    // The DataMatrix should read back the barcode2dbig value without its "barcode2dbig=" prefix.
    const QString atteso = valoriEtichetta(false, {})[32].mid(QStringLiteral("barcode2dbig=").size());
    // Each symbol read from its own quarter of the sheet.
    for (int q = 0; q < 4; ++q) {
        // Quarter q is cropped at column q % 2 and row q / 2, so q = 3 starts at (148.5, 105) mm.
        // Each crop must hold exactly one symbol.
        const QString quarto = ritaglia(pdf, 1, 300, (q % 2) * 148.5, (q / 2) * 105, 148.5, 105,
                                        m_dir.filePath(QStringLiteral("quarto%1.png").arg(q)));
        EXPECT_EQ(codiciDataMatrix(quarto, 1), QStringList{atteso}) << "quarter " << q;
    }
}

TEST_F(TemplatesTest, ServiceLabelCarriesTheScheduledDeliveryBarcode)
{
    const QString pdf = etichette("..\\documents\\templates\\A4_4\\TemplatePdf_LabelSda_servizio.txt", "A4 Landscape",
                                  1, 1, valoriEtichetta(false, "G0503P"));
    paroleDentroLeEtichette(pdf, {{0, 0, 148.5, 105}});
    QStringList codici = codiciZbar(renderizza(pdf, 1, 200, m_dir.path()));
    // The sort makes the comparison independent of the order zbar reports the two symbols in.
    codici.sort();
    EXPECT_EQ(codici, (QStringList{"CODE-128:G0503P", "CODE-128:SDA0123456789IT"}));
}

TEST_F(TemplatesTest, OneLabelThreeTimesOnAPortraitSheet)
{
    const QString pdf = etichette("..\\documents\\templates\\A4_1x3\\TemplatePdf_LabelSda_A4_1x3.txt", "A4 Portrait",
                                  1, 3, valoriEtichetta(true, QString()));
    EXPECT_EQ(numeroPagine(pdf), 1);
    // One label written three times stacks into 99 mm strips starting at 0, 99 and 198 mm.
    paroleDentroLeEtichette(pdf, {{0, 0, 210, 99}, {0, 99, 210, 198}, {0, 198, 210, 297}});
    const QString png = renderizza(pdf, 1, 200, m_dir.path());
    EXPECT_EQ(codiciZbar(png), QStringList{"CODE-128:SDA0123456789IT"});
    const QString atteso = valoriEtichetta(true, {})[32].mid(QStringLiteral("barcode2dbig=").size());
    for (int copia = 0; copia < 3; ++copia) {
        const QString striscia = ritaglia(pdf, 1, 300, 0, copia * 99, 210, 99,
                                          m_dir.filePath(QStringLiteral("copia%1.png").arg(copia)));
        EXPECT_EQ(codiciDataMatrix(striscia, 1), QStringList{atteso}) << "copy " << copia;
        EXPECT_EQ(codiciZbar(striscia), QStringList{"CODE-128:SDA0123456789IT"}) << "copy " << copia;
    }
}

TEST_F(TemplatesTest, ManifestsListBodiesAndTotals)
{
    struct Caso {
        QString modello;
        QStringList body;
    } casi[] = {
        {"template_manifest_per_spedizione.txt",
         {"Destinatario=Perché Srl - Via Roma 1 Scala B - 47121 Forlì (FC) (IT)", "LdV=SDA0123456789IT",
          "Rif=ORD-1", "Colli=2", "Peso=12,50 kg", "Volume=0,125 mc", "Cod=ABM", "ImportoCod=150,00",
          "ImportoAssicurazione=0,00"}},
        {"template_manifest_per_collo.txt",
         {"Tracking_number=SDA0123456789IT", "Destinatario=Perché Srl", "Riferimento=ORD-1",
          "Indirizzo1=Via Roma 1 Scala B", "Indirizzo2=47121 Forlì FC IT", "Numero_collo=1", "Totale_colli=2",
          "Peso=12,50 kg", "Volume=0,125 mc", "TipoContrassegno=ABM", "ImportoContrassegno=150,00",
          "ImportoAssicurazione=0,00"}},
    };
    for (const Caso& c : casi) {
        auto qp = TMxPdf::CreateAndLoadDLL();
        TMxManagerPdf manager(qp.get(), 0, 0, 0, 0);
        manager.setModello("..\\documents\\templates\\manifest\\" + c.modello);
        qp->SetPageSize("A4 Portrait");
        manager.writeHeaderSezione({"nome_ritiro=Corvane Spedizioni", "indirizzo1_ritiro=Via Emilia 10",
                                    "cap_ritiro=40100", "citta_ritiro=Bologna", "provincia_ritiro=(BO)",
                                    "nazione_ritiro=IT", "telefono_ritiro=051 000000"});
        // Sixty bodies overflow one page, so the page breaks and the header repeats are exercised
        // along with the totals.
        for (int i = 0; i < 60; ++i)
            manager.writeBody(c.body);
        manager.writeFooterSezione({"numeroSpedizioni=60", "numeroTotaleColli=120", "totalePeso=750,00",
                                    "totaleVolume=7,500", "sommaCod=9000,00", "sommaAssicurata=0,00"});
        const QString pdf = m_dir.filePath("manifest.pdf");
        ASSERT_EQ(qp->SaveToFile(pdf), 1);
        const int pagine = numeroPagine(pdf);
        EXPECT_GE(pagine, 2) << c.modello.toStdString();
        const QString tutto = testo(pdf);
        // The tracking number must appear exactly 60 times, once per body, so no row is lost or
        // duplicated at a page break.
        EXPECT_EQ(tutto.count("SDA0123456789IT"), 60) << c.modello.toStdString();
        EXPECT_TRUE(tutto.contains("Corvane Spedizioni"));
        // The totals from writeFooterSezione come out on the last page only.
        EXPECT_TRUE(testo(pdf, pagine).contains("Peso totale: 750,00 kg")) << c.modello.toStdString();
        EXPECT_TRUE(testo(pdf, pagine).contains("Contrassegni: 9000,00"));
        // No word on any page may reach below 282 mm, keeping the bottom margin of the 297 mm
        // page.
        for (int p = 1; p <= pagine; ++p) {
            for (const Parola& w : parole(pdf, p))
                EXPECT_LE(w.yMax / kPtPerMm, 282) << c.modello.toStdString() << " p." << p << " "
                                                  << w.testo.toStdString();
        }
    }
}

TEST(CartellaTemplateTest, EnvironmentOverridesTheInstalledFolder)
{
    qunsetenv("CORVANE_TEMPLATES_DIR");
    // Without the variable the folder ends in /documents/templates/, with a trailing slash.
    EXPECT_TRUE(CartellaTemplate::cartella().endsWith("/documents/templates/"));
    qputenv("CORVANE_TEMPLATES_DIR", "/tmp/modelli");
    EXPECT_EQ(CartellaTemplate::cartella(), "/tmp/modelli/");
    // A path starting with "..\documents\templates\" is rebased onto the folder with forward
    // slashes. An absolute path is returned unchanged.
    EXPECT_EQ(CartellaTemplate::risolvi("..\\documents\\templates\\A4_4\\x.txt"), "/tmp/modelli/A4_4/x.txt");
    EXPECT_EQ(CartellaTemplate::risolvi("/altro/x.png"), "/altro/x.png");
    qunsetenv("CORVANE_TEMPLATES_DIR");
}
