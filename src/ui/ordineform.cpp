/*
 * Builds the order dialog shared by the order forms. It holds pickup and delivery address panels,
 * a shipment detail box, the carrier with its supplementary service boxes and fixed delivery day,
 * and two save buttons kept below a scroll area. Data moves between the widgets and a
 * DatiModuloOrdine through datiForm and impostaDati. memorizzaValori stores a baseline that
 * isModificato compares with when the dialog is cancelled. Ticking a service reruns the
 * compatibility rule that enables the other boxes, and once editing ends regolaGiornoStabilito
 * moves the fixed day to an allowed date. Saving goes through eseguiSalvataggio, which blocks
 * re-entry and calls the subclass's salva.
 */
#include "ui/ordineform.h"

#include "foundation/cvllogger.h"
#include "foundation/formato.h"
#include "session/sessionlib.h"
#include "ui/campiordine.h"
#include "ui/campodecimale.h"
#include "ui/comboeditcliente.h"
#include "ui/interazione.h"
#include "ui/mainform.h"
#include "ui/rubricaform.h"
#include "ui/schermo.h"
#include "ui/stile.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QCompleter>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

using namespace CampiOrdine;

namespace {

const CvBeanList<TCvDbBeanlocalita>& localitaSessione()
{
    // With no session, the catalogue gets a static empty list, so the reference returned stays
    // valid.
    static const CvBeanList<TCvDbBeanlocalita> nessuna;
    const TSessionLib* s = SessionLib();
    return s ? s->listDbBeanlocalita : nessuna;
}

} // namespace

