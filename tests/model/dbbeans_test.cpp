/*
 * Checks the binary and JSON encodings of the generated row beans and of the wrapper beans built
 * on them. bytesOf encodes a bean, and freshSize measures a default-constructed one. roundTrip
 * encodes a bean, rewinds the same stream and decodes it into a new bean. The tests pin sizes and
 * exact bytes, the assigned and current-timestamp flags, the presence byte before a parent row,
 * child list counts and the key order of the JSON form.
 */
#include "model/beanspedizione.h"
#include "model/filtri.h"
#include "protocol/beanautenticazione.h"
#include "protocol/beanutente.h"
#include "protocol/jsoncodec.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

template <class B> QByteArray bytesOf(const B& bean)
{
    CvlStream s;
    bean.serializza(s);
    return s.bytes();
}

template <class B> qsizetype freshSize()
{
    return bytesOf(B()).size();
}

// Leftover bytes after decoding mean the decoder read less than was written.
template <class B> std::unique_ptr<B> roundTrip(const B& bean)
{
    CvlStream s;
    bean.serializza(s);
    s.rewind();
    auto copy = std::make_unique<B>();
    copy->deserializza(s);
    EXPECT_EQ(s.remaining(), 0);
    return copy;
}

QByteArray hex(const char* h)
{
    return QByteArray::fromHex(h);
}

} // namespace

// Each size is the wire form of a bean with default values, so adding or removing a column, parent
// or list changes it. For example, collo's 622 bytes include its 386-byte spedizione parent after
// a presence byte at offset 137.
TEST(DbBeans, FreshlyConstructedSizes)
{
    struct Case {
        const char* name;
        std::function<qsizetype()> size;
        qsizetype expected;
    } cases[] = {
        {"tracking_stato_spedizione", freshSize<TCvDbBeantracking_stato_spedizione>, 15},
        {"spedizione_servizio_supplemento", freshSize<TCvDbBeanspedizione_servizio_supplemento>, 20},
        {"tracking_origine_dato", freshSize<TCvDbBeantracking_origine_dato>, 19},
        {"corriere", freshSize<TCvDbBeancorriere>, 23},
        {"tracking_stato", freshSize<TCvDbBeantracking_stato>, 25},
        {"tracking_stato_corriere", freshSize<TCvDbBeantracking_stato_corriere>, 93},
        {"spedizione", freshSize<TCvDbBeanspedizione>, 386},
        {"collo", freshSize<TCvDbBeancollo>, 622},
        {"tracking_avanzamento", freshSize<TCvDbBeantracking_avanzamento>, 857},
        {"ruolo", freshSize<TCvDbBeanruolo>, 10},
        {"funzionalita", freshSize<TCvDbBeanfunzionalita>, 10},
        {"connettore", freshSize<TCvDbBeanconnettore>, 14},
        {"nazione", freshSize<TCvDbBeannazione>, 15},
        {"utente", freshSize<TCvDbBeanutente>, 20},
        {"parametro", freshSize<TCvDbBeanparametro>, 25},
        {"parametro_cliente", freshSize<TCvDbBeanparametro_cliente>, 30},
        {"servizio_supplemento", freshSize<TCvDbBeanservizio_supplemento>, 35},
        {"provincia", freshSize<TCvDbBeanprovincia>, 43},
        {"localita", freshSize<TCvDbBeanlocalita>, 48},
        {"cliente", freshSize<TCvDbBeancliente>, 56},
        {"account_corriere", freshSize<TCvDbBeanaccount_corriere>, 59},
        {"anagrafica_mittente", freshSize<TCvDbBeananagrafica_mittente>, 65},
        {"anagrafica_destinatario", freshSize<TCvDbBeananagrafica_destinatario>, 65},
        {"cliente_connettore", freshSize<TCvDbBeancliente_connettore>, 102},
        {"ftp_list", freshSize<TCvDbBeanftp_list>, 182},
        {"TCvDbBeanFiltrospedizione", freshSize<TCvDbBeanFiltrospedizione>, 1112},
        {"TCvDbBeanFiltroanagrafica_mittente", freshSize<TCvDbBeanFiltroanagrafica_mittente>, 165},
        {"TCvDbBeanFiltroanagrafica_destinatario", freshSize<TCvDbBeanFiltroanagrafica_destinatario>, 165},
        {"TBeanSpedizione", freshSize<TBeanSpedizione>, 532},
        {"TBeanAutenticazione", freshSize<TBeanAutenticazione>, 12},
        {"TBeanClientComputerInfo", freshSize<TBeanClientComputerInfo>, 28},
        {"TBeanUtente (byte 1, row, three counts 0)", freshSize<TBeanUtente>, 1 + 20 + 12},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.size(), c.expected) << c.name;
}

