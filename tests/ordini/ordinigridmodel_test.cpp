/*
 * Tests OrdiniGridModel, the order grid behind the new, send, print and history tabs. Covered
 * here: default ordering by id descending, search filtering applied on the next SetOrdini,
 * three-state-free header sorting, and ticks that belong to order ids across sorts, searches and
 * reloads. It also checks cell display and editing, and the text, number and date comparisons
 * behind sorting. The Griglia fixture owns every order in m_ordini and passes the model plain
 * pointers through lista(). A reload clears m_ordini and hands over fresh objects, so the model
 * can only match ticks by id.
 */
#include "ordini/ordinigridmodel.h"

#include "foundation/formato.h"
#include "model/ordinamentogriglia.h"

#include <QLocale>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <random>

namespace {

using Tab = OrdiniGridModel::Tab;

class Griglia : public ::testing::Test {
protected:
    // Creates an order through the setters with 1 parcel, stores it in m_ordini and returns the
    // raw pointer so a test can change it after SetOrdini.
    TBeanSpedizione* aggiungi(int id, const char* dest, double peso, const char* rifOrdine = "")
    {
        auto o = std::make_unique<TBeanSpedizione>();
        o->cvDbBeanSpedizione.setCvDbid_spedizione(id);
        o->cvDbBeanSpedizione.setCvDbdest_nome(QString::fromUtf8(dest));
        o->cvDbBeanSpedizione.setCvDbpeso(peso);
        o->cvDbBeanSpedizione.setCvDbn_colli(1);
        o->cvDbBeanSpedizione.setCvDbrif_ordine_cliente(QString::fromUtf8(rifOrdine));
        m_ordini.push_back(std::move(o));
        return m_ordini.back().get();
    }
    // Pointers come in insertion order. The model must impose its own order.
    std::vector<TBeanSpedizione*> lista() const
    {
        std::vector<TBeanSpedizione*> l;
        for (const auto& o : m_ordini)
            l.push_back(o.get());
        return l;
    }
    // Ids in the order the grid shows them, after search and sort.
    static std::vector<int> ids(const OrdiniGridModel& m)
    {
        std::vector<int> r;
        for (const TBeanSpedizione* o : m.listBeanSpedizioneVisualizzati())
            r.push_back(o->cvDbBeanSpedizione.cvDbid_spedizione);
        return r;
    }
    // Ids of the ticked orders in the order they were ticked, limited to the ones currently shown,
    // as HistoryTabStartsAfreshAndCommandsSeeOnlyShownTicks shows.
    static std::vector<int> idsSelezionati(const OrdiniGridModel& m)
    {
        std::vector<int> r;
        for (const TBeanSpedizione* o : m.ordiniSelezionati())
            r.push_back(o->cvDbBeanSpedizione.cvDbid_spedizione);
        return r;
    }

    CvBeanList<TBeanSpedizione> m_ordini;
};

} // namespace

TEST_F(Griglia, NewListArrivesByIdDescendingAndSearchFilters)
{
    aggiungi(5, "Negozio Rossi", 1);
    aggiungi(9, "Bianchi", 2, "PS-ROSSI-1");
    aggiungi(7, "Verdi", 3);
    OrdiniGridModel m(Tab::NuoviOrdini);
    // Inserted 5, 9, 7, shown 9, 7, 5, with no header column marked sorted.
    m.SetOrdini(lista());
    EXPECT_EQ(ids(m), (std::vector<int>{9, 7, 5}));
    EXPECT_FALSE(m.colonnaOrdinataCorrente());

    // The search is applied only when SetOrdini runs. "ROSSI" matches the recipient name of 5 and
    // the customer reference "PS-ROSSI-1" of 9, ignoring case.
    m.setTestoRicerca(QStringLiteral("ROSSI"));
    m.SetOrdini(lista());
    EXPECT_EQ(ids(m), (std::vector<int>{9, 5}));
    m.setTestoRicerca(QString());
    m.SetOrdini(lista());
    EXPECT_EQ(m.rowCount(), 3);
}