TOrdineForm::TOrdineForm(const QString& nomeClasse, const QString& didascaliaNome, QWidget* parent)
    : QDialog(parent), m_nomeClasse(nomeClasse)
{
    setObjectName(nomeClasse);
    // The panels receive the catalogue by reference, so it is created first and held by the form.
    m_catalogo = std::make_unique<SuggerimentiIndirizzo::Catalogo>(localitaSessione());
    pannelloRitiro = new TPannelloIndirizzo(QStringLiteral("Ritiro"), QStringLiteral("Ritiro"), didascaliaNome,
                                            *m_catalogo, this);
    pannelloConsegna = new TPannelloIndirizzo(QStringLiteral("Consegna"), QStringLiteral("Consegna"), didascaliaNome,
                                              *m_catalogo, this);

    auto* dettaglio = new QGroupBox(QStringLiteral("Dettaglio Spedizione"), this);
    EditRiferimentoOrdineCliente = nuovoEdit(dettaglio, QStringLiteral("EditRiferimentoOrdineCliente"));
    EditRiferimentoSpedizioneCliente = nuovoEdit(dettaglio, QStringLiteral("EditRiferimentoSpedizioneCliente"));
    NumberBoxColli = new QSpinBox(dettaglio);
    NumberBoxColli->setObjectName(QStringLiteral("NumberBoxColli"));
    // Parcels range from 1 to 1000. With no step buttons the value can only be typed.
    NumberBoxColli->setRange(1, 1000);
    NumberBoxColli->setButtonSymbols(QAbstractSpinBox::NoButtons);
    NumberBoxColli->setAlignment(Qt::AlignRight);
    const CampiDecimaliOrdine& decimali = campiDecimaliOrdine();
    NumberBoxPeso = new TCampoDecimale(decimali.peso, QStringLiteral("NumberBoxPeso"), dettaglio);
    NumberBoxVolume = new TCampoDecimale(decimali.volume, QStringLiteral("NumberBoxVolume"), dettaglio);
    ComboBoxContrassegno = new QComboBox(dettaglio);
    ComboBoxContrassegno->setObjectName(QStringLiteral("ComboBoxContrassegno"));
    NumberBoxImportoContrassegno =
        new TCampoDecimale(decimali.importoContrassegno, QStringLiteral("NumberBoxImportoContrassegno"), dettaglio);
    NumberBoxImportoAssicurazione =
        new TCampoDecimale(decimali.importoAssicurazione, QStringLiteral("NumberBoxImportoAssicurazione"), dettaglio);
    for (TCampoDecimale* n : {NumberBoxPeso, NumberBoxVolume, NumberBoxImportoContrassegno, NumberBoxImportoAssicurazione})
        aspettoDisabilitato(n);
    auto* gd = new QGridLayout(dettaglio);
    // Each row puts a caption at column c and its field at c+1, two pairs per row. That is why
    // columns 1 and 3 get the extra width.
    auto riga = [&](int r, int c, const char* testo, QWidget* w) {
        gd->addWidget(new QLabel(QString::fromUtf8(testo), dettaglio), r, c);
        gd->addWidget(w, r, c + 1);
    };
    riga(0, 0, "Riferimento ordine", EditRiferimentoOrdineCliente);
    riga(0, 2, "Riferimento spedizione", EditRiferimentoSpedizioneCliente);
    riga(1, 0, "Colli", NumberBoxColli);
    riga(1, 2, "Peso (kg)", NumberBoxPeso);
    riga(2, 0, "Volume (mc)", NumberBoxVolume);
    riga(2, 2, "Contrassegno", ComboBoxContrassegno);
    riga(3, 0, "Importo contr.", NumberBoxImportoContrassegno);
    riga(3, 2, "Assicurazione", NumberBoxImportoAssicurazione);
    gd->setColumnStretch(1, 1);
    gd->setColumnStretch(3, 1);

    auto* servizi = new QGroupBox(QStringLiteral("Servizi Aggiuntivi"), this);
    ComboBoxCorriere = new QComboBox(servizi);
    ComboBoxCorriere->setObjectName(QStringLiteral("ComboBoxCorriere"));
    ComboBoxCorriere->addItem(QStringLiteral("SDA"));
    PagineServizi = new QStackedWidget(servizi);
    auto* pagina = new QWidget(PagineServizi);
    auto* gs = new QGridLayout(pagina);
    gs->setContentsMargins(0, 0, 0, 0);
    const auto& caselle = caselleServizi();
    for (size_t i = 0; i < caselle.size(); ++i) {
        CheckServizi[i] = new QCheckBox(QString::fromUtf8(caselle[i].didascalia), pagina);
        CheckServizi[i]->setObjectName(QStringLiteral("CheckServizio%1").arg(i));
        // The boxes fill columns of seven. For example, index 9 lands in row 2 of column 1 (9 % 7
        // = 2, 9 / 7 = 1).
        gs->addWidget(CheckServizi[i], int(i % 7), int(i / 7));
    }
    LabelConsegnaProgrammata = new QLabel(pagina);
    LabelConsegnaProgrammata->setObjectName(QStringLiteral("LabelConsegnaProgrammata"));
    DateEditGiornoStabilitoConsegna = new QDateEdit(pagina);
    DateEditGiornoStabilitoConsegna->setObjectName(QStringLiteral("DateEditGiornoStabilitoConsegna"));
    DateEditGiornoStabilitoConsegna->setCalendarPopup(true);
    DateEditGiornoStabilitoConsegna->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    ComboBoxConsegnaGiornoStabilitoMattinaPomeriggio = new QComboBox(pagina);
    ComboBoxConsegnaGiornoStabilitoMattinaPomeriggio->setObjectName(
        QStringLiteral("ComboBoxConsegnaGiornoStabilitoMattinaPomeriggio"));
    ComboBoxConsegnaGiornoStabilitoMattinaPomeriggio->addItems({QStringLiteral("Mattina"), QStringLiteral("Pomeriggio")});
    // The fixed-day controls take rows 7 and 8, below the seven-row columns of boxes, and span
    // both of the first two columns.
    gs->addWidget(LabelConsegnaProgrammata, 7, 0, 1, 2);
    auto* giorno = new QHBoxLayout;
    giorno->addWidget(DateEditGiornoStabilitoConsegna);
    giorno->addWidget(ComboBoxConsegnaGiornoStabilitoMattinaPomeriggio);
    giorno->addStretch(1);
    gs->addLayout(giorno, 8, 0, 1, 2);
    PagineServizi->addWidget(pagina);
    auto* ls = new QVBoxLayout(servizi);
    auto* corriere = new QHBoxLayout;
    corriere->addWidget(new QLabel(QStringLiteral("Corriere"), servizi));
    corriere->addWidget(ComboBoxCorriere, 1);
    ls->addLayout(corriere);
    ls->addWidget(PagineServizi);
    ls->addStretch(1);

    BtnSalva = new QPushButton(QStringLiteral("Salva"), this);
    BtnSalvaEStampa = new QPushButton(QStringLiteral("Salva e stampa"), this);
    // With autoDefault off, pressing Enter in a field does not trigger either save button.
    for (QPushButton* b : {BtnSalva, BtnSalvaEStampa})
        b->setAutoDefault(false);
    Stile::impostaRuolo(BtnSalvaEStampa, "comando");

    // The panels scroll inside the window and the two save buttons stay
    // below them, always in sight: the form fits any screen the shops have
    // (1280x720, 200% on 1920x1080). The sides go side by side only where
    // the width allows (disponi).
    auto* esterno = new QVBoxLayout(this);
    m_scorrimento = new QScrollArea(this);
    m_scorrimento->setObjectName(QStringLiteral("ScorrimentoModulo"));
    m_scorrimento->setWidgetResizable(true);
    m_scorrimento->setFrameShape(QFrame::NoFrame);
    auto* contenuto = new QWidget(m_scorrimento);
    m_layout = new QVBoxLayout(contenuto);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_lati = new QBoxLayout(QBoxLayout::LeftToRight);
    m_lati->addWidget(pannelloRitiro);
    m_lati->addWidget(pannelloConsegna);
    m_sotto = new QBoxLayout(QBoxLayout::LeftToRight);
    m_sotto->addWidget(dettaglio, 1);
    m_sotto->addWidget(servizi, 1);
    m_layout->addLayout(m_lati);
    m_layout->addLayout(m_sotto);
    m_layout->addStretch(1);
    m_scorrimento->setWidget(contenuto);
    auto* pulsanti = new QHBoxLayout;
    pulsanti->addStretch(1);
    pulsanti->addWidget(BtnSalva);
    pulsanti->addWidget(BtnSalvaEStampa);
    esterno->addWidget(m_scorrimento, 1);
    esterno->addLayout(pulsanti);

    inizializzaComboBoxContrassegno();
    // The scheduled-delivery text is set only when there is a session. All three fixed-day
    // controls start hidden until their service box is ticked.
    if (const TSessionLib* s = SessionLib())
        LabelConsegnaProgrammata->setText(testoConsegnaProgrammata(parametroConsegnaProgrammata(*s)));
    LabelConsegnaProgrammata->setVisible(false);
    DateEditGiornoStabilitoConsegna->setVisible(false);
    ComboBoxConsegnaGiornoStabilitoMattinaPomeriggio->setVisible(false);
    {
        // The first date is two days ahead. Signals are blocked so the date rule does not run
        // while the form is being built.
        const QSignalBlocker blocca(DateEditGiornoStabilitoConsegna);
        DateEditGiornoStabilitoConsegna->setDate(QDate::currentDate().addDays(2));
    }

    collegaPannello(pannelloRitiro, TipoRubrica::Mittenti, QStringLiteral("Ritiro"));
    collegaPannello(pannelloConsegna, TipoRubrica::Destinatari, QStringLiteral("Consegna"));
    connect(ComboBoxCorriere, &QComboBox::currentIndexChanged, this, [this] { ComboBoxCorriereChange(); });
    connect(ComboBoxContrassegno, &QComboBox::currentIndexChanged, this, [this] { ComboBoxContrassegnoChange(); });
    for (size_t i = 0; i < CheckServizi.size(); ++i)
        connect(CheckServizi[i], &QCheckBox::toggled, this, [this, i] { servizioCambiato(int(i)); });
    connect(DateEditGiornoStabilitoConsegna, &QDateEdit::dateChanged, this,
            &TOrdineForm::DateEditGiornoStabilitoConsegnaChange);
    // The date rule also runs when editing finishes or a calendar day is picked, because
    // dateChanged skips it while the box has focus.
    connect(DateEditGiornoStabilitoConsegna, &QDateEdit::editingFinished, this, &TOrdineForm::applicaRegolaData);
    connect(DateEditGiornoStabilitoConsegna->calendarWidget(), &QCalendarWidget::clicked, this,
            [this] { applicaRegolaData(); });
    connect(DateEditGiornoStabilitoConsegna->calendarWidget(), &QCalendarWidget::activated, this,
            [this] { applicaRegolaData(); });
    connect(BtnSalva, &QPushButton::clicked, this, [this] { eseguiSalvataggio(false); });
    connect(BtnSalvaEStampa, &QPushButton::clicked, this, [this] { eseguiSalvataggio(true); });
    dimensionaPerSchermo();
}