TEST(DbBeans, ExactBytesOfSmallRows)
{
    // A default tracking_stato is 25 zero bytes, five groups of five.
    EXPECT_EQ(bytesOf(TCvDbBeantracking_stato()), hex("0000000000" "0000000000" "0000000000" "0000000000" "0000000000"));

    TCvDbBeantracking_stato stato;
    stato.setCvDbid_tracking_stato(7);
    stato.setCvDbdesc_tracking_stato(QStringLiteral("è"));
    // The id 7 is written as four little-endian bytes followed by its assigned flag 01. The text
    // "è" is written as a 4-byte length of 2, its UTF-8 bytes c3 a8, then its flag 01.
    EXPECT_EQ(bytesOf(stato).left(5 + 7), hex("0700000001" "02000000c3a801"));
}

TEST(DbBeans, SettersSetFlagsAndPulisciClearsThem)
{
    TCvDbBeanspedizione s;
    EXPECT_FALSE(s.almenoUnCampoAssigned());
    // The current-time setter sets assigned and the current-timestamp flag. A later explicit value
    // keeps assigned and clears the current-timestamp flag.
    s.setCvDbdata_ordine_currentTimestamp();
    EXPECT_TRUE(s.assigneddata_ordine && s.isCurrentTimestampdata_ordine);
    s.setCvDbdata_ordine(45000.25);
    EXPECT_TRUE(s.assigneddata_ordine);
    EXPECT_FALSE(s.isCurrentTimestampdata_ordine);
    EXPECT_TRUE(s.almenoUnCampoAssigned());

    s.setCvDbdmod_currentTimestamp();
    s.setCvDbdest_nome(QStringLiteral("Rossi"));
    s.tabtracking_stato_spedizione->setCvDbid_tracking_stato_spedizione(3);
    // Pulisci clears only this row's flags: values stay, and the nested row keeps its own flag.
    s.Pulisci();
    EXPECT_FALSE(s.almenoUnCampoAssigned());
    EXPECT_FALSE(s.isCurrentTimestampdmod);
    EXPECT_EQ(s.cvDbdest_nome, QStringLiteral("Rossi")) << "values stay";
    EXPECT_TRUE(s.tabtracking_stato_spedizione->assignedid_tracking_stato_spedizione) << "nested rows keep their flags";

    const QByteArray bytes = bytesOf(s);
    EXPECT_EQ(bytes.size(), 386 + 5);
    // After eighteen five-byte groups and dest_nome's 4-byte length come its five letters, then
    // its assigned flag, now 0.
    EXPECT_EQ(bytes.mid(7 * 5 + 11 * 5 + 4, 6), QByteArray("Rossi") + '\0') << "value, then flag 0";
}

TEST(DbBeans, CurrentTimestampFlagIsNotOnTheWire)
{
    TCvDbBeancliente a, b;
    a.setCvDbdcre(10);
    b.setCvDbdcre(10);
    b.setCvDbdcre_currentTimestamp();
    EXPECT_EQ(bytesOf(a), bytesOf(b));
    EXPECT_FALSE(roundTrip(b)->isCurrentTimestampdcre);
}

