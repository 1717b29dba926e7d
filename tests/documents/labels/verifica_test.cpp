// The label check reads back the labels our own layout code makes: every
// Code 128 and DataMatrix of every label, decoded from the rendered sheet (or
// the dots a thermal printer draws) and tied to the label it sits on.

#include "documents/sdautil.h"
#include "documents/etichetteattese.h"
#include "documents/etichettezpl.h"
#include "documents/stampalabelclient.h"
#include "documents/verificaetichette.h"
#include "labelfixture.h"
#include "ordinilimite.h"
#include "support/nomicasi.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace VerificaEtichette;

namespace {

// A file that fails to open is a non-fatal failure, so the caller goes on and compares whatever
// bytes it gets.
QByteArray leggiFile(const QString& nome)
{
    QFile f(nome);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << nome.toStdString();
    return f.readAll();
}

int colliTotali(const std::vector<TBeanSpedizione*>& ordini)
{
    int n = 0;
    for (const auto* o : ordini)
        n += int(o->cvDbBeanSpedizione.listcollo.size());
    return n;
}

// The sheet of these orders, made by the label code, and what it should hold.
struct Foglio {
    QByteArray pdf;
    std::vector<EtichettaAttesa> attese;
};

// Builds the sheet with the generator's default arguments (no used slots) and pairs its bytes with
// the labels etichetteA4 expects for the same orders and format.
Foglio foglio(const LabelFixture& s, const std::vector<TBeanSpedizione*>& ordini, TFormatoStampaEtichetta formato)
{
    const QString nome = s.path(QStringLiteral("foglio.pdf"));
    TStampaLabelClient client;
    const TMxEsito esito = formato == TFormatoStampaEtichetta::A4_4 ? client.generaEtichetteA4_4(ordini, nome)
                                                                    : client.generaEtichetteA4_1x3(ordini, nome);
    EXPECT_TRUE(esito.isOk) << esito.ResError.toStdString();
    return {leggiFile(nome), etichetteA4(ordini, formato)};
}

std::string righe(const std::vector<Difetto>& difetti)
{
    return testo(difetti).toStdString();
}

// The ZPL labels of these orders as the label code writes them, one per parcel.
std::vector<std::pair<QByteArray, EtichettaAttesa>>
labelZpl(const LabelFixture& s, const std::vector<TBeanSpedizione*>& ordini, TFormatoStampaEtichetta formato)
{
    // Writes one ZPL file per parcel into the folder given by the fixture's settings; the files
    // are then read back by name.
    const TMxEsito esito = generaEtichetteZpl(ordini, s.impostazioni(formato), false);
    EXPECT_TRUE(esito.isOk) << esito.ResError.toStdString();
    std::vector<std::pair<QByteArray, EtichettaAttesa>> out;
    for (const auto* o : ordini) {
        // Parcel numbers start at 1 within each order and are passed to etichettaZpl as the
        // parcel's position.
        int n = 0;
        for (const auto& c : o->cvDbBeanSpedizione.listcollo) {
            ++n;
            const QString file =
                QDir(s.impostazioni().cartellaEtichette)
                    .filePath(nomeFileZpl(o->cvDbBeanSpedizione.cvDbid_spedizione, c->cvDbtracking_number));
            out.emplace_back(leggiFile(file), etichettaZpl(*o, *c, n));
        }
    }
    return out;
}

// True when the order has neither the scheduled-delivery service nor the fixed-day service.
bool senzaServizioConsegna(const TBeanSpedizione& o)
{
    return !o.hasServizioSupplemento(int(TIdServizioSupplemento::CONSPROG))
        && !o.hasServizioSupplemento(int(TIdServizioSupplemento::GIORNSTAB));
}

} // namespace

// ---- Sheets made by the label code -----------------------------------------

struct CasoFoglio {
    const char* nome;
    TFormatoStampaEtichetta formato;
    int copie; // labels a parcel fills
};

class FoglioA4 : public ::testing::TestWithParam<CasoFoglio> {};

TEST_P(FoglioA4, EveryBarcodeOfEveryLabelDecodesToItsParcelInsideItsSlot)
{
    const CasoFoglio& caso = GetParam();
    LabelFixture sessione;
    const auto ordini = OrdiniLimite::crea();
    const auto p = puntatoriOrdini(ordini);
    const Foglio f = foglio(sessione, p, caso.formato);
    // The table holds 1 + 3 + 1 + 2 + 1 + 1 + 5 = 14 parcels, which gives 14 labels on A4_4 and 42
    // on A4_1x3.
    ASSERT_EQ(int(f.attese.size()), colliTotali(p) * caso.copie);
    for (const EtichettaAttesa& e : f.attese) {
        // Each label carries its parcel's barcode and its DataMatrix at least.
        ASSERT_GE(e.simboli.size(), 2u) << e.spedizione.toStdString();
        EXPECT_FALSE(e.area.isEmpty());
    }
    // verificaPdf runs a second time only to print the faults when the check fails.
    EXPECT_TRUE(verificaPdf(f.pdf, f.attese).empty()) << righe(verificaPdf(f.pdf, f.attese));
}

