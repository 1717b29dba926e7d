/*
 * Tests how TSessionLib picks the current customer and reads lookups from it: customer choice by
 * code, FTP drops by file type, global and per-customer parameters, label and manifest print
 * formats, and the sorted lists built from login data. The helpers `cliente` and `ftp` build
 * single beans, and `sessioneConDueClienti` puts them together into a session with one user, two
 * customers, two global parameters and one per-customer parameter for each customer. Each test
 * builds its own session. Per-customer answers depend on calling `setCliente` first.
 */
#include "session/sessionlib.h"

#include "support/ambiente.h"

#include <gtest/gtest.h>

namespace {

// Sets only the id, code and description and returns ownership, so the bean can be moved into the
// user's `listClienti`.
std::unique_ptr<TCvDbBeancliente> cliente(int id, const char* codice, const char* descrizione)
{
    auto c = std::make_unique<TCvDbBeancliente>();
    c->setCvDbid_cliente(id);
    c->setCvDbcod_cliente(QString::fromLatin1(codice));
    c->setCvDbdesc_cliente(QString::fromLatin1(descrizione));
    return c;
}

// Builds an FTP drop that carries only its id and file type, which is all `getFtpList` is tested
// against.
std::unique_ptr<TCvDbBeanftp_list> ftp(int id, int tipo)
{
    auto f = std::make_unique<TCvDbBeanftp_list>();
    f->setCvDbid_ftp_list(id);
    f->setCvDbid_tipo_file(tipo);
    return f;
}

// A user with two customers; the second has two FTP drops.
std::unique_ptr<TSessionLib> sessioneConDueClienti()
{
    auto s = std::make_unique<TSessionLib>();
    s->beanUtente = std::make_unique<TBeanUtente>();
    s->beanUtente->listClienti.push_back(cliente(11, "ALFA", "Alfa srl"));
    auto orvalis = cliente(12, "ORVALIS", "Orvalis spa");
    // The drop order is type 2, then type 1 twice. A lookup for type 1 must return id 2 and not id
    // 3, which shows it stops at the first match.
    orvalis->listftp_list.push_back(ftp(1, 2));
    orvalis->listftp_list.push_back(ftp(2, 1));
    orvalis->listftp_list.push_back(ftp(3, 1));
    s->beanUtente->listClienti.push_back(std::move(orvalis));
    // Global parameters are stored in lower case, so the upper-case lookup in the parameter test
    // shows that `GetParametro` ignores case.
    auto globale = [&](const char* sezione, const char* nome, const char* valore) {
        auto p = std::make_unique<TCvDbBeanparametro>();
        p->setCvDbsezione(QString::fromLatin1(sezione));
        p->setCvDbnome_parametro(QString::fromLatin1(nome));
        p->setCvDbvalore(QString::fromLatin1(valore));
        s->listDbBeanParametro.push_back(std::move(p));
    };
    globale("stampa", "path_ldv_predefinito", "[documenti]/Corvane/ldv");
    globale("stampa", "formato_etichetta_predefinito", "A4_1x3");
    // Per-customer parameters are keyed by customer id. Customer 11 has "N" and customer 12 has
    // "S" for `formato_sda_zpl_10x10`, and these values decide whether the ZPL 10x10 label is
    // allowed.
    auto delCliente = [&](int id, const char* sezione, const char* nome, const char* valore) {
        auto p = std::make_unique<TCvDbBeanparametro_cliente>();
        p->setCvDbid_cliente(id);
        p->setCvDbsezione(QString::fromLatin1(sezione));
        p->setCvDbnome_parametro(QString::fromLatin1(nome));
        p->setCvDbvalore(QString::fromLatin1(valore));
        s->listDbBeanParametroCliente.push_back(std::move(p));
    };
    delCliente(11, "etichetta", "formato_sda_zpl_10x10", "N");
    delCliente(12, "etichetta", "formato_sda_zpl_10x10", "S");
    return s;
}

// Typed at login or pasted: the case of the letters and blanks around the
// code do not make another customer.
TEST(SessionLib, setClienteMatchesTheCodeWhateverItsCase)
{
    // Each row gives the typed code, the expected index into `listClienti` (-1 for a miss), the
    // stored code, the id and the description. A miss must give an empty code, id 0 and an empty
    // description. "ORVALI" shows that a prefix is not a match, and " Alfa\t" shows that blanks
    // are trimmed before the case-insensitive compare.
    const struct {
        const char* codice;
        int indice;
        const char* atteso;
        int id;
        const char* descrizione;
    } cases[] = {
        {"ORVALIS", 1, "ORVALIS", 12, "Orvalis spa"},
        {"ALFA", 0, "ALFA", 11, "Alfa srl"},
        {"orvalis", 1, "ORVALIS", 12, "Orvalis spa"},
        {" Alfa\t", 0, "ALFA", 11, "Alfa srl"},
        {"ORVALI", -1, "", 0, ""},
        {"", -1, "", 0, ""},
        {"  ", -1, "", 0, ""},
        {"NESSUNO", -1, "", 0, ""},
    };
    auto s = sessioneConDueClienti();
    for (const auto& c : cases) {
        s->setCliente(QStringLiteral("ALFA")); // a previous choice must not survive a miss
        // The return value is 0 even when no customer matches, so a miss shows only through
        // `indiceClienteCorrente` becoming -1.
        EXPECT_EQ(s->setCliente(QString::fromLatin1(c.codice)), 0);
        EXPECT_EQ(s->indiceClienteCorrente, c.indice) << c.codice;
        EXPECT_EQ(s->getCodiceCliente(), QString::fromLatin1(c.atteso)) << c.codice;
        EXPECT_EQ(s->getIdCliente(), c.id) << c.codice;
        EXPECT_EQ(s->getDescrizioneCliente(), QString::fromLatin1(c.descrizione)) << c.codice;
        EXPECT_EQ(s->getCliente() != nullptr, c.indice >= 0) << c.codice;
    }
}

TEST(SessionLib, noUserMeansNoCustomer)
{
    TSessionLib s;
    // An index that would be valid with a user must still give no customer, so the getters have to
    // check for a missing `beanUtente` and not only the index.
    s.indiceClienteCorrente = 0;
    EXPECT_EQ(s.getCliente(), nullptr);
    EXPECT_EQ(s.getIdCliente(), 0);
    EXPECT_EQ(s.getFtpList(QStringLiteral("ORVALIS"), 1), nullptr);
}

TEST(SessionLib, getFtpListFindsTheFirstDropOfThatType)
{
    auto s = sessioneConDueClienti();
    const struct {
        const char* codice;
        int tipo;
        int idAtteso; // 0: none
    } cases[] = {{"ORVALIS", 1, 2}, {"ORVALIS", 2, 1}, {"ORVALIS", 3, 0}, {"ALFA", 1, 0}, {"orvalis", 1, 0}};
    // Unlike `setCliente`, this lookup matches the code exactly: "orvalis" finds nothing. A type
    // that no drop has, such as 3, gives null, which the table records as 0.
    for (const auto& c : cases) {
        const TCvDbBeanftp_list* f = s->getFtpList(QString::fromLatin1(c.codice), c.tipo);
        EXPECT_EQ(f ? f->cvDbid_ftp_list : 0, c.idAtteso) << c.codice << " " << c.tipo;
    }
}

TEST(SessionLib, globalParametersIgnoreCaseAndMissingOnesAreLoggedEachTime)
{
    LogCapture log;
    auto s = sessioneConDueClienti();
    EXPECT_EQ(s->GetParametro(QStringLiteral("STAMPA"), QStringLiteral("PATH_LDV_PREDEFINITO")).cvDbvalore,
              QStringLiteral("[documenti]/Corvane/ldv"));
    // A parameter that is found leaves the log empty.
    EXPECT_TRUE(log.lines().isEmpty());
    // Asking twice for the same missing parameter must log twice, so misses are not remembered.
    // The returned bean still has an empty value.
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(s->GetParametro(QStringLiteral("tracking"), QStringLiteral("url_tracking_sda")).cvDbvalore.isEmpty());
    EXPECT_EQ(log.lines(), QStringList(2, QStringLiteral("Parametro 'tracking:url_tracking_sda' non configurato")));
}

TEST(SessionLib, customerParametersAreExactAndBelongToTheCurrentCustomer)
{
    LogCapture log;
    auto s = sessioneConDueClienti();
    const QString sez = QStringLiteral("etichetta");
    const QString nome = QStringLiteral("formato_sda_zpl_10x10");
    // A fresh session has no customer chosen, so even a parameter that exists for both customers
    // comes back empty.
    EXPECT_TRUE(s->GetParametroCliente(sez, nome).cvDbvalore.isEmpty()) << "no current customer";
    s->setCliente(QStringLiteral("ORVALIS"));
    EXPECT_EQ(s->GetParametroCliente(sez, nome).cvDbvalore, QStringLiteral("S"));
    s->setCliente(QStringLiteral("ALFA"));
    EXPECT_EQ(s->GetParametroCliente(sez, nome).cvDbvalore, QStringLiteral("N"));
    const auto& mancante = s->GetParametroCliente(QStringLiteral("Etichetta"), nome);
    EXPECT_TRUE(mancante.cvDbvalore.isEmpty());
    EXPECT_EQ(mancante.cvDbsezione, QStringLiteral("Etichetta"));
    EXPECT_EQ(mancante.cvDbnome_parametro, nome);
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST(SessionLib, labelFormatFollowsTheSettingAndTheCustomersPermission)
{
    // The rows show that "ZPL", "ZPL_10x15" and "ZPL_11x12" all give ZPL_10x15. "ZPL_10x10" is
    // kept only when the current customer's parameter is "S". An empty or lower-case setting falls
    // back to A4_4.
    const struct {
        const char* formato;
        const char* cliente;
        TFormatoStampaEtichetta atteso;
    } cases[] = {
        {"A4_4", "ORVALIS", TFormatoStampaEtichetta::A4_4},
        {"A4_1x3", "ORVALIS", TFormatoStampaEtichetta::A4_1x3},
        {"ZPL_10x15", "ALFA", TFormatoStampaEtichetta::ZPL_10x15},
        {"ZPL", "ALFA", TFormatoStampaEtichetta::ZPL_10x15},
        {"ZPL_11x12", "ALFA", TFormatoStampaEtichetta::ZPL_10x15},
        {"ZPL_10x10", "ORVALIS", TFormatoStampaEtichetta::ZPL_10x10},
        {"ZPL_10x10", "ALFA", TFormatoStampaEtichetta::A4_4},    // parameter "N"
        {"ZPL_10x10", "NESSUNO", TFormatoStampaEtichetta::A4_4}, // parameter missing
        {"", "ORVALIS", TFormatoStampaEtichetta::A4_4},
        {"a4_1x3", "ORVALIS", TFormatoStampaEtichetta::A4_4},
    };
    auto s = sessioneConDueClienti();
    for (const auto& c : cases) {
        s->formatoStampaEtichetta = QString::fromLatin1(c.formato);
        // "NESSUNO" matches no customer, so the session has no current customer and the ZPL 10x10
        // permission lookup finds nothing, which gives A4_4.
        s->setCliente(QString::fromLatin1(c.cliente));
        EXPECT_EQ(s->getFormatoStampaEtichetta(), c.atteso) << c.formato << " " << c.cliente;
    }
}

TEST(SessionLib, manifestFormat)
{
    // Only the exact text "per_collo" gives PerCollo. Empty text and the upper-case spelling both
    // fall back to PerSpedizione.
    const struct {
        const char* formato;
        TFormatoStampaManifest atteso;
    } cases[] = {{"per_collo", TFormatoStampaManifest::PerCollo},
                 {"per_spedizione", TFormatoStampaManifest::PerSpedizione},
                 {"", TFormatoStampaManifest::PerSpedizione},
                 {"PER_COLLO", TFormatoStampaManifest::PerSpedizione}};
    TSessionLib s;
    for (const auto& c : cases) {
        s.formatoStampaManifest = QString::fromLatin1(c.formato);
        EXPECT_EQ(s.getFormatoStampaManifest(), c.atteso) << c.formato;
    }
}

TEST(SessionLib, loginDataBuildsSortedListsWithoutDuplicates)
{
    CvBeanList<TCvDbBeanprovincia> province;
    // "MI|Milano" appears twice, to check that duplicates are dropped from the display list.
    for (const char* sd : {"TO|Torino", "MI|Milano", "AG|Agrigento", "MI|Milano"}) {
        auto p = std::make_unique<TCvDbBeanprovincia>();
        const QStringList parts = QString::fromLatin1(sd).split(QLatin1Char('|'));
        p->setCvDbsigla(parts[0]);
        p->setCvDbdenominazione(parts[1]);
        province.push_back(std::move(p));
    }
    CvBeanList<TCvDbBeannazione> nazioni;
    for (const char* sd : {"IT|Italia", "FR|Francia"}) {
        auto n = std::make_unique<TCvDbBeannazione>();
        const QStringList parts = QString::fromLatin1(sd).split(QLatin1Char('|'));
        n->setCvDbsigla(parts[0]);
        n->setCvDbdenominazione(parts[1]);
        nazioni.push_back(std::move(n));
    }
    TSessionLib s;
    // `impostaDatiLogin` takes ownership of the user and the lists and builds "SIGLA -
    // Denominazione" strings sorted and without duplicates. The raw province list keeps all four
    // beans, the duplicate included.
    s.impostaDatiLogin(std::make_unique<TBeanUtente>(), {}, std::move(province), std::move(nazioni));
    EXPECT_EQ(s.listSiglaDenominazioneProvincia,
              (QStringList{QStringLiteral("AG - Agrigento"), QStringLiteral("MI - Milano"), QStringLiteral("TO - Torino")}));
    EXPECT_EQ(s.listSiglaDenominazioneNazione, (QStringList{QStringLiteral("FR - Francia"), QStringLiteral("IT - Italia")}));
    EXPECT_EQ(s.listDbBeanprovincia.size(), 4u);
}

} // namespace
