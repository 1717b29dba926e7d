/*
 * Builds and runs the main window: the header band and menu, the customer selector, the six order
 * tabs (Tracking holds two inner tabs of its own) and the status bar. Orders come from the
 * session's manager. Each load replaces its lists, and the callback registered in the constructor
 * then pushes them to every tab through AggiornaInterfacciaUtenteSenzaRicaricareOrdini. The
 * refresh button, F5, a change of customer and closing the window first go through
 * RisolviModifichePendenti on the new-orders and print tabs. MostraMainForm runs the window in a
 * local event loop until it closes, and returns false when the operator chose Logout.
 */
#include "ui/mainform.h"

#include "foundation/cvllogger.h"
#include "session/manager.h"
#include "session/sessionlib.h"
#include "ui/aboutform.h"
#include "ui/comboeditcliente.h"
#include "ui/framedashboard.h"
#include "ui/frameinvia.h"
#include "ui/framenuoviordini.h"
#include "ui/frameordiniannullati.h"
#include "ui/framestampa.h"
#include "ui/framestorico.h"
#include "ui/frametracking.h"
#include "ui/icone.h"
#include "ui/impostazioniform.h"
#include "ui/interazione.h"
#include "ui/schermo.h"
#include "ui/stile.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenuBar>
#include <QShortcut>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Tab indices come from Scheda, so creaSchede must add the tabs in the enum's order for
// MostraScheda, PulisciScheda and the index switches to reach the right tab.
constexpr int TabNuovi = int(Scheda::NuoviOrdini);
constexpr int TabStampa = int(Scheda::Stampa);
constexpr int TabInvia = int(Scheda::Invia);
constexpr int TabTracking = int(Scheda::Tracking);
constexpr int TabStorico = int(Scheda::Storico);
constexpr int TabAnnullati = int(Scheda::Annullati);
// Follows the order of the addTab calls on TabControlTracking: Riepilogo first, Dettaglio second.
enum TabTrack { TabRiepilogo, TabDettaglio };

// The header band above the menu bar: logo, name and motto.
QWidget* creaBanda(QWidget* parent)
{
    auto* banda = new QWidget(parent);
    banda->setAttribute(Qt::WA_StyledBackground);
    Stile::impostaRuolo(banda, "banda");
    auto* logo = new QLabel(banda);
    logo->setPixmap(Icone::logoChiaro().pixmap(QSize(32, 32)));
    auto* nome = new QLabel(QStringLiteral("Corvane"), banda);
    Stile::impostaRuolo(nome, "banda-titolo");
    auto* motto = new QLabel(QStringLiteral("Spedizioni SDA"), banda);
    Stile::impostaRuolo(motto, "banda-testo");
    auto* logo2 = new QLabel(banda);
    logo2->setPixmap(Icone::invia().pixmap(QSize(28, 28)));
    auto* lb = new QHBoxLayout(banda);
    lb->setContentsMargins(12, 6, 16, 6);
    lb->addWidget(logo);
    lb->addSpacing(6);
    lb->addWidget(nome);
    lb->addStretch(1);
    lb->addWidget(motto);
    lb->addSpacing(6);
    lb->addWidget(logo2);
    return banda;
}

} // namespace