TEST_P(FoglioA4, ASymbolCountsOnlyInItsOwnSlotAndWithItsOwnValue)
{
    const CasoFoglio& caso = GetParam();
    LabelFixture sessione;
    const auto ordini = OrdiniLimite::crea();
    const Foglio f = foglio(sessione, puntatoriOrdini(ordini), caso.formato);
    // At least four labels guarantee that the first two exist for the swaps below.
    ASSERT_GE(f.attese.size(), 4u);

    // The second label's symbols, expected inside the first label's slot.
    std::vector<EtichettaAttesa> spostate = {f.attese[1]};
    // Moving the expected area onto another slot must report every symbol of the label as out of
    // its area, one fault per symbol.
    spostate[0].area = f.attese[0].area;
    const auto fuori = verificaPdf(f.pdf, spostate);
    ASSERT_EQ(fuori.size(), spostate[0].simboli.size()) << righe(fuori);
    for (const Difetto& d : fuori)
        EXPECT_EQ(d.motivo, Motivo::FuoriArea) << d.messaggio().toStdString();

    // Another parcel's code where this parcel's should be.
    std::vector<EtichettaAttesa> scambiate = {f.attese[0]};
    // Changing one expected value gives exactly one fault, whose detail holds the value actually
    // read from the sheet.
    scambiate[0].simboli[0].valore = QStringLiteral("600000199999999");
    const auto diversi = verificaPdf(f.pdf, scambiate);
    ASSERT_EQ(diversi.size(), 1u) << righe(diversi);
    EXPECT_EQ(diversi[0].motivo, Motivo::ValoreDiverso);
    EXPECT_EQ(diversi[0].dettaglio, f.attese[0].simboli[0].valore);

    // Off, nothing is checked.
    Opzioni spenta;
    // With the check switched off, even the misplaced labels produce no faults.
    spenta.attiva = false;
    EXPECT_TRUE(verificaPdf(f.pdf, spostate, spenta).empty());
}

INSTANTIATE_TEST_SUITE_P(Formati, FoglioA4,
                         ::testing::Values(CasoFoglio{"A4_4", TFormatoStampaEtichetta::A4_4, 1},
                                           CasoFoglio{"A4_1x3", TFormatoStampaEtichetta::A4_1x3, 3}),
                         [](const auto& info) { return std::string(info.param.nome); });

struct CasoModelloPdfGuasto {
    const char* nome;
    const char* cartella;
    Motivo motivo;
    const char* coda;
};

class ModelloPdfGuasto : public ::testing::TestWithParam<CasoModelloPdfGuasto> {};

TEST_P(ModelloPdfGuasto, TheParcelBarcodeFailsWithItsReason)
{
    const CasoModelloPdfGuasto& caso = GetParam();
    LabelFixture sessione;
    // Setting the customer reference makes the fault message name the order as SP-1-0103.
    auto ordine = ordineDiProva(4101, 1);
    ordine->cvDbBeanSpedizione.setCvDbrif_cliente(QStringLiteral("SP-1-0103"));
    const std::vector<TBeanSpedizione*> p = {ordine.get()};
    // Templates are taken from a fixture folder whose layout puts the parcel barcode where the
    // check must reject it.
    qputenv("CORVANE_TEMPLATES_DIR", QByteArray(CORVANE_FIXTURES_DIR "/verifica/") + caso.cartella);
    const Foglio f = foglio(sessione, p, TFormatoStampaEtichetta::A4_4);
    const auto difetti = verificaPdf(f.pdf, f.attese);
    // Only the parcel barcode is at fault, so exactly one fault is expected, and its message is
    // the fixed prefix followed by the case's tail.
    ASSERT_EQ(difetti.size(), 1u) << righe(difetti);
    EXPECT_EQ(difetti[0].motivo, caso.motivo);
    EXPECT_EQ(difetti[0].messaggio(),
              QStringLiteral("Etichetta del collo 1/1 della spedizione SP-1-0103: il codice a barre ")
                  + QString::fromUtf8(caso.coda));
}

