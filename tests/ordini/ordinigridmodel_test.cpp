#include "ordini/ordinigridmodel.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using Tab = OrdiniGridModel::Tab;

class Griglia : public ::testing::Test {
protected:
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
    std::vector<TBeanSpedizione*> lista() const
    {
        std::vector<TBeanSpedizione*> l;
        for (const auto& o : m_ordini)
            l.push_back(o.get());
        return l;
    }
    static std::vector<int> ids(const OrdiniGridModel& m)
    {
        std::vector<int> r;
        for (const TBeanSpedizione* o : m.listBeanSpedizioneVisualizzati())
            r.push_back(o->cvDbBeanSpedizione.cvDbid_spedizione);
        return r;
    }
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
    m.SetOrdini(lista());
    EXPECT_EQ(ids(m), (std::vector<int>{9, 7, 5}));
    EXPECT_FALSE(m.colonnaOrdinataCorrente());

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

    m.headerClick(OrdiniGridModel::ColPeso);
    EXPECT_EQ(ids(m), (std::vector<int>{2, 1, 3}));
    EXPECT_TRUE(m.isColonnaOrdinataCrescente());
    m.headerClick(OrdiniGridModel::ColPeso);
    EXPECT_EQ(ids(m), (std::vector<int>{3, 1, 2}));
    m.headerClick(OrdiniGridModel::ColPeso);
    EXPECT_EQ(ids(m), (std::vector<int>{2, 1, 3}));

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
    m.cellClick(OrdiniGridModel::ColDestinatario, 1);
    EXPECT_EQ(m.listIndiciOrdiniSelezionati(), (std::vector<int>{1}));
    m.cellClick(OrdiniGridModel::ColSelezione, 0);
    m.cellClick(OrdiniGridModel::ColCap, 0);
    EXPECT_EQ(m.listIndiciOrdiniSelezionati(), (std::vector<int>{0})) << "a data cell makes its row the only one";
    m.cellClick(OrdiniGridModel::ColCap, 0);
    EXPECT_TRUE(m.listIndiciOrdiniSelezionati().empty()) << "the same cell again deselects";

    OrdiniGridModel stampa(Tab::Stampa);
    stampa.SetOrdini(lista());
    stampa.cellClick(OrdiniGridModel::ColPeso, 0);
    EXPECT_TRUE(stampa.listIndiciOrdiniSelezionati().empty()) << "editable cells of the print tab do not select";
    EXPECT_FALSE(stampa.apreOrdine(OrdiniGridModel::ColPeso));
    EXPECT_TRUE(stampa.apreOrdine(OrdiniGridModel::ColDestinatario));
}

TEST_F(Griglia, ShorterListKeepsPositionsAndDropsTheRest)
{
    for (int i = 1; i <= 4; ++i)
        aggiungi(i, "X", 1);
    OrdiniGridModel m(Tab::Annullati);
    m.SetOrdini(lista());
    m.cellClick(OrdiniGridModel::ColSelezione, 3);
    m.cellClick(OrdiniGridModel::ColSelezione, 0);
    m_ordini.resize(2);
    m.SetOrdini(lista());
    // Position 0 is read in the new, unsorted list (id 1), which the default
    // sort puts second; position 3 no longer names a row.
    EXPECT_EQ(m.listIndiciOrdiniSelezionati(), (std::vector<int>{1}));

    OrdiniGridModel storico(Tab::Storico);
    storico.SetOrdini(lista());
    storico.cellClick(OrdiniGridModel::ColSelezione, 0);
    storico.SetOrdini(lista());
    EXPECT_TRUE(storico.listIndiciOrdiniSelezionati().empty()) << "the history tab starts afresh";
}

TEST_F(Griglia, ValuesAndEditing)
{
    TBeanSpedizione* o = aggiungi(1, "A", 2.5);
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

    QSignalSpy errori(&m, &OrdiniGridModel::erroreConversione);
    EXPECT_TRUE(m.setData(m.index(0, OrdiniGridModel::ColPeso), QStringLiteral("3,75"), Qt::EditRole));
    EXPECT_EQ(o->cvDbBeanSpedizione.cvDbpeso, 3.75);
    EXPECT_TRUE(m.isOrdiniModificati());
    EXPECT_FALSE(m.setData(m.index(0, OrdiniGridModel::ColPeso), QStringLiteral("abc"), Qt::EditRole));
    EXPECT_EQ(o->cvDbBeanSpedizione.cvDbpeso, 3.75);
    EXPECT_EQ(errori.count(), 1);
    EXPECT_FALSE(m.setData(m.index(0, OrdiniGridModel::ColDestinatario), QStringLiteral("x"), Qt::EditRole));

    m.SetOrdini(lista());
    EXPECT_FALSE(m.isOrdiniModificati());
    OrdiniGridModel invia(Tab::Invia);
    invia.SetOrdini(lista());
    EXPECT_FALSE(invia.flags(invia.index(0, OrdiniGridModel::ColPeso)) & Qt::ItemIsEditable);
}

TEST(Confronti, TextDateAndNumberRules)
{
    EXPECT_EQ(confrontaTesto(QStringLiteral("rossi"), QStringLiteral("ROSSI")), 0);
    EXPECT_LT(confrontaTesto(QStringLiteral("a"), QStringLiteral("_")), 0);
    EXPECT_NE(confrontaTesto(QStringLiteral("è"), QStringLiteral("È")), 0) << "only a-z ignore case";
    EXPECT_LT(confrontaTesto(QStringLiteral("ab"), QStringLiteral("abc")), 0);
    EXPECT_EQ(confrontaNumero(1.0, 1.0 + 1e-13), 0);
    EXPECT_LT(confrontaNumero(1.0, 1.0 + 1e-9), 0);
    EXPECT_EQ(confrontaNumero(0.0, 5e-13), 0);
    EXPECT_EQ(confrontaDataOra(46000.5, 46000.5 + 0.1 / 86400000.0), 0);
    EXPECT_LT(confrontaDataOra(46000.5, 46000.5 + 1.0 / 86400000.0), 0);
    EXPECT_EQ(OrdiniGridModel::formattaNumero(0.1 + 0.2), QStringLiteral("0,3"));
    EXPECT_EQ(OrdiniGridModel::leggiNumero(QStringLiteral("2,5")), 2.5);
    EXPECT_FALSE(OrdiniGridModel::leggiNumero(QStringLiteral("abc")));
}
