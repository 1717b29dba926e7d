/*
 * Checks the address suggestions of the order form: a Catalogo built over a list of locality beans
 * answers a typed postcode or city with display texts ("voci") and, at the same index, pointers to
 * the matching beans, and scelta turns one chosen index into the four address boxes. It also
 * checks the province filter over "code - name" texts and the map text and link built from an
 * address.
 */
#include "ordini/suggerimentiindirizzo.h"

#include <gtest/gtest.h>

#include <memory>

using namespace SuggerimentiIndirizzo;

namespace {

// One fixture row as plain C strings: the name is read as UTF-8 so it can carry accents, and the
// other three fields as Latin-1.
struct Luogo {
    const char *nome, *cap, *provincia, *nazione;
};

// Builds owned beans in the given order; the tests compare catalogue pointers with lista[i].get(),
// so the list must outlive every Catalogo made from it.
CvBeanList<TCvDbBeanlocalita> localita(std::initializer_list<Luogo> luoghi)
{
    CvBeanList<TCvDbBeanlocalita> lista;
    for (const Luogo& l : luoghi) {
        auto b = std::make_unique<TCvDbBeanlocalita>();
        b->setCvDblocalita(QString::fromUtf8(l.nome));
        b->setCvDbcap(QLatin1String(l.cap));
        b->setCvDbprovincia(QLatin1String(l.provincia));
        b->setCvDbnazione(QLatin1String(l.nazione));
        lista.push_back(std::move(b));
    }
    return lista;
}

// n localities named prefix + number, postcodes counting up from `cap`.
void aggiungi(CvBeanList<TCvDbBeanlocalita>& lista, const QString& nome, int cap, int n)
{
    // For example, nome "Paese", cap 20000 and n 80 give Paese0/20000 up to Paese79/20079, all in
    // MI, IT.
    for (int i = 0; i < n; ++i) {
        auto b = std::make_unique<TCvDbBeanlocalita>();
        b->setCvDblocalita(nome + QString::number(i));
        b->setCvDbcap(QString::number(cap + i));
        b->setCvDbprovincia(QStringLiteral("MI"));
        b->setCvDbnazione(QStringLiteral("IT"));
        lista.push_back(std::move(b));
    }
}

} // namespace

// A postcode matches when it begins with the text, and each entry is written as "postcode - name";
// an empty text matches nothing, and "0" matches only 00184.
TEST(SuggerimentiCap, PrefixInListOrderAsCapDashName)
{
    const auto lista = localita({{"Milano", "20121", "MI", "IT"},
                                 {"Bologna", "40121", "BO", "IT"},
                                 {"Sesto San Giovanni", "20099", "MI", "IT"},
                                 {"Roma", "00184", "RM", "IT"}});
    // The catalogue keeps pointers into lista, not copies, so r.localita[1] is the bean at
    // lista[2].
    const Catalogo c(lista);
    const Localita r = c.perCap(QStringLiteral("20"));
    EXPECT_EQ(r.voci, (QStringList{"20121 - Milano", "20099 - Sesto San Giovanni"}));
    ASSERT_EQ(r.localita.size(), 2u);
    EXPECT_EQ(r.localita[1], lista[2].get());
    EXPECT_TRUE(c.perCap(QString()).voci.isEmpty());
    EXPECT_EQ(c.perCap(QStringLiteral("0")).voci, QStringList{"00184 - Roma"});
}

// The walk stops once it holds more than 50: 51 postcodes at most, in list order.
TEST(SuggerimentiCap, AtMost51)
{
    CvBeanList<TCvDbBeanlocalita> lista;
    aggiungi(lista, QStringLiteral("Paese"), 20000, 80);
    // Prefix "2" matches all 80 postcodes, yet only 20000 through 20050 come back.
    const Localita r = Catalogo(lista).perCap(QStringLiteral("2"));
    ASSERT_EQ(r.voci.size(), 51);
    EXPECT_EQ(r.voci.front(), QStringLiteral("20000 - Paese0"));
    EXPECT_EQ(r.voci.back(), QStringLiteral("20050 - Paese50"));
}

TEST(SuggerimentiCitta, BeginningFirstThenInsideIgnoringCase)
{
    const auto lista = localita({{"San Donato Milanese", "20097", "MI", "IT"},
                                 {"Milano", "20121", "MI", "IT"},
                                 {"Cassano d'Adda", "20062", "MI", "IT"},
                                 {"MILANO MARITTIMA", "48015", "RA", "IT"}});
    // Case is ignored: the first pass takes "Milano" and "MILANO MARITTIMA", which begin with
    // "mila", and the second pass adds "San Donato Milanese", which contains it later; "Cassano
    // d'Adda" does not match.
    const Localita r = Catalogo(lista).perCitta(QStringLiteral("mila"));
    EXPECT_EQ(r.voci, (QStringList{"Milano - 20121", "MILANO MARITTIMA - 48015", "San Donato Milanese - 20097"}));
    EXPECT_EQ(r.localita[2], lista[0].get());
    EXPECT_EQ(Catalogo(lista).perCitta(QStringLiteral("à")).voci.size(), 0);
}