void TOrdineForm::dimensionaPerSchermo()
{
    // Wide enough for both sides next to each other where the screen allows,
    // never more than the screen's available area.
    setMinimumSize(480, 320);
    adattaAlloSchermo(*this, QSize(1240, 780));
}

void TOrdineForm::disponi()
{
    // Returns early until the layouts exist, since a resize can arrive before they are built.
    if (!m_lati || !m_scorrimento)
        return;
    const int larghezza = m_scorrimento->viewport()->width();
    // The panels go side by side when the viewport is at least their two minimum widths plus 24
    // pixels. For example, panels of 500 and 480 need 1004, so a 1000-pixel viewport stacks them.
    const int lati = pannelloRitiro->minimumSizeHint().width() + pannelloConsegna->minimumSizeHint().width() + 24;
    const auto direzioneLati = larghezza >= lati ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    // The direction is set only when it differs from the current one, not on every resize.
    if (m_lati->direction() != direzioneLati)
        m_lati->setDirection(direzioneLati);
    // This relies on the constructor's order: the detail box at index 0 and the services box at
    // index 1.
    QWidget* dettaglio = m_sotto->itemAt(0)->widget();
    QWidget* servizi = m_sotto->itemAt(1)->widget();
    const int sotto = dettaglio->minimumSizeHint().width() + servizi->minimumSizeHint().width() + 24;
    const auto direzioneSotto = larghezza >= sotto ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (m_sotto->direction() != direzioneSotto)
        m_sotto->setDirection(direzioneSotto);
}