// The menu bar is parented to the header widget. The customer selector sits in its top-right
// corner and is wired to the window's handlers in the constructor.
void TMainForm::creaMenu(QWidget* testata)
{
    TMainForm& f = *this;
    f.MenuBar = new QMenuBar(testata);
    QMenu* file = f.MenuBar->addMenu(QStringLiteral("File"));
    f.MenuItemChiudi = file->addAction(QStringLiteral("Chiudi"), &f, &TMainForm::MenuItemChiudiClick);
    f.MenuItemLogout = file->addAction(QStringLiteral("Logout"), &f, &TMainForm::LogoutClick);
    QMenu* ritiri = f.MenuBar->addMenu(QStringLiteral("Ritiri"));
    f.MenuItemPrenotaRitiroSDA =
        ritiri->addAction(QStringLiteral("Prenota ritiro SDA"), &f, &TMainForm::MenuItemPrenotaRitiroSDAClick);
    f.MenuItemImpostazioni = f.MenuBar->addAction(QStringLiteral("Impostazioni"));
    QObject::connect(f.MenuItemImpostazioni, &QAction::triggered, &f, &TMainForm::MenuItemImpostazioniClick);
    QMenu* aiuto = f.MenuBar->addMenu(QStringLiteral("?"));
    f.MenuItemGuida = aiuto->addAction(QStringLiteral("Guida"), &f, &TMainForm::MenuItemGuidaClick);
    f.MenuItemPrivacyPolicy =
        aiuto->addAction(QStringLiteral("Privacy Policy"), &f, &TMainForm::MenuItemPrivacyPolicyClick);
    f.MenuItemAbout = aiuto->addAction(QStringLiteral("About Corvane"), &f, &TMainForm::MenuItemAboutClick);

    auto* selettore = new QWidget(f.MenuBar);
    auto* ls = new QHBoxLayout(selettore);
    ls->setContentsMargins(6, 2, 8, 2);
    ls->addWidget(new QLabel(QStringLiteral("Cliente:"), selettore));
    f.ComboEditCliente_ = new ComboEditCliente(selettore);
    f.ComboEditCliente_->setObjectName(QStringLiteral("ComboEditCliente"));
    f.ComboEditCliente_->setMinimumContentsLength(28);
    f.ComboEditCliente_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    ls->addWidget(f.ComboEditCliente_);
    f.MenuBar->setCornerWidget(selettore, Qt::TopRightCorner);
}

