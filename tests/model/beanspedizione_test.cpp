/*
 * Checks TBeanSpedizione's wire layout, its extra-service list and the presence byte that guards
 * its customer row. It also checks three text helpers: troncaCampiDatabase cuts columns to
 * database lengths, troncaCampiSda merges address lines and cuts to courier limits, and
 * siglaProvinciaDaNome turns a province name into a code. Both cutting helpers can report the
 * columns they changed, in their own order rather than the order the caller set them.
 */
#include "model/beanspedizione.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

QByteArray bytesOf(const TBeanSpedizione& b)
{
    CvlStream s;
    b.serializza(s);
    return s.bytes();
}

} // namespace

TEST(TBeanSpedizione, LayoutAndServiceList)
{
    TBeanSpedizione order;
    const QByteArray fresh = bytesOf(order);
    // A fresh order is 532 bytes. It starts with a presence byte of 1, then the 386-byte shipment
    // row, then a 4-byte service count of 0. The next presence byte sits at offset 391.
    ASSERT_EQ(fresh.size(), 532);
    EXPECT_EQ(fresh.at(0), 1);
    EXPECT_EQ(fresh.mid(1 + 386, 4), QByteArray(4, '\0')) << "service count 0";
    EXPECT_EQ(fresh.at(1 + 386 + 4), 1);

    EXPECT_FALSE(order.hasServizioSupplemento(5));
    EXPECT_EQ(order.getServizioSupplemento(5), nullptr);
    for (int id : {5, 13, 5}) {
        order.listServiziSupplementi.push_back(std::make_unique<TCvDbBeanspedizione_servizio_supplemento>());
        order.listServiziSupplementi.back()->setCvDbid_servizio_supplemento(id);
        order.listServiziSupplementi.back()->setCvDbparametro(QString::number(order.listServiziSupplementi.size()));
    }
    EXPECT_TRUE(order.hasServizioSupplemento(13));
    // Ids 5, 13 and 5 were added with parametro "1", "2" and "3", and the lookup returns the first
    // id 5.
    EXPECT_EQ(order.getServizioSupplemento(5)->cvDbparametro, QStringLiteral("1")) << "the first match";
    // Each service adds its fresh 20-byte row plus one byte for its one-character parametro.
    EXPECT_EQ(bytesOf(order).size(), 532 + 3 * (20 + 1));

    // Decoding a count of 0 leaves an empty list, not the previous one.
    CvlStream s(fresh);
    order.deserializza(s);
    EXPECT_TRUE(order.listServiziSupplementi.empty());
}

TEST(TBeanSpedizione, ZeroPresenceByteLeavesTheMemberAsItWas)
{
    TBeanSpedizione source;
    source.cvDbBeanCliente.setCvDbcod_cliente(QStringLiteral("ORVALIS"));
    QByteArray bytes = bytesOf(source);
    const qsizetype clientePos = 1 + 386 + 4;
    // Offset 391 holds the customer's presence byte. Removing the 56-byte fresh row plus the 7
    // bytes of "ORVALIS" and zeroing that byte still leaves a stream that decodes to its end.
    bytes.remove(clientePos + 1, 56 + 7);
    bytes[clientePos] = 0;

    TBeanSpedizione target;
    target.cvDbBeanCliente.setCvDbcod_cliente(QStringLiteral("VISTARO"));
    CvlStream s(bytes);
    target.deserializza(s);
    EXPECT_EQ(s.remaining(), 0);
    EXPECT_EQ(target.cvDbBeanCliente.cvDbcod_cliente, QStringLiteral("VISTARO"));
}

// Lengths are counted in UTF-16 units: one emoji is two units and fits. 301 letters in dest_note
// become 300, and 12 in rif_azienda become 11. The changed list gives mitt_cap before umod even
// though umod was set first. Assigned flags never change.
TEST(TroncaCampiDatabase, CutsToColumnLengthsInUtf16Units)
{
    struct Case {
        const char* what;
        std::function<void(TCvDbBeanspedizione&)> set;
        QStringList changed;
        std::function<bool(const TCvDbBeanspedizione&)> check;
    } cases[] = {
        {"dest_note of 300 fits", [](auto& s) { s.cvDbdest_note = QString(300, 'n'); }, {},
         [](const auto& s) { return s.cvDbdest_note.size() == 300; }},
        {"dest_note of 301", [](auto& s) { s.cvDbdest_note = QString(301, 'n'); }, {"dest_note"},
         [](const auto& s) { return s.cvDbdest_note.size() == 300; }},
        {"rif_azienda of 12", [](auto& s) { s.cvDbrif_azienda = QStringLiteral("ABCDEFGHIJKL"); }, {"rif_azienda"},
         [](const auto& s) { return s.cvDbrif_azienda == QStringLiteral("ABCDEFGHIJK"); }},
        {"order of report", [](auto& s) { s.cvDbumod = QString(33, 'u'); s.cvDbmitt_cap = QString(17, '1'); },
         {"mitt_cap", "umod"}, [](const auto& s) { return s.cvDbmitt_cap.size() == 16 && s.cvDbumod.size() == 32; }},
        {"emoji counts two units", [](auto& s) { s.cvDbdest_provincia = QStringLiteral("😀"); }, {},
         [](const auto& s) { return s.cvDbdest_provincia.size() == 2; }},
        {"three units cut", [](auto& s) { s.cvDbflag_sync = QStringLiteral("SN"); }, {"flag_sync"},
         [](const auto& s) { return s.cvDbflag_sync == QStringLiteral("S"); }},
    };
    for (const auto& c : cases) {
        TBeanSpedizione order;
        c.set(order.cvDbBeanSpedizione);
        QStringList changed;
        troncaCampiDatabase(order, &changed);
        EXPECT_EQ(changed, c.changed) << c.what;
        EXPECT_TRUE(c.check(order.cvDbBeanSpedizione)) << c.what;
        EXPECT_FALSE(order.cvDbBeanSpedizione.almenoUnCampoAssigned()) << "flags untouched: " << c.what;
    }
    // Called without a list, the helper still cuts: 20 characters become 11.
    TBeanSpedizione withoutList;
    withoutList.cvDbBeanSpedizione.cvDbrif_azienda = QString(20, 'x');
    troncaCampiDatabase(withoutList);
    EXPECT_EQ(withoutList.cvDbBeanSpedizione.cvDbrif_azienda.size(), 11);
}

