// A large list answer, as the server sends it, decoded and written again:
// the bytes must come back identical, and the decoded orders must outlive
// the answer and each other in any order, on any thread.

#include "foundation/zlibbase64.h"
#include "protocol/actions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <thread>

namespace {

// Real-world values: accents, fields at their limits, long towns, amounts
// with many digits; every third order carries its parcels' tracking history,
// every fifth has absent parent rows, as a server may send them.
std::unique_ptr<TBeanSpedizione> realisticOrder(int i)
{
    // The towns are picked with i % 6 for the sender and (i + 3) % 6 for the recipient; for order
    // 10 that is (10 + 3) % 6 = 1, Forlì, which the first test reads back.
    static const char* const towns[] = {"San Giovanni in Fiore", "Forlì", "Castelnuovo di Garfagnana",
                                        "Sant'Agata de' Goti", "Reggio nell'Emilia", "Cà Savio"};
    auto o = std::make_unique<TBeanSpedizione>();
    auto& s = o->cvDbBeanSpedizione;
    s.setCvDbid_spedizione(500000 + i);
    s.setCvDbid_cliente(1 + i % 3);
    s.setCvDbrif_cliente(QStringLiteral("ORD-%1-è").arg(i, 8, 10, QLatin1Char('0')));
    s.setCvDbmitt_nome(QStringLiteral("Società Cooperativa Artigiani Riuniti dell'Appennino Tosco-Emiliano"));
    s.setCvDbmitt_citta(QString::fromUtf8(towns[i % 6]));
    s.setCvDbdest_nome(QStringLiteral("Françoise D'Alessandro-Müller %1").arg(i));
    s.setCvDbdest_indirizzo1(QStringLiteral("Località Pian di Sco' – Via Nazionale %1/B").arg(i % 999));
    s.setCvDbdest_cap(QStringLiteral("%1").arg(10000 + (i * 37) % 89999));
    s.setCvDbdest_citta(QString::fromUtf8(towns[(i + 3) % 6]));
    // Only orders with i % 4 == 0 carry 200 accented characters in their notes; the others get an
    // empty string.
    s.setCvDbdest_note(i % 4 ? QString() : QString(200, QChar(u'à')));
    s.setCvDbn_colli(1 + i % 3);
    s.setCvDbpeso(1234567.891 + i);
    // Even orders get the large cash-on-delivery amount and odd ones zero, so both forms are
    // written.
    s.setCvDbimporto_contrassegno(i % 2 ? 0 : 99999999.99);
    s.setCvDbdata_ordine(46000.5 + i / 1000.0);
    // Only every seventh order gets a modification timestamp, so the set and the unset field both
    // travel.
    if (i % 7 == 0)
        s.setCvDbdmod_currentTimestamp();
    // For i % 5 == 0 the parent status row is dropped, so order 10 has none, while order 11 keeps
    // it, as the first test checks.
    if (i % 5 == 0)
        s.tabtracking_stato_spedizione.reset();
    // Between one and three parcels: order 10 gets 1 + 10 % 3 = 2.
    for (int p = 0; p < 1 + i % 3; ++p) {
        auto c = std::make_unique<TCvDbBeancollo>();
        c->setCvDbid_collo(900000 + 3 * i + p);
        // Ids and tracking numbers grow by 3 per order plus the parcel index, and no order has
        // more than three parcels, so no two parcels share them.
        c->setCvDbtracking_number(QStringLiteral("SDA%1").arg(qint64(7000000000000LL) + 3 * i + p));
        c->setCvDbpeso(0.5 + p);
        // Each parcel's link back to its shipment carries the order's own id.
        c->tabspedizione->setCvDbid_spedizione(500000 + i);
        if (i % 5 == 0)
            c->tabtracking_stato_corriere.reset();
        else
            c->tabtracking_stato_corriere->tabcorriere->setCvDbdesc_corriere(QStringLiteral("SDA Express Courier"));
        // Orders with i % 3 == 0 give each of their parcels two tracking events.
        if (i % 3 == 0) {
            for (int e = 0; e < 2; ++e) {
                auto ev = std::make_unique<TCvDbBeantracking_avanzamento>();
                ev->setCvDbid_tracking_avanzamento(10 * i + e);
                ev->setCvDbhub(QStringLiteral("Hub di Città di Castello"));
                ev->setCvDbdata_ora(46001.25 + e);
                c->listtracking_avanzamento.push_back(std::move(ev));
            }
        }
        s.listcollo.push_back(std::move(c));
    }
    // Services 13 and 24 are always added and 31 only for even orders; only 24 carries a
    // parameter.
    for (int id : {13, 24, 31}) {
        if (id == 31 && i % 2)
            continue;
        auto sv = std::make_unique<TCvDbBeanspedizione_servizio_supplemento>();
        sv->setCvDbid_servizio_supplemento(id);
        sv->setCvDbparametro(id == 24 ? QStringLiteral("+39 333 1234567") : QString());
        o->listServiziSupplementi.push_back(std::move(sv));
    }
    o->cvDbBeanCliente.setCvDbdesc_cliente(QStringLiteral("Bottega Ünïcode"));
    return o;
}

// Unencoded bytes of an answer; comparing them shows that decoded beans write back exactly what
// was read.
QByteArray rawAnswer(const TActionListSpedizioniResponse& answer)
{
    CvlStream s;
    answer.serializeInternalObjects(s);
    return s.bytes();
}

TEST(ListAnswer, LargeAnswerRoundTripsByteForByteInEveryEncoding)
{
    TActionListSpedizioniResponse sent;
    // 3000 orders repeat every combination of the modular patterns above many times over.
    for (int i = 0; i < 3000; ++i)
        sent.listBeanSpedizione->push_back(realisticOrder(i));
    const QByteArray bytes = rawAnswer(sent);

    TActionListSpedizioniResponse fromBytes;
    CvlStream in(bytes);
    fromBytes.deserializeInternalObjects(in);
    // Nothing may be left over: the reader must consume exactly what was written.
    EXPECT_EQ(in.remaining(), 0);
    ASSERT_EQ(fromBytes.listBeanSpedizione->size(), 3000u);
    // Writing the decoded answer again must give the original bytes, so no field is lost,
    // reordered or reformatted.
    EXPECT_EQ(rawAnswer(fromBytes), bytes);

    TActionListSpedizioniResponse fromPayload;
    // The same check through the whole text path of tag, zlib and Base64.
    ASSERT_TRUE(fromPayload.deserializza(sent.serializza(TCodifica::Binary_Zlib_Base64)).isOk);
    EXPECT_EQ(rawAnswer(fromPayload), bytes);

    const auto& o = *fromPayload.listBeanSpedizione->at(10);
    EXPECT_EQ(o.cvDbBeanSpedizione.cvDbdest_citta, QString::fromUtf8("Forlì"));
    // Order 10 had its status row reset, so it must arrive absent, not as a default row.
    EXPECT_FALSE(o.cvDbBeanSpedizione.tabtracking_stato_spedizione);
    EXPECT_FALSE(o.cvDbBeanSpedizione.listcollo[0]->tabtracking_stato_corriere);
    EXPECT_TRUE(fromPayload.listBeanSpedizione->at(11)->cvDbBeanSpedizione.listcollo[0]->tabtracking_stato_corriere);
}

// The payload is compressed while the beans are written: it must be the text
// that compressing the whole stream at once gives, wherever the pieces end.
TEST(ListAnswer, PayloadCompressedWhileWrittenEqualsTheWholeStreamCompressed)
{
    TActionListSpedizioniResponse sent;
    for (int i = 0; i < 3000; ++i)
        sent.listBeanSpedizione->push_back(realisticOrder(i));
    CvlStream whole;
    sent.serializeInternalObjects(whole);
    // The tag 3_ plus the whole stream compressed in one go must equal what serializza produces
    // while it writes.
    EXPECT_EQ(sent.serializza(TCodifica::Binary_Zlib_Base64),
              QStringLiteral("3_") + streamToZlibBase64(whole));

    ZlibCompressor pieces;
    const QByteArray& bytes = whole.bytes();
    // Each next step is step * 3 % 70001 + 1, so 1, 4, 13, 40 and on up to 70001, and the last
    // piece is cut to what remains; the result must not depend on where the pieces end.
    for (qsizetype at = 0, step = 1; at < bytes.size(); at += step, step = step * 3 % 70001 + 1)
        pieces.feed(bytes.constData() + at, std::min(step, bytes.size() - at));
    EXPECT_EQ(pieces.finish(), zlibCompress(bytes));
    // A compressor fed nothing must still finish with this fixed, complete stream.
    EXPECT_EQ(ZlibCompressor().finish(), QByteArray::fromHex("78da030000000001"));
}

TEST(ListAnswer, DecodedOrdersOutliveTheAnswerAndEachOther)
{
    TActionListSpedizioniResponse sent;
    for (int i = 0; i < 2000; ++i)
        sent.listBeanSpedizione->push_back(realisticOrder(i));
    // The answer is encoded once and decoded inside a scope, so the answer object is gone before
    // its orders are used.
    const QString payload = sent.serializza(TCodifica::Binary_Zlib_Base64);

    CvBeanList<TBeanSpedizione> kept;
    {
        TActionListSpedizioniResponse answer;
        ASSERT_TRUE(answer.deserializza(payload).isOk);
        // Moving the list out leaves kept as the only owner of the orders once the answer's
        // destructor runs.
        kept = std::move(*answer.listBeanSpedizione);
    }
    // Freed in a scattered order, a part of them on another thread, while
    // the rest are still read and changed.
    std::shuffle(kept.begin(), kept.end(), std::mt19937(18));
    // The second half moves into another list, leaving null pointers in kept's tail, which
    // resize(1000) then drops.
    CvBeanList<TBeanSpedizione> elsewhere(std::make_move_iterator(kept.begin() + 1000),
                                          std::make_move_iterator(kept.end()));
    kept.resize(1000);
    // The other thread frees its thousand orders while this thread changes the rest, so freeing
    // and editing run side by side.
    std::thread other([&elsewhere] { elsewhere.clear(); });
    for (auto& o : kept) {
        // Every order has at least one parcel, so pop_back never runs on an empty list.
        o->cvDbBeanSpedizione.listcollo.pop_back();
        o->cvDbBeanSpedizione.setCvDbrif_azienda(QStringLiteral("modificato"));
    }
    other.join();
    // The first 500 are freed one at a time, and the last 500 must still hold their change.
    for (int i = 0; i < 500; ++i)
        kept[i].reset();
    for (int i = 500; i < 1000; ++i)
        EXPECT_EQ(kept[i]->cvDbBeanSpedizione.cvDbrif_azienda, QStringLiteral("modificato"));

    // Beans created outside a decoding are ordinary ones.
    auto fresh = std::make_unique<TBeanSpedizione>();
    // A freshly built bean takes the parcels of a decoded order; kept.clear then frees that order
    // while its parcels live on in fresh.
    fresh->cvDbBeanSpedizione.listcollo = std::move(kept[600]->cvDbBeanSpedizione.listcollo);
    kept.clear();
    // A new bean has its parent status row by default, unlike decoded orders with i % 5 == 0.
    EXPECT_TRUE(fresh->cvDbBeanSpedizione.tabtracking_stato_spedizione);
}

} // namespace
