// Every operator command once through the core, against the development
// server: what it asks the operator, what it sends, what it says to show and
// which lists it says to reload. The windows and `corvane` only collect the
// input and show the outcome; their tests check that wiring.

#include "documents/etichetteattese.h"
#include "documents/verificaetichette.h"
#include "import/negozio.h"
#include "ordini/comandiordini.h"
#include "platform/inifile.h"
#include "protocol/beanserializable.h"
#include "session/manager.h"
#include "session/sessionlib.h"
#include "support/ambiente.h"
#include "support/devserversuite.h"
#include "support/sessione.h"
#include "support/strumentipdf.h"
#include "tracking/eventitracking.h"

#include <httplib.h>

#include <QFile>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <fstream>

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <optional>

namespace {

// Answers every question with `risposta` and writes down what it was asked.
class OperatoreRegistrato final : public Operatore {
public:
    // Every question is kept, including those answered No, so a declined then accepted delete
    // leaves the same text twice.
    bool chiediConferma(const QString& domanda) override
    {
        domande << domanda;
        return risposta;
    }
    // Each begin and end of a wait is kept in order; tests compare the whole sequence with
    // kUnaAttesa, a single wait opened and then closed.
    void attesa(bool inCorso) override { attese.push_back(inCorso); }
    bool risolviModifichePendenti() override
    {
        // Counts the calls; with procedi false salvaNuovoOrdine stops before inserting, as
        // SaveNewOrderInsertsAndPrints checks.
        ++modificheChieste;
        return procedi;
    }
    // The used slots of the sheet: the next scripted answer, else the proposal.
    std::optional<int> chiediSlotOccupati(const QSizeF& foglio, const QList<QRectF>& posti, int proposta) override
    {
        // Sheet size, slot count and proposal are recorded on every call, also when the answer
        // stops the print; a scripted std::nullopt reaches the command as the operator giving up.
        fogli << foglio;
        postiChiesti << int(posti.size());
        proposte << proposta;
        if (slotScelti.empty())
            return proposta;
        // Each scripted answer is used once, front first; once the deque is empty the proposal
        // comes back, as if Enter were pressed.
        const std::optional<int> r = slotScelti.front();
        slotScelti.pop_front();
        return r;
    }
    // "Annulla" clicked in the job numbered annullaAlLavoro (from 0), once it
    // has shown its first progress.
    void lavoroInPassi(const QString&, const std::function<void(AvanzamentoLavoro&)>& lavoro) override
    {
        // Cancelling needs both flags: annulla picks the job and mostrato waits for its first
        // avanza call, so a job that never reports progress is not cancelled.
        struct Avanzamento final : AvanzamentoLavoro {
            bool annulla = false;
            bool mostrato = false;
            void avanza(int, int) override { mostrato = true; }
            bool annullato() const override { return annulla && mostrato; }
        } avanzamento;
        // lavori counts jobs from 0 and is advanced before the job runs; with annullaAlLavoro 1
        // the first job runs through and the second is cancelled, while the default -1 matches no
        // job.
        avanzamento.annulla = lavori++ == annullaAlLavoro;
        lavoro(avanzamento);
    }
    int lavori = 0;
    int annullaAlLavoro = -1;
    bool risposta = true;
    QList<QSizeF> fogli;
    QList<int> postiChiesti;
    QList<int> proposte;
    // Tests assign a fresh list before the print that should use it, since answers are consumed.
    std::deque<std::optional<int>> slotScelti;
    bool procedi = true;
    QStringList domande;
    std::vector<bool> attese;
    int modificheChieste = 0;
};

using S = TSpedizioneStato;

class ComandiServerTest : public DevServerSuite {
protected:
    void SetUp() override
    {
        // The environment is built on the development server's url before the login; a failed demo
        // login for VISTARO stops the test here, and the lists are loaded so nelloStato sees
        // current data.
        ambiente = std::make_unique<AmbienteDocumenti>(QString::fromStdString(url()));
        const TMxEsito login = accediDemo(notifier, QStringLiteral("VISTARO"));
        ASSERT_TRUE(login.isOk) << login.ResError.toStdString();
        ricarica();
    }
    void TearDown() override
    {
        // The session is closed before the environment is released.
        chiudiSessione();
        ambiente.reset();
    }

    static TSessionLib& sessione() { return *SessionLib(); }
    static void ricarica()
    {
        // nelloStato and statoDi read exactly these three lists: the open orders, the cancelled
        // ones and the completed ones with their tracking.
        Manager()->LoadTuttiGliOrdiniTranneAnnullatiECompletati();
        Manager()->LoadSoloOrdiniAnnullati();
        Manager()->LoadSoloOrdiniCompletatiConDatiTracking();
    }
    // The orders of a state as the manager now lists them; `shop` picks the
    // PrestaShop orders or the others.
    static std::vector<TBeanSpedizione*> nelloStato(S stato, std::optional<bool> shop = std::nullopt)
    {
        std::vector<TBeanSpedizione*> v;
        for (const auto* lista : {&Manager()->listaTuttiGliOrdiniTranneAnnullatiECompletati,
                                  &Manager()->listaOrdiniAnnullati, &Manager()->listaOrdiniCompletati})
            for (const auto& o : *lista) {
                const auto& s = o->cvDbBeanSpedizione;
                // An empty shop accepts every order; true keeps only orders whose connector is
                // PrestaShop, false only the others. The pointers belong to the manager's lists.
                const bool diNegozio = s.cvDbid_connettore == int(TIdConnettore::PrestaShop);
                if (s.cvDbid_spedizione_stato == int(stato) && (!shop || *shop == diNegozio))
                    v.push_back(o.get());
            }
        return v;
    }
    // The state of an order after a reload; 0 when no list has it.
    static int statoDi(int32_t id)
    {
        // The lists are loaded again first, so the state is the one they hold now rather than a
        // bean edited in memory; 0 means the id is in no list, a value statoOrdineValido rejects.
        ricarica();
        for (const auto* lista : {&Manager()->listaTuttiGliOrdiniTranneAnnullatiECompletati,
                                  &Manager()->listaOrdiniAnnullati, &Manager()->listaOrdiniCompletati})
            for (const auto& o : *lista)
                if (o->cvDbBeanSpedizione.cvDbid_spedizione == id)
                    return o->cvDbBeanSpedizione.cvDbid_spedizione_stato;
        return 0;
    }
    static TBeanSpedizione* primo(S stato, std::optional<bool> shop = std::nullopt)
    {
        const auto v = nelloStato(stato, shop);
        // nullptr when no order is in that state; callers ASSERT on it before use.
        return v.empty() ? nullptr : v.front();
    }
    // The order to print with the most parcels; when the earlier tests of
    // this server printed them all, a new order confirmed first.
    TBeanSpedizione* ordineDaStampare()
    {
        // Only a strictly larger parcel count replaces the candidate, so among equal counts the
        // first order listed wins.
        const auto piuColli = [](S stato) {
            TBeanSpedizione* o = nullptr;
            for (TBeanSpedizione* n : nelloStato(stato))
                if (!o || n->cvDbBeanSpedizione.cvDbn_colli > o->cvDbBeanSpedizione.cvDbn_colli)
                    o = n;
            return o;
        };
        if (TBeanSpedizione* o = piuColli(S::DaStampare))
            return o;
        // With nothing left to print, the Nuovo order with most parcels is confirmed and the lists
        // reloaded; nullptr when there is none or the confirmation fails.
        TBeanSpedizione* nuovo = piuColli(S::Nuovo);
        if (!nuovo || !comandi::conferma({nuovo}, sessione(), operatore).riuscito)
            return nullptr;
        ricarica();
        return piuColli(S::DaStampare);
    }
    static void negozioGuasto(bool guasto)
    {
        // The development server's admin endpoint makes the shop connector of VISTARO fail with
        // fail=1 and work again with fail=0. ASSERT_TRUE in this void helper ends only the helper;
        // the failure is still recorded on the test.
        httplib::Client admin(url());
        const auto r = admin.Post(std::string("/admin/connector-fail?cliente=VISTARO&fail=") + (guasto ? "1" : "0"), "",
                                  "text/plain");
        ASSERT_TRUE(r && r->status == 200);
    }

