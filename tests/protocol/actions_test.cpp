/*
 * Checks the protocol's request and answer beans. Every registered class must come back unchanged
 * through each of the three encodings, and a few requests are pinned to their exact binary bytes,
 * each starting with the bytes of its credentials. It also checks how list members behave when
 * empty, when read back with a count of zero, and when lent by the caller instead of owned.
 */
#include "foundation/zlibbase64.h"
#include "protocol/actions.h"
#include "protocol/beanregistry.h"

#include <gtest/gtest.h>

namespace {

// The raw binary body of a bean, without the tag, compression or Base64 that serializza adds, so
// tests can compare it byte for byte.
QByteArray wireBytes(const TBeanSerializable& bean)
{
    CvlStream s;
    bean.serializeInternalObjects(s);
    return s.bytes();
}

// The credentials alone, whose bytes open every request body compared below.
QByteArray authBytes(const TBeanAutenticazione& a)
{
    CvlStream s;
    a.serializza(s);
    return s.bytes();
}

} // namespace

TEST(Actions, EveryClassRoundTripsInEveryEncoding)
{
    const QStringList names = nomiClassiBean();
    // Names containing Request and names containing Response must each number 24, so adding or
    // dropping an action changes these counts.
    EXPECT_EQ(names.filter(QStringLiteral("Request")).size(), 24);
    EXPECT_EQ(names.filter(QStringLiteral("Response")).size(), 24);
    for (const QString& name : names) {
        auto bean = creaBeanPerNome(name);
        ASSERT_TRUE(bean) << name.toStdString();
        EXPECT_EQ(QLatin1String(bean->className()), name);
        const std::string json = bean->jsonText();
        for (TCodifica c : {TCodifica::JSON, TCodifica::JSON_Zlib_Base64, TCodifica::Binary_Zlib_Base64}) {
            auto copy = creaBeanPerNome(name);
            // Each copy is a fresh bean, so a pass depends only on the serialized text, and the
            // original's JSON is the reference that every encoding must reproduce.
            const TMxEsito esito = copy->deserializza(bean->serializza(c));
            ASSERT_TRUE(esito.isOk) << name.toStdString() << " " << int(c) << ": " << esito.ResError.toStdString();
            EXPECT_EQ(copy->jsonText(), json) << name.toStdString() << " " << int(c);
        }
    }
    // An unknown class name gives an empty pointer, not a bean.
    EXPECT_FALSE(creaBeanPerNome(QStringLiteral("TNonEsiste")));
}

TEST(Actions, ReadOrdiniWritesTheLayoutAsOneByte)
{
    TActionReadOrdiniRequest r;
    r.beanAutenticazione.username = QStringLiteral("u");
    r.codiceCliente = QStringLiteral("C");
    r.nomeFileOrdini = QStringLiteral("f.csv");
    r.bytesFileOrdiniInBase64 = QStringLiteral("QQ==");
    r.tracciatoOrdini = TTracciatoOrdini::Personalizzato;
    // Strings travel as a four-byte count, low byte first, then their bytes, as 05000000 before
    // the five bytes of f.csv; the layout closes the body as one single byte, not a four-byte int.
    EXPECT_EQ(wireBytes(r), authBytes(r.beanAutenticazione) + QByteArray::fromHex("0100000043") + QByteArray::fromHex("05000000")
                                + "f.csv" + QByteArray::fromHex("04000000") + "QQ==" + QByteArray::fromHex("02"));
}

TEST(Actions, EmptyListArgumentIsWrittenAsCountZero)
{
    TActionInviaSpedizioniRequest r;
    // A list that was never filled still writes its count of zero, so the reader always finds one.
    EXPECT_EQ(wireBytes(r), authBytes(r.beanAutenticazione) + QByteArray::fromHex("00000000"));
    r.listIdSpedizione->assign({5, 258});
    // The count 2, then each int as four bytes with the low byte first, so 258 is written as
    // 02010000.
    EXPECT_EQ(wireBytes(r), authBytes(r.beanAutenticazione) + QByteArray::fromHex("02000000" "05000000" "02010000"));
}

TEST(Actions, ListCountZeroGivesAnEmptyExistingList)
{
    TActionListSpedizioniResponse r;
    // The list starts with one element, so the test proves that reading a count of zero clears it
    // instead of keeping the old elements.
    r.listBeanSpedizione->push_back(std::make_unique<TBeanSpedizione>());
    CvlStream s;
    TBeanMeta().serializza(s);
    s.writeInt32(0);
    // Rewinding moves the read position back to the start, so the meta and count just written are
    // what gets read.
    s.rewind();
    r.deserializeInternalObjects(s);
    EXPECT_TRUE(r.listBeanSpedizione->empty());
}

TEST(Actions, ListRequestCarriesAccessLevelThenFilter)
{
    TActionListSpedizioniRequest r;
    r.idLivelloAccesso = 4;
    r.cvDbBeanFiltrospedizione->setCvDbid_cliente(7);
    CvlStream filter;
    r.cvDbBeanFiltrospedizione->serializza(filter);
    // The access level is a four-byte int right after the credentials, followed by the filter
    // exactly as it serializes on its own.
    EXPECT_EQ(wireBytes(r), authBytes(r.beanAutenticazione) + QByteArray::fromHex("04000000") + filter.bytes());
}

TEST(Actions, LentMembersAreSentButNotOwned)
{
    CvBeanList<TBeanSpedizione> callerList;
    callerList.push_back(std::make_unique<TBeanSpedizione>());
    callerList.back()->cvDbBeanSpedizione.setCvDbid_spedizione(42);
    {
        TActionUpdateSpedizioniRequest r;
        // lend lets the request send the caller's list without taking it, and reclaim hands it
        // back, leaving the request's list empty; the caller's element must survive the request's
        // destruction at the closing brace.
        r.listBeanSpedizione.lend(callerList);
        EXPECT_TRUE(r.listBeanSpedizione.isLent());
        TActionUpdateSpedizioniRequest decoded;
        ASSERT_TRUE(decoded.deserializza(r.serializza(TCodifica::Binary_Zlib_Base64)).isOk);
        ASSERT_EQ(decoded.listBeanSpedizione->size(), 1u);
        EXPECT_EQ(decoded.listBeanSpedizione->front()->cvDbBeanSpedizione.cvDbid_spedizione, 42);
        r.listBeanSpedizione.reclaim();
        EXPECT_TRUE(r.listBeanSpedizione->empty());
    }
    ASSERT_EQ(callerList.size(), 1u) << "the caller keeps its orders";
    EXPECT_EQ(callerList.front()->cvDbBeanSpedizione.cvDbid_spedizione, 42);
}
