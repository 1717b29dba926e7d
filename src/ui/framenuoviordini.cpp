/*
 * Builds the "Nuovi ordini" tab: six buttons after the search field and "CONFERMA" at the right
 * edge, wired to the handlers here and to the base class's delete and apply-edits commands. The
 * import buttons depend on hooks from uiHooks(). When a hook is absent, the button is disabled
 * with a tooltip and its handler shows messaggioNonDisponibile. Every import or download path asks
 * modificheRisolte first and then reloads through the shared context. Confirming applies
 * MossaOrdine::Conferma to the selected orders, clears the print tab's search and ticks, and
 * switches the main tab.
 */
#include "ui/framenuoviordini.h"

#include "foundation/cvllogger.h"
#include "session/manager.h"
#include "session/sessionlib.h"
#include "ui/framestampa.h"
#include "ui/hooks.h"
#include "ui/icone.h"
#include "ui/interazione.h"
#include "ui/nuovoordineform.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace {

// True only with a session customer whose code is not empty and whose connectors include the
// PrestaShop id. A null session or a missing customer object gives false.
bool clienteConPrestaShop(const TSessionLib* s)
{
    const TCvDbBeancliente* cliente = s ? s->getCliente() : nullptr;
    if (!cliente || s->getCodiceCliente().isEmpty())
        return false;
    for (const auto& c : cliente->listcliente_connettore)
        if (c->cvDbid_connettore == int(TIdConnettore::PrestaShop))
            return true;
    return false;
}

// A button whose feature is not installed stays disabled and says why.
void abilita(QPushButton* b, bool regola, bool disponibile)
{
    // Both conditions must hold. For example, a present hook with no customer disables the button
    // but leaves the tooltip empty.
    b->setEnabled(regola && disponibile);
    b->setToolTip(disponibile ? QString() : QStringLiteral("Funzione non ancora disponibile"));
}

} // namespace

TFrameNuoviOrdini::TFrameNuoviOrdini(ContestoOrdini& contesto, QWidget* parent)
    : TFrameOrdini(OrdiniGridModel::Tab::NuoviOrdini, contesto, parent)
{
    BtnCreaNuovoOrdine = aggiungiPulsante(QStringLiteral("Nuovo"), "BtnCreaNuovoOrdine");
    BtnImportaOrdini = aggiungiPulsante(QStringLiteral("Da file"), "BtnImportaOrdini");
    BtnCaricaDaFtp = aggiungiPulsante(QStringLiteral("Da FTP"), "BtnCaricaDaFtp");
    BtnPrestaShopDownload = aggiungiPulsante(QStringLiteral("PrestaShop"), "BtnPrestaShopDownload");
    BtnPrestaShopDownload->setToolTip(QStringLiteral("PrestaShop"));
    BtnPrestaShopDownload->setIcon(Icone::prestaShop());
    BtnEliminaOrdini = aggiungiPulsante(QStringLiteral("Elimina"), "BtnEliminaOrdini");
    BtnApplicaModifiche = aggiungiPulsante(QStringLiteral("Applica modifiche"), "BtnApplicaModifiche");
    BtnApplicaModifiche->setProperty("ruolo", QStringLiteral("modifiche"));
    BtnConfermaOrdini = aggiungiComando(QStringLiteral("CONFERMA"), "BtnConfermaOrdini");

    connect(BtnCreaNuovoOrdine, &QPushButton::clicked, this, &TFrameNuoviOrdini::BtnCreaNuovoOrdineClick);
    connect(BtnImportaOrdini, &QPushButton::clicked, this, &TFrameNuoviOrdini::BtnImportaOrdiniClick);
    connect(BtnCaricaDaFtp, &QPushButton::clicked, this, &TFrameNuoviOrdini::BtnCaricaDaFtpClick);
    connect(BtnPrestaShopDownload, &QPushButton::clicked, this, &TFrameNuoviOrdini::BtnPrestaShopDownloadClick);
    connect(BtnEliminaOrdini, &QPushButton::clicked, this, &TFrameNuoviOrdini::BtnEliminaOrdiniClick);
    connect(BtnApplicaModifiche, &QPushButton::clicked, this, &TFrameNuoviOrdini::BtnApplicaModificheClick);
    connect(BtnConfermaOrdini, &QPushButton::clicked, this, &TFrameNuoviOrdini::BtnConfermaOrdiniClick);
    // "Da FTP" starts disabled until impostaFtpConsentito(true) is called.
    impostaFtpConsentito(false);
    AggiornaInterfacciaUtente();
}

void TFrameNuoviOrdini::impostaFtpConsentito(bool consentito)
{
    m_ftpConsentito = consentito;
    // aggiornaPulsanti never touches this button, so its state changes only when this method is
    // called.
    abilita(BtnCaricaDaFtp, consentito, bool(uiHooks().importaDaFtp));
}