void TMainForm::creaSchede(QWidget* centro)
{
    TMainForm& f = *this;
    f.TabControlMain = new QTabWidget(centro);
    QTabWidget* schede = f.TabControlMain;
    schede->setObjectName(QStringLiteral("TabControlMain"));
    schede->setDocumentMode(false);
    f.frameNuoviOrdini = new TFrameNuoviOrdini(f, schede);
    f.frameStampa = new TFrameStampa(f, schede);
    f.frameInvia = new TFrameInvia(f, schede);
    f.TabControlTracking = new QTabWidget(schede);
    f.TabControlTracking->setObjectName(QStringLiteral("TabControlTracking"));
    f.TabControlTracking->setTabPosition(QTabWidget::South);
    // Dashboard and tracking are pages of the inner tab widget. The main tab at TabTracking
    // therefore holds TabControlTracking itself, not a TFrameOrdini.
    f.frameDashboard = new TFrameDashboard(f, f.TabControlTracking);
    f.frameTracking = new TFrameTracking(f, f.TabControlTracking);
    f.TabControlTracking->addTab(f.frameDashboard, Icone::trackingInterna(0), QStringLiteral("Riepilogo"));
    // The starting icons (0 and 3) are the ones TabControlTrackingChange gives when Riepilogo is
    // the current page.
    f.TabControlTracking->addTab(f.frameTracking, Icone::trackingInterna(3), QStringLiteral("Dettaglio"));
    f.frameStorico = new TFrameStorico(f, schede);
    f.frameOrdiniAnnullati = new TFrameOrdiniAnnullati(f, schede);
    f.frameNuoviOrdini->setObjectName(QStringLiteral("FrameNuoviOrdini"));
    f.frameStampa->setObjectName(QStringLiteral("FrameStampa"));
    f.frameInvia->setObjectName(QStringLiteral("FrameInvia"));
    f.frameStorico->setObjectName(QStringLiteral("FrameStorico"));
    f.frameOrdiniAnnullati->setObjectName(QStringLiteral("FrameOrdiniAnnullati"));
    schede->addTab(f.frameNuoviOrdini, Icone::nuoviOrdini(), QStringLiteral("Nuovi ordini"));
    schede->addTab(f.frameStampa, Icone::stampa(), QStringLiteral("Stampa"));
    schede->addTab(f.frameInvia, Icone::invia(), QStringLiteral("Invia"));
    schede->addTab(f.TabControlTracking, Icone::tracking(), QStringLiteral("Tracking"));
    schede->addTab(f.frameStorico, Icone::storico(), QStringLiteral("Storico"));
    schede->addTab(f.frameOrdiniAnnullati, Icone::annullati(), QStringLiteral("Annullati"));
    schede->setIconSize(QSize(20, 20));

    f.BtnAggiorna = new QToolButton(schede);
    f.BtnAggiorna->setObjectName(QStringLiteral("BtnAggiorna"));
    f.BtnAggiorna->setIcon(Icone::aggiorna());
    f.BtnAggiorna->setIconSize(QSize(22, 22));
    f.BtnAggiorna->setToolTip(QStringLiteral("Aggiorna"));
    f.BtnAggiorna->setAutoRaise(true);
    schede->setCornerWidget(f.BtnAggiorna, Qt::TopRightCorner);
}

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowIcon(Icone::logo());
    // Within the screen's available area: the status bar stays in sight on
    // 1280x720 and at 200% on 1920x1080.
    setMinimumWidth(qMin(kLarghezzaMinima, larghezzaDisponibile()));
    adattaAlloSchermo(*this, QSize(1280, 760));

    auto* testata = new QWidget(this);
    QWidget* banda = creaBanda(testata);
    creaMenu(testata);
    auto* lt = new QVBoxLayout(testata);
    lt->setContentsMargins(0, 0, 0, 0);
    lt->setSpacing(0);
    lt->addWidget(banda);
    lt->addWidget(MenuBar);
    // The header replaces the usual menu-bar slot, which places the band above the menu.
    setMenuWidget(testata);

    auto* centro = new QWidget(this);
    auto* lc = new QVBoxLayout(centro);
    lc->setContentsMargins(8, 8, 8, 4);
    creaSchede(centro);
    lc->addWidget(TabControlMain);
    setCentralWidget(centro);

    LabelStatusBar = new QLabel(QStringLiteral(" "), this);
    LabelStatusBar->setObjectName(QStringLiteral("LabelStatusBar"));
    LabelServerUrl = new QLabel(QStringLiteral("Server Url"), this);
    LabelServerUrl->setObjectName(QStringLiteral("LabelServerUrl"));
    statusBar()->addWidget(LabelStatusBar, 1);
    statusBar()->addPermanentWidget(LabelServerUrl);
    statusBar()->setSizeGripEnabled(true);

    connect(TabControlMain, &QTabWidget::currentChanged, this, &TMainForm::TabControlMainChange);
    connect(TabControlTracking, &QTabWidget::currentChanged, this, &TMainForm::TabControlTrackingChange);
    connect(BtnAggiorna, &QToolButton::clicked, this, &TMainForm::aggiornaSeRisolto);
    // The F5 shortcut and the toolbar button take the same path, so both settle pending edits
    // before reloading.
    auto* f5 = new QShortcut(QKeySequence::Refresh, this);
    connect(f5, &QShortcut::activated, this, &TMainForm::aggiornaSeRisolto);
    // Leaving the field restores the current customer's name. Typing and mouse presses filter the
    // list and open the suggestions, while opening the list only refills it.
    connect(ComboEditCliente_, &ComboEditCliente::abbandono, this, &TMainForm::ripristinaTestoCliente);
    connect(ComboEditCliente_, &ComboEditCliente::digitazione, this, [this] { MostraOpzioniCliente(true); });
    connect(ComboEditCliente_, &ComboEditCliente::pressioneMouse, this, [this] { MostraOpzioniCliente(true); });
    connect(ComboEditCliente_, &ComboEditCliente::aperturaLista, this, [this] { MostraOpzioniCliente(false); });
    connect(ComboEditCliente_, &ComboEditCliente::voceScelta, this, &TMainForm::SelezionaOpzioniCliente);
    connect(ComboEditCliente_, &ComboEditCliente::invio, this, &TMainForm::ComboEditClienteKeyDown);

    // Every replaced list reaches the tabs before its previous orders are
    // destroyed and before anything can paint, whoever asked for the load.
    m_manager = Manager();
    if (m_manager)
        m_manager->setListeSostituite([this] { AggiornaInterfacciaUtenteSenzaRicaricareOrdini(); });
    // Reports failed opens through the current interaction for as long as this window exists; the
    // destructor switches it off.
    segnalaAperturaFallita(true);
}

TMainForm::~TMainForm()
{
    // The focus moves while the window goes: nothing may reach it any more.
    ComboEditCliente_->blockSignals(true);
    segnalaAperturaFallita(false);
    // Clears the callback only when the session still has the manager captured at construction,
    // since another manager never received this window's callback.
    if (m_manager && Manager() == m_manager)
        m_manager->setListeSostituite(nullptr);
}

