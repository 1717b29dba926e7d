/*
 * Records a tracking event typed by hand on one shipment. The reference is read-only, the date and
 * time start at the current moment, the state is one of two entries, and the hub and signature are
 * free text. Salva stays disabled until a state is chosen. BtnSalvaClick passes the fields, the
 * session and an OperatoreFinestra to registraEventoTracking and shows the outcome. Only when that
 * outcome asks for the completed tracking to be reloaded does it drop the shipment, refresh the
 * tracking context and close. FormToBeans and SalvaEventiTracking offer the same creation and
 * saving as two separate steps.
 */
#include "ui/aggiungieventotrackingform.h"

#include "session/sessionlib.h"
#include "tracking/eventitracking.h"
#include "ui/frametracking.h"
#include "ui/operatorefinestra.h"
#include "ui/stile.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

TFormAggiungiEventoTracking::TFormAggiungiEventoTracking(TBeanSpedizione& spedizione, ContestoTracking& contesto,
                                                         QWidget* parent)
    : QDialog(parent), beanSpedizione(&spedizione), m_contesto(contesto)
{
    setObjectName(QStringLiteral("FormAggiungiEventoTracking"));
    setWindowTitle(QStringLiteral("Aggiungi evento tracking"));
    EditRiferimento = new QLineEdit(spedizione.cvDbBeanSpedizione.cvDbrif_azienda, this);
    EditRiferimento->setObjectName(QStringLiteral("EditRiferimento"));
    EditRiferimento->setReadOnly(true);
    Stile::applicaStile(EditRiferimento, Stile::kEditReadOnly);
    const QDateTime adesso = QDateTime::currentDateTime();
    DateEditData = new QDateEdit(adesso.date(), this);
    DateEditData->setObjectName(QStringLiteral("DateEditData"));
    DateEditData->setCalendarPopup(true);
    DateEditData->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    TimeEditOra = new QTimeEdit(adesso.time(), this);
    TimeEditOra->setObjectName(QStringLiteral("TimeEditOra"));
    TimeEditOra->setDisplayFormat(QStringLiteral("HH:mm"));
    ComboBoxStatoTracking = new QComboBox(this);
    ComboBoxStatoTracking->setObjectName(QStringLiteral("ComboBoxStatoTracking"));
    ComboBoxStatoTracking->addItems({QStringLiteral("In transito"), QStringLiteral("Consegnata")});
    // Index -1 leaves no state chosen, so the operator has to pick one. The connection below
    // enables Salva only from index 0 up.
    ComboBoxStatoTracking->setCurrentIndex(-1);
    EditHub = new QLineEdit(this);
    EditHub->setObjectName(QStringLiteral("EditHub"));
    // The hub and signature are cut at 100 characters while typing.
    EditHub->setMaxLength(100);
    EditFirma = new QLineEdit(this);
    EditFirma->setObjectName(QStringLiteral("EditFirma"));
    EditFirma->setMaxLength(100);
    BtnAnnulla = new QPushButton(QStringLiteral("Annulla"), this);
    BtnAnnulla->setObjectName(QStringLiteral("BtnAnnulla"));
    // Neither button is auto-default, so Enter in a field presses neither Annulla nor Salva.
    BtnAnnulla->setAutoDefault(false);
    BtnSalva = new QPushButton(QStringLiteral("Salva"), this);
    BtnSalva->setObjectName(QStringLiteral("BtnSalva"));
    BtnSalva->setAutoDefault(false);
    BtnSalva->setEnabled(false);

    auto* campi = new QFormLayout;
    campi->addRow(QStringLiteral("Riferimento:"), EditRiferimento);
    campi->addRow(QStringLiteral("Data"), DateEditData);
    campi->addRow(QStringLiteral("Ora"), TimeEditOra);
    campi->addRow(QStringLiteral("Stato tracking"), ComboBoxStatoTracking);
    campi->addRow(QStringLiteral("Hub"), EditHub);
    campi->addRow(QStringLiteral("Firma"), EditFirma);
    auto* pulsanti = new QHBoxLayout;
    pulsanti->addStretch(1);
    pulsanti->addWidget(BtnAnnulla);
    pulsanti->addWidget(BtnSalva);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(campi);
    layout->addLayout(pulsanti);
    setMinimumWidth(380);

    // Either entry enables Salva, and losing the selection disables it again.
    connect(ComboBoxStatoTracking, &QComboBox::currentIndexChanged, this,
            [this](int indice) { BtnSalva->setEnabled(indice >= 0); });
    connect(BtnAnnulla, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtnSalva, &QPushButton::clicked, this, &TFormAggiungiEventoTracking::BtnSalvaClick);
}

CvBeanList<TCvDbBeantracking_avanzamento> TFormAggiungiEventoTracking::FormToBeans() const
{
    const TSessionLib* s = SessionLib();
    // Index 1 ("Consegnata") maps to Consegnata, and every other index, -1 included, maps to
    // InTransito. Called with no state chosen, this builds in-transit events.
    const StatoEventoTracking stato = ComboBoxStatoTracking->currentIndex() == 1 ? StatoEventoTracking::Consegnata
                                                                                 : StatoEventoTracking::InTransito;
    // The event time joins the edited date and time. The username is empty without a session, and
    // the creation time is the moment of the call.
    return creaEventiTracking(*beanSpedizione, QDateTime(DateEditData->date(), TimeEditOra->time()), stato,
                              EditHub->text(), EditFirma->text(), s ? s->BeanAutenticazione.username : QString(),
                              QDateTime::currentDateTime());
}

TMxEsito TFormAggiungiEventoTracking::SalvaEventiTracking(CvBeanList<TCvDbBeantracking_avanzamento>& list) const
{
    // The global qualifier calls the free function of the same name. Without it, the call would
    // resolve to this member and recurse.
    return ::SalvaEventiTracking(list);
}

void TFormAggiungiEventoTracking::BtnSalvaClick()
{
    const TSessionLib* s = SessionLib();
    // With no session or no chosen state, nothing is saved and the dialog stays open.
    if (!s || ComboBoxStatoTracking->currentIndex() < 0)
        return;
    const StatoEventoTracking stato =
        ComboBoxStatoTracking->currentIndex() == 1 ? StatoEventoTracking::Consegnata : StatoEventoTracking::InTransito;
    OperatoreFinestra operatore;
    const EsitoComando esito =
        registraEventoTracking(*beanSpedizione, QDateTime(DateEditData->date(), TimeEditOra->time()), stato,
                               EditHub->text(), EditFirma->text(), *s, operatore);
    mostraEsitoComando(esito);
    // Any other outcome leaves the dialog open with its fields as typed after the message, so the
    // operator can correct them and save again.
    if (!esito.daRicaricare(EsitoComando::TrackingCompletati))
        return;
    // The reload destroys the shipment this form was opened on.
    beanSpedizione = nullptr;
    // After this call beanSpedizione must not be used, which is why it is cleared first.
    m_contesto.AggiornaInterfacciaUtenteSoloPerOrdiniCompletatiConDatiTracking();
    accept();
}

void MostraAggiungiEventoTracking(QWidget* parent, TBeanSpedizione& spedizione, ContestoTracking& contesto)
{
    // The shipment and the context are held by reference and pointer, so both must outlive exec.
    TFormAggiungiEventoTracking form(spedizione, contesto, parent);
    form.exec();
}