INSTANTIATE_TEST_SUITE_P(Fixture, ModelloPdfGuasto,
                         ::testing::Values(
                             // The parcel barcode starts at 100 mm of a 148.5 mm label.
                             CasoModelloPdfGuasto{"FuoriDallEtichetta", "a4_fuori_area", Motivo::FuoriArea,
                                                  "è fuori dall'area dell'etichetta (margine bianco compreso)"},
                             // A line drawn 5 mm before bars that need 7 mm of white.
                             CasoModelloPdfGuasto{"LineaNelMargine", "a4_margine_occupato", Motivo::MargineOccupato,
                                                  "ha altri segni nel suo margine bianco"},
                             // Two letters 1 mm before the bars.
                             CasoModelloPdfGuasto{"TestoNelMargine", "a4_testo_nel_margine", Motivo::MargineOccupato,
                                                  "ha altri segni nel suo margine bianco"}),
                         [](const auto& info) { return std::string(info.param.nome); });

TEST(VerificaPdf, AnUnreadableSheetIsOneFaultAndNoCrash)
{
    LabelFixture sessione;
    auto ordine = ordineDiProva(4102, 2);
    const std::vector<TBeanSpedizione*> p = {ordine.get()};
    const Foglio f = foglio(sessione, p, TFormatoStampaEtichetta::A4_4);
    // An empty buffer, a bare header followed by junk, and the first third of a real sheet must
    // each give at least one fault rather than a crash.
    for (const QByteArray& guasto : {QByteArray(), QByteArray("%PDF-1.4\nspazzatura"), f.pdf.left(f.pdf.size() / 3)}) {
        const auto difetti = verificaPdf(guasto, f.attese);
        ASSERT_FALSE(difetti.empty());
    }
    // A label on a page the sheet does not have cannot be read.
    std::vector<EtichettaAttesa> oltre = {f.attese[0]};
    // Page 7 does not exist on a sheet for two parcels, so each symbol of the label is reported
    // unreadable.
    oltre[0].pagina = 7;
    const auto difetti = verificaPdf(f.pdf, oltre);
    ASSERT_EQ(difetti.size(), oltre[0].simboli.size());
    EXPECT_EQ(difetti[0].motivo, Motivo::NonSiLegge);
    // A missing file is reported as an unreadable document.
    EXPECT_EQ(verificaFilePdf(sessione.path(QStringLiteral("manca.pdf")), f.attese).at(0).motivo,
              Motivo::DocumentoIlleggibile);
}

// ---- ZPL labels --------------------------------------------------------------

class EtichettaZpl : public ::testing::TestWithParam<TFormatoStampaEtichetta> {};

TEST_P(EtichettaZpl, EveryLabelDecodesAtThePrinterDots)
{
    LabelFixture sessione;
    const auto ordini = OrdiniLimite::crea();
    const auto etichette = labelZpl(sessione, puntatoriOrdini(ordini), GetParam());
    // One ZPL file per parcel: 14 for the whole table.
    ASSERT_EQ(int(etichette.size()), colliTotali(puntatoriOrdini(ordini)));
    for (const auto& [zpl, attesa] : etichette) {
        ASSERT_GE(attesa.simboli.size(), 2u);
        const auto difetti = verificaZpl(zpl, attesa);
        EXPECT_TRUE(difetti.empty()) << righe(difetti);
    }
    // A field placed by its bottom edge (^FT) is where the printer puts it.
    if (GetParam() == TFormatoStampaEtichetta::ZPL_10x15) {
        QByteArray daBasso = etichette[0].first;
        // The 10x15 template places the parcel barcode by its top-left corner at y = 916. Moving
        // it to a bottom edge at 1116 must still pass, while a bottom edge at 1300 must be
        // reported as out of the label.
        ASSERT_TRUE(daBasso.contains("^FO32,916^BY3"));
        EXPECT_TRUE(
            verificaZpl(QByteArray(daBasso).replace("^FO32,916^BY3", "^FT32,1116^BY3"), etichette[0].second).empty());
        const auto sotto = verificaZpl(daBasso.replace("^FO32,916^BY3", "^FT32,1300^BY3"), etichette[0].second);
        ASSERT_EQ(sotto.size(), 1u) << righe(sotto);
        EXPECT_EQ(sotto[0].motivo, Motivo::FuoriArea);
    }
    // Another parcel's values are not this label's.
    EtichettaAttesa altra = etichette[0].second;
    altra.simboli = etichette[1].second.simboli;
    const auto difetti = verificaZpl(etichette[0].first, altra);
    ASSERT_FALSE(difetti.empty());
    EXPECT_EQ(difetti[0].motivo, Motivo::ValoreDiverso) << righe(difetti);
}