void TMainForm::prepara()
{
    // The Italian locale becomes the default for the number and date formatting done afterwards.
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    const TSessionLib* s = SessionLib();
    ComboEditCliente_->lineEdit()->setText(s ? s->getDescrizioneCliente() : QString());
    // The selector is enabled only when the user has more than one customer.
    ComboEditCliente_->setEnabled(s && s->beanUtente && s->beanUtente->listClienti.size() > 1);
    setWindowTitle(QStringLiteral("Corvane Client ") + CvlCostanti::GetVersioneClient());
    LabelServerUrl->setText((s ? s->CvUrl : QString()) + QStringLiteral("      "));
    aggiornaFtp();
    AggiornaInterfacciaUtenteSenzaRicaricareOrdini();
    terminaApplicazioneAllaChiusura = true;
    // Until this point, choosing a customer neither checks for pending edits nor reloads the
    // orders (see SelezionaOpzioniCliente).
    m_creato = true;
}

bool TMainForm::MostraMainForm()
{
    TMainForm form;
    form.prepara();
    // The window is application-modal, and the local loop returns only when closeEvent emits
    // chiusa after an accepted close.
    form.setWindowModality(Qt::ApplicationModal);
    form.show();
    QEventLoop attesa;
    connect(&form, &TMainForm::chiusa, &attesa, &QEventLoop::quit);
    attesa.exec();
    return form.terminaApplicazioneAllaChiusura;
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    // If the pending edits are not settled, the close is refused and the flag goes back to true. A
    // Logout whose close was refused therefore does not turn a later plain close into a logout.
    if (!::RisolviModifichePendenti({frameNuoviOrdini, frameStampa}, *this, false)) {
        event->ignore();
        terminaApplicazioneAllaChiusura = true;
        return;
    }
    event->accept();
    emit chiusa();
}

std::vector<TBeanSpedizione*> TMainForm::GetOrdini(TSpedizioneStato stato) const
{
    std::vector<TBeanSpedizione*> ordini;
    const TManager* manager = Manager();
    if (!manager)
        return ordini;
    // The state picks the source list, then the loop keeps only orders whose state id equals the
    // one asked for. For example, Nuovo takes just the new orders out of the general list.
    const CvBeanList<TBeanSpedizione>& lista = stato == TSpedizioneStato::Completato ? manager->listaOrdiniCompletati
        : stato == TSpedizioneStato::Annullato ? manager->listaOrdiniAnnullati
                                               : manager->listaTuttiGliOrdiniTranneAnnullatiECompletati;
    // The pointers belong to the manager's lists and lose their objects once those lists are
    // replaced.
    for (const auto& o : lista)
        if (o->cvDbBeanSpedizione.cvDbid_spedizione_stato == int32_t(stato))
            ordini.push_back(o.get());
    return ordini;
}

void TMainForm::AggiornaInterfacciaUtenteSenzaRicaricareOrdini()
{
    // The tabs keep their own lists: nothing here outlives the call.
    const std::vector<TBeanSpedizione*> ordiniNuovi = GetOrdini(TSpedizioneStato::Nuovo);
    const std::vector<TBeanSpedizione*> ordiniDaStampare = GetOrdini(TSpedizioneStato::DaStampare);
    const std::vector<TBeanSpedizione*> ordiniDaInviare = GetOrdini(TSpedizioneStato::DaInviare);
    const std::vector<TBeanSpedizione*> ordiniCompletati = GetOrdini(TSpedizioneStato::Completato);
    const std::vector<TBeanSpedizione*> ordiniAnnullati = GetOrdini(TSpedizioneStato::Annullato);

    // Tracking, dashboard and storico all receive the same completed list, each for its own view.
    frameNuoviOrdini->SetOrdini(ordiniNuovi);
    frameStampa->SetOrdini(ordiniDaStampare);
    frameInvia->SetOrdini(ordiniDaInviare);
    frameTracking->SetOrdini(ordiniCompletati);
    frameDashboard->SetOrdini(ordiniCompletati);
    frameStorico->SetOrdini(ordiniCompletati);
    frameOrdiniAnnullati->SetOrdini(ordiniAnnullati);

    frameNuoviOrdini->AggiornaInterfacciaUtente();
    frameStampa->AggiornaInterfacciaUtente();
    frameInvia->AggiornaInterfacciaUtente();
    frameStorico->AggiornaInterfacciaUtente();
    frameTracking->AggiornaInterfacciaUtente();
    frameDashboard->AggiornaInterfacciaUtente();
    frameOrdiniAnnullati->AggiornaInterfacciaUtente();

    // Only the first three tabs show a count in their titles.
    TabControlMain->setTabText(TabNuovi, QStringLiteral("Nuovi ordini (%1)").arg(ordiniNuovi.size()));
    TabControlMain->setTabText(TabStampa, QStringLiteral("Stampa (%1)").arg(ordiniDaStampare.size()));
    TabControlMain->setTabText(TabInvia, QStringLiteral("Invia (%1)").arg(ordiniDaInviare.size()));
    // Runs after the frames are refreshed, so the status bar reads their new counts.
    AggiornaStatusBar();
}