    std::unique_ptr<AmbienteDocumenti> ambiente;
    RecordingNotifier notifier;
    OperatoreRegistrato operatore;
};

// The wait sequence of a command that showed one wait and closed it.
const std::vector<bool> kUnaAttesa{true, false};

// An `lp` on PATH that refuses every job, as it does for a queue that is gone.
class LpCheRifiuta {
public:
    LpCheRifiuta()
    {
        // The script writes the lp error text to stderr and exits with 1 for any job.
        QFile f(m_dir.filePath(QStringLiteral("lp")));
        f.open(QIODevice::WriteOnly);
        f.write("#!/bin/sh\necho \"lp: The printer or class does not exist.\" >&2\nexit 1\n");
        f.close();
        // Made executable for its owner, or the shell could not run it from PATH.
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
        m_path = qgetenv("PATH");
        // Prepended, so this lp is found before any installed one; the destructor puts the saved
        // PATH back, so the object must outlive the prints that should meet it.
        qputenv("PATH", QFile::encodeName(m_dir.path()) + ':' + m_path);
    }
    ~LpCheRifiuta() { qputenv("PATH", m_path); }

private:
    QTemporaryDir m_dir;
    QByteArray m_path;
};

} // namespace

TEST_F(ComandiServerTest, ConfirmMovesNewOrdersToPrintAndReloadsTheOpenOrders)
{
    TBeanSpedizione* o = primo(S::Nuovo);
    ASSERT_TRUE(o);
    const int32_t id = o->cvDbBeanSpedizione.cvDbid_spedizione;
    const EsitoComando e = comandi::conferma({o}, sessione(), operatore);
    EXPECT_TRUE(e.riuscito);
    EXPECT_TRUE(e.messaggio.isEmpty());
    // Only the open orders reload, because the order moves from Nuovo to DaStampare and both are
    // in the open list.
    EXPECT_EQ(e.ricarica, unsigned(EsitoComando::OrdiniInCorso));
    EXPECT_EQ(operatore.attese, kUnaAttesa);
    EXPECT_TRUE(operatore.domande.isEmpty());
    EXPECT_EQ(statoDi(id), int(S::DaStampare));
}

TEST_F(ComandiServerTest, DeleteAsksFirstAndADeclineChangesNothing)
{
    TBeanSpedizione* o = primo(S::Nuovo);
    ASSERT_TRUE(o);
    const int32_t id = o->cvDbBeanSpedizione.cvDbid_spedizione;
    // A No to the question: nothing is sent, no wait is shown, no list reloads and no message is
    // given.
    operatore.risposta = false;
    EsitoComando e = comandi::elimina({o}, sessione(), operatore);
    EXPECT_FALSE(e.riuscito);
    EXPECT_TRUE(e.messaggio.isEmpty());
    EXPECT_EQ(e.ricarica, unsigned(EsitoComando::NessunaLista));
    EXPECT_TRUE(operatore.attese.empty()) << "nothing was sent";
    EXPECT_EQ(statoDi(id), int(S::Nuovo));

    operatore.risposta = true;
    // statoDi reloaded the lists, so the order is found again by id instead of using the earlier
    // pointer.
    o = nullptr;
    for (TBeanSpedizione* n : nelloStato(S::Nuovo))
        if (n->cvDbBeanSpedizione.cvDbid_spedizione == id)
            o = n;
    ASSERT_TRUE(o);
    e = comandi::elimina({o}, sessione(), operatore);
    EXPECT_TRUE(e.riuscito) << e.messaggio.toStdString();
    EXPECT_EQ(e.ricarica, unsigned(EsitoComando::OrdiniInCorso));
    // Two identical questions: the one declined above and the one just accepted.
    EXPECT_EQ(operatore.domande, QStringList(2, QStringLiteral("Eliminare gli ordini selezionati?")));
    EXPECT_EQ(statoDi(id), int(S::Annullato));
}

TEST_F(ComandiServerTest, RestoreBringsCancelledOrdersBackAndReloadsBothLists)
{
    TBeanSpedizione* o = primo(S::Annullato);
    ASSERT_TRUE(o);
    const int32_t id = o->cvDbBeanSpedizione.cvDbid_spedizione;
    // The expected state follows the Ripristina row: DaInviare when the order already has a
    // courier reference, Nuovo when it has none.
    const bool haLdv = !o->cvDbBeanSpedizione.cvDbrif_corriere.isEmpty();
    const EsitoComando e = comandi::ripristina({o}, sessione(), operatore);
    EXPECT_TRUE(e.riuscito) << e.messaggio.toStdString();
    EXPECT_EQ(e.ricarica, unsigned(EsitoComando::OrdiniInCorso | EsitoComando::OrdiniAnnullati));
    EXPECT_EQ(statoDi(id), int(haLdv ? S::DaInviare : S::Nuovo));
}