TEST_F(Griglia, HeaderClicksSortAndSelectAll)
{
    aggiungi(1, "A", 2.5);
    aggiungi(2, "B", 0.5);
    aggiungi(3, "C", 10);
    OrdiniGridModel m(Tab::Invia);
    m.SetOrdini(lista());

    // Weights 2.5, 0.5 and 10: ascending gives 2, 1, 3. A second click reverses the order, and a
    // third goes back to ascending, never to unsorted.
    m.headerClick(OrdiniGridModel::ColPeso);
    EXPECT_EQ(ids(m), (std::vector<int>{2, 1, 3}));
    EXPECT_TRUE(m.isColonnaOrdinataCrescente());
    m.headerClick(OrdiniGridModel::ColPeso);
    EXPECT_EQ(ids(m), (std::vector<int>{3, 1, 2}));
    m.headerClick(OrdiniGridModel::ColPeso);
    EXPECT_EQ(ids(m), (std::vector<int>{2, 1, 3}));

    // With one row ticked, a header click ticks all rows, and the next click unticks them all.
    m.cellClick(OrdiniGridModel::ColSelezione, 0);
    m.headerClick(OrdiniGridModel::ColSelezione);
    EXPECT_EQ(m.listIndiciOrdiniSelezionati(), (std::vector<int>{0, 1, 2}));
    m.headerClick(OrdiniGridModel::ColSelezione);
    EXPECT_TRUE(m.listIndiciOrdiniSelezionati().empty());
}

TEST_F(Griglia, SelectionFollowsTheOrdersAcrossSorts)
{
    aggiungi(1, "Zeta", 1);
    aggiungi(2, "alfa", 1);
    aggiungi(3, "Beta", 1);
    aggiungi(4, "_sotto", 1);
    OrdiniGridModel m(Tab::NuoviOrdini);
    m.SetOrdini(lista()); // 4 3 2 1
    m.cellClick(OrdiniGridModel::ColSelezione, 3); // id 1
    m.cellClick(OrdiniGridModel::ColSelezione, 1); // id 3
    EXPECT_EQ(idsSelezionati(m), (std::vector<int>{1, 3}));

    // Text comparison folds a-z to capitals: ALFA, Beta, Zeta, then _sotto, since '_' comes after
    // 'Z'. Ids 1 and 3 now sit on rows 2 and 1, listed in ticking order.
    m.headerClick(OrdiniGridModel::ColDestinatario);
    EXPECT_EQ(ids(m), (std::vector<int>{2, 3, 1, 4})) << "a-z fold to capitals, which sort before '_'";
    EXPECT_EQ(idsSelezionati(m), (std::vector<int>{1, 3})) << "same orders, same selection order";
    EXPECT_EQ(m.listIndiciOrdiniSelezionati(), (std::vector<int>{2, 1}));
}

TEST_F(Griglia, ClicksOnDataCellsSelectOneRow)
{
    aggiungi(1, "A", 1);
    aggiungi(2, "B", 1);
    OrdiniGridModel m(Tab::NuoviOrdini);
    m.SetOrdini(lista());
    // A click on a data cell selects only its row.
    m.cellClick(OrdiniGridModel::ColDestinatario, 1);
    EXPECT_EQ(m.listIndiciOrdiniSelezionati(), (std::vector<int>{1}));
    m.cellClick(OrdiniGridModel::ColSelezione, 0);
    m.cellClick(OrdiniGridModel::ColCap, 0);
    EXPECT_EQ(m.listIndiciOrdiniSelezionati(), (std::vector<int>{0})) << "a data cell makes its row the only one";
    m.cellClick(OrdiniGridModel::ColCap, 0);
    EXPECT_TRUE(m.listIndiciOrdiniSelezionati().empty()) << "the same cell again deselects";

    // In the print tab, weight cells are editable, so clicking them neither selects the row nor
    // opens the order. The recipient cell still opens it.
    OrdiniGridModel stampa(Tab::Stampa);
    stampa.SetOrdini(lista());
    stampa.cellClick(OrdiniGridModel::ColPeso, 0);
    EXPECT_TRUE(stampa.listIndiciOrdiniSelezionati().empty()) << "editable cells of the print tab do not select";
    EXPECT_FALSE(stampa.apreOrdine(OrdiniGridModel::ColPeso));
    EXPECT_TRUE(stampa.apreOrdine(OrdiniGridModel::ColDestinatario));
}

// What happens to the ticks when the tab gets a new list: they belong to the
// orders (by id), never to row positions.
struct CasoNuovaLista {
    // Used as the suffix of the generated test name.
    const char* nome;
    std::vector<int> prima;       // ids of the first list
    std::vector<int> spuntati;    // ids ticked, in this order
    std::vector<int> dopo;        // ids of the new list (fresh objects, any order)
    const char* ricerca;          // search text of the new list
    std::vector<int> attesi;      // ticked orders shown afterwards, in ticking order
    std::vector<int> attesiSenzaRicerca; // after the search is cleared again
};

