/*
 * Shows one saved order in the shared order form, either read-only or editable. The constructor
 * adds a strip of four fixed fields above the base form and fills every field from the order
 * through AggiornaDettaglioOrdine and BeanToForm. It then sets what may be edited, applies the SDA
 * field sizes and calls memorizzaValori last. salva builds a modified order by comparing the
 * form's data with the original, verifies it and saves it under a busy cursor, and may also print
 * the label. It then closes the form and asks the main window to refresh. The form holds only a
 * reference to the order, so the form must close before any reload.
 */
#include "ui/dettaglioordineform.h"

#include "ordini/stampaetichette.h"
#include "foundation/cvllogger.h"
#include "foundation/formato.h"
#include "ordini/verificaspedizione.h"
#include "session/sessionlib.h"
#include "ui/campodecimale.h"
#include "ui/campiordine.h"
#include "ui/interazione.h"
#include "ui/pannelloindirizzo.h"
#include "ui/stile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>

using namespace CampiOrdine;

namespace {

// Returns an empty string when there is no session. rubricaDisponibile treats that empty result as
// "no address book".
QString codiceClienteSessione()
{
    const TSessionLib* s = SessionLib();
    return s ? s->getCodiceCliente() : QString();
}

} // namespace

TDettaglioOrdineForm::TDettaglioOrdineForm(const TBeanSpedizione& ordine, bool isReadOnly, QWidget* parent)
    : TOrdineForm(QStringLiteral("DettaglioOrdineForm"), QStringLiteral("Ragione sociale"), parent), m_ordine(ordine),
      m_isReadOnly(isReadOnly)
{
    setObjectName(QStringLiteral("TDettaglioOrdineForm"));
    BtnSalva->setObjectName(QStringLiteral("BtnSalvaOrdine"));
    BtnSalvaEStampa->setObjectName(QStringLiteral("BtnSalvaOrdineEStampa"));
    auto* striscia = new QWidget(this);
    auto* ls = new QHBoxLayout(striscia);
    ls->setContentsMargins(0, 0, 0, 0);
    EditSpedizioneNumero = nuovoEdit(striscia, QStringLiteral("EditSpedizioneNumero"), 0);
    EditRiferimentoSpedizioneTravio = nuovoEdit(striscia, QStringLiteral("EditRiferimentoSpedizioneTravio"), 0);
    // Despite its name, this is a QLineEdit made by nuovoEdit. BeanToForm writes the date into it
    // as text.
    DateEditDataOrdine = nuovoEdit(striscia, QStringLiteral("DateEditDataOrdine"), 0);
    EditRifCorriere = nuovoEdit(striscia, QStringLiteral("EditRifCorriere"), 0);
    // Each caption is followed by its field with stretch 1, so the four fields share the strip's
    // spare width equally.
    for (auto [testo, w] : {std::pair{"Spedizione N.", EditSpedizioneNumero},
                            std::pair{"Riferimento Travio", EditRiferimentoSpedizioneTravio},
                            std::pair{"Data", DateEditDataOrdine}, std::pair{"Rif. corriere", EditRifCorriere}}) {
        ls->addWidget(new QLabel(QString::fromUtf8(testo), striscia));
        ls->addWidget(w, 1);
    }
    aggiungiStriscia(striscia);
    // Fields are filled first, then their read-only state is set. The SDA sizing and
    // memorizzaValori come after both, so memorizzaValori sees the loaded order rather than empty
    // fields.
    AggiornaDettaglioOrdine();
    AggiornaInterfacciaUtente();
    // The same field sizes as the new-order form: the list always reads "SDA".
    if (ComboBoxCorriere->currentText() == QLatin1String("SDA"))
        ConfiguraInterfacciaPerCorriereSDA();
    memorizzaValori();
}

