// Used slots of an A4 sheet skipped: the first label goes to the slot after
// them, the used ones stay blank, and every barcode still decodes inside its
// own slot.

#include "documents/sdautil.h"
#include "documents/etichetteattese.h"
#include "documents/slotfoglio.h"
#include "documents/stampalabelclient.h"
#include "documents/verificaetichette.h"
#include "labelfixture.h"
#include "ordinilimite.h"
#include "support/strumentipdf.h"

#include <QFile>

#include <cmath>

#include <gtest/gtest.h>

using namespace VerificaEtichette;

namespace {

// The first orders at their limits: a name of 40 characters, a town of 34,
// cash on delivery of 100.000, three parcels of one order, the service
// template of A4_4 (a fixed delivery day).
std::vector<std::unique_ptr<TBeanSpedizione>> ordiniAlLimite()
{
    // crea makes seven orders. Keeping the first three leaves rows of 1, 3 and 1 parcels, which is
    // five parcels in all.
    auto ordini = OrdiniLimite::crea();
    ordini.resize(3);
    return ordini;
}

// Counts parcels, not orders; on ordiniAlLimite it gives 5.
int colli(const std::vector<TBeanSpedizione*>& ordini)
{
    int n = 0;
    for (const auto* o : ordini)
        n += int(o->cvDbBeanSpedizione.listcollo.size());
    return n;
}

// Dark pixels of the page inside the rectangle (millimetres), rendered at dpi.
int inchiostro(const StrumentiPdf::Immagine& img, const QRectF& mm, int dpi)
{
    // Pixels per millimetre; at 40 dpi this is about 1.575.
    const double px = dpi / 25.4;
    int scuri = 0;
    // Rounding the start up and the end down counts only pixels that begin inside the rectangle,
    // so a slot does not pick up the edge of its neighbour. The loops also stop at the image size.
    for (int y = int(std::ceil(mm.top() * px)); y < int(mm.bottom() * px) && y < img.altezza; ++y)
        for (int x = int(std::ceil(mm.left() * px)); x < int(mm.right() * px) && x < img.larghezza; ++x)
            if (img.r(x, y) < 200 || img.g(x, y) < 200 || img.b(x, y) < 200)
                ++scuri;
    return scuri;
}

// Any format other than A4_4 goes to the A4_1x3 generator.
TMxEsito genera(TFormatoStampaEtichetta formato, const std::vector<TBeanSpedizione*>& ordini, const QString& nome,
                int occupati)
{
    TStampaLabelClient client;
    return formato == TFormatoStampaEtichetta::A4_4
        ? client.generaEtichetteA4_4(ordini, nome, CartellaTemplate::cartella(), occupati)
        : client.generaEtichetteA4_1x3(ordini, nome, CartellaTemplate::cartella(), occupati);
}

struct CasoSlot {
    const char* nome;
    TFormatoStampaEtichetta formato;
    int occupati;
};

// The case name becomes the test name, so it must be a valid test identifier.
std::string nomeCaso(const ::testing::TestParamInfo<CasoSlot>& info)
{
    return info.param.nome;
}

} // namespace

// ---- The sheet's arrangement --------------------------------------------------

struct CasoDisposizione {
    const char* nome;
    TFormatoStampaEtichetta formato;
    double larghezza, altezza; // the sheet, millimetres
    std::vector<QRectF> posti;
    int copie;
};

class DisposizioneFoglio : public ::testing::TestWithParam<CasoDisposizione> {};

// Checks the sheet size, copies per parcel and each slot rectangle in millimetres, in the order
// the slots are filled.
TEST_P(DisposizioneFoglio, FollowsTheTemplateInPrintOrder)
{
    const CasoDisposizione& c = GetParam();
    LabelFixture sessione;
    const SlotFoglio::Disposizione d = SlotFoglio::disposizione(c.formato, CartellaTemplate::cartella());
    EXPECT_EQ(d.foglio, QSizeF(c.larghezza, c.altezza));
    EXPECT_EQ(d.copie, c.copie);
    // The count is asserted first so that the loop never indexes past either list.
    ASSERT_EQ(d.postiPerFoglio(), int(c.posti.size()));
    for (int i = 0; i < d.postiPerFoglio(); ++i)
        EXPECT_EQ(d.posti[i], c.posti[size_t(i)]) << "posto " << i + 1;
}

