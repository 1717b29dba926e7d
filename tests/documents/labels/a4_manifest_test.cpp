/*
 * Tests that A4 labels and manifests come out as PDFs whose text and barcodes read back. The text
 * is extracted, and page 1 is rendered so that Code 128 and DataMatrix symbols can be decoded.
 * Each result's ResInteger holds a count, labels or lines, and ResInfo holds the written path. The
 * failures cover an unknown format, a disabled PDF library, a missing template folder and a folder
 * that cannot be written. The manifest part checks the body and footer strings, the same-pickup
 * check that fills the sender, and the file name built from the first shipment.
 */
#include "documents/manifest.h"
#include "documents/mxpdf.h"
#include "documents/sdautil.h"
#include "documents/stampalabelclient.h"
#include "labelfixture.h"
#include "support/strumentipdf.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// simplified() collapses line breaks and runs of blanks from text extraction into single spaces,
// so the contains() checks do not depend on layout.
QString normalizza(QString testo)
{
    return testo.simplified();
}

} // namespace

TEST(EtichetteA4, TextAndBothBarcodesReadBack)
{
    LabelFixture fixture;
    // Order 51 has two parcels, whose tracking numbers read back as SDA0000511 and SDA0000512 and
    // whose labels count as 2.
    auto o = ordineDiProva(51, 2);
    aggiungiServizio(*o, TIdServizioSupplemento::CONS9);
    std::vector<TBeanSpedizione*> ordini{o.get()};

    TStampaLabelClient labels;
    const TMxEsito e =
        labels.generaEtichetteSpedizioni(ordini, fixture.impostazioni(TFormatoStampaEtichetta::A4_4), true);
    ASSERT_TRUE(e.isOk) << e.ResError.toStdString();
    EXPECT_EQ(e.ResInteger, 2);
    // The PDF is written into the fixture's etichette folder, and its name ends with the first
    // shipment's LDV.
    EXPECT_TRUE(e.ResInfo.startsWith(QDir(fixture.path("etichette")).filePath(QString())));
    EXPECT_TRUE(e.ResInfo.endsWith(QStringLiteral("_ldv_LDV51.pdf"))) << e.ResInfo.toStdString();

    const QString testo = normalizza(StrumentiPdf::testo(e.ResInfo));
    EXPECT_TRUE(testo.contains(QLatin1String("Caffe Verdi")));
    EXPECT_TRUE(testo.contains(QLatin1String("T09")));
    // "2/2" is the parcel numbering on the second label.
    EXPECT_TRUE(testo.contains(QLatin1String("2/2")));

    QTemporaryDir out;
    // Page 1 is rendered to an image because the barcode readers work on pixels, not on PDF text.
    const QString png = StrumentiPdf::renderizza(e.ResInfo, 1, 300, out.path());
    const QStringList code128 = StrumentiPdf::codiciZbar(png);
    EXPECT_TRUE(code128.contains(QStringLiteral("CODE-128:SDA0000511"))) << code128.join(' ').toStdString();
    EXPECT_TRUE(code128.contains(QStringLiteral("CODE-128:SDA0000512")));
    const QStringList matrici = StrumentiPdf::codiciDataMatrix(png);
    // Exactly one DataMatrix is decoded from the page, and the test accepts the code of either
    // parcel.
    ASSERT_EQ(matrici.size(), 1);
    EXPECT_TRUE(matrici.first() == barcode2dbig(*o, *o->cvDbBeanSpedizione.listcollo[0])
                || matrici.first() == barcode2dbig(*o, *o->cvDbBeanSpedizione.listcollo[1]))
        << matrici.first().toStdString();
}