void TMainForm::ricarica(const QString& rigaLog, void (TManager::*carica)())
{
    // The busy cursor stays for the whole load and is restored when the function returns by any
    // path.
    CursoreOccupato cursore;
    Log(rigaLog);
    // The tabs take the new list from inside the load (setListeSostituite).
    if (TManager* manager = Manager())
        (manager->*carica)();
    else
        AggiornaInterfacciaUtenteSenzaRicaricareOrdini();
    Log(QStringLiteral("Aggiornamento interfaccia utente completato."));
}

void TMainForm::AggiornaInterfacciaUtenteSenzaOrdiniAnnullatiECompletati()
{
    // The load replaces the orders that carried any edit not applied.
    frameNuoviOrdini->modello->setOrdiniModificati(false);
    frameStampa->modello->setOrdiniModificati(false);
    ricarica(QStringLiteral("Interfaccia utente in aggiornamento (senza ordini annullati o completati)... "),
             &TManager::LoadTuttiGliOrdiniTranneAnnullatiECompletati);
}

void TMainForm::AggiornaInterfacciaUtenteSoloPerOrdiniAnnullati()
{
    ricarica(QStringLiteral("Interfaccia utente in aggiornamento (solo per ordini annullati)... "),
             &TManager::LoadSoloOrdiniAnnullati);
}

void TMainForm::AggiornaInterfacciaUtenteSoloPerOrdiniCompletatiConDatiTracking()
{
    ricarica(QStringLiteral("Interfaccia utente in aggiornamento (solo per ordini completati con dati di tracking)... "),
             &TManager::LoadSoloOrdiniCompletatiConDatiTracking);
}

void TMainForm::MostraDettaglioTracking(int voceFiltroStato)
{
    // A negative index leaves the current filter as it is.
    if (voceFiltroStato >= 0)
        frameTracking->ComboBoxFiltroStatoTracking->setCurrentIndex(voceFiltroStato);
    AggiornaInterfacciaUtenteSoloPerOrdiniCompletatiConDatiTracking();
    // Changing the inner tab fires TabControlTrackingChange, which updates the icons and the
    // status bar.
    TabControlTracking->setCurrentIndex(TabDettaglio);
}

void TMainForm::AggiornaInterfacciaUtenteSoloPerOrdiniCompletatiSenzaDatiTracking()
{
    ricarica(QStringLiteral("Interfaccia utente in aggiornamento (solo per ordini completati senza dati di tracking)... "),
             &TManager::LoadSoloOrdiniCompletatiSenzaDatiTracking);
}

void TMainForm::AggiornaOrdini()
{
    SetStatusBar(QStringLiteral("Aggiornamento in corso..."));
    // Active orders are always reloaded. Tracking, Storico and Annullati also reload their own
    // list when they are the tab on screen.
    AggiornaInterfacciaUtenteSenzaOrdiniAnnullatiECompletati();
    switch (TabControlMain->currentIndex()) {
    case TabTracking: AggiornaInterfacciaUtenteSoloPerOrdiniCompletatiConDatiTracking(); break;
    case TabStorico: AggiornaInterfacciaUtenteSoloPerOrdiniCompletatiSenzaDatiTracking(); break;
    case TabAnnullati: AggiornaInterfacciaUtenteSoloPerOrdiniAnnullati(); break;
    default: break;
    }
    // Replaces the count text written during the reloads.
    SetStatusBar(QStringLiteral("Aggiornamento completato."));
}

bool TMainForm::RisolviModifichePendenti()
{
    // Only the new-orders and print tabs can hold edits not yet applied.
    return ::RisolviModifichePendenti({frameNuoviOrdini, frameStampa}, *this, true);
}

void TMainForm::MostraScheda(Scheda scheda)
{
    TabControlMain->setCurrentIndex(int(scheda));
}

void TMainForm::PulisciScheda(Scheda scheda)
{
    // The cast gives null for the Tracking tab, which holds a tab widget, so nothing is cleared
    // there.
    auto* frame = qobject_cast<TFrameOrdini*>(TabControlMain->widget(int(scheda)));
    if (!frame)
        return;
    frame->EditCercaOrdini->clear();
    frame->PulisciSelezioni();
}