TEST(DbBeans, AbsentParentIsWrittenAsOneZeroByte)
{
    CvlStream s;
    TCvDbBeancollo collo;
    collo.serializza(s);
    QByteArray bytes = s.bytes();
    const qsizetype presence = 137; // after the 17 column groups
    ASSERT_EQ(bytes.at(presence), 1);
    // Dropping the 386-byte spedizione row and zeroing its presence byte gives a stream that
    // decodes to its end with no spedizione parent. The second parent is still read, and
    // re-encoding reproduces the shortened bytes.
    bytes.remove(presence + 1, 386);
    bytes[presence] = 0;

    CvlStream in(bytes);
    TCvDbBeancollo decoded;
    decoded.deserializza(in);
    EXPECT_EQ(in.remaining(), 0);
    EXPECT_FALSE(decoded.tabspedizione);
    EXPECT_TRUE(decoded.tabtracking_stato_corriere);
    EXPECT_EQ(bytesOf(decoded), bytes);

    // Present again: created on demand while reading.
    CvlStream full(s.bytes());
    // Decoding the full stream into the same bean recreates the missing parent.
    decoded.deserializza(full);
    EXPECT_TRUE(decoded.tabspedizione);
}

TEST(DbBeans, NegativeChildCountKeepsTheList)
{
    TCvDbBeancorriere corriere;
    corriere.listtracking_stato_corriere.push_back(std::make_unique<TCvDbBeantracking_stato_corriere>());
    QByteArray bytes = bytesOf(TCvDbBeancorriere());
    // A count of -1 leaves the list as it was, while a count of 0 empties it.
    bytes.replace(15 + 4, 4, hex("ffffffff")); // second list count: -1
    CvlStream keep(bytes);
    corriere.deserializza(keep);
    EXPECT_EQ(corriere.listtracking_stato_corriere.size(), 1u);

    CvlStream replace(bytesOf(TCvDbBeancorriere()));
    corriere.deserializza(replace);
    EXPECT_TRUE(corriere.listtracking_stato_corriere.empty());
}

TEST(DbBeans, ShipmentWithParcels)
{
    TCvDbBeanspedizione s;
    s.listcollo.push_back(std::make_unique<TCvDbBeancollo>());
    s.listcollo.push_back(std::make_unique<TCvDbBeancollo>());
    // Each parcel is written in full, 622 bytes each on top of the shipment's 386.
    EXPECT_EQ(bytesOf(s).size(), 386 + 2 * 622);

    for (int i = 0; i < 3; ++i) {
        auto c = std::make_unique<TCvDbBeancollo>();
        c->setCvDbtracking_number(QStringLiteral("TN%1").arg(i));
        c->tabtracking_stato_corriere->setCvDbdesc_stato_corriere(QStringLiteral("Stato %1").arg(i));
        s.listcollo.push_back(std::move(c));
    }
    // Erasing the two empty parcels leaves TN0, TN1 and TN2, and the round trip must keep their
    // order and nested values.
    s.listcollo.erase(s.listcollo.begin(), s.listcollo.begin() + 2);
    const auto copy = roundTrip(s);
    ASSERT_EQ(copy->listcollo.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(copy->listcollo[i]->cvDbtracking_number, QStringLiteral("TN%1").arg(i));
        EXPECT_EQ(copy->listcollo[i]->tabtracking_stato_corriere->cvDbdesc_stato_corriere, QStringLiteral("Stato %1").arg(i));
        EXPECT_TRUE(copy->listcollo[i]->tabspedizione);
    }
}