void TFrameNuoviOrdini::aggiornaPulsanti()
{
    const TSessionLib* s = SessionLib();
    const bool unCliente = s && !s->getCodiceCliente().isEmpty();
    BtnEliminaOrdini->setEnabled(haSelezione());
    BtnConfermaOrdini->setEnabled(haSelezione());
    // Shown only while edited orders wait to be sent, rather than being disabled.
    BtnApplicaModifiche->setVisible(modello->isOrdiniModificati());
    BtnCreaNuovoOrdine->setEnabled(unCliente);
    abilita(BtnImportaOrdini, unCliente, bool(uiHooks().importaDaFile));
    // Hidden, not disabled, for customers without the PrestaShop connector.
    BtnPrestaShopDownload->setVisible(clienteConPrestaShop(s));
}

void TFrameNuoviOrdini::BtnConfermaOrdiniClick()
{
    if (!haSelezione() || !modificheRisolte())
        return;
    CursoreOccupato cursore;
    // The selection is read once and kept, so the check after the move refers to the same orders.
    const std::vector<TBeanSpedizione*> ordini = modello->ordiniSelezionati();
    const EsitoAggiornamento esito = applicaMossa(ordini, MossaOrdine::Conferma);
    mostraEsito(esito);
    // A failed move, or no orders at all, leaves the selection, the print tab and the current tab
    // as they are.
    if (!esito.riuscito() || ordini.empty())
        return;
    modello->clearSelezione();
    // Both frameStampa and mainTabControl are checked for null before use.
    if (frameStampa) {
        frameStampa->EditCercaOrdini->clear();
        frameStampa->PulisciSelezioni();
    }
    m_contesto.AggiornaInterfacciaUtenteSenzaOrdiniAnnullatiECompletati();
    if (mainTabControl)
        mainTabControl->setCurrentIndex(1);
}

void TFrameNuoviOrdini::BtnPrestaShopDownloadClick()
{
    TManager* manager = Manager();
    if (!manager || !modificheRisolte())
        return;
    CursoreOccupato cursore;
    // Disabled for the duration of the call and enabled again on either outcome.
    BtnPrestaShopDownload->setEnabled(false);
    Log(QStringLiteral("Caricamento ordini da PrestaShop... "));
    m_contesto.SetStatusBar(QStringLiteral("Download ordini da PrestaShop..."));
    const TMxEsito esito = manager->AggiornaOrdiniDaPrestaShop();
    if (esito.isOk) {
        modello->clearSelezione();
        // Only a successful download clears the selection and reloads. On failure, the list stays
        // as it was and only the error is shown.
        m_contesto.AggiornaInterfacciaUtenteSenzaOrdiniAnnullatiECompletati();
    } else {
        interazione().showMessage(esito.ResError);
    }
    BtnPrestaShopDownload->setEnabled(true);
    Log(QStringLiteral("Caricamento ordini da PrestaShop terminato."));
}

void TFrameNuoviOrdini::BtnCaricaDaFtpClick()
{
    if (!uiHooks().importaDaFtp) {
        interazione().showMessage(messaggioNonDisponibile());
        return;
    }
    if (!modificheRisolte())
        return;
    CursoreOccupato cursore;
    m_contesto.SetStatusBar(QStringLiteral("Importazione in corso..."));
    const TMxEsito esito = uiHooks().importaDaFtp();
    // Reloads before the outcome is examined, so the list is refreshed even when the import
    // reports an error.
    m_contesto.AggiornaInterfacciaUtenteSenzaOrdiniAnnullatiECompletati();
    if (esito.isOk)
        m_contesto.SetStatusBar(QStringLiteral("Importazione completata."));
    // Files left for the next run are named whatever the outcome.
    const QString rimandati = esito.ResWarning.trimmed();
    // With error "E" and warning " F ", the message is "E", a newline, then "F". On success with
    // an empty warning, only the status bar changes.
    if (!esito.isOk)
        interazione().showMessage(rimandati.isEmpty() ? esito.ResError : esito.ResError.trimmed() + QStringLiteral("\n") + rimandati);
    else if (!rimandati.isEmpty())
        interazione().showMessage(QStringLiteral("Importazione completata.\n") + rimandati);
}

void TFrameNuoviOrdini::BtnImportaOrdiniClick()
{
    if (!uiHooks().importaDaFile) {
        interazione().showMessage(messaggioNonDisponibile());
        return;
    }
    if (!modificheRisolte())
        return;
    // The hook's result is not examined; the orders are reloaded whatever it did.
    uiHooks().importaDaFile(this);
    m_contesto.AggiornaInterfacciaUtenteSenzaOrdiniAnnullatiECompletati();
}

void TFrameNuoviOrdini::BtnCreaNuovoOrdineClick()
{
    MostraCreazioneNuovoOrdine(this, nullptr);
}