void TMainForm::aggiornaSeRisolto()
{
    if (::RisolviModifichePendenti({frameNuoviOrdini, frameStampa}, *this, false))
        AggiornaOrdini();
}

void TMainForm::SetStatusBar(const QString& messaggio)
{
    LabelStatusBar->setText(QStringLiteral(" ") + messaggio);
    // The text must show before the long operation that follows blocks the window.
    LabelStatusBar->repaint();
}

void TMainForm::AggiornaStatusBar()
{
    QString testo;
    switch (TabControlMain->currentIndex()) {
    case TabNuovi: testo = QStringLiteral("%1 nuovi ordini").arg(frameNuoviOrdini->GetNumeroOrdini()); break;
    case TabStampa: testo = QStringLiteral("%1 ordini da stampare").arg(frameStampa->GetNumeroOrdini()); break;
    case TabInvia: testo = QStringLiteral("%1 ordini da inviare").arg(frameInvia->GetNumeroOrdini()); break;
    case TabStorico: testo = QStringLiteral("%1 spedizioni completate").arg(frameStorico->GetNumeroOrdini()); break;
    case TabAnnullati: testo = QStringLiteral("%1 ordini annullati").arg(frameOrdiniAnnullati->GetNumeroOrdini()); break;
    case TabTracking:
        // Tracking shows a count only on Dettaglio with a filter chosen, as "<count> spedizioni"
        // followed by the lower-cased filter text. In every other case the status bar is left
        // blank.
        if (TabControlTracking->currentIndex() == TabDettaglio && frameTracking->ComboBoxFiltroStatoTracking->currentIndex() >= 0)
            testo = QStringLiteral("%1 spedizioni %2")
                        .arg(frameTracking->GetNumeroOrdini())
                        .arg(frameTracking->ComboBoxFiltroStatoTracking->currentText().toLower());
        break;
    default: break;
    }
    LabelStatusBar->setText(QStringLiteral(" ") + testo);
}

void TMainForm::TabControlMainChange(int index)
{
    TManager* manager = Manager();
    // Switching to these three tabs reloads their list from the manager without checking for
    // pending edits. Other tabs only update the status bar.
    if (manager && (index == TabTracking || index == TabStorico || index == TabAnnullati)) {
        // The load rebuilds the tabs (setListeSostituite).
        CursoreOccupato cursore;
        if (index == TabTracking)
            manager->LoadSoloOrdiniCompletatiConDatiTracking();
        else if (index == TabStorico)
            manager->LoadSoloOrdiniCompletatiSenzaDatiTracking();
        else
            manager->LoadSoloOrdiniAnnullati();
    }
    AggiornaStatusBar();
}

void TMainForm::TabControlTrackingChange(int index)
{
    // The current page gets icon 0 (Riepilogo) or 1 (Dettaglio), and the other page gets 2 or 3.
    TabControlTracking->setTabIcon(TabRiepilogo, Icone::trackingInterna(index == TabRiepilogo ? 0 : 2));
    TabControlTracking->setTabIcon(TabDettaglio, Icone::trackingInterna(index == TabDettaglio ? 1 : 3));
    AggiornaStatusBar();
}

void TMainForm::MostraOpzioniCliente(bool apriLista)
{
    const TSessionLib* s = SessionLib();
    const QString testo = ComboEditCliente_->lineEdit()->text();
    QStringList voci;
    // An empty text puts a blank entry first and, since every description contains the empty
    // string, lists all customers after it.
    if (testo.isEmpty())
        voci << QString();
    if (s && s->beanUtente) {
        // Case-insensitive substring match: the text "ros" lists every customer whose description
        // contains "ros" in any case.
        const QString cercato = testo.toLower();
        for (const auto& c : s->beanUtente->listClienti)
            if (c->cvDbdesc_cliente.toLower().contains(cercato))
                voci << c->cvDbdesc_cliente;
    }
    ComboEditCliente_->impostaVoci(voci);
    if (apriLista && !voci.isEmpty())
        ComboEditCliente_->apriSuggerimenti();
}