void TDettaglioOrdineForm::AggiornaDettaglioOrdine()
{
    Log(QStringLiteral("TDettaglioOrdineForm.AggiornaDettaglioOrdine - begin"));
    const auto& s = m_ordine.cvDbBeanSpedizione;
    // Example: the references "A12" and "Rossi" give "Modifica ordine A12 - Rossi". With only one
    // of them there is no " - ". With neither, the title keeps its trailing space.
    QString titolo = m_isReadOnly ? QStringLiteral("Dettaglio ordine ") : QStringLiteral("Modifica ordine ");
    if (!s.cvDbrif_ordine_cliente.isEmpty())
        titolo += s.cvDbrif_ordine_cliente;
    if (!s.cvDbrif_cliente.isEmpty())
        titolo += (s.cvDbrif_ordine_cliente.isEmpty() ? QString() : QStringLiteral(" - ")) + s.cvDbrif_cliente;
    setWindowTitle(titolo);
    // BeanToForm calls this again after impostaDati, so the service rules end up matching the
    // order's stored carrier whatever impostaDati changed.
    GestisciCompatibilitaServiziSupplemento(s.cvDbid_corriere);
    BeanToForm();
    Log(QStringLiteral("TDettaglioOrdineForm.AggiornaDettaglioOrdine - end"));
}

void TDettaglioOrdineForm::BeanToForm()
{
    const auto& s = m_ordine.cvDbBeanSpedizione;
    EditSpedizioneNumero->setText(QString::number(s.cvDbid_spedizione));
    EditRiferimentoSpedizioneTravio->setText(s.cvDbrif_azienda);
    // The stored value goes through CvlFormato::daGiorni to become a date, then is shown in the
    // system locale's short format.
    DateEditDataOrdine->setText(
        QLocale().toString(CvlFormato::daGiorni(s.cvDbdata_ordine), QLocale::ShortFormat));
    EditRifCorriere->setText(s.cvDbrif_corriere);
    impostaDati(datiDaOrdine(m_ordine));
    GestisciCompatibilitaServiziSupplemento(s.cvDbid_corriere);
}

// The four strip fields are always read-only. The panels, edits, combos and save buttons follow
// m_isReadOnly. The address-book buttons depend only on whether the session has a customer code,
// even in read-only mode.
void TDettaglioOrdineForm::AggiornaInterfacciaUtente()
{
    for (QLineEdit* e : {EditSpedizioneNumero, EditRiferimentoSpedizioneTravio, EditRifCorriere})
        SetReadOnly(e, true);
    DateEditDataOrdine->setReadOnly(true);
    Stile::applicaStile(DateEditDataOrdine, Stile::kEditReadOnly);
    BtnSalva->setVisible(!m_isReadOnly);
    BtnSalvaEStampa->setVisible(!m_isReadOnly);
    pannelloRitiro->setSolaLettura(m_isReadOnly);
    pannelloConsegna->setSolaLettura(m_isReadOnly);
    SetReadOnly(EditRiferimentoOrdineCliente, m_isReadOnly);
    SetReadOnly(EditRiferimentoSpedizioneCliente, m_isReadOnly);
    SetReadOnly(NumberBoxColli, m_isReadOnly);
    for (QLineEdit* n : std::initializer_list<QLineEdit*>{NumberBoxPeso, NumberBoxVolume, NumberBoxImportoContrassegno,
                                                          NumberBoxImportoAssicurazione})
        SetReadOnly(n, m_isReadOnly);
    SetComboboxReadOnly(ComboBoxContrassegno, m_isReadOnly);
    SetComboboxReadOnly(ComboBoxCorriere, m_isReadOnly);
    regolaContrassegno(m_isReadOnly);
    const bool rubrica = rubricaDisponibile();
    pannelloRitiro->BtnApriAddressBook->setEnabled(rubrica);
    pannelloConsegna->BtnApriAddressBook->setEnabled(rubrica);
    GestisciCompatibilitaServiziSupplemento(m_ordine.cvDbBeanSpedizione.cvDbid_corriere);
}

// Services are governed by the carrier stored in the order, not by the combo's current choice.
int TDettaglioOrdineForm::corriereRegolaServizi() const
{
    return m_ordine.cvDbBeanSpedizione.cvDbid_corriere;
}