INSTANTIATE_TEST_SUITE_P(
    Formati, DisposizioneFoglio,
    ::testing::Values(CasoDisposizione{"A4_4",
                                       TFormatoStampaEtichetta::A4_4,
                                       297,
                                       210,
                                       {QRectF(0, 0, 148.5, 105), QRectF(148.5, 0, 148.5, 105),
                                        QRectF(0, 105, 148.5, 105), QRectF(148.5, 105, 148.5, 105)},
                                       1},
                      CasoDisposizione{"A4_1x3",
                                       TFormatoStampaEtichetta::A4_1x3,
                                       210,
                                       297,
                                       {QRectF(0, 0, 210, 99), QRectF(0, 99, 210, 99), QRectF(0, 198, 210, 99)},
                                       3}),
    [](const auto& info) { return std::string(info.param.nome); });

// ZPL formats have no sheet: haPosti is false, and asking for an arrangement throws
// std::runtime_error.
TEST(DisposizioneFoglio, ZplHasNoSheet)
{
    for (const auto f : {TFormatoStampaEtichetta::ZPL_10x15, TFormatoStampaEtichetta::ZPL_10x10}) {
        EXPECT_FALSE(SlotFoglio::haPosti(f));
        EXPECT_THROW(SlotFoglio::disposizione(f, CartellaTemplate::cartella()), std::runtime_error);
    }
}

// ---- Every number of used slots on both sheets --------------------------------

class SlotOccupati : public ::testing::TestWithParam<CasoSlot> {};

TEST_P(SlotOccupati, FirstLabelGoesToTheNextSlotAndEveryBarcodeDecodesInItsOwn)
{
    const CasoSlot& c = GetParam();
    LabelFixture sessione;
    // Five parcels, so A4_4 needs five slots and A4_1x3 needs fifteen.
    const auto ordini = ordiniAlLimite();
    const auto p = puntatoriOrdini(ordini);
    const SlotFoglio::Disposizione d = SlotFoglio::disposizione(c.formato, CartellaTemplate::cartella());
    const QString pdf = sessione.path(QStringLiteral("foglio.pdf"));

    const TMxEsito esito = genera(c.formato, p, pdf, c.occupati);
    ASSERT_TRUE(esito.isOk) << esito.ResError.toStdString();
    // ResInteger counts parcels, not printed labels.
    EXPECT_EQ(esito.ResInteger, colli(p));

    const std::vector<EtichettaAttesa> attese = etichetteA4(p, c.formato, c.occupati);
    const int posti = colli(p) * d.copie;
    ASSERT_EQ(int(attese.size()), posti);
    // The first label sits in slot N+1 of the first sheet, the last where the
    // count says, and the sheets are as many as the slots need.
    EXPECT_EQ(attese.front().pagina, 1);
    EXPECT_EQ(attese.front().area, d.posti[c.occupati]);
    // The last slot index counts across sheets. With A4_4 and three used slots: 3 + 5 − 1 = 7,
    // which lands on page 1 + 7/4 = 2, slot 7 % 4 = 3. With A4_1x3 and two used slots: 2 + 15 − 1
    // = 16, which lands on page 6, slot 1.
    const int ultimo = c.occupati + posti - 1;
    EXPECT_EQ(attese.back().pagina, 1 + ultimo / d.postiPerFoglio());
    EXPECT_EQ(attese.back().area, d.posti[ultimo % d.postiPerFoglio()]);
    EXPECT_EQ(StrumentiPdf::numeroPagine(pdf), 1 + ultimo / d.postiPerFoglio());

    const std::vector<Difetto> difetti = verificaFilePdf(pdf, attese);
    EXPECT_TRUE(difetti.empty()) << testo(difetti).toStdString();

    // Slots 1..N of the first sheet carry no ink; slot N+1 does.
    const int dpi = 40;
    const StrumentiPdf::Immagine pagina = StrumentiPdf::renderizzaRgb(pdf, 1, dpi, sessione.path(QString()));
    ASSERT_GT(pagina.larghezza, 0);
    for (int i = 0; i < c.occupati; ++i)
        EXPECT_EQ(inchiostro(pagina, d.posti[i], dpi), 0) << "posto " << i + 1;
    EXPECT_GT(inchiostro(pagina, d.posti[c.occupati], dpi), 100);

    // The next free slot wraps to 0 when the last label fills a sheet; for example, A4_4 with
    // three used slots gives (7 + 1) % 4 = 0.
    EXPECT_EQ(SlotFoglio::prossimoLibero(c.occupati, posti, d.postiPerFoglio()), (ultimo + 1) % d.postiPerFoglio());
}