void TOrdineForm::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    disponi();
}

TOrdineForm::~TOrdineForm() = default;

void TOrdineForm::collegaPannello(TPannelloIndirizzo* p, TipoRubrica tipo, const QString& lato)
{
    // The log prefix joins the class name, the button name, the address book's plural suffix and
    // "Click".
    const QString prefisso = m_nomeClasse + QStringLiteral(".BtnApriAddressBook")
        + QLatin1String(testiRubrica(tipo).suffissoPlurale) + QStringLiteral("Click");
    // Pressing Enter in the company name opens the address book filtered by the typed text and
    // always applies the choice, but only when the book is available.
    connect(p, &TPannelloIndirizzo::invioRagioneSociale, this, [this, p, tipo] {
        if (rubricaDisponibile())
            apriRubrica(p, tipo, p->EditRagioneSociale->text(), true);
    });
    connect(p->BtnApriAddressBook, &QToolButton::clicked, this, [this, p, tipo, prefisso] {
        Log(prefisso + QStringLiteral(" - begin"));
        {
            CursoreOccupato cursore;
            // The button opens the book unfiltered; applicaDaPulsanteRubrica decides whether the
            // choice is applied to the panel.
            apriRubrica(p, tipo, QString(), applicaDaPulsanteRubrica());
        }
        Log(prefisso + QStringLiteral(" - end"));
    });
    connect(p->BtnAggiornaMappa, &QToolButton::clicked, this, [this, p] { apriMappa(p); });
    connect(p->BtnSalvaAnagrafica, &QToolButton::clicked, this, [this, p, tipo] { salvaInRubrica(p, tipo); });
    Q_UNUSED(lato);
}

void TOrdineForm::aggiungiStriscia(QWidget* striscia)
{
    // Index 0 places the strip above the address panels, inside the scrolled content.
    m_layout->insertWidget(0, striscia);
}