class NuovaLista : public Griglia, public ::testing::WithParamInterface<CasoNuovaLista> {};

TEST_P(NuovaLista, TicksBelongToOrders)
{
    // Odd ids get "Negozio Rossi" and even ids "Bianchi", so the "rossi" search shows only odd
    // ids.
    const CasoNuovaLista& c = GetParam();
    for (int id : c.prima)
        aggiungi(id, id % 2 ? "Negozio Rossi" : "Bianchi", 1);
    OrdiniGridModel m(Tab::Stampa);
    m.SetOrdini(lista());
    // Ticks are set by finding each id's row, so the tick order is the order in spuntati, whatever
    // the row positions.
    for (int id : c.spuntati)
        for (int r = 0; r < m.rowCount(); ++r)
            if (m.listBeanSpedizioneVisualizzati()[size_t(r)]->cvDbBeanSpedizione.cvDbid_spedizione == id)
                m.cellClick(OrdiniGridModel::ColSelezione, r);
    ASSERT_EQ(idsSelezionati(m), c.spuntati);

    // A reload: the manager's new objects, in its order.
    m_ordini.clear();
    for (int id : c.dopo)
        aggiungi(id, id % 2 ? "Negozio Rossi" : "Bianchi", 1);
    m.setTestoRicerca(QString::fromUtf8(c.ricerca));
    m.SetOrdini(lista());
    EXPECT_EQ(idsSelezionati(m), c.attesi);
    std::vector<int> righe;
    for (int r = 0; r < m.rowCount(); ++r)
        if (m.data(m.index(r, OrdiniGridModel::ColSelezione), Qt::CheckStateRole).toInt() == Qt::Checked)
            righe.push_back(r);
    EXPECT_EQ(righe.size(), c.attesi.size()) << "the check boxes show the same orders";

    m.setTestoRicerca(QString());
    m.SetOrdini(lista());
    EXPECT_EQ(idsSelezionati(m), c.attesiSenzaRicerca);
}

// In SearchHidesButKeepsTheTick, 2 and 3 are ticked, "rossi" shows only 3, and clearing the search
// brings 2 back.
INSTANTIATE_TEST_SUITE_P(
    Griglia, NuovaLista,
    ::testing::Values(
        CasoNuovaLista{"SameOrdersReloaded", {1, 2, 3, 4}, {4}, {1, 2, 3, 4}, "", {4}, {4}},
        CasoNuovaLista{"TopOrderLeavesNothingElseTicked", {1, 2, 3, 4}, {4}, {1, 2, 3}, "", {}, {}},
        CasoNuovaLista{"NewOrderArrivesOnTop", {1, 2, 3}, {3, 1}, {1, 2, 3, 9}, "", {3, 1}, {3, 1}},
        CasoNuovaLista{"ShorterListDropsOnlyTheOrdersThatLeft", {1, 2, 3, 4}, {4, 1}, {2, 3, 4}, "", {4}, {4}},
        CasoNuovaLista{"AnotherCustomersOrders", {1, 2, 3}, {2}, {11, 12, 13}, "", {}, {}},
        CasoNuovaLista{"SearchHidesButKeepsTheTick", {1, 2, 3, 4}, {2, 3}, {1, 2, 3, 4}, "rossi", {3}, {2, 3}}),
    [](const ::testing::TestParamInfo<CasoNuovaLista>& info) { return std::string(info.param.nome); });

TEST_F(Griglia, HistoryTabStartsAfreshAndCommandsSeeOnlyShownTicks)
{
    for (int i = 1; i <= 4; ++i)
        aggiungi(i, i % 2 ? "Rossi" : "Verdi", 1);
    // The history tab drops every tick on each new list.
    OrdiniGridModel storico(Tab::Storico);
    storico.SetOrdini(lista());
    storico.cellClick(OrdiniGridModel::ColSelezione, 0);
    storico.SetOrdini(lista());
    EXPECT_TRUE(storico.listIndiciOrdiniSelezionati().empty()) << "the history tab starts afresh";

    OrdiniGridModel m(Tab::Invia);
    m.SetOrdini(lista()); // 4 3 2 1
    // Invia ticks all four orders. Filtering on "verdi" then shows only the even ids 4 and 2.
    m.selezionaTutti();
    EXPECT_EQ(idsSelezionati(m), (std::vector<int>{4, 3, 2, 1}));
    m.setTestoRicerca(QStringLiteral("verdi"));
    m.SetOrdini(lista());
    EXPECT_EQ(idsSelezionati(m), (std::vector<int>{4, 2})) << "hidden orders are not handed to a command";
    // The header click unticks only the shown orders, while the hidden ticks on 3 and 1 stay in
    // idSelezionati.
    m.headerClick(OrdiniGridModel::ColSelezione);
    EXPECT_TRUE(m.ordiniSelezionati().empty()) << "the header unticks what is shown";
    EXPECT_EQ(m.idSelezionati(), (std::vector<int32_t>{3, 1})) << "and leaves the hidden ticks alone";
    // Row 1 under the filter is id 2, so toggling it leaves only that order ticked.
    m.invertiSelezione(1);
    EXPECT_EQ(idsSelezionati(m), (std::vector<int>{2}));
}