INSTANTIATE_TEST_SUITE_P(Formati, EtichettaZpl,
                         ::testing::Values(TFormatoStampaEtichetta::ZPL_10x15, TFormatoStampaEtichetta::ZPL_10x10),
                         [](const auto& info) {
                             // Names each case after the ZPL format; ZPL_10x15 gets its own name
                             // and every other format is named ZPL_10x10.
                             return info.param == TFormatoStampaEtichetta::ZPL_10x15 ? std::string("ZPL_10x15")
                                                                                     : std::string("ZPL_10x10");
                         });

struct CasoModelloGuasto {
    const char* nome;
    const char* cartella;
    Simbolo simbolo;
    Motivo motivo;
    const char* coda; // the end of the message
};

class ModelloZplGuasto : public ::testing::TestWithParam<CasoModelloGuasto> {};

TEST_P(ModelloZplGuasto, IsRefusedForEveryParcelWithItsReason)
{
    const CasoModelloGuasto& caso = GetParam();
    LabelFixture sessione;
    qputenv("CORVANE_TEMPLATES_DIR", QByteArray(CORVANE_FIXTURES_DIR "/verifica/") + caso.cartella);
    auto ordini = OrdiniLimite::crea();
    // Keeps only orders without a delivery service, which drops the third and fourth rows of the
    // table and leaves five orders with ten parcels.
    std::erase_if(ordini, [](const auto& o) { return !senzaServizioConsegna(*o); });
    ASSERT_FALSE(ordini.empty());
    const auto etichette = labelZpl(sessione, puntatoriOrdini(ordini), TFormatoStampaEtichetta::ZPL_10x15);
    ASSERT_FALSE(etichette.empty());
    for (const auto& [zpl, attesa] : etichette) {
        const auto difetti = verificaZpl(zpl, attesa);
        // The faulty template breaks one symbol, so each label must have exactly one fault, with
        // the case's symbol, reason and message tail.
        ASSERT_EQ(difetti.size(), 1u) << righe(difetti);
        EXPECT_EQ(difetti[0].simbolo, caso.simbolo);
        EXPECT_EQ(difetti[0].motivo, caso.motivo);
        // The message names the parcel as position and total within its order, followed by the
        // order's reference.
        const QString atteso = QStringLiteral("Etichetta del collo %1/%2 della spedizione %3: ")
                                   .arg(attesa.collo)
                                   .arg(attesa.totale)
                                   .arg(attesa.spedizione)
            + QString::fromUtf8(caso.coda);
        EXPECT_EQ(difetti[0].messaggio(), atteso);
    }
    Opzioni spenta;
    spenta.attiva = false;
    // With the check switched off, a faulty label passes.
    EXPECT_TRUE(verificaZpl(etichette[0].first, etichette[0].second, spenta).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Fixture, ModelloZplGuasto,
    ::testing::Values(
        CasoModelloGuasto{"Code128SottoUnPunto", "code128_sotto_punto", Simbolo::Code128, Motivo::NonSiLegge,
                          "il codice a barre non si legge alla risoluzione di stampa"},
        CasoModelloGuasto{"DataMatrixTroppoPiccolo", "datamatrix_piccolo", Simbolo::DataMatrix, Motivo::TroppoPiccolo,
                          "il codice bidimensionale (DataMatrix) è troppo piccolo alla risoluzione di stampa "
                          "(moduli di 0,13 mm, almeno 0,25 mm)"},
        CasoModelloGuasto{"Code128FuoriDalBordo", "zpl_fuori_area", Simbolo::Code128, Motivo::FuoriArea,
                          "il codice a barre è fuori dall'area dell'etichetta (margine bianco compreso)"}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST(VerificaZpl, MalformedLabelsGiveFaultsNotCrashes)
{
    auto ordine = ordineDiProva(4103, 1);
    const EtichettaAttesa attesa = etichettaZpl(*ordine, *ordine->cvDbBeanSpedizione.listcollo.front(), 1);
    // Empty input, a label with no fields, an unterminated field, out-of-range sizes, negative
    // positions and a missing ^XA must each give one fault per expected symbol, so every symbol
    // counts as unreadable.
    for (const char* zpl : {"", "^XA^XZ", "^XA^FO10,10^BCN,,N^FD", "^XA^FO^BY999,3^BCN,99999^FDSDA^FS^XZ",
                            "^XA^FO-50,-50^BXN,-3,200,0,0^FDx^FS^XZ", "^MUd,0,0^BY0^FO1,1^BCN^FS"}) {
        const auto difetti = verificaZpl(QByteArray(zpl), attesa);
        EXPECT_EQ(difetti.size(), attesa.simboli.size()) << zpl;
    }
}