void TOrdineForm::inizializzaComboBoxContrassegno()
{
    const QSignalBlocker blocca(ComboBoxContrassegno);
    ComboBoxContrassegno->clear();
    // Codes 0 to 6 are added in order, so each item's index equals its code. datiForm and
    // impostaDati rely on this, and index 0 is the choice regolaContrassegno treats as no cash on
    // delivery.
    for (int codice = 0; codice <= 6; ++codice)
        ComboBoxContrassegno->addItem(descrizioneTipoContrassegno(codice));
    ComboBoxContrassegno->setCurrentIndex(0);
}

void TOrdineForm::regolaContrassegno(bool solaLettura)
{
    // Any choice above 0 enables the amount, read-only if asked. Choice 0 sets the amount to zero
    // and disables it, so controllaCampi, which reads only enabled fields, skips it.
    if (ComboBoxContrassegno->currentIndex() > 0) {
        NumberBoxImportoContrassegno->setEnabled(true);
        SetReadOnly(NumberBoxImportoContrassegno, solaLettura);
    } else {
        NumberBoxImportoContrassegno->setValore(0);
        NumberBoxImportoContrassegno->setEnabled(false);
    }
}

void TOrdineForm::ComboBoxContrassegnoChange()
{
    regolaContrassegno(false);
}

DatiModuloOrdine TOrdineForm::datiForm() const
{
    DatiModuloOrdine d;
    d.ritiro = pannelloRitiro->valori();
    d.consegna = pannelloConsegna->valori();
    d.rifOrdine = EditRiferimentoOrdineCliente->text();
    d.rifSpedizione = EditRiferimentoSpedizioneCliente->text();
    d.colli = NumberBoxColli->value();
    d.peso = NumberBoxPeso->value();
    d.volume = NumberBoxVolume->value();
    d.contrassegno = ComboBoxContrassegno->currentIndex();
    d.importoContrassegno = NumberBoxImportoContrassegno->value();
    d.importoAssicurazione = NumberBoxImportoAssicurazione->value();
    // sda is true only when the carrier text is exactly "SDA".
    d.sda = ComboBoxCorriere->currentText() == QLatin1String("SDA");
    for (size_t i = 0; i < CheckServizi.size(); ++i)
        d.servizi[i] = CheckServizi[i]->isChecked();
    d.giornoStabilito = DateEditGiornoStabilitoConsegna->date();
    d.mattinaPomeriggio = ComboBoxConsegnaGiornoStabilitoMattinaPomeriggio->currentIndex();
    return d;
}

void TOrdineForm::impostaDati(const DatiModuloOrdine& d)
{
    pannelloRitiro->imposta(d.ritiro);
    pannelloConsegna->imposta(d.consegna);
    EditRiferimentoOrdineCliente->setText(d.rifOrdine);
    EditRiferimentoSpedizioneCliente->setText(d.rifSpedizione);
    NumberBoxColli->setValue(d.colli);
    NumberBoxPeso->setValore(d.peso);
    NumberBoxVolume->setValore(d.volume);
    {
        const QSignalBlocker blocca(ComboBoxContrassegno);
        // A code outside 0..6 falls back to 0. Signals are blocked so the change handler does not
        // run while data loads; prepara calls regolaContrassegno afterwards.
        ComboBoxContrassegno->setCurrentIndex(d.contrassegno >= 0 && d.contrassegno <= 6 ? d.contrassegno : 0);
    }
    NumberBoxImportoContrassegno->setValore(d.importoContrassegno);
    NumberBoxImportoAssicurazione->setValore(d.importoAssicurazione);
    {
        const QSignalBlocker blocca(ComboBoxCorriere);
        // The carrier goes back to the first item, SDA, the only one the constructor adds.
        ComboBoxCorriere->setCurrentIndex(0);
    }
    // The boxes change without their own rule; the compatibility rule runs after.
    for (size_t i = 0; i < CheckServizi.size(); ++i) {
        const QSignalBlocker blocca(CheckServizi[i]);
        CheckServizi[i]->setChecked(d.servizi[i]);
    }
    const int prog = indiceCasella(TIdServizioSupplemento::CONSPROG);
    const int giorno = indiceCasella(TIdServizioSupplemento::GIORNSTAB);
    LabelConsegnaProgrammata->setVisible(d.servizi[size_t(prog)]);
    // m_regolaData is off while the fixed-day controls are loaded, so applicaRegolaData does
    // nothing and a stored date is kept as stored.
    m_regolaData = false;
    const bool stabilito = d.servizi[size_t(giorno)];
    DateEditGiornoStabilitoConsegna->setVisible(stabilito);
    ComboBoxConsegnaGiornoStabilitoMattinaPomeriggio->setVisible(stabilito);
    if (stabilito && d.giornoStabilito.isValid()) {
        // Any value other than 1 selects the morning, index 0.
        ComboBoxConsegnaGiornoStabilitoMattinaPomeriggio->setCurrentIndex(d.mattinaPomeriggio == 1 ? 1 : 0);
        const QSignalBlocker blocca(DateEditGiornoStabilitoConsegna);
        DateEditGiornoStabilitoConsegna->setDate(d.giornoStabilito);
    }
    m_regolaData = true;
}

