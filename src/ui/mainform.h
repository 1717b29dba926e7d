#pragma once

#include "foundation/cvlcostanti.h"
#include "model/beanspedizione.h"
#include "ui/contesti.h"

#include <QMainWindow>

#include <vector>

class QAction;
class TManager;
class QLabel;
class QMenuBar;
class QTabWidget;
class QToolButton;
class ComboEditCliente;
class TFrameInvia;
class TFrameNuoviOrdini;
class TFrameOrdiniAnnullati;
class TFrameDashboard;
class TFrameStampa;
class TFrameStorico;
class TFrameTracking;

// The window the operator works in after the login: the customer selector,
// one tab per order state, the refresh and the status bar. It splits the
// order manager's lists by state, hands them to the tabs and runs every
// reload, rebuilding the tabs before anything can paint. The tabs and the
// order forms reach it (and each other) only through its contexts; tests find
// its widgets by object name.
class TMainForm final : public QMainWindow, public ContestoOrdini, public ContestoTracking {
    Q_OBJECT

public:
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    // Shows the window modally; true when the program must end, false after "Logout".
    static bool MostraMainForm();
    // The opening steps before the window is shown: number format, customer
    // selector, caption, server address, the tabs' first lists.
    void prepara();

    std::vector<TBeanSpedizione*> GetOrdini(TSpedizioneStato stato) const;
    void AggiornaInterfacciaUtenteSenzaRicaricareOrdini() override;
    void AggiornaInterfacciaUtenteSenzaOrdiniAnnullatiECompletati() override;
    void AggiornaInterfacciaUtenteSoloPerOrdiniAnnullati() override;
    void AggiornaInterfacciaUtenteSoloPerOrdiniCompletatiConDatiTracking() override;
    void MostraDettaglioTracking(int voceFiltroStato) override;
    void AggiornaInterfacciaUtenteSoloPerOrdiniCompletatiSenzaDatiTracking();
    void AggiornaOrdini();
    void SetStatusBar(const QString& messaggio) override;
    bool RisolviModifichePendenti() override;
    void MostraScheda(Scheda scheda) override;
    void PulisciScheda(Scheda scheda) override;
    void AggiornaStatusBar();
    void MostraOpzioniCliente(bool apriLista = true);
    void SelezionaOpzioniCliente(int itemIndex);
    void ComboEditClienteKeyDown();

    void MenuItemChiudiClick();
    void LogoutClick();
    void MenuItemPrenotaRitiroSDAClick();
    void MenuItemImpostazioniClick();
    void MenuItemGuidaClick();
    void MenuItemPrivacyPolicyClick();
    void MenuItemAboutClick();

    static constexpr int kLarghezzaMinima = 1000;
    static constexpr const char* kUrlGuida = "https://www.corvane.it/guida";
    static constexpr const char* kUrlPrivacy = "https://www.corvane.it/privacy";

signals:
    void chiusa();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // The menu bar with the customer selector in its corner.
    void creaMenu(QWidget* testata);
    // One tab per order state (tracking with its two inner tabs) and the refresh button.
    void creaSchede(QWidget* centro);

    bool terminaApplicazioneAllaChiusura = true;

    QMenuBar* MenuBar;
    QAction* MenuItemChiudi;
    QAction* MenuItemLogout;
    QAction* MenuItemPrenotaRitiroSDA;
    QAction* MenuItemImpostazioni;
    QAction* MenuItemGuida;
    QAction* MenuItemPrivacyPolicy;
    QAction* MenuItemAbout;
    ComboEditCliente* ComboEditCliente_;
    QTabWidget* TabControlMain;
    QTabWidget* TabControlTracking;
    QToolButton* BtnAggiorna;
    QLabel* LabelStatusBar;
    QLabel* LabelServerUrl;

    TFrameNuoviOrdini* frameNuoviOrdini;
    TFrameStampa* frameStampa;
    TFrameInvia* frameInvia;
    TFrameDashboard* frameDashboard;
    TFrameTracking* frameTracking;
    TFrameStorico* frameStorico;
    TFrameOrdiniAnnullati* frameOrdiniAnnullati;

    void TabControlMainChange(int index);
    void TabControlTrackingChange(int index);
    void ricarica(const QString& rigaLog, void (TManager::*carica)());
    // "Aggiorna" and F5: pending edits first, then the refresh.
    void aggiornaSeRisolto();
    // The selector shows the current customer again (the typed text was left).
    void ripristinaTestoCliente();
    void aggiornaFtp();

    bool m_creato = false;
    TManager* m_manager = nullptr;
};