void TMainForm::SelezionaOpzioniCliente(int itemIndex)
{
    const QStringList voci = ComboEditCliente_->voci();
    // An index outside the current entries is ignored.
    if (itemIndex < 0 || itemIndex >= voci.size())
        return;
    TSessionLib* s = SessionLib();
    const QString testo = voci[itemIndex];
    // If the operator does not settle the pending edits, the field returns to the current
    // customer's name and nothing else changes.
    if (m_creato && !::RisolviModifichePendenti({frameNuoviOrdini, frameStampa}, *this, false)) {
        ripristinaTestoCliente();
        return;
    }
    // Ticks never carry over to another customer's orders.
    for (TFrameOrdini* f : std::initializer_list<TFrameOrdini*>{frameNuoviOrdini, frameStampa, frameInvia, frameStorico,
                                                                frameOrdiniAnnullati})
        f->modello->clearSelezione();
    {
        // The blocker keeps this setText from sending the combo's signals back into this window.
        const QSignalBlocker blocca(ComboEditCliente_);
        ComboEditCliente_->lineEdit()->setText(testo);
    }
    if (s) {
        // Reset first, then set to the first exact, case-sensitive description match. The blank
        // entry matches nothing and leaves -1.
        s->indiceClienteCorrente = -1;
        if (s->beanUtente) {
            const auto& clienti = s->beanUtente->listClienti;
            for (size_t i = 0; i < clienti.size(); ++i) {
                if (clienti[i]->cvDbdesc_cliente == testo) {
                    s->indiceClienteCorrente = int32_t(i);
                    break;
                }
            }
        }
    }
    ComboEditCliente_->chiudiListe();
    aggiornaFtp();
    if (m_creato)
        AggiornaOrdini();
}

void TMainForm::ComboEditClienteKeyDown()
{
    // The entries follow the text as it is now, whatever was open before.
    MostraOpzioniCliente(false);
    const QString testo = ComboEditCliente_->lineEdit()->text();
    const QStringList voci = ComboEditCliente_->voci();
    // With a single entry, or an empty text whose first entry is the blank one, Enter picks entry
    // 0 at once.
    if (voci.size() == 1 || testo.isEmpty()) {
        SelezionaOpzioniCliente(0);
        return;
    }
    // An exact match regardless of case wins: typing "rossi srl" picks "Rossi Srl" when that
    // customer is listed.
    for (int i = 0; i < voci.size(); ++i) {
        if (voci[i].compare(testo, Qt::CaseInsensitive) == 0) {
            SelezionaOpzioniCliente(i);
            return;
        }
    }
    // Several customers match: the operator sees them to choose from.
    if (!voci.isEmpty())
        ComboEditCliente_->apriSuggerimenti();
}

void TMainForm::ripristinaTestoCliente()
{
    const TSessionLib* s = SessionLib();
    ComboEditCliente_->chiudiListe();
    const QSignalBlocker blocca(ComboEditCliente_);
    // The blocker keeps restoring the text from raising the typing signals that would reopen the
    // suggestions.
    ComboEditCliente_->lineEdit()->setText(s ? s->getDescrizioneCliente() : QString());
}

void TMainForm::aggiornaFtp()
{
    const TSessionLib* s = SessionLib();
    // FTP is enabled only for that exact customer code; every other customer, and no session,
    // disables it.
    frameNuoviOrdini->impostaFtpConsentito(s && s->getCodiceCliente() == QLatin1String("ORVALIS"));
}

void TMainForm::MenuItemChiudiClick()
{
    close();
}

void TMainForm::LogoutClick()
{
    // Makes MostraMainForm return false. closeEvent resets the flag if the close is refused.
    terminaApplicazioneAllaChiusura = false;
    close();
}

void TMainForm::MenuItemPrenotaRitiroSDAClick()
{
    const TSessionLib* s = SessionLib();
    if (!s)
        return;
    const QString url = s->GetParametro(QStringLiteral("ritiro"), QStringLiteral("url_ritiro_sda")).cvDbvalore;
    // An empty or missing parameter opens nothing and shows no message.
    if (!url.isEmpty())
        interazione().apriDocumento(url);
}

void TMainForm::MenuItemImpostazioniClick()
{
    MostraImpostazioni(this);
}

void TMainForm::MenuItemGuidaClick()
{
    interazione().apriDocumento(QLatin1String(kUrlGuida));
}

void TMainForm::MenuItemPrivacyPolicyClick()
{
    interazione().apriDocumento(QLatin1String(kUrlPrivacy));
}

void TMainForm::MenuItemAboutClick()
{
    MostraAbout(this);
}