QCheckBox* TOrdineForm::casella(TIdServizioSupplemento servizio) const
{
    const int i = indiceCasella(servizio);
    // A negative index from indiceCasella means the service has no box, and null is returned.
    return i >= 0 ? CheckServizi[size_t(i)] : nullptr;
}

void TOrdineForm::GestisciCompatibilitaServiziSupplemento(int idCorriere)
{
    Log(m_nomeClasse + QStringLiteral(".GestisciCompatibilitaServiziSupplemento - begin"));
    SpunteServizi spunte{};
    for (size_t i = 0; i < CheckServizi.size(); ++i)
        spunte[i] = CheckServizi[i]->isChecked();
    // The same SDA test as corriereRegolaServizi: 1 for SDA, otherwise 0.
    const int selezionato = ComboBoxCorriere->currentText() == QLatin1String("SDA") ? 1 : 0;
    const SpunteServizi abilitate = caselleAbilitate(spunte, idCorriere, selezionato);
    for (size_t i = 0; i < CheckServizi.size(); ++i)
        CheckServizi[i]->setEnabled(abilitate[i] && !isSolaLettura());
    SetDateEditReadOnly(DateEditGiornoStabilitoConsegna, isSolaLettura());
    SetComboboxReadOnly(ComboBoxConsegnaGiornoStabilitoMattinaPomeriggio, isSolaLettura());
    Log(m_nomeClasse + QStringLiteral(".GestisciCompatibilitaServiziSupplemento - end"));
}

int TOrdineForm::corriereRegolaServizi() const
{
    return ComboBoxCorriere->currentText() == QLatin1String("SDA") ? 1 : 0;
}

void TOrdineForm::ConfiguraInterfacciaPerCorriereSDA()
{
    pannelloRitiro->configuraSda();
    pannelloConsegna->configuraSda();
}

void TOrdineForm::ComboBoxCorriereChange()
{
    Log(QStringLiteral("Cambio selezione ComboBoxCorriere"));
    GestisciCompatibilitaServiziSupplemento(corriereRegolaServizi());
    // currentIndex is -1 when the combo is empty, so it is clamped to the first page, 0.
    PagineServizi->setCurrentIndex(std::max(0, ComboBoxCorriere->currentIndex()));
    if (ComboBoxCorriere->currentText() == QLatin1String("SDA"))
        ConfiguraInterfacciaPerCorriereSDA();
}

void TOrdineForm::servizioCambiato(int i)
{
    GestisciCompatibilitaServiziSupplemento(corriereRegolaServizi());
    // Only the boxes for scheduled delivery and fixed day change what else is visible; every box
    // reruns the compatibility rule above.
    if (i == indiceCasella(TIdServizioSupplemento::CONSPROG))
        LabelConsegnaProgrammata->setVisible(CheckServizi[size_t(i)]->isChecked());
    if (i == indiceCasella(TIdServizioSupplemento::GIORNSTAB)) {
        const bool visibile = CheckServizi[size_t(i)]->isChecked();
        DateEditGiornoStabilitoConsegna->setVisible(visibile);
        ComboBoxConsegnaGiornoStabilitoMattinaPomeriggio->setVisible(visibile);
    }
}

void TOrdineForm::DateEditGiornoStabilitoConsegnaChange()
{
    // While the operator types digit by digit, the in-between dates stay as
    // typed: the rule waits until the box is left.
    if (DateEditGiornoStabilitoConsegna->hasFocus())
        return;
    applicaRegolaData();
}