TEST(EtichetteA4, LayoutsCountsAndFormats)
{
    LabelFixture fixture;
    auto conServizio = ordineDiProva(52, 1);
    // The CONSPROG service with value 11111 selects the service template, whose text shows G11111.
    aggiungiServizio(*conServizio, TIdServizioSupplemento::CONSPROG, QStringLiteral("11111"));
    // An order with zero parcels produces no label.
    auto senzaColli = ordineDiProva(53, 0);
    std::vector<TBeanSpedizione*> ordini{conServizio.get(), senzaColli.get()};
    TStampaLabelClient labels;

    TMxEsito e = labels.generaEtichetteA4_1x3(ordini, fixture.path("tre.pdf"));
    ASSERT_TRUE(e.isOk) << e.ResError.toStdString();
    // The 1x3 layout prints the one label three times, yet ResInteger counts it once.
    EXPECT_EQ(e.ResInteger, 1) << "three copies count as one label; no parcels, no label";
    EXPECT_EQ(normalizza(StrumentiPdf::testo(e.ResInfo)).count(QLatin1String("Caffe Verdi")), 3);

    e = labels.generaEtichetteA4_4(ordini, fixture.path("servizio.pdf"));
    ASSERT_TRUE(e.isOk);
    EXPECT_TRUE(StrumentiPdf::testo(e.ResInfo).contains(QLatin1String("G11111"))) << "the service template is used";

    // An empty batch still succeeds, with zero labels and a one-page PDF.
    e = labels.generaEtichetteA4_4({}, fixture.path("vuoto.pdf"));
    EXPECT_TRUE(e.isOk);
    EXPECT_EQ(e.ResInteger, 0);
    EXPECT_EQ(StrumentiPdf::numeroPagine(e.ResInfo), 1);

    // 9 is cast into the enum as a format value that the generator rejects with a fixed message.
    e = labels.generaEtichetteSpedizioni(ordini, fixture.impostazioni(static_cast<TFormatoStampaEtichetta>(9)), false);
    EXPECT_FALSE(e.isOk);
    EXPECT_EQ(e.ResError, QStringLiteral("Formato etichetta sconosciuto"));

    // The library stays off across both calls and is switched back before the checks, so later
    // tests are unaffected. Label and manifest failures carry different prefixes.
    TMxPdf::SimulaLibreriaNonDisponibile(true);
    e = labels.generaEtichetteA4_4(ordini, fixture.path("x.pdf"));
    TCvDbBeananagrafica_mittente ritiro;
    const TMxEsito manifest = generaManifestPerCollo(ordini, ritiro, fixture.path("m.pdf"));
    TMxPdf::SimulaLibreriaNonDisponibile(false);
    EXPECT_EQ(e.ResError, QStringLiteral("Errore: Libreria PDF non disponibile"));
    EXPECT_EQ(manifest.ResError, QStringLiteral("Errore durante la stampa del manifest.\r\nLibreria PDF non disponibile"));

    // With the template folder pointed at a path that does not exist, generation fails with
    // "Errore: " and leaves no output file behind.
    qputenv("CORVANE_TEMPLATES_DIR", fixture.path("manca").toUtf8());
    e = labels.generaEtichetteA4_4(ordini, fixture.path("x.pdf"));
    EXPECT_FALSE(e.isOk);
    EXPECT_TRUE(e.ResError.startsWith(QStringLiteral("Errore: "))) << e.ResError.toStdString();
    EXPECT_FALSE(QFile::exists(fixture.path("x.pdf")));
}