TEST_F(Griglia, ValuesAndEditing)
{
    TBeanSpedizione* o = aggiungi(1, "A", 2.5);
    // A stored count of 0, not marked assigned, shows as 1. Showing it also marks the field
    // assigned, so the corrected value is sent.
    o->cvDbBeanSpedizione.cvDbn_colli = 0;
    o->cvDbBeanSpedizione.assignedn_colli = false;
    o->cvDbBeanSpedizione.setCvDbcontrassegno(5);
    o->cvDbBeanSpedizione.setCvDbid_connettore(10);
    o->cvDbBeancorriere.setCvDbdesc_corriere(QStringLiteral("SDA"));
    OrdiniGridModel m(Tab::NuoviOrdini);
    m.SetOrdini(lista());
    auto cella = [&](int c) { return m.data(m.index(0, c), Qt::DisplayRole).toString(); };
    EXPECT_EQ(cella(OrdiniGridModel::ColColli), QStringLiteral("1"));
    EXPECT_TRUE(o->cvDbBeanSpedizione.assignedn_colli) << "the correction will be sent";
    EXPECT_EQ(cella(OrdiniGridModel::ColPeso), QStringLiteral("2,5"));
    EXPECT_EQ(cella(OrdiniGridModel::ColContrassegno), QStringLiteral("CON - Contanti"));
    EXPECT_EQ(cella(OrdiniGridModel::ColCorriere), QStringLiteral("SDA"));
    EXPECT_EQ(m.data(m.index(0, OrdiniGridModel::ColOrigine), OrdiniGridModel::OrigineRole).toInt(), 1);
    // The date column follows the default locale with four-digit years. A midnight time shows only
    // the date, and any other time adds hh:mm:ss.
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy)); // as the main window sets it
    o->cvDbBeanSpedizione.setCvDbdata_ordine(CvlFormato::aGiorni(QDateTime(QDate(2027, 4, 6), QTime(0, 0))));
    EXPECT_EQ(cella(OrdiniGridModel::ColDataOrdine), QStringLiteral("06/04/2027")) << "years in four digits";
    o->cvDbBeanSpedizione.setCvDbdata_ordine(CvlFormato::aGiorni(QDateTime(QDate(1999, 12, 31), QTime(9, 5, 7))));
    EXPECT_EQ(cella(OrdiniGridModel::ColDataOrdine), QStringLiteral("31/12/1999 09:05:07"));

    QSignalSpy errori(&m, &OrdiniGridModel::erroreConversione);
    // Editing parses the comma decimal into the order and sets the modified flag. A text that does
    // not parse returns false, leaves 3.75 in place and emits erroreConversione once.
    EXPECT_TRUE(m.setData(m.index(0, OrdiniGridModel::ColPeso), QStringLiteral("3,75"), Qt::EditRole));
    EXPECT_EQ(o->cvDbBeanSpedizione.cvDbpeso, 3.75);
    EXPECT_TRUE(m.isOrdiniModificati());
    EXPECT_FALSE(m.setData(m.index(0, OrdiniGridModel::ColPeso), QStringLiteral("abc"), Qt::EditRole));
    EXPECT_EQ(o->cvDbBeanSpedizione.cvDbpeso, 3.75);
    EXPECT_EQ(errori.count(), 1);
    // The recipient column is not editable in the new-orders tab.
    EXPECT_FALSE(m.setData(m.index(0, OrdiniGridModel::ColDestinatario), QStringLiteral("x"), Qt::EditRole));

    // Reloading the same orders keeps the pending-edit flag until setOrdiniModificati(false)
    // clears it.
    m.SetOrdini(lista());
    EXPECT_TRUE(m.isOrdiniModificati()) << "a new list of the same orders (a search) keeps the pending edit";
    m.setOrdiniModificati(false);
    EXPECT_FALSE(m.isOrdiniModificati());
    OrdiniGridModel invia(Tab::Invia);
    invia.SetOrdini(lista());
    // The send tab makes no cell editable.
    EXPECT_FALSE(invia.flags(invia.index(0, OrdiniGridModel::ColPeso)) & Qt::ItemIsEditable);
}