void TOrdineForm::applicaRegolaData()
{
    // The flag is off only while impostaDati loads data.
    if (!m_regolaData)
        return;
    // When the date is already allowed, nothing changes. Otherwise the new date is set with
    // signals blocked, so dateChanged does not call this method again.
    const QDate regolata = regolaGiornoStabilito(DateEditGiornoStabilitoConsegna->date(), QDate::currentDate());
    if (regolata == DateEditGiornoStabilitoConsegna->date())
        return;
    const QSignalBlocker blocca(DateEditGiornoStabilitoConsegna);
    DateEditGiornoStabilitoConsegna->setDate(regolata);
}

bool TOrdineForm::isModificato() const
{
    // A read-only form never counts as modified, so closing it asks nothing.
    return !isSolaLettura() && !(datiForm() == m_valoriIniziali);
}

void TOrdineForm::memorizzaValori()
{
    m_valoriIniziali = datiForm();
}

void TOrdineForm::reject()
{
    // Esc and closing the window both reach reject. With changes pending, the operator is asked to
    // confirm, and answering no keeps the dialog open.
    if (isModificato() && !interazione().chiediConferma(QStringLiteral("Chiudere senza salvare le modifiche?")))
        return;
    QDialog::reject();
}

void TOrdineForm::portaFocus(QWidget* campo)
{
    if (!campo)
        return;
    // The box of another field keeps no selection that a key would overwrite.
    if (auto* prima = qobject_cast<QLineEdit*>(QApplication::focusWidget()); prima && prima != campo)
        prima->deselect();
    // For an editable combo, the focus goes to its line edit so the text can be selected.
    if (auto* combo = qobject_cast<QComboBox*>(campo); combo && combo->lineEdit())
        campo = combo->lineEdit();
    // The field is scrolled into view first, because it may lie outside the scroll area's
    // viewport.
    m_scorrimento->ensureWidgetVisible(campo);
    campo->setFocus(Qt::OtherFocusReason);
    if (auto* e = qobject_cast<QLineEdit*>(campo))
        e->selectAll();
}

bool TOrdineForm::controllaCampi()
{
    // A day the operator typed and confirmed without leaving the box; a day
    // stored with the order and left alone is kept as it is.
    if (DateEditGiornoStabilitoConsegna->date() != m_valoriIniziali.giornoStabilito)
        applicaRegolaData();
    // The first failure wins: the decimal fields in order, then the pickup and delivery lengths,
    // then the two references. Only that one message is shown.
    QString messaggio;
    QWidget* campo = nullptr;
    for (TCampoDecimale* n : {NumberBoxPeso, NumberBoxVolume, NumberBoxImportoContrassegno, NumberBoxImportoAssicurazione}) {
        double v = 0;
        // Disabled fields are skipped, such as the amount when there is no cash on delivery.
        if (n->isEnabled() && !n->leggi(v, messaggio)) {
            n->segnala();
            campo = n;
            break;
        }
    }
    if (!campo)
        campo = pannelloRitiro->campoTroppoLungo(messaggio);
    if (!campo)
        campo = pannelloConsegna->campoTroppoLungo(messaggio);
    for (auto [e, didascalia] : {std::pair{EditRiferimentoOrdineCliente, "Riferimento ordine"},
                                 std::pair{EditRiferimentoSpedizioneCliente, "Riferimento spedizione"}})
        if (!campo && e->text().size() > kLunghezzaRiferimento) {
            messaggio = messaggioLunghezza(QString::fromUtf8(didascalia), int(e->text().size()), kLunghezzaRiferimento);
            campo = e;
        }
    if (!campo)
        return true;
    interazione().showMessage(messaggio);
    portaFocus(campo);
    return false;
}

