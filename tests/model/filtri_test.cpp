/*
 * Checks the filter bean used for shipment and sender queries in its binary form from serializza,
 * its JSON form, a round trip through CvlStream, Pulisci and the condition visitor. bytesOf
 * serializes a bean into a fresh stream and hands back the bytes. Most tests compare a slice of
 * them with a fixed hex string or with a default-constructed bean. Collect stands in for a visitor
 * and records each assigned condition as "column/operator".
 */
#include "model/filtri.h"
#include "protocol/jsoncodec.h"

#include <gtest/gtest.h>

namespace {

// Works for any bean whose const serializza writes into a CvlStream; each call starts from an
// empty stream, so two calls on equal beans give equal bytes to compare.
template <class B> QByteArray bytesOf(const B& bean)
{
    CvlStream s;
    bean.serializza(s);
    return s.bytes();
}

// Offsets inside TCvDbBeanFiltrospedizione: id_spedizione (25 bytes), rif_azienda (10), then id_cliente.
constexpr int kIdCliente = 25 + 10;

struct Collect {
    QStringList seen;
    // Value and column kind are ignored; a condition is written down only when its assigned flag
    // is set, with the CvOperatore shown as its integer.
    template <class T> void condition(const char* col, CvColKind, CvOperatore op, T&, bool& assigned)
    {
        if (assigned)
            seen << QStringLiteral("%1/%2").arg(QLatin1String(col)).arg(int(op));
    }
};

} // namespace

TEST(Filtri, OneConditionSetsOneFlag)
{
    TCvDbBeanFiltrospedizione f;
    f.setCvDbid_cliente(7);
    const QByteArray bytes = bytesOf(f);
    // The size is checked with one condition set, so setting a condition fills a slot of fixed
    // width rather than adding bytes.
    ASSERT_EQ(bytes.size(), 1112);
    EXPECT_EQ(bytes.mid(kIdCliente, 5), QByteArray::fromHex("0700000001"));
    // Blanking the five-byte id_cliente slot must give exactly the bytes of a default bean, which
    // shows that no byte outside that slot changed.
    QByteArray others = bytes;
    others.replace(kIdCliente, 5, QByteArray(5, '\0'));
    EXPECT_EQ(others, bytesOf(TCvDbBeanFiltrospedizione()));
}

TEST(Filtri, GreaterOrEqualTravelsBeforeGreater)
{
    TCvDbBeanFiltrospedizione f;
    f.setCvDbid_cliente__maggiore(1);
    f.setCvDbid_cliente__maggioreUguale(2);
    f.setCvDbid_cliente__minore(3);
    f.setCvDbid_cliente__minoreUguale(4);
    // Five slots of five bytes follow kIdCliente: the unset plain id_cliente slot, then the slots
    // set with 2, 1, 3 and 4, so the greater-or-equal value precedes the greater one on the wire.
    EXPECT_EQ(bytesOf(f).mid(kIdCliente, 25),
              QByteArray::fromHex("0000000000" "0200000001" "0100000001" "0300000001" "0400000001"));

    const std::string json = cvjson::toJson(f);
    // The key is searched with its closing quote so that it cannot match the start of
    // "cvDbid_cliente__maggioreUguale".
    const auto gt = json.find("\"cvDbid_cliente__maggiore\"");
    const auto ge = json.find("\"cvDbid_cliente__maggioreUguale\"");
    EXPECT_LT(gt, ge) << "the JSON keeps declaration order";
}

TEST(Filtri, StringDoubleAndFreeConditions)
{
    TCvDbBeanFiltroanagrafica_mittente f;
    f.setCvDbnome__like(QStringLiteral("Ros%"));
    f.setCvDbid_cliente(3);
    f.setCondizioneAggiuntiva(QStringLiteral("x"));
    const QByteArray bytes = bytesOf(f);
    ASSERT_EQ(bytes.size(), 165 + 4 + 1);
    EXPECT_EQ(bytes.mid(25, 5), QByteArray::fromHex("0300000001"));
    // At offset 50 an unset five-byte slot comes first, then nome__like, whose bytes carry the
    // text Ros% and one trailing byte, so a string condition grows with its text.
    EXPECT_EQ(bytes.mid(50, 5 + 9), QByteArray::fromHex("0000000000") + QByteArray::fromHex("04000000") + "Ros%" + '\x01');
    EXPECT_EQ(bytes.right(6), QByteArray::fromHex("0100000078") + '\x01');

    TCvDbBeanFiltrospedizione s;
    s.setCvDbpeso(2.5);
    // The weight's place in the bytes is not fixed in this test, so its bytes are searched for
    // anywhere in the serialized bean.
    EXPECT_NE(bytesOf(s).indexOf(QByteArray::fromHex("000000000000044001")), -1);
}

TEST(Filtri, PulisciKeepsValuesAndRoundTripKeepsConditions)
{
    TCvDbBeanFiltrospedizione f;
    f.setCvDbid_cliente(7);
    f.setCvDbdata_ordine__minoreUguale(46000);
    f.setCvDbdest_nome__like(QStringLiteral("B%"));
    f.setCondizioneAggiuntiva(QStringLiteral("s.id_spedizione_stato = 4"));
    f.jointracking_stato_spedizione = true;

    CvlStream s;
    f.serializza(s);
    // The stream is rewound so that deserializza reads from the first byte written.
    s.rewind();
    TCvDbBeanFiltrospedizione copy;
    copy.deserializza(s);
    // The three assigned flags, the date value and the free condition all survive the round trip.
    EXPECT_TRUE(copy.assignedid_cliente && copy.assigneddata_ordine__minoreUguale && copy.assigneddest_nome__like);
    EXPECT_EQ(copy.cvDbdata_ordine__minoreUguale, 46000);
    EXPECT_EQ(copy.condizioneAggiuntiva, f.condizioneAggiuntiva);
    EXPECT_FALSE(copy.jointracking_stato_spedizione) << "not on the wire";

    // Pulisci is checked on the original bean: the id_cliente slot differs from the set one only
    // in its last byte, and the free condition keeps its text while losing its assigned flag.
    f.Pulisci();
    const QByteArray cleared = bytesOf(f);
    EXPECT_EQ(cleared.mid(kIdCliente, 5), QByteArray::fromHex("0700000000"));
    EXPECT_FALSE(f.assignedCondizioneAggiuntiva);
    EXPECT_EQ(f.condizioneAggiuntiva, QStringLiteral("s.id_spedizione_stato = 4"));
}

TEST(Filtri, ConditionsAreListedWithColumnAndOperator)
{
    Collect c;
    TCvDbBeanFiltrospedizione f;
    f.setCvDbid_cliente(1);
    f.setCvDbdest_nome__like(QStringLiteral("x%"));
    f.setCvDbdata_ordine__maggioreUguale(1);
    f.visitConditions(c);
    // Operator numbers are the CvOperatore values as integers, listed once per assigned condition
    // and never for unset ones.
    EXPECT_EQ(c.seen, (QStringList{"id_cliente/0", "dest_nome/5", "data_ordine/2"}));
}