// The check stops before the server hears of the orders; a passed check
// prints, moves the orders to send and writes the PDF.
TEST_F(ComandiServerTest, PrintChecksEveryOrderThenPrints)
{
    TBeanSpedizione* o = primo(S::DaStampare, false);
    ASSERT_TRUE(o);
    const int32_t id = o->cvDbBeanSpedizione.cvDbid_spedizione;
    const double peso = o->cvDbBeanSpedizione.cvDbpeso;
    // The weight is zeroed only in this bean in memory, so the check fails before anything is
    // sent.
    o->cvDbBeanSpedizione.cvDbpeso = 0;
    EsitoComando e = comandi::stampa({o}, sessione(), operatore);
    EXPECT_FALSE(e.riuscito);
    EXPECT_TRUE(e.datiNonValidi);
    // The message names the order by its customer reference and starts with ": \n\r" after it.
    EXPECT_TRUE(e.messaggio.startsWith(QStringLiteral("Spedizione ") + o->cvDbBeanSpedizione.cvDbrif_cliente
                                       + QStringLiteral(": \n\r")))
        << e.messaggio.toStdString();
    EXPECT_EQ(e.ricarica, unsigned(EsitoComando::NessunaLista));
    EXPECT_TRUE(operatore.attese.empty()) << "nothing was sent";
    EXPECT_EQ(statoDi(id), int(S::DaStampare));

    o = nullptr;
    for (TBeanSpedizione* n : nelloStato(S::DaStampare))
        if (n->cvDbBeanSpedizione.cvDbid_spedizione == id)
            o = n;
    ASSERT_TRUE(o);
    // After the reload the order carries its stored weight again, so the refused print changed
    // nothing on the server.
    EXPECT_EQ(o->cvDbBeanSpedizione.cvDbpeso, peso);
    e = comandi::stampa({o}, sessione(), operatore);
    EXPECT_TRUE(e.riuscito) << e.messaggio.toStdString();
    EXPECT_TRUE(e.messaggio.isEmpty());
    EXPECT_EQ(e.ricarica, unsigned(EsitoComando::OrdiniInCorso));
    EXPECT_TRUE(e.documento.endsWith(QLatin1String(".pdf")) && QFile::exists(e.documento)) << e.documento.toStdString();
    EXPECT_EQ(operatore.attese, kUnaAttesa);
    // The PDF written is the only document the environment was asked to open.
    EXPECT_EQ(ambiente->aperti(), QStringList{e.documento});
    EXPECT_EQ(statoDi(id), int(S::DaInviare));
}

// Status 7: the labels exist, the shop did not take the new state; the
// operator reads the one text of that answer and the open orders reload.
TEST_F(ComandiServerTest, PrintRefusedByTheShopGivesItsTextAndReloads)
{
    TBeanSpedizione* o = primo(S::DaStampare, true);
    ASSERT_TRUE(o) << "the demo data has shop orders to print";
    const int32_t id = o->cvDbBeanSpedizione.cvDbid_spedizione;
    negozioGuasto(true);
    // The guard makes the shop work again even when an ASSERT ends the test early.
    const auto ripara = qScopeGuard([] { negozioGuasto(false); });
    const EsitoComando e = comandi::stampa({o}, sessione(), operatore);
    EXPECT_FALSE(e.riuscito);
    EXPECT_FALSE(e.datiNonValidi);
    EXPECT_EQ(e.messaggio, messaggioErrorePrestaShop());
    // Unlike a refused check, this failure reloads the open orders.
    EXPECT_EQ(e.ricarica, unsigned(EsitoComando::OrdiniInCorso));
    EXPECT_EQ(statoDi(id), int(S::DaStampare));
}

// A label the printer could not render readably is refused before anything
// reaches the printer or the sheet is opened, and the order stays to print:
// the server's codes were assigned, but the order's state did not move.
struct CasoEtichettaGuasta {
    const char* nome;
    // Label format set on the session: ZPL_10x15 or A4_4 in the cases.
    const char* formato;
    const char* modello; // the broken template, over the installed ones
    // Path, relative to the copied template directory, of the installed template that is removed
    // and replaced.
    const char* destinazione;
    // Reason expected at the end of each parcel's line of the message and of the log.
    const char* motivo;
};

class StampaRifiutata : public ComandiServerTest, public ::testing::WithParamInterface<CasoEtichettaGuasta> {};

TEST_P(StampaRifiutata, BeforeThePrinterAndTheOrderKeepsItsState)
{
    const CasoEtichettaGuasta& caso = GetParam();
    QTemporaryDir modelli;
    ASSERT_TRUE(modelli.isValid());
    // The installed templates are copied to a temporary directory and one of them replaced by the
    // broken fixture; CORVANE_TEMPLATES_DIR then points the print at this copy.
    std::filesystem::copy(CORVANE_SOURCE_DIR "/data/templates", modelli.path().toStdString(),
                          std::filesystem::copy_options::recursive);
    const QString destinazione = modelli.filePath(QString::fromUtf8(caso.destinazione));
    ASSERT_TRUE(QFile::remove(destinazione));
    ASSERT_TRUE(
        QFile::copy(QStringLiteral(CORVANE_FIXTURES_DIR "/verifica/") + QString::fromUtf8(caso.modello), destinazione));
    qputenv("CORVANE_TEMPLATES_DIR", modelli.path().toUtf8());
    // The ZPL printer address is a file that does not exist yet; its absence after the print shows
    // nothing was written to it.
    const QString stampante = modelli.filePath(QStringLiteral("stampante.zpl"));
    sessione().formatoStampaEtichetta = QString::fromUtf8(caso.formato);
    sessione().urlStampanteZpl = stampante;

    // An order of the plain label (no delivery-day service), whose template
    // is the broken one; every parcel's label is refused.
    TBeanSpedizione* o = nullptr;
    // !o keeps the first matching order; more than one parcel makes the test check one refusal
    // line per parcel.
    for (TBeanSpedizione* n : nelloStato(S::DaStampare))
        if (!o && !n->hasServizioSupplemento(int(TIdServizioSupplemento::CONSPROG))
            && !n->hasServizioSupplemento(int(TIdServizioSupplemento::GIORNSTAB))
            && n->cvDbBeanSpedizione.cvDbn_colli > 1)
            o = n;
    ASSERT_TRUE(o) << "the demo data has a plain order of several parcels to print";
    const int32_t id = o->cvDbBeanSpedizione.cvDbid_spedizione;
    const int colli = o->cvDbBeanSpedizione.cvDbn_colli;
    QStringList attese;
    // One line per parcel, numbered 1 to colli; the message must give them in this order, the log
    // only has to contain each.
    for (int n = 1; n <= colli; ++n)
        attese << QStringLiteral("Etichetta del collo %1/%2 della spedizione %3: %4")
                      .arg(n)
                      .arg(colli)
                      .arg(o->cvDbBeanSpedizione.cvDbrif_cliente, QString::fromUtf8(caso.motivo));
    // Log lines are collected while the capture object lives, which covers the print.
    const LogCapture log;
    const EsitoComando e = comandi::stampa({o}, sessione(), operatore);
    EXPECT_FALSE(e.riuscito);
    EXPECT_EQ(e.messaggio.split(QLatin1Char('\n')), attese);
    for (const QString& riga : attese)
        EXPECT_TRUE(log.lines().contains(riga)) << "logged: " << riga.toStdString();
    EXPECT_FALSE(QFile::exists(stampante)) << "nothing reached the printer";
    EXPECT_TRUE(ambiente->aperti().isEmpty()) << "no sheet was opened";
    EXPECT_EQ(statoDi(id), int(S::DaStampare));
}