void TOrdineForm::focusSuErrore(const QString& messaggi)
{
    // The first message names the field; the lookup checks name a side.
    const QString primo = messaggi.section(QLatin1Char('\n'), 0, 0).trimmed();
    // If "mittente" or "ritiro" appears anywhere in the first line, the pickup panel is chosen;
    // any other message goes to the delivery panel.
    const bool ritiro = primo.contains(QLatin1String("mittente")) || primo.contains(QLatin1String("ritiro"));
    TPannelloIndirizzo* p = ritiro ? pannelloRitiro : pannelloConsegna;
    QWidget* campo = nullptr;
    if (primo.startsWith(QLatin1String("Nome ")))
        campo = p->EditRagioneSociale;
    else if (primo.startsWith(QLatin1String("Indirizzo ")))
        campo = p->EditIndirizzo1;
    else if (primo.startsWith(QLatin1String("CAP ")))
        campo = p->ComboEditCap;
    else if (primo.startsWith(QLatin1String("Città ")))
        campo = p->ComboEditCitta;
    else if (primo.startsWith(QLatin1String("Provincia ")))
        campo = p->ComboEditProvincia;
    else if (primo.startsWith(QLatin1String("Nazione ")))
        campo = p->ComboEditNazione;
    else if (primo.startsWith(QLatin1String("Riferimento spedizione")))
        campo = EditRiferimentoSpedizioneCliente;
    else if (primo.startsWith(QLatin1String("Numero colli")) || primo.startsWith(QLatin1String("Servizio raccomandata")))
        campo = NumberBoxColli;
    else if (primo.startsWith(QLatin1String("Peso")))
        campo = NumberBoxPeso;
    else if (primo.startsWith(QLatin1String("Importo contrassegno")))
        campo = NumberBoxImportoContrassegno;
    // When no prefix matches, campo stays null and portaFocus does nothing.
    portaFocus(campo);
}

void TOrdineForm::apriRubrica(TPannelloIndirizzo* p, TipoRubrica tipo, const QString& testo, bool applica)
{
    const std::optional<VoceRubrica> scelta = MostraAddressBook(this, tipo, testo);
    // If the book is cancelled or applica is false, the panel is left unchanged.
    if (scelta && applica) {
        Log(m_nomeClasse + QStringLiteral(".BeanToForm - begin"));
        p->imposta(scelta->campi);
        Log(m_nomeClasse + QStringLiteral(".BeanToForm - end"));
    }
}

void TOrdineForm::salvaInRubrica(TPannelloIndirizzo* p, TipoRubrica tipo)
{
    VoceRubrica voce;
    voce.campi = latoPerRubrica(p->valori());
    // The panel is updated only when the contact sheet returns a saved entry.
    if (const std::optional<VoceRubrica> salvata = MostraAnagrafica(this, tipo, voce, false))
        p->imposta(salvata->campi);
}

void TOrdineForm::apriMappa(const TPannelloIndirizzo* p)
{
    const LatoIndirizzo v = p->valori();
    // Builds a map link from the address lines, postcode, city and province, and opens it.
    interazione().apriDocumento(SuggerimentiIndirizzo::urlMappa(
        SuggerimentiIndirizzo::testoMappa(v.indirizzo1, v.indirizzo2, v.cap, v.citta, v.provincia)));
}

void TOrdineForm::eseguiSalvataggio(bool stampa)
{
    // A second request that arrives while salva is still running is ignored; the two buttons are
    // also disabled until it returns.
    if (m_salvataggioInCorso)
        return;
    m_salvataggioInCorso = true;
    BtnSalva->setEnabled(false);
    BtnSalvaEStampa->setEnabled(false);
    salva(stampa);
    BtnSalva->setEnabled(true);
    BtnSalvaEStampa->setEnabled(true);
    m_salvataggioInCorso = false;
}

void TOrdineForm::aggiornaFinestraPrincipale(int tab)
{
    TMainForm* mf = TMainForm::istanza();
    if (!mf)
        return;
    // Reloads everything except cancelled and completed orders, then switches tab. A negative tab
    // keeps the current one.
    mf->AggiornaInterfacciaUtenteSenzaOrdiniAnnullatiECompletati();
    if (tab >= 0)
        mf->TabControlMain->setCurrentIndex(tab);
}

void TOrdineForm::mostraErrore(const TMxEsito& esito)
{
    // An empty error text shows nothing.
    if (!esito.ResError.isEmpty())
        interazione().showMessage(esito.ResError);
}