// Used slots run through every value from 0 to one less than the slots per sheet, for both
// formats.
INSTANTIATE_TEST_SUITE_P(Fogli, SlotOccupati,
                         ::testing::Values(CasoSlot{"A4_4_nessuno", TFormatoStampaEtichetta::A4_4, 0},
                                           CasoSlot{"A4_4_uno", TFormatoStampaEtichetta::A4_4, 1},
                                           CasoSlot{"A4_4_due", TFormatoStampaEtichetta::A4_4, 2},
                                           CasoSlot{"A4_4_tre", TFormatoStampaEtichetta::A4_4, 3},
                                           CasoSlot{"A4_1x3_nessuno", TFormatoStampaEtichetta::A4_1x3, 0},
                                           CasoSlot{"A4_1x3_uno", TFormatoStampaEtichetta::A4_1x3, 1},
                                           CasoSlot{"A4_1x3_due", TFormatoStampaEtichetta::A4_1x3, 2}),
                         nomeCaso);

// ---- Out of the sheet ---------------------------------------------------------

class SlotFuoriFoglio : public ::testing::TestWithParam<CasoSlot> {};

// Negative counts, counts equal to the slots per sheet, and INT_MAX must all be refused before any
// PDF file is created.
TEST_P(SlotFuoriFoglio, IsRefusedAndNoSheetIsWritten)
{
    const CasoSlot& c = GetParam();
    LabelFixture sessione;
    const auto ordini = ordiniAlLimite();
    const QString pdf = sessione.path(QStringLiteral("foglio.pdf"));
    const TMxEsito esito = genera(c.formato, puntatoriOrdini(ordini), pdf, c.occupati);
    EXPECT_FALSE(esito.isOk);
    // The slot counts 4 and 3 are written out here so that the message is checked against fixed
    // numbers, not against SlotFoglio's own arrangement.
    const int posti = c.formato == TFormatoStampaEtichetta::A4_4 ? 4 : 3;
    EXPECT_EQ(esito.ResError,
              QStringLiteral("Posti già usati non validi: %1. Il foglio ha %2 posti: se ne possono "
                             "saltare da 0 a %3.")
                  .arg(c.occupati)
                  .arg(posti)
                  .arg(posti - 1));
    // The generator must return exactly the text that verificaOccupati builds.
    EXPECT_EQ(esito.ResError, SlotFoglio::verificaOccupati(c.occupati, posti));
    EXPECT_FALSE(QFile::exists(pdf));
}

INSTANTIATE_TEST_SUITE_P(Fogli, SlotFuoriFoglio,
                         ::testing::Values(CasoSlot{"A4_4_negativo", TFormatoStampaEtichetta::A4_4, -1},
                                           CasoSlot{"A4_4_foglio_pieno", TFormatoStampaEtichetta::A4_4, 4},
                                           CasoSlot{"A4_1x3_negativo", TFormatoStampaEtichetta::A4_1x3, -1},
                                           CasoSlot{"A4_1x3_foglio_pieno", TFormatoStampaEtichetta::A4_1x3, 3},
                                           CasoSlot{"A4_4_enorme", TFormatoStampaEtichetta::A4_4, 2147483647}),
                         nomeCaso);