// 60 names begin with the text: the first pass stops at 51; the second pass
// still runs and adds one more when the first locality of the list contains
// the text further on.
TEST(SuggerimentiCitta, TwoPassesAtMost52)
{
    struct Caso {
        bool primaContiene;
        int attese;
    };
    // With Villa Borgo0 (postcode 10000) placed first, the first pass fills Borgo0..Borgo50 and
    // the second pass appends Villa Borgo0 as entry 52; with Nessuno0 there is nothing to append,
    // so 51 remain.
    for (const Caso caso : {Caso{true, 52}, Caso{false, 51}}) {
        CvBeanList<TCvDbBeanlocalita> lista;
        aggiungi(lista, caso.primaContiene ? QStringLiteral("Villa Borgo") : QStringLiteral("Nessuno"), 10000, 1);
        aggiungi(lista, QStringLiteral("Borgo"), 20000, 60);
        const Localita r = Catalogo(lista).perCitta(QStringLiteral("BORGO"));
        ASSERT_EQ(r.voci.size(), caso.attese);
        EXPECT_EQ(r.voci.front(), QStringLiteral("Borgo0 - 20000"));
        EXPECT_EQ(r.voci[50], QStringLiteral("Borgo50 - 20050"));
        if (caso.primaContiene) {
            EXPECT_EQ(r.voci.back(), QStringLiteral("Villa Borgo0 - 10000"));
        }
        // voci and localita must stay parallel, because scelta reads both at the same index.
        EXPECT_EQ(size_t(r.voci.size()), r.localita.size());
    }
}

// "b" matches the codes BO and BZ, "bol" matches both names, and "sa" matches San Marino by name;
// "cesena" comes after the second hyphen, so it matches nothing.
TEST(SuggerimentiSigla, CodeOrNameBeforeTheSecondHyphen)
{
    const QStringList province = {"BO - Bologna", "BZ - Bolzano", "FC - Forlì-Cesena", "MI - Milano", "SM - San Marino"};
    struct Caso {
        const char* testo;
        QStringList attese;
    } casi[] = {
        {"b", {"BO - Bologna", "BZ - Bolzano"}},
        {"bol", {"BO - Bologna", "BZ - Bolzano"}},
        {"forl", {"FC - Forlì-Cesena"}},
        {"cesena", {}},
        {"sa", {"SM - San Marino"}},
        {"", {}},
    };
    for (const Caso& c : casi)
        EXPECT_EQ(perSigla(province, QString::fromUtf8(c.testo)), c.attese) << c.testo;
    EXPECT_EQ(codiceDaVoce(QStringLiteral("FC - Forlì-Cesena")), QStringLiteral("FC"));
}

// Only 35020 begins with "3", so dalCap has a single entry and the indices -1, 1 and 5 give no
// choice; the third argument set to true cuts the city to 32 characters.
TEST(SuggerimentiScelta, FillsTheFourBoxesAndCutsLongCityFromTheCityBox)
{
    const char* lungo = "Sant'Angelo di Piove di Sacco e dintorni"; // 40 characters
    const auto lista = localita({{lungo, "35020", "PD", "IT"}, {"Serravalle", "47899", "SM", "SM"}});
    const Catalogo c(lista);
    const Localita dalCap = c.perCap(QStringLiteral("3"));
    const auto a = scelta(dalCap, 0, false);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->citta, QString::fromUtf8(lungo));
    EXPECT_EQ(a->cap, QStringLiteral("35020"));
    EXPECT_EQ(a->provincia, QStringLiteral("PD"));
    const auto b = scelta(c.perCitta(QStringLiteral("sant")), 0, true);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->citta, QString::fromUtf8(lungo).left(32));
    const auto sm = scelta(c.perCap(QStringLiteral("47")), 0, false);
    EXPECT_EQ(sm->nazione, QStringLiteral("SM"));
    for (int indice : {-1, 1, 5})
        EXPECT_FALSE(scelta(dalCap, indice, false)) << indice;
    // A 7-digit input is cut back to 5 characters, so kLimiteCap is 5.
    EXPECT_EQ(taglia(QStringLiteral("2012199"), kLimiteCap), QStringLiteral("20121"));
}

// The query is encoded: "&", "#", "+" and accents reach the map whole.
TEST(Mappa, QueryIsUrlEncoded)
{
    // The parts are joined by single spaces and the province goes in parentheses; an empty second
    // line leaves two spaces, and an empty province drops the parentheses.
    const QString testo = testoMappa(QStringLiteral("Via Rossi & Figli 3"), QStringLiteral("Int. #2"),
                                     QStringLiteral("40121"), QStringLiteral("Forlì"), QStringLiteral("FC"));
    EXPECT_EQ(testo, QStringLiteral("Via Rossi & Figli 3 Int. #2 40121 Forlì (FC)"));
    // Spaces become %20, "&" %26, "#" %23, the parentheses %28 and %29, and "ì" its UTF-8 bytes
    // %C3%AC.
    EXPECT_EQ(urlMappa(testo), QStringLiteral("https://www.google.com/maps?q=Via%20Rossi%20%26%20Figli%203%20Int.%20%232"
                                              "%2040121%20Forl%C3%AC%20%28FC%29"));
    EXPECT_EQ(testoMappa("Via Po 1", "", "10121", "Torino", ""), QStringLiteral("Via Po 1  10121 Torino"));
    // "+" must become %2B, or the query would read it as a space.
    EXPECT_TRUE(urlMappa(QStringLiteral("a+b")).endsWith(QLatin1String("a%2Bb")));
}