// Maps the combo text to a carrier id: 1 for "SDA", 0 for anything else. It shows the services
// page at the combo's index, with -1 (no selection) clamped to 0. Going back to the order's own
// carrier reloads every field from the order, which overwrites edits made in between.
void TDettaglioOrdineForm::ComboBoxCorriereChange()
{
    Log(QStringLiteral("Cambio selezione ComboBoxCorriere"));
    const int selezionato = ComboBoxCorriere->currentText() == QLatin1String("SDA") ? 1 : 0;
    GestisciCompatibilitaServiziSupplemento(selezionato);
    PagineServizi->setCurrentIndex(std::max(0, ComboBoxCorriere->currentIndex()));
    if (selezionato == m_ordine.cvDbBeanSpedizione.cvDbid_corriere)
        BeanToForm();
    if (selezionato == 1)
        ConfiguraInterfacciaPerCorriereSDA();
}

// The base class handles the checkbox first. Ticking the fixed-day delivery box only ever moves
// the chosen date forward. The candidate is regolaGiornoStabilito applied to today + 2, and a date
// already later than it is kept.
void TDettaglioOrdineForm::servizioCambiato(int i)
{
    TOrdineForm::servizioCambiato(i);
    if (i == indiceCasella(TIdServizioSupplemento::GIORNSTAB) && CheckServizi[size_t(i)]->isChecked()) {
        const QDate d = regolaGiornoStabilito(QDate::currentDate().addDays(2), QDate::currentDate());
        if (d > DateEditGiornoStabilitoConsegna->date()) {
            // Blocks the date editor's signals so this automatic change is not handled as if the
            // operator had made it.
            const QSignalBlocker blocca(DateEditGiornoStabilitoConsegna);
            DateEditGiornoStabilitoConsegna->setDate(d);
        }
    }
}

void TDettaglioOrdineForm::ComboBoxContrassegnoChange()
{
    regolaContrassegno(m_isReadOnly);
}

bool TDettaglioOrdineForm::rubricaDisponibile() const
{
    return !codiceClienteSessione().isEmpty();
}

// Without a session, a static default-constructed TSessionLib is passed, so ordineModificatoDaDati
// always receives a reference.
std::unique_ptr<TBeanSpedizione> TDettaglioOrdineForm::FormToBean() const
{
    static const TSessionLib vuota;
    const TSessionLib* s = SessionLib();
    return ordineModificatoDaDati(datiForm(), m_ordine, s ? *s : vuota);
}

void TDettaglioOrdineForm::salva(bool stampa)
{
    Log(stampa ? QStringLiteral("Salva ordine e stampa") : QStringLiteral("Salva ordine"));
    const TSessionLib* s = SessionLib();
    // Without a session nothing happens and no message is shown.
    if (!s)
        return;
    if (!controllaCampi())
        return;
    const std::unique_ptr<TBeanSpedizione> ordine = FormToBean();
    const TMxEsito verifica = verificaDatiSpedizione(*ordine, stampa, !stampa, *s, chiedi());
    // On failure, the error is shown and focus moves to the field that ResError names.
    if (!verifica.isOk) {
        mostraErrore(verifica);
        focusSuErrore(verifica.ResError);
        return;
    }
    TMxEsito salvato;
    {
        // The busy cursor's scope ends before any error message is shown.
        CursoreOccupato cursore;
        salvato = SalvaOrdine(*ordine);
    }
    if (!salvato.isOk) {
        mostraErrore(salvato);
        return;
    }
    if (!stampa) {
        // The reload frees the order this form shows: the form closes at once.
        accept();
        // -1 asks for a refresh without naming a tab. After a print, kTabInvia is passed instead.
        aggiornaFinestraPrincipale(-1);
        return;
    }
    TMxEsito stampato;
    {
        CursoreOccupato cursore;
        stampato = stampaEtichetta(ordine->cvDbBeanSpedizione.cvDbid_spedizione);
    }
    // The order is already saved at this point. A print failure leaves the form open and skips the
    // main window's refresh.
    if (!stampato.isOk) {
        mostraErrore(stampato);
        return;
    }
    accept();
    aggiornaFinestraPrincipale(kTabInvia);
}

// Runs the form modally. The inner scope destroys the form before the closing log line.
void MostraDettaglioOrdine(QWidget* parent, const TBeanSpedizione& ordine, bool isReadOnly)
{
    Log(QStringLiteral("MostraDettaglioOrdine - begin"));
    {
        TDettaglioOrdineForm form(ordine, isReadOnly, parent);
        form.exec();
    }
    Log(QStringLiteral("MostraDettaglioOrdine - end"));
}