INSTANTIATE_TEST_SUITE_P(
    Modelli, StampaRifiutata,
    ::testing::Values(
        CasoEtichettaGuasta{
            "Code128SottoUnPunto", "ZPL_10x15", "code128_sotto_punto/zpl/sda_template_multicollo_10x15_zefo.zpl",
            "zpl/sda_template_multicollo_10x15_zefo.zpl", "il codice a barre non si legge alla risoluzione di stampa"},
        CasoEtichettaGuasta{"DataMatrixTroppoPiccolo", "ZPL_10x15",
                            "datamatrix_piccolo/zpl/sda_template_multicollo_10x15_zefo.zpl",
                            "zpl/sda_template_multicollo_10x15_zefo.zpl",
                            "il codice bidimensionale (DataMatrix) è troppo piccolo alla risoluzione di stampa "
                            "(moduli di 0,13 mm, almeno 0,25 mm)"},
        // Pushed out of its label, the parcel barcode lands on the next label
        // of the sheet and no longer reads at all.
        CasoEtichettaGuasta{"CodiceFuoriDallEtichettaA4", "A4_4", "a4_fuori_area/A4_4/TemplatePdf_LabelSda.txt",
                            "A4_4/TemplatePdf_LabelSda.txt",
                            "il codice a barre non si legge alla risoluzione di stampa"}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST_F(ComandiServerTest, ReprintWritesTheLabelsAgainWithoutTheServer)
{
    TBeanSpedizione* o = primo(S::DaInviare);
    ASSERT_TRUE(o);
    EsitoComando e = comandi::ristampa({o}, sessione(), operatore);
    EXPECT_TRUE(e.riuscito) << e.messaggio.toStdString();
    // A reprint changes nothing on the server, so no list reloads.
    EXPECT_EQ(e.ricarica, unsigned(EsitoComando::NessunaLista));
    EXPECT_TRUE(e.documento.endsWith(QLatin1String(".pdf")) && QFile::exists(e.documento));

    // A failure: the window frames the cause, the command line prints it bare.
    sessione().pathLdv.clear();
    // With pathLdv cleared the reprint fails; causa holds the text already starting with "Errore:
    // ", messaggio prefixes it once more for the window, and testoCli returns causa unchanged.
    e = comandi::ristampa({o}, sessione(), operatore);
    EXPECT_FALSE(e.riuscito);
    EXPECT_EQ(e.causa, QStringLiteral("Errore: Parametro di archiviazione etichette non configurato"));
    EXPECT_EQ(e.messaggio, QStringLiteral("Errore: ") + e.causa);
    EXPECT_EQ(e.testoCli(), e.causa);
}

namespace {

// [Stampa] prossimo_slot_libero as the settings file now holds it; empty when missing.
QString slotRicordato(const AmbienteDocumenti& ambiente)
{
    // Reads the settings file at the environment's path each time, so it sees what the last print
    // wrote.
    return IniFile(ambiente.iniPath()).readString(QStringLiteral("Stampa"), QStringLiteral("prossimo_slot_libero"));
}

TBeanSpedizione* ricaricato(int32_t id)
{
    // Reloads the open list only, enough for orders that are neither cancelled nor completed;
    // nullptr when the id is not there.
    Manager()->LoadTuttiGliOrdiniTranneAnnullatiECompletati();
    for (const auto& o : Manager()->listaTuttiGliOrdiniTranneAnnullatiECompletati)
        if (o->cvDbBeanSpedizione.cvDbid_spedizione == id)
            return o.get();
    return nullptr;
}

// Every barcode of the orders' labels read back in its own slot, from `occupati` on.
std::string difettiDelFoglio(const QString& pdf, const std::vector<TBeanSpedizione*>& ordini,
                             TFormatoStampaEtichetta formato, int occupati)
{
    using namespace VerificaEtichette;
    // etichetteA4 lays out the expected labels from slot occupati on, verificaFilePdf reads the
    // PDF against that layout, and testo turns the findings into text; an empty string means every
    // barcode read in its slot.
    return testo(verificaFilePdf(pdf, etichetteA4(ordini, formato, occupati))).toStdString();
}

} // namespace

// The slot the operator names is where the first label goes; the one after
// the last label is offered at the next print, a first print or a reprint,
// on either sheet.
TEST_F(ComandiServerTest, TheNextFreeSlotIsRememberedFromOnePrintToTheNext)
{
    // A4_4 is a landscape sheet of four slots, checked below as 297 by 210 with 4 places.
    sessione().formatoStampaEtichetta = QStringLiteral("A4_4");
    const auto daStampare = nelloStato(S::DaStampare);
    ASSERT_GE(daStampare.size(), 2u);
    const int32_t primoId = daStampare[0]->cvDbBeanSpedizione.cvDbid_spedizione;
    const int32_t secondoId = daStampare[1]->cvDbBeanSpedizione.cvDbid_spedizione;
    // Nothing is remembered before the first print of the test.
    EXPECT_EQ(slotRicordato(*ambiente), QString());

    // Three slots of the sheet are used: the first label goes to the fourth.
    operatore.slotScelti = {3};
    EsitoComando e = comandi::stampa({daStampare[0]}, sessione(), operatore);
    ASSERT_TRUE(e.riuscito) << e.messaggio.toStdString();
    // With nothing remembered the proposal is 0, although the scripted answer then says 3.
    EXPECT_EQ(operatore.proposte, QList<int>{0}) << "nothing remembered yet: a new sheet";
    EXPECT_EQ(operatore.fogli, QList<QSizeF>{QSizeF(297, 210)});
    EXPECT_EQ(operatore.postiChiesti, QList<int>{4});
    TBeanSpedizione* primo = ricaricato(primoId);
    ASSERT_TRUE(primo);
    const int colliPrimo = int(primo->cvDbBeanSpedizione.listcollo.size());
    EXPECT_EQ(difettiDelFoglio(e.documento, {primo}, TFormatoStampaEtichetta::A4_4, 3), "");
    // Example: 3 used slots and 2 parcels give (3 + 2) % 4 = 1, so the next print is offered the
    // second slot of a new sheet.
    const int dopoPrimo = (3 + colliPrimo) % 4;
    EXPECT_EQ(slotRicordato(*ambiente), QString::number(dopoPrimo));

    // Enter: the proposal stands and the labels follow on.
    TBeanSpedizione* daStampareOra = nullptr;
    for (TBeanSpedizione* n : nelloStato(S::DaStampare))
        if (n->cvDbBeanSpedizione.cvDbid_spedizione == secondoId)
            daStampareOra = n;
    ASSERT_TRUE(daStampareOra);
    // No scripted answer is left, so the proposal stands as the used slots.
    e = comandi::stampa({daStampareOra}, sessione(), operatore);
    ASSERT_TRUE(e.riuscito) << e.messaggio.toStdString();
    EXPECT_EQ(operatore.proposte.last(), dopoPrimo);
    TBeanSpedizione* secondo = ricaricato(secondoId);
    ASSERT_TRUE(secondo);
    EXPECT_EQ(secondo->cvDbBeanSpedizione.cvDbid_spedizione_stato, int(S::DaInviare));
    EXPECT_EQ(difettiDelFoglio(e.documento, {secondo}, TFormatoStampaEtichetta::A4_4, dopoPrimo), "");
    // The count continues from dopoPrimo, so two prints fill one sheet in sequence.
    const int dopoSecondo = (dopoPrimo + int(secondo->cvDbBeanSpedizione.listcollo.size())) % 4;
    EXPECT_EQ(slotRicordato(*ambiente), QString::number(dopoSecondo));

    // A reprint on the three-slot sheet: each label fills three slots, so
    // the sheet after it has as many used slots as before.
    sessione().formatoStampaEtichetta = QStringLiteral("A4_1x3");
    operatore.slotScelti = {2};
    e = comandi::ristampa({secondo}, sessione(), operatore);
    ASSERT_TRUE(e.riuscito) << e.messaggio.toStdString();
    EXPECT_EQ(operatore.fogli.last(), QSizeF(210, 297));
    EXPECT_EQ(operatore.postiChiesti.last(), 3);
    // A remembered slot of 3 would not fit the three-slot sheet, so 0 is proposed instead.
    EXPECT_EQ(operatore.proposte.last(), dopoSecondo < 3 ? dopoSecondo : 0) << "a slot past this sheet: a new sheet";
    EXPECT_EQ(difettiDelFoglio(e.documento, {secondo}, TFormatoStampaEtichetta::A4_1x3, 2), "");
    // Two used slots chosen and each label filling a whole sheet of three, the slot remembered is
    // again 2.
    EXPECT_EQ(slotRicordato(*ambiente), QStringLiteral("2"));

    // A print that fails remembers nothing.
    sessione().pathLdv.clear();
    operatore.slotScelti = {0};
    e = comandi::ristampa({secondo}, sessione(), operatore);
    EXPECT_FALSE(e.riuscito);
    // The failed reprint leaves the value of the last successful print.
    EXPECT_EQ(slotRicordato(*ambiente), QStringLiteral("2"));
}

// "Salva e stampa" asks for the used slots as STAMPA does, before the order
// is saved: given up, nothing is inserted; answered, the sheet starts there
// and the next free slot is remembered.
TEST_F(ComandiServerTest, SaveAndPrintAsksTheUsedSlotsBeforeSaving)
{
    sessione().formatoStampaEtichetta = QStringLiteral("A4_4");
    TBeanSpedizione* base = primo(S::DaStampare, false);
    ASSERT_TRUE(base);
    DatiModuloOrdine dati = datiDaOrdine(*base);
    dati.consegna.nome = QStringLiteral("Società Agricola Fratelli Dell'Àncora S.S.");
    // Both states are counted because a saved and printed order ends in DaInviare and a saved one
    // in Nuovo.
    const size_t prima = nelloStato(S::Nuovo).size() + nelloStato(S::DaInviare).size();

    // The operator gives up at the slot question, which comes before the save, so idOrdine stays 0
    // and no wait is shown.
    operatore.slotScelti = {std::nullopt};
    EsitoComando e = comandi::salvaNuovoOrdine(dati, true, sessione(), operatore);
    EXPECT_FALSE(e.riuscito);
    EXPECT_TRUE(e.messaggio.isEmpty());
    EXPECT_EQ(e.idOrdine, 0);
    EXPECT_TRUE(operatore.attese.empty()) << "nothing was sent";
    ricarica();
    EXPECT_EQ(nelloStato(S::Nuovo).size() + nelloStato(S::DaInviare).size(), prima);

    operatore.slotScelti = {2};
    e = comandi::salvaNuovoOrdine(dati, true, sessione(), operatore);
    ASSERT_TRUE(e.riuscito) << e.messaggio.toStdString();
    TBeanSpedizione* nuovo = ricaricato(e.idOrdine);
    ASSERT_TRUE(nuovo);
    const int colli = int(nuovo->cvDbBeanSpedizione.listcollo.size());
    EXPECT_EQ(difettiDelFoglio(e.documento, {nuovo}, TFormatoStampaEtichetta::A4_4, 2), "");
    // Same arithmetic as for STAMPA: the order's parcels counted from slot 2, modulo the 4 slots.
    EXPECT_EQ(slotRicordato(*ambiente), QString::number((2 + colli) % 4));

    // An order's detail, saved and printed from the slot offered.
    const int offerto = (2 + colli) % 4;
    // A save without printing asks no slot and leaves the remembered slot at offerto.
    e = comandi::salvaNuovoOrdine(dati, false, sessione(), operatore);
    ASSERT_TRUE(e.riuscito) << e.messaggio.toStdString();
    const int32_t id = e.idOrdine;
    TBeanSpedizione* daStampare = ricaricato(id);
    ASSERT_TRUE(daStampare);
    // slotScelti is empty now, so the proposal, offerto, is taken as the used slots.
    e = comandi::salvaOrdineModificato(datiDaOrdine(*daStampare), *daStampare, true, sessione(), operatore);
    ASSERT_TRUE(e.riuscito) << e.messaggio.toStdString();
    EXPECT_EQ(operatore.proposte.last(), offerto);
    TBeanSpedizione* stampato = ricaricato(id);
    ASSERT_TRUE(stampato);
    EXPECT_EQ(stampato->cvDbBeanSpedizione.cvDbid_spedizione_stato, int(S::DaInviare));
    EXPECT_EQ(difettiDelFoglio(e.documento, {stampato}, TFormatoStampaEtichetta::A4_4, offerto), "");
    EXPECT_EQ(slotRicordato(*ambiente),
              QString::number((offerto + int(stampato->cvDbBeanSpedizione.listcollo.size())) % 4));
}

struct CasoSlotRifiutato {
    const char* nome;
    std::optional<int> risposta;
    const char* messaggio; // empty: given up without a word
};

class SlotRifiutati : public ComandiServerTest, public ::testing::WithParamInterface<CasoSlotRifiutato> {};

// Given up or out of the sheet, the print stops before the server hears of
// it: no codes, no state change, nothing remembered.
TEST_P(SlotRifiutati, StopTheCommandBeforeTheServer)
{
    const CasoSlotRifiutato& caso = GetParam();
    sessione().formatoStampaEtichetta = QStringLiteral("A4_4");
    TBeanSpedizione* o = primo(S::DaStampare, false);
    ASSERT_TRUE(o);
    const int32_t id = o->cvDbBeanSpedizione.cvDbid_spedizione;
    for (const bool ristampa : {false, true}) {
        // The answer is set again on each pass, since the previous one consumed it.
        operatore.slotScelti = {caso.risposta};
        const EsitoComando e =
            ristampa ? comandi::ristampa({o}, sessione(), operatore) : comandi::stampa({o}, sessione(), operatore);
        EXPECT_FALSE(e.riuscito);
        // Annulla gives an empty message; -1 and 4 give the range text of a four-slot sheet, 0 to
        // 3.
        EXPECT_EQ(e.messaggio, QString::fromUtf8(caso.messaggio));
        EXPECT_EQ(e.testoCli(), QString::fromUtf8(caso.messaggio));
        EXPECT_TRUE(e.documento.isEmpty());
        EXPECT_EQ(e.ricarica, unsigned(EsitoComando::NessunaLista));
        EXPECT_TRUE(operatore.attese.empty()) << "nothing was sent";
    }
    // After both passes the state, the remembered slot and the opened documents are as at the
    // start.
    EXPECT_EQ(statoDi(id), int(S::DaStampare));
    EXPECT_EQ(slotRicordato(*ambiente), QString());
    EXPECT_TRUE(ambiente->aperti().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Risposte, SlotRifiutati,
    ::testing::Values(
        CasoSlotRifiutato{"Annulla", std::nullopt, ""},
        CasoSlotRifiutato{"Negativo", -1,
                          "Posti già usati non validi: -1. Il foglio ha 4 posti: se ne possono saltare da 0 a 3."},
        CasoSlotRifiutato{"FoglioPieno", 4,
                          "Posti già usati non validi: 4. Il foglio ha 4 posti: se ne possono saltare da 0 a 3."}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST_F(ComandiServerTest, CancelPrintCancelsAndCopiesBackToPrint)
{
    TBeanSpedizione* o = primo(S::DaInviare, false);
    ASSERT_TRUE(o);
    const int32_t id = o->cvDbBeanSpedizione.cvDbid_spedizione;
    const QString rif = o->cvDbBeanSpedizione.cvDbrif_cliente;
    const EsitoComando e = comandi::annullaStampa({o}, sessione(), operatore);
    EXPECT_TRUE(e.riuscito) << e.messaggio.toStdString();
    EXPECT_EQ(e.ricarica, unsigned(EsitoComando::OrdiniInCorso));
    EXPECT_EQ(statoDi(id), int(S::Annullato));
    // annullaStampa cancels the order and leaves a new one to print with the same customer
    // reference and a different id.
    const auto copie = nelloStato(S::DaStampare);
    EXPECT_TRUE(std::any_of(copie.begin(), copie.end(), [&](const TBeanSpedizione* c) {
        return c->cvDbBeanSpedizione.cvDbrif_cliente == rif && c->cvDbBeanSpedizione.cvDbid_spedizione != id;
    }));
}

TEST_F(ComandiServerTest, SendHandsTheShipmentsToTheCourier)
{
    TBeanSpedizione* o = primo(S::DaInviare, false);
    ASSERT_TRUE(o);
    const int32_t id = o->cvDbBeanSpedizione.cvDbid_spedizione;
    const EsitoComando e = comandi::invia({o}, sessione(), operatore);
    EXPECT_TRUE(e.riuscito) << e.messaggio.toStdString();
    EXPECT_EQ(e.ricarica, unsigned(EsitoComando::OrdiniInCorso));
    EXPECT_EQ(operatore.attese, kUnaAttesa);
    // Invia is the server move that leads to Completato.
    EXPECT_EQ(statoDi(id), int(S::Completato));
}

// The new order from the fields of an existing one: the grid edits are
// resolved before the insert, a refusal there inserts nothing; then the order
// is inserted, and printed when asked.
TEST_F(ComandiServerTest, SaveNewOrderInsertsAndPrints)
{
    TBeanSpedizione* base = primo(S::DaStampare, false);
    ASSERT_TRUE(base);
    DatiModuloOrdine dati = datiDaOrdine(*base);
    dati.consegna.nome = QStringLiteral("Società Agricola Fratelli Dell'Àncora S.S.");
    const size_t prima = nelloStato(S::Nuovo).size();

    operatore.procedi = false;
    // The grid edits are resolved first; a refusal there leaves no message and nothing to reload.
    EsitoComando e = comandi::salvaNuovoOrdine(dati, false, sessione(), operatore);
    EXPECT_FALSE(e.riuscito);
    EXPECT_TRUE(e.messaggio.isEmpty());
    EXPECT_EQ(operatore.modificheChieste, 1);
    EXPECT_EQ(e.ricarica, unsigned(EsitoComando::NessunaLista));
    ricarica();
    // The count of new orders is unchanged after the refusal.
    EXPECT_EQ(nelloStato(S::Nuovo).size(), prima);

    operatore.procedi = true;
    e = comandi::salvaNuovoOrdine(dati, false, sessione(), operatore);
    EXPECT_TRUE(e.riuscito) << e.messaggio.toStdString();
    EXPECT_GT(e.idOrdine, 0);
    EXPECT_EQ(e.ricarica, unsigned(EsitoComando::OrdiniInCorso));
    EXPECT_EQ(statoDi(e.idOrdine), int(S::Nuovo));

    // The same data is inserted again as another order, printed this time, so it goes straight to
    // DaInviare.
    e = comandi::salvaNuovoOrdine(dati, true, sessione(), operatore);
    EXPECT_TRUE(e.riuscito) << e.messaggio.toStdString();
    EXPECT_TRUE(e.documento.endsWith(QLatin1String(".pdf")) && QFile::exists(e.documento));
    EXPECT_EQ(statoDi(e.idOrdine), int(S::DaInviare));

    dati.peso = 0;
    // With weight 0 the check refuses before the insert, so no id is returned.
    e = comandi::salvaNuovoOrdine(dati, true, sessione(), operatore);
    EXPECT_TRUE(e.datiNonValidi);
    EXPECT_FALSE(e.messaggio.isEmpty());
    EXPECT_EQ(e.idOrdine, 0);
}

TEST_F(ComandiServerTest, SaveEditedOrderSendsTheChangedFields)
{
    TBeanSpedizione* o = primo(S::Nuovo);
    ASSERT_TRUE(o);
    const int32_t id = o->cvDbBeanSpedizione.cvDbid_spedizione;
    DatiModuloOrdine dati = datiDaOrdine(*o);
    dati.consegna.nome = QStringLiteral("Niccolò Dell'Acqua Bianchi di San Giovanni");
    const EsitoComando e = comandi::salvaOrdineModificato(dati, *o, false, sessione(), operatore);
    EXPECT_TRUE(e.riuscito) << e.messaggio.toStdString();
    EXPECT_EQ(e.ricarica, unsigned(EsitoComando::OrdiniInCorso));
    ricarica();
    bool trovato = false;
    for (TBeanSpedizione* n : nelloStato(S::Nuovo))
        if (n->cvDbBeanSpedizione.cvDbid_spedizione == id) {
            trovato = true;
            // The reloaded order carries the new delivery name.
            EXPECT_EQ(n->cvDbBeanSpedizione.cvDbdest_nome, dati.consegna.nome);
        }
    EXPECT_TRUE(trovato);
}

TEST_F(ComandiServerTest, CopyMovesAPastDeliveryDayAndSaysSo)
{
    TBeanSpedizione* o = primo(S::DaStampare);
    ASSERT_TRUE(o);
    // A fixed delivery day, in memory only.
    TBeanSpedizione& copiato = *o;
    auto giorno = std::make_unique<TCvDbBeanspedizione_servizio_supplemento>();
    giorno->setCvDbid_servizio_supplemento(int(TIdServizioSupplemento::GIORNSTAB));
    giorno->setCvDbparametro(QStringLiteral("P"));
    copiato.listServiziSupplementi.push_back(std::move(giorno));
    // The requested delivery date is kept as the day count from 30/12/1899, here the count for
    // 10/12/2026.
    copiato.cvDbBeanSpedizione.cvDbdata_richiesta_consegna = double(QDate(1899, 12, 30).daysTo(QDate(2026, 12, 10)));

    DatiModuloOrdine dati;
    // Copying on 14/12/2026 finds 10/12 no longer allowed and moves it to 16/12 with a warning,
    // still counted a success.
    EsitoComando e = comandi::copia(copiato, QDate(2026, 12, 14), dati);
    EXPECT_TRUE(e.riuscito);
    EXPECT_EQ(e.tipo, EsitoComando::Tipo::Avviso);
    EXPECT_EQ(e.messaggio,
              QStringLiteral("Il giorno stabilito di consegna dell'ordine copiato (10/12/2026) non è più "
                             "ammesso: è stato spostato al primo giorno possibile, 16/12/2026."));
    EXPECT_EQ(dati.giornoStabilito, QDate(2026, 12, 16));
    EXPECT_EQ(dati.consegna.nome, o->cvDbBeanSpedizione.cvDbdest_nome);

    // On 7/12 the same day is still allowed: no message and the date kept; dati is reused and each
    // call overwrites it.
    e = comandi::copia(copiato, QDate(2026, 12, 7), dati);
    EXPECT_TRUE(e.messaggio.isEmpty()) << "a day still allowed stays";
    EXPECT_EQ(dati.giornoStabilito, QDate(2026, 12, 10));

    // A return swaps the parties: the old recipient becomes the pickup, the old sender the
    // delivery, with no cash on delivery.
    e = comandi::reso(*o, QDate(2026, 12, 14), dati);
    EXPECT_TRUE(e.riuscito);
    EXPECT_EQ(dati.ritiro.nome, o->cvDbBeanSpedizione.cvDbdest_nome);
    EXPECT_EQ(dati.consegna.nome, o->cvDbBeanSpedizione.cvDbmitt_nome);
    EXPECT_EQ(dati.importoContrassegno, 0);
}

TEST_F(ComandiServerTest, ShopImportBringsNewOrdersOrTheShopsRefusal)
{
    // Only shop orders in Nuovo are counted, the ones an import can add.
    const size_t prima = nelloStato(S::Nuovo, true).size();
    EsitoComando e = importaOrdiniNegozio(*Manager(), operatore);
    EXPECT_TRUE(e.riuscito) << e.messaggio.toStdString();
    EXPECT_EQ(e.ricarica, unsigned(EsitoComando::OrdiniInCorso));
    EXPECT_EQ(operatore.attese, kUnaAttesa);
    ricarica();
    EXPECT_GT(nelloStato(S::Nuovo, true).size(), prima);

    negozioGuasto(true);
    const auto ripara = qScopeGuard([] { negozioGuasto(false); });
    // With the connector failing the import gives the error text and reloads nothing.
    e = importaOrdiniNegozio(*Manager(), operatore);
    EXPECT_FALSE(e.riuscito);
    EXPECT_TRUE(e.messaggio.startsWith(QLatin1String("Errore: "))) << e.messaggio.toStdString();
    EXPECT_TRUE(e.messaggio.contains(QLatin1String("non risponde"))) << e.messaggio.toStdString();
    EXPECT_EQ(e.ricarica, unsigned(EsitoComando::NessunaLista));
}

TEST_F(ComandiServerTest, TrackingEventGoesOnEveryParcelAndReloadsTheTracking)
{
    TBeanSpedizione* o = nullptr;
    // The loop has no break, so the last completed order with at least two parcels is taken.
    for (TBeanSpedizione* c : nelloStato(S::Completato))
        if (c->cvDbBeanSpedizione.listcollo.size() >= 2)
            o = c;
    ASSERT_TRUE(o);
    const int32_t id = o->cvDbBeanSpedizione.cvDbid_spedizione;
    const size_t colli = o->cvDbBeanSpedizione.listcollo.size();
    const QDateTime quando(QDate::currentDate(), QTime(9, 40));
    const EsitoComando e =
        registraEventoTracking(*o, quando, StatoEventoTracking::InTransito,
                               QStringLiteral("Filiale di Reggio nell'Emilia"), QString(), sessione(), operatore);
    EXPECT_TRUE(e.riuscito) << e.messaggio.toStdString();
    // Only the completed orders' tracking reloads.
    EXPECT_EQ(e.ricarica, unsigned(EsitoComando::TrackingCompletati));
    EXPECT_EQ(operatore.attese, kUnaAttesa);
    ricarica();
    for (TBeanSpedizione* c : nelloStato(S::Completato))
        if (c->cvDbBeanSpedizione.cvDbid_spedizione == id) {
            ASSERT_EQ(c->cvDbBeanSpedizione.listcollo.size(), colli);
            for (const auto& collo : c->cvDbBeanSpedizione.listcollo) {
                // The new event is the last entry of each parcel's tracking list, with the hub
                // given and the demo user as creator.
                const auto& ultimo = *collo->listtracking_avanzamento.back();
                EXPECT_EQ(ultimo.cvDbhub, QStringLiteral("Filiale di Reggio nell'Emilia"));
                EXPECT_EQ(ultimo.cvDbucre, kUtenteDemo);
            }
        }
}

// The thermal printer fails (a device that is not there, a queue lp refuses):
// the operator is asked, and Yes gives the A4 sheet of the settings with the
// parcel codes the server gave for this print, each Code 128 read from its
// own label's area, without asking the server for codes again; the order
// moves to send. No leaves the order to print and says nothing was printed.
TEST_F(ComandiServerTest, AFailingThermalPrinterFallsBackToA4WithTheSameParcelCodes)
{
    // The fake lp stays on PATH for all three cases; only the cups: printer goes through lp.
    LpCheRifiuta lp;
    const struct Caso {
        const char* nome;
        QString stampante;
        QString formatoA4;
        bool risposta;
        const char* causa;
    } casi[] = {
        {"dispositivo assente, A4_4", QStringLiteral("/dev/usb/corvane-lp9"), QStringLiteral("A4_4"), true,
         "No such file or directory"},
        {"coda rifiutata da lp, A4_1x3", QStringLiteral("cups:Zebra_ZD421"), QStringLiteral("A4_1x3"), true,
         "The printer or class does not exist."},
        {"dispositivo assente, risposta No", QStringLiteral("/dev/usb/corvane-lp9"), QStringLiteral("A4_4"), false,
         "No such file or directory"},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        // Each case takes its own order, confirming a new one when none is left to print.
        TBeanSpedizione* o = ordineDaStampare();
        ASSERT_TRUE(o) << "the demo data has orders to print";
        const int32_t id = o->cvDbBeanSpedizione.cvDbid_spedizione;
        sessione().formatoStampaEtichetta = QStringLiteral("ZPL_10x15");
        sessione().urlStampanteZpl = c.stampante;
        sessione().formatoA4Riserva = c.formatoA4;
        operatore.domande.clear();
        operatore.risposta = c.risposta;
        // Requests to /assegnacodicicollo are counted before the print; exactly one more
        // afterwards shows the A4 sheet reused the codes.
        const int prima = s_server->richiesteRegistrate("/assegnacodicicollo");

        const EsitoComando e = comandi::stampa({o}, sessione(), operatore);
        EXPECT_EQ(s_server->richiesteRegistrate("/assegnacodicicollo", prima + 1), prima + 1)
            << "the codes are asked once";
        // The printer failure asks exactly one question, whose text carries the cause and the A4
        // format of the settings.
        ASSERT_EQ(operatore.domande.size(), 1) << operatore.domande.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(operatore.domande.first().startsWith(QStringLiteral("Errore di stampa dell'etichetta: ")));
        EXPECT_TRUE(operatore.domande.first().contains(QLatin1String(c.causa)));
        EXPECT_TRUE(operatore.domande.first().endsWith(QStringLiteral("Stampare adesso su foglio A4 (") + c.formatoA4
                                                       + QStringLiteral(") le etichette dei colli non stampati?")));
        // The open orders reload on either answer.
        EXPECT_EQ(e.ricarica, unsigned(EsitoComando::OrdiniInCorso));
        if (!c.risposta) {
            EXPECT_FALSE(e.riuscito);
            EXPECT_TRUE(e.messaggio.contains(QLatin1String(c.causa))) << e.messaggio.toStdString();
            EXPECT_TRUE(e.messaggio.contains(QStringLiteral("Nessun collo è stato stampato.")))
                << e.messaggio.toStdString();
            EXPECT_TRUE(e.documento.isEmpty());
            // On No the order stays DaStampare, no PDF is made, and the message holds the cause
            // and says no parcel was printed.
            EXPECT_EQ(statoDi(id), int(S::DaStampare));
            continue;
        }
        ASSERT_TRUE(e.riuscito) << e.messaggio.toStdString();
        ASSERT_TRUE(e.documento.endsWith(QLatin1String(".pdf")) && QFile::exists(e.documento))
            << e.documento.toStdString();
        // value() on an out-of-range index returns an empty string, so with nothing opened the
        // check fails instead of reading past the list.
        EXPECT_EQ(ambiente->aperti().value(ambiente->aperti().size() - 1), e.documento) << "the sheet is opened";
        EXPECT_EQ(statoDi(id), int(S::DaInviare));
        // Codes read after statoDi's reload, in parcel order, with surrounding spaces trimmed.
        QStringList codici;
        for (TBeanSpedizione* n : nelloStato(S::DaInviare))
            if (n->cvDbBeanSpedizione.cvDbid_spedizione == id)
                for (const auto& collo : n->cvDbBeanSpedizione.listcollo)
                    codici << collo->cvDbtracking_number.trimmed();
        ASSERT_FALSE(codici.isEmpty());
        const bool quattro = c.formatoA4 == QLatin1String("A4_4");
        // A4_4 holds four labels a page, so 5 codes give (5 + 3) / 4 = 2 pages; A4_1x3 uses one
        // page per parcel.
        EXPECT_EQ(StrumentiPdf::numeroPagine(e.documento), quattro ? (int(codici.size()) + 3) / 4 : int(codici.size()));
        QTemporaryDir png;
        for (int k = 0; k < int(codici.size()); ++k) {
            // A4_4: four labels a landscape page, left to right, top to bottom;
            // A4_1x3: a portrait page a parcel, its first strip.
            const int pagina = quattro ? k / 4 + 1 : k + 1;
            // A4_4 cells are 148.5 by 105 mm; for k = 5: page 2, x = (5 % 2) * 148.5 = 148.5, y =
            // ((5 % 4) / 2) * 105 = 0.
            const double x = quattro ? (k % 2) * 148.5 : 0;
            const double y = quattro ? ((k % 4) / 2) * 105.0 : 0;
            // Each label's area is cut from its page at 300 dpi into its own PNG, so a code counts
            // only when read inside that area.
            const QString area =
                StrumentiPdf::ritaglia(e.documento, pagina, 300, x, y, quattro ? 148.5 : 210, quattro ? 105 : 99,
                                       png.filePath(QStringLiteral("c%1.png").arg(k)));
            // Each zbar result is the symbol type and the text joined by a colon.
            EXPECT_TRUE(StrumentiPdf::codiciZbar(area).contains(QStringLiteral("CODE-128:") + codici[k]))
                << "parcel " << k + 1 << " " << codici[k].toStdString() << ": "
                << StrumentiPdf::codiciZbar(area).join(QLatin1Char(' ')).toStdString();
        }
    }
}

// "Annulla" while an A4 sheet is being made, the sheet asked for or the one
// offered when the thermal printer failed: the sheet is neither opened nor
// counted, the order stays to print, the operator reads that nothing was
// printed, and the next free slot stays as it was.
TEST_F(ComandiServerTest, CancelWhileTheSheetIsMadeOpensNothingAndKeepsTheOrderToPrint)
{
    const struct Caso {
        const char* nome;
        QString formato;
        int lavoroAnnullato;
        QStringList righe;
    } casi[] = {
        {"foglio A4_4",
         QStringLiteral("A4_4"),
         0,
         {QStringLiteral("Stampa annullata."), QStringLiteral("Nessun collo è stato stampato.")}},
        {"foglio A4_4 dopo il guasto della stampante termica",
         QStringLiteral("ZPL_10x15"),
         1,
         {QStringLiteral("Errore di stampa dell'etichetta: "), QStringLiteral("Stampa su foglio A4 annullata."),
          QStringLiteral("Nessun collo è stato stampato.")}},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        TBeanSpedizione* o = ordineDaStampare();
        ASSERT_TRUE(o) << "the demo data has orders to print";
        const int32_t id = o->cvDbBeanSpedizione.cvDbid_spedizione;
        sessione().formatoStampaEtichetta = c.formato;
        sessione().urlStampanteZpl = QStringLiteral("/dev/usb/corvane-lp9");
        sessione().formatoA4Riserva = QStringLiteral("A4_4");
        // The remembered slot before the print, which the cancelled print must leave as it is.
        const QString slot = slotRicordato(*ambiente);
        operatore.risposta = true;
        // The job counter is reset for each case, so job numbers start from 0 again.
        operatore.lavori = 0;
        operatore.annullaAlLavoro = c.lavoroAnnullato;

        const EsitoComando e = comandi::stampa({o}, sessione(), operatore);
        EXPECT_FALSE(e.riuscito);
        // No job runs after the cancelled one.
        EXPECT_EQ(operatore.lavori, c.lavoroAnnullato + 1);
        const QStringList righe = e.messaggio.split(QLatin1Char('\n'));
        ASSERT_EQ(righe.size(), c.righe.size()) << e.messaggio.toStdString();
        // Lines are compared by prefix, since the first line of the second case continues with the
        // printer's error text.
        for (int i = 0; i < righe.size(); ++i)
            EXPECT_TRUE(righe[i].startsWith(c.righe[i])) << righe[i].toStdString();
        EXPECT_TRUE(e.documento.isEmpty()) << e.documento.toStdString();
        // A cancelled sheet is never opened.
        EXPECT_TRUE(ambiente->aperti().isEmpty()) << ambiente->aperti().join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(statoDi(id), int(S::DaStampare));
        EXPECT_EQ(slotRicordato(*ambiente), slot);
    }
}