TEST(TroncaCampiSda, JoinsAddressLinesAndCutsToCourierLimits)
{
    // The second address line is appended to the first after a blank and then cleared, even when
    // it is empty. So "Via Roma 1" becomes "Via Roma 1 ". Over-long name, phone and sender note
    // are cut and reported, while province, postcode and email are left alone.
    TBeanSpedizione order;
    auto& s = order.cvDbBeanSpedizione;
    s.cvDbmitt_indirizzo1 = QStringLiteral("Via Roma 1");
    s.cvDbmitt_indirizzo2 = QStringLiteral("Scala B");
    s.cvDbdest_indirizzo1 = QStringLiteral("Via Roma 1");
    s.cvDbdest_nome = QString(41, 'd');
    s.cvDbdest_telefono = QString(21, '3');
    s.cvDbmitt_note = QString(81, 'm');
    s.cvDbdest_provincia = QStringLiteral("MIX");
    s.cvDbdest_cap = QString(20, '2');
    s.cvDbdest_email = QString(300, 'e');
    QStringList changed;
    troncaCampiSda(order, &changed);
    EXPECT_EQ(s.cvDbmitt_indirizzo1, QStringLiteral("Via Roma 1 Scala B"));
    EXPECT_TRUE(s.cvDbmitt_indirizzo2.isEmpty());
    EXPECT_EQ(s.cvDbdest_indirizzo1, QStringLiteral("Via Roma 1 ")) << "the trailing blank stays";
    EXPECT_EQ(changed, (QStringList{"dest_nome", "mitt_indirizzo2", "mitt_note", "dest_telefono"}));
    EXPECT_EQ(s.cvDbdest_provincia, QStringLiteral("MIX"));
    EXPECT_EQ(s.cvDbdest_cap.size(), 20);
    EXPECT_EQ(s.cvDbdest_email.size(), 300);

    troncaCampiSda(order);
    EXPECT_EQ(s.cvDbdest_indirizzo1, QStringLiteral("Via Roma 1  ")) << "a second pass appends another blank";

    // A joined line of 45 + 1 + 10 characters is cut to 50: 45 letters, the blank and four b's.
    // Both address columns are reported first.
    s.cvDbmitt_indirizzo1 = QString(45, 'a');
    s.cvDbmitt_indirizzo2 = QString(10, 'b');
    changed.clear();
    troncaCampiSda(order, &changed);
    EXPECT_EQ(s.cvDbmitt_indirizzo1, QString(45, 'a') + ' ' + QString(4, 'b'));
    EXPECT_EQ(changed.mid(0, 2), (QStringList{"mitt_indirizzo1", "mitt_indirizzo2"}));
}

// Known names give their code, also in the hyphenated forms Venezia-Mestre and La-Spezia.
// Lowercase "roma" and "la spezia" do not match and fall back to their first two letters
// uppercased, RO and LA. "x" gives X, and empty text stays empty.
TEST(SiglaProvinciaDaNome, ExactPrefixAndFallback)
{
    struct Case {
        QString name, code;
    } cases[] = {
        {"Monza e della Brianza", "MB"}, {"Venezia-Mestre", "VE"}, {"la spezia", "LA"}, {"L'Aquila", "AQ"},
        {"La-Spezia", "SP"}, {"Forlì-Cesena", "FC"}, {"Crotone", "KR"}, {"Medio Campidano", "VS"},
        {"Roma", "RM"}, {"roma", "RO"}, {"Viterbo", "VT"}, {"x", "X"}, {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(siglaProvinciaDaNome(c.name), c.code) << c.name.toStdString();
}
