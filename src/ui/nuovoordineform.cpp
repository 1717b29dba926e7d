/*
 * Creates a new order from a dialog. prepara fills the form from a given order, or with SDA and
 * the default sender. It then stores the starting values, so closing later can tell whether
 * anything changed. On save, salva checks the fields, builds the order through FormToBean and runs
 * the shipment check. It then settles pending grid edits in the main window, inserts the order
 * and, if asked, prints its labels. Last it refreshes the main window on the matching tab.
 * MostraCreazioneNuovoOrdine runs this sequence as a modal dialog.
 */
#include "ui/nuovoordineform.h"

#include "ordini/stampaetichette.h"
#include "foundation/cvllogger.h"
#include "ordini/verificaspedizione.h"
#include "session/sessionlib.h"
#include "ui/campodecimale.h"
#include "ui/campiordine.h"
#include "ui/interazione.h"
#include "ui/mainform.h"

#include <QComboBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>

using namespace CampiOrdine;

TCreazioneNuovoOrdineForm::TCreazioneNuovoOrdineForm(QWidget* parent)
    : TOrdineForm(QStringLiteral("TCreazioneNuovoOrdineForm"), QStringLiteral("Ragione Sociale"), parent)
{
    setWindowTitle(QStringLiteral("Crea nuovo ordine"));
    // The form starts at one parcel, the lowest value the base form's spin box allows. The weight
    // takes the default held by an empty DatiModuloOrdine.
    NumberBoxColli->setValue(1);
    NumberBoxPeso->setValore(DatiModuloOrdine{}.peso);
    BtnSalva->setObjectName(QStringLiteral("BtnSalvaNuovoOrdine"));
    BtnSalvaEStampa->setObjectName(QStringLiteral("BtnSalvaEStampa"));
}

void TCreazioneNuovoOrdineForm::prepara(const TBeanSpedizione* base)
{
    if (base) {
        DatiModuloOrdine dati = datiDaOrdine(*base);
        // A fixed delivery day already past (or too near) is not carried into
        // the copy as it was: it moves to the first allowed day, and the
        // operator is told.
        const int giorno = indiceCasella(TIdServizioSupplemento::GIORNSTAB);
        // The date is checked only when the fixed-day service box is ticked and the order brought
        // a valid date. Otherwise the date is copied unchanged.
        if (dati.servizi[size_t(giorno)] && dati.giornoStabilito.isValid()) {
            const QDate ammesso = regolaGiornoStabilito(dati.giornoStabilito, QDate::currentDate());
            // regolaGiornoStabilito returns the same date when it is still allowed. A different
            // value means the day was moved, and only then is the notice prepared.
            if (ammesso != dati.giornoStabilito) {
                m_avvisoGiorno = QStringLiteral("Il giorno stabilito di consegna dell'ordine copiato (%1) non è più "
                                                "ammesso: è stato spostato al primo giorno possibile, %2.")
                                     .arg(dati.giornoStabilito.toString(QStringLiteral("dd/MM/yyyy")),
                                          ammesso.toString(QStringLiteral("dd/MM/yyyy")));
                dati.giornoStabilito = ammesso;
            }
        }
        impostaDati(dati);
    } else {
        // Blocking the signal keeps ComboBoxCorriereChange from running now; the compatibility
        // rule and the SDA setup run once, below.
        const QSignalBlocker blocca(ComboBoxCorriere);
        ComboBoxCorriere->setCurrentIndex(ComboBoxCorriere->findText(QStringLiteral("SDA")));
        CaricaAnagraficaMittenteDiDefault();
    }
    // The order matters. First the services are enabled for the carrier, then the SDA panels are
    // set up, then the cash-on-delivery amount is enabled or cleared. Only after that does
    // memorizzaValori take the baseline, so these adjustments don't count as operator changes.
    GestisciCompatibilitaServiziSupplemento(corriereRegolaServizi());
    ConfiguraInterfacciaPerCorriereSDA();
    regolaContrassegno(false);
    memorizzaValori();
    // The notice about a moved day comes after the baseline is stored. MostraCreazioneNuovoOrdine
    // calls prepara before exec, so the notice appears before the dialog.
    if (!m_avvisoGiorno.isEmpty())
        interazione().showMessage(m_avvisoGiorno);
}

void TCreazioneNuovoOrdineForm::CaricaAnagraficaMittenteDiDefault()
{
    const TSessionLib* s = SessionLib();
    if (!s)
        return;
    std::optional<LatoIndirizzo> mittente;
    // A failure is shown to the operator. A success with no default sender leaves the pickup panel
    // as it was.
    const TMxEsito esito = ::CaricaAnagraficaMittenteDiDefault(*s, mittente);
    if (!esito.isOk)
        mostraErrore(esito);
    else if (mittente)
        pannelloRitiro->imposta(*mittente);
}

std::unique_ptr<TBeanSpedizione> TCreazioneNuovoOrdineForm::FormToBean(QString& errore) const
{
    const TSessionLib* s = SessionLib();
    // With no session, FormToBean returns null and fills errore; salva shows that text and keeps
    // the dialog open.
    if (!s) {
        errore = QStringLiteral("Cliente non definito");
        return nullptr;
    }
    return ordineNuovoDaDati(datiForm(), *s, errore);
}

void TCreazioneNuovoOrdineForm::salva(bool stampa)
{
    if (!controllaCampi())
        return;
    QString errore;
    const std::unique_ptr<TBeanSpedizione> ordine = FormToBean(errore);
    if (!ordine) {
        interazione().showMessage(errore);
        return;
    }
    // If the check fails, its message is shown and focusSuErrore moves the focus to the field
    // named in the first line.
    const TMxEsito verifica = verificaDatiSpedizione(*ordine, stampa, false, *SessionLib(), chiedi());
    if (!verifica.isOk) {
        mostraErrore(verifica);
        focusSuErrore(verifica.ResError);
        return;
    }
    // The reload after the insert would drop the grid edits not yet applied:
    // the same question as every other command that reloads.
    if (TMainForm* mf = TMainForm::istanza(); mf && !mf->RisolviModifichePendenti())
        return;
    // The braces limit the busy cursor to the insert call alone, so it is gone before any message
    // box appears.
    TMxEsito creato;
    {
        CursoreOccupato cursore;
        creato = CreaNuovoOrdine(*ordine);
    }
    if (!creato.isOk) {
        mostraErrore(creato);
        return;
    }
    // The label is printed for the id the insert returned in ResInteger. A print failure is shown,
    // but the order stays created, and the main window moves to the send tab instead of the
    // new-orders tab.
    if (stampa) {
        TMxEsito stampato;
        {
            CursoreOccupato cursore;
            stampato = stampaEtichetta(creato.ResInteger);
        }
        if (!stampato.isOk)
            mostraErrore(stampato);
        aggiornaFinestraPrincipale(kTabInvia);
    } else {
        aggiornaFinestraPrincipale(kTabNuoviOrdini);
    }
    // The dialog closes only here. Every earlier return leaves it open so the operator can correct
    // the data.
    accept();
}

void MostraCreazioneNuovoOrdine(QWidget* parent, const TBeanSpedizione* base)
{
    TCreazioneNuovoOrdineForm form(parent);
    form.prepara(base);
    form.exec();
}
