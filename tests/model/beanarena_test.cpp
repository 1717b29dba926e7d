// The beans of a decoded stream: carved from shared blocks that go back to the
// system with their last bean, parent rows only where the stream has them,
// repeated texts shared yet independent.

#include "model/beanspedizione.h"

#include <gtest/gtest.h>

namespace {

// Parcel i gets id 700000 + i and a 13-digit tracking number after its prefix. Without parents,
// both parent rows are dropped before the parcel is returned.
std::unique_ptr<TCvDbBeancollo> parcel(int i, bool withParents)
{
    auto c = std::make_unique<TCvDbBeancollo>();
    c->setCvDbid_collo(700000 + i);
    c->setCvDbtracking_number(QStringLiteral("SDA%1").arg(qint64(7000000000000LL) + i));
    c->tabtracking_stato_corriere->tabcorriere->setCvDbdesc_corriere(QStringLiteral("SDA Express Courier"));
    if (!withParents) {
        c->tabspedizione.reset();
        c->tabtracking_stato_corriere.reset();
    }
    return c;
}

// A shipment with many parcels, as a list answer carries them.
QByteArray shipmentBytes(int parcels)
{
    // Every fourth parcel, i = 0, 4, 8 and so on, is built without parents.
    TCvDbBeanspedizione s;
    s.setCvDbmitt_nome(QStringLiteral("Società Cooperativa Artigiani Riuniti"));
    s.setCvDbdest_note(QString(120, QChar(u'à')));
    for (int i = 0; i < parcels; ++i)
        s.listcollo.push_back(parcel(i, i % 4 != 0));
    CvlStream out;
    s.serializza(out);
    return out.bytes();
}

// Decodes into a new bean and checks that the stream was read to its last byte.
std::unique_ptr<TCvDbBeanspedizione> decode(const QByteArray& bytes)
{
    CvlStream in(bytes);
    auto s = std::make_unique<TCvDbBeanspedizione>();
    s->deserializza(in);
    EXPECT_EQ(in.remaining(), 0);
    return s;
}

// blocksInUse counts arena blocks. Building and encoding beans leaves it unchanged and decoding
// raises it. Re-encoding the decoded shipment must give back the same bytes.
TEST(BeanArena, BlocksGoBackWithTheirLastBeanWhereverItLives)
{
    const long before = cvbean::BeanArena::blocksInUse();
    const QByteArray bytes = shipmentBytes(400);
    EXPECT_EQ(cvbean::BeanArena::blocksInUse(), before) << "beans built outside a decoding come from the heap";

    auto shipment = decode(bytes);
    EXPECT_GT(cvbean::BeanArena::blocksInUse(), before);
    CvlStream again;
    shipment->serializza(again);
    EXPECT_EQ(again.bytes(), bytes);

    // One parcel taken over by someone else keeps its block alive.
    auto kept = std::move(shipment->listcollo[399]);
    shipment.reset();
    EXPECT_GT(cvbean::BeanArena::blocksInUse(), before);
    EXPECT_EQ(kept->cvDbid_collo, 700399);
    kept.reset();
    // Only when the moved-out parcel is released does the count return to where it started.
    EXPECT_EQ(cvbean::BeanArena::blocksInUse(), before);
}

TEST(BeanArena, ParentRowsExistOnlyWhereTheStreamHasThem)
{
    auto shipment = decode(shipmentBytes(8));
    ASSERT_EQ(shipment->listcollo.size(), 8u);
    for (size_t i = 0; i < 8; ++i) {
        const auto& c = *shipment->listcollo[i];
        // Parcels 0 and 4 were built without parents, so after decoding both parent pointers are
        // null there and set on every other parcel.
        EXPECT_EQ(bool(c.tabspedizione), i % 4 != 0) << i;
        EXPECT_EQ(bool(c.tabtracking_stato_corriere), i % 4 != 0) << i;
        if (c.tabtracking_stato_corriere) {
            ASSERT_TRUE(c.tabtracking_stato_corriere->tabcorriere);
            EXPECT_EQ(c.tabtracking_stato_corriere->tabcorriere->cvDbdesc_corriere, "SDA Express Courier");
            EXPECT_TRUE(c.tabtracking_stato_corriere->tabtracking_stato);
        }
    }
    // A bean made by the program still carries its whole tree.
    TCvDbBeancollo fresh;
    EXPECT_TRUE(fresh.tabspedizione && fresh.tabspedizione->tabtracking_stato_spedizione);
}

TEST(BeanArena, RepeatedTextsAreSharedAndStayIndependent)
{
    auto shipment = decode(shipmentBytes(3));
    auto& a = shipment->listcollo[1]->tabtracking_stato_corriere->tabcorriere->cvDbdesc_corriere;
    auto& b = shipment->listcollo[2]->tabtracking_stato_corriere->tabcorriere->cvDbdesc_corriere;
    // Decoding gives the two parcels one buffer for the same carrier text. Changing one by append
    // and the other by its setter must leave each with only its own value.
    EXPECT_EQ(a.constData(), b.constData()) << "one text for a repeated value";

    a.append(QStringLiteral(" – Hub di Città di Castello"));
    shipment->listcollo[2]->tabtracking_stato_corriere->tabcorriere->setCvDbdesc_corriere(QStringLiteral("Poste"));
    EXPECT_EQ(a, QStringLiteral("SDA Express Courier – Hub di Città di Castello"));
    EXPECT_EQ(b, QStringLiteral("Poste"));
    EXPECT_EQ(shipment->listcollo[0]->tabtracking_stato_corriere, nullptr);
    EXPECT_EQ(shipment->listcollo[1]->cvDbtracking_number, QStringLiteral("SDA7000000000001"));
    EXPECT_EQ(shipment->cvDbdest_note, QString(120, QChar(u'à')));
}

TEST(BeanArena, ATruncatedStreamLosesNothingAndGivesItsBlocksBack)
{
    const long before = cvbean::BeanArena::blocksInUse();
    const QByteArray bytes = shipmentBytes(400);
    // Cuts at 5 bytes, at a third and one byte short of the end. Each cut throws CvlDecodeError,
    // and once the half-built bean is released every block is back.
    for (const qsizetype cut : {qsizetype(5), bytes.size() / 3, bytes.size() - 1}) {
        CvlStream in(bytes.left(cut));
        auto s = std::make_unique<TCvDbBeanspedizione>();
        EXPECT_THROW(s->deserializza(in), CvlDecodeError) << cut;
        s.reset();
        EXPECT_EQ(cvbean::BeanArena::blocksInUse(), before) << cut;
    }
}

} // namespace