TEST(Manifest, LinesTotalsAndPickup)
{
    LabelFixture fixture;
    auto a = ordineDiProva(61, 2);
    // Order a declares three parcels but carries two. The body counts the carried ones (Colli=2),
    // the footer total uses the declared 3 plus b's 1 (4), and the per-parcel manifest lists 2 + 1
    // = 3 lines.
    a->cvDbBeanSpedizione.setCvDbn_colli(3); // declares three, carries two
    // The COD fields feed the body's Cod line and the footer's sommaCod, which holds only a's
    // 49,90.
    a->cvDbBeanSpedizione.setCvDbcontrassegno(5);
    a->cvDbBeanSpedizione.setCvDbimporto_contrassegno(49.9);
    auto b = ordineDiProva(62, 1);
    // With b's province and nation emptied, its recipient line ends at the city, without the "(MI)
    // (IT)" suffixes.
    b->cvDbBeanSpedizione.setCvDbdest_provincia(QString());
    b->cvDbBeanSpedizione.setCvDbdest_nazione(QString());
    std::vector<TBeanSpedizione*> ordini{a.get(), b.get()};

    TCvDbBeananagrafica_mittente ritiro;
    // The call succeeds only when every order has the same pickup sender, and it copies that
    // sender into ritiro. It copies values only, leaving the assigned flags false.
    ASSERT_TRUE(verificaStessoRitiro(ordini, ritiro));
    EXPECT_EQ(ritiro.cvDbnome, QStringLiteral("Bottega Rossi"));
    EXPECT_FALSE(ritiro.assignednome) << "values only";

    const QStringList corpo = valorizzaBodyTemplateManifestPerSpedizione(*a);
    EXPECT_TRUE(corpo.contains(QStringLiteral("Colli=2")));
    // Amounts use a decimal comma. Weights total 7,00 over both orders, and an empty list still
    // gives 0,00.
    EXPECT_TRUE(corpo.contains(QStringLiteral("Peso=3,50 kg")));
    EXPECT_TRUE(corpo.contains(QStringLiteral("Cod=CON - Contanti")));
    EXPECT_TRUE(valorizzaBodyTemplateManifestPerSpedizione(*b).contains(
        QStringLiteral("Destinatario=Caffe Verdi - Corso Como 5  - 20154 Milano")));
    const QStringList footer = valorizzaFooterSezioneTemplateManifestPerSpedizione(ordini);
    EXPECT_TRUE(footer.contains(QStringLiteral("numeroTotaleColli=4")));
    EXPECT_TRUE(footer.contains(QStringLiteral("totalePeso=7,00")));
    EXPECT_TRUE(footer.contains(QStringLiteral("totaleVolume=0,040")));
    EXPECT_TRUE(footer.contains(QStringLiteral("sommaCod=49,90")));
    EXPECT_TRUE(valorizzaFooterSezioneTemplateManifestPerSpedizione({}).contains(QStringLiteral("totalePeso=0,00")));

    // The name is computed before the folder exists. The manifest file is then named after the
    // first order's LDV.
    const QString file = nomeFileManifest(fixture.path("manifest"), ordini);
    QDir().mkpath(fixture.path("manifest"));
    TMxEsito e = generaManifestPerSpedizione(ordini, ritiro, file);
    ASSERT_TRUE(e.isOk) << e.ResError.toStdString();
    // The per-shipment manifest counts shipments (2), while the per-parcel one below counts
    // parcels (3).
    EXPECT_EQ(e.ResInteger, 2);
    EXPECT_TRUE(e.ResInfo.endsWith(QStringLiteral("_manifest_LDV61.pdf")));
    QString testo = normalizza(StrumentiPdf::testo(e.ResInfo));
    EXPECT_TRUE(testo.contains(QLatin1String("LDV61")));
    EXPECT_TRUE(testo.contains(QLatin1String("LDV62")));
    EXPECT_TRUE(testo.contains(QLatin1String("Bottega Rossi")));
    EXPECT_TRUE(testo.contains(QLatin1String("7,00"))) << testo.toStdString();

    e = generaManifestPerCollo(ordini, ritiro, fixture.path("manifest/collo.pdf"));
    ASSERT_TRUE(e.isOk) << e.ResError.toStdString();
    EXPECT_EQ(e.ResInteger, 3);
    testo = normalizza(StrumentiPdf::testo(e.ResInfo));
    // SDA0000612, the second parcel of order 61, appears as its own line.
    EXPECT_TRUE(testo.contains(QLatin1String("SDA0000612")));

    b->cvDbBeanSpedizione.setCvDbmitt_nome(QStringLiteral("bottega rossi"));
    // The comparison is case-sensitive, so a lower-case sender name breaks the same-pickup check.
    EXPECT_FALSE(verificaStessoRitiro(ordini, ritiro)) << "letter case counts";

    // The path runs through folders that do not exist, so the write fails under the manifest error
    // prefix.
    e = generaManifestPerSpedizione(ordini, ritiro, fixture.path("manca/di/sicuro/m.pdf"));
    EXPECT_FALSE(e.isOk);
    EXPECT_TRUE(e.ResError.startsWith(QStringLiteral("Errore durante la stampa del manifest.\r\n")));
}