TEST(DbBeans, TrackingEventWritesItsFourParentsInFull)
{
    TCvDbBeantracking_avanzamento e;
    e.tabcollo->setCvDbid_collo(5);
    e.tabcorriere->setCvDbid_corriere(1);
    e.tabtracking_origine_dato->setCvDbid_tracking_origine_dato(2);
    e.tabtracking_stato_corriere->setCvDbid_tracking_stato_corriere(9);
    e.setCvDbdata_ora(46000.5);
    e.setCvDbhub(QStringLiteral("Milano"));
    e.setCvDbfirma(QStringLiteral("Rossi"));
    e.setCvDbucre(QStringLiteral("demo"));
    e.setCvDbdcre_currentTimestamp();
    const QByteArray bytes = bytesOf(e);
    // The three texts add their lengths of 6, 5 and 4 bytes, while the date and the
    // current-timestamp flag add nothing.
    EXPECT_EQ(bytes.size(), 857 + 6 + 5 + 4);
    const auto copy = roundTrip(e);
    EXPECT_EQ(copy->tabcollo->cvDbid_collo, 5);
    EXPECT_EQ(copy->tabtracking_stato_corriere->cvDbid_tracking_stato_corriere, 9);
    // The JSON forms match even though the copy lost dcre's current-timestamp flag, because the
    // JSON form omits that flag.
    EXPECT_EQ(cvjson::toJson(*copy), cvjson::toJson(e));
}

TEST(DbBeans, CustomerWithFtpDropAndAddressBooks)
{
    TCvDbBeancliente c;
    c.listftp_list.push_back(std::make_unique<TCvDbBeanftp_list>());
    // The 238 bytes are the customer's fresh 56 plus one fresh 182-byte ftp_list row.
    EXPECT_EQ(bytesOf(c).size(), 238);

    TCvDbBeananagrafica_mittente m;
    TCvDbBeananagrafica_destinatario d;
    m.setCvDbid_anagrafica_mittente(3);
    d.setCvDbid_anagrafica_destinatario(3);
    m.setCvDbnome(QStringLiteral("Bottega Rossi"));
    d.setCvDbnome(QStringLiteral("Bottega Rossi"));
    m.setCvDbcap(QStringLiteral("20121"));
    d.setCvDbcap(QStringLiteral("20121"));
    // The two address-book rows encode the same values to the same bytes.
    EXPECT_EQ(bytesOf(m), bytesOf(d));
}

TEST(DbBeans, JsonListsColumnsThenParentsThenChildren)
{
    TCvDbBeancollo c;
    c.tabtracking_stato_corriere.reset();
    const std::string json = cvjson::toJson(c);
    // The JSON lists columns first, each value followed by its assigned flag. Then come parents,
    // with a dropped parent written as null, and then child lists.
    EXPECT_EQ(json.rfind(R"({"cvDbid_collo":0,"assignedid_collo":false,"cvDbid_spedizione":0,)", 0), 0u);
    const auto parent = json.find(R"("tabspedizione":{)");
    const auto absent = json.find(R"("tabtracking_stato_corriere":null)");
    const auto list = json.find(R"("listtracking_avanzamento":[])");
    EXPECT_NE(parent, std::string::npos);
    EXPECT_LT(parent, absent);
    EXPECT_LT(absent, list);
    EXPECT_EQ(json.find("isCurrentTimestamp"), std::string::npos);
}

TEST(DbBeans, UserBeanReadsListsEvenWithoutItsRow)
{
    TBeanUtente u;
    u.cvDbBeanutente.setCvDbusername(QStringLiteral("mario"));
    u.listClienti.push_back(std::make_unique<TCvDbBeancliente>());
    u.listClienti.back()->setCvDbid_cliente(12);
    QByteArray bytes = bytesOf(u);
    // The user row is dropped by zeroing byte 0 and removing its 20 fresh bytes plus the 5 of
    // "mario". The customer list after it must still decode.
    bytes.remove(1, 20 + 5);
    bytes[0] = 0;
    TBeanUtente decoded;
    CvlStream s(bytes);
    decoded.deserializza(s);
    EXPECT_TRUE(decoded.cvDbBeanutente.cvDbusername.isEmpty());
    EXPECT_TRUE(decoded.HasCliente(12));
    EXPECT_FALSE(decoded.HasCliente(13));
    EXPECT_FALSE(decoded.HasRuolo(1));
}