TEST(Confronti, TextDateAndNumberRules)
{
    EXPECT_EQ(confrontaTesto(QStringLiteral("rossi"), QStringLiteral("ROSSI")), 0);
    EXPECT_LT(confrontaTesto(QStringLiteral("a"), QStringLiteral("_")), 0);
    // Only ASCII a-z fold to capitals, so accented letters compare by case.
    EXPECT_NE(confrontaTesto(QStringLiteral("è"), QStringLiteral("È")), 0) << "only a-z ignore case";
    EXPECT_LT(confrontaTesto(QStringLiteral("ab"), QStringLiteral("abc")), 0);
    // Numbers count as equal within a tolerance that lies between 1e-13 and 1e-9.
    EXPECT_EQ(confrontaNumero(1.0, 1.0 + 1e-13), 0);
    EXPECT_LT(confrontaNumero(1.0, 1.0 + 1e-9), 0);
    EXPECT_EQ(confrontaNumero(0.0, 5e-13), 0);
    // Date-times are in days, so 1/86400000 day is 1 ms. A difference of 0.1 ms counts as equal,
    // and a full millisecond does not.
    EXPECT_EQ(confrontaDataOra(46000.5, 46000.5 + 0.1 / 86400000.0), 0);
    EXPECT_LT(confrontaDataOra(46000.5, 46000.5 + 1.0 / 86400000.0), 0);
    // Prints the shortest digits with a comma, so 0.1 + 0.2 shows "0,3". leggiNumero yields
    // nothing for text that does not parse.
    EXPECT_EQ(OrdiniGridModel::formattaNumero(0.1 + 0.2), QStringLiteral("0,3"));
    EXPECT_EQ(OrdiniGridModel::leggiNumero(QStringLiteral("2,5")), 2.5);
    EXPECT_FALSE(OrdiniGridModel::leggiNumero(QStringLiteral("abc")));
}

// The header-click sort builds one key per row; it must give the very order
// of confrontaTesto, ties kept in row order, whatever the texts hold.
TEST(Confronti, SortKeysFollowTheTextComparison)
{
    // The texts probe the folding edges: null characters, prefixes, a surrogate pair, U+FFFD, and
    // characters just before and after A-Z and a-z ('@', '[', '`', '{').
    const QString testi[] = {
        QString(),
        QStringLiteral("rossi"),
        QStringLiteral("ROSSI"),
        QStringLiteral("Rossi Mario"),
        QStringLiteral("Rossi"),
        QStringLiteral("_rossi"),
        QStringLiteral("è"),
        QStringLiteral("È"),
        QStringLiteral("e"),
        QStringLiteral("Ærø"),
        QStringLiteral("Łódź"),
        QString::fromUtf8("\xF0\x9F\x93\xA6 pacco"), // a surrogate pair
        QStringLiteral("\uFFFD"),
        QStringLiteral("Società Agricola Fratelli Dell'Acqua di Pietrasanta S.r.l. 10"),
        QStringLiteral("società agricola fratelli dell'acqua di pietrasanta s.r.l. 9"),
        QStringLiteral("Società Agricola Fratelli Dell'Acqua di Pietrasanta S.r.l."),
        QString(QChar(0)) + QStringLiteral("a"),
        QStringLiteral("a") + QChar(0),
        QStringLiteral("a"),
        QStringLiteral("{"),
        QStringLiteral("`"),
        QStringLiteral("@"),
    };
    // A fixed seed gives the same 2000 rows on every run. With 22 texts, ties are plentiful, so
    // keeping tied rows in row order is tested too.
    std::mt19937 rng(7);
    std::vector<QString> righe;
    for (int i = 0; i < 2000; ++i)
        righe.push_back(testi[rng() % std::size(testi)]);
    for (const bool crescente : {true, false}) {
        // The comparator-based sort is the reference. The key-based sort must produce identical
        // index lists in both directions.
        const auto attesi = indiciOrdinatiPerRiga(righe.size(), crescente, [&](int a, int b) {
            return confrontaTesto(righe[size_t(a)], righe[size_t(b)]);
        });
        EXPECT_EQ(indiciOrdinatiPerTesto(righe.size(), crescente, [&](size_t i) -> const QString& { return righe[i]; }),
                  attesi)
            << (crescente ? "crescente" : "decrescente");
    }
}
