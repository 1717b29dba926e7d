// The update requests borrow the orders a screen picked from the order
// manager's lists; the manager keeps owning them whatever happens during the call.
#include "ordini/comandiordini.h"
#include "protocol/actions.h"
#include "protocol/callcontext.h"

#include <QScopeGuard>

#include <gtest/gtest.h>

namespace {

// Not a std::exception: nothing on the way catches it, as with a failure
// no boundary expects.
struct GuastoImprevisto {};

class ContestoGuasto final : public CallContext {
public:
    QString serverUrl() const override { throw GuastoImprevisto{}; }
    int32_t connectTimeoutMs() const override { return 0; }
    QString caFile() const override { return {}; }
    TBeanAutenticazione credentials() const override { return {}; }
    int32_t accessLevel() const override { return 0; }
};

CvBeanList<TBeanSpedizione> ordiniDelManager()
{
    CvBeanList<TBeanSpedizione> lista;
    for (int id : {1048576, 1048577, 1048578}) {
        auto o = std::make_unique<TBeanSpedizione>();
        o->cvDbBeanSpedizione.setCvDbid_spedizione(id);
        o->cvDbBeanSpedizione.setCvDbid_spedizione_stato(2);
        o->cvDbBeanSpedizione.setCvDbdest_nome(QStringLiteral("Società Agricola Fratelli Dell'Àncora S.S."));
        o->cvDbBeanSpedizione.setCvDbdest_citta(QStringLiteral("San Giovanni in Persiceto"));
        o->cvDbBeanSpedizione.setCvDbimporto_contrassegno(99999.99);
        lista.push_back(std::move(o));
    }
    return lista;
}

} // namespace

TEST(OrdiniPrestati, AnExceptionDuringTheCallLeavesTheManagersOrders)
{
    const CvBeanList<TBeanSpedizione> lista = ordiniDelManager();
    const std::vector<TBeanSpedizione*> scelti{lista[0].get(), lista[2].get()};
    const CallContext* prima = callContext();
    const ContestoGuasto guasto;
    installCallContext(&guasto);
    const auto ripristina = qScopeGuard([prima] { installCallContext(prima); });

    EXPECT_THROW(aggiornaSpedizioni(scelti), GuastoImprevisto);
    EXPECT_THROW(annullaStampa(scelti), GuastoImprevisto);

    ASSERT_EQ(lista.size(), 3u);
    for (size_t i = 0; i < lista.size(); ++i) {
        EXPECT_EQ(lista[i]->cvDbBeanSpedizione.cvDbid_spedizione, int32_t(1048576 + i));
        EXPECT_EQ(lista[i]->cvDbBeanSpedizione.cvDbdest_citta, QStringLiteral("San Giovanni in Persiceto"));
    }
}

// Lent as a span, the orders go on the wire exactly as a list the request owned.
TEST(OrdiniPrestati, ALentSpanEncodesAsTheList)
{
    CvBeanList<TBeanSpedizione> lista = ordiniDelManager();
    const std::vector<TBeanSpedizione*> tutti{lista[0].get(), lista[1].get(), lista[2].get()};
    TActionUpdateSpedizioniRequest prestata;
    prestata.listBeanSpedizione.lend(std::span<TBeanSpedizione* const>(tutti));
    EXPECT_TRUE(prestata.listBeanSpedizione.isLent());
    TActionUpdateSpedizioniRequest propria;
    propria.listBeanSpedizione.lend(lista);
    for (TCodifica codifica : {TCodifica::JSON, TCodifica::Binary_Zlib_Base64})
        EXPECT_EQ(prestata.serializza(codifica), propria.serializza(codifica));
    prestata.listBeanSpedizione.reclaim();
    propria.listBeanSpedizione.reclaim();
    EXPECT_FALSE(prestata.listBeanSpedizione.isLent());
    EXPECT_TRUE(prestata.listBeanSpedizione->empty());
    EXPECT_EQ(lista.size(), 3u);
}
