#include "ui/ordineform.h"

#include "ordini/stampaetichette.h"
#include "foundation/cvllogger.h"
#include "foundation/formato.h"
#include "session/sessionlib.h"
#include "ui/campodecimale.h"
#include "ui/comboeditcliente.h"
#include "ui/interazione.h"
#include "ordini/verificaspedizione.h"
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

namespace {

constexpr int kTabNuoviOrdini = 0;
constexpr int kTabInvia = 2;
constexpr int kLunghezzaMassima = 255;

const CvBeanList<TCvDbBeanlocalita>& localitaSessione()
{
    static const CvBeanList<TCvDbBeanlocalita> nessuna;
    const TSessionLib* s = SessionLib();
    return s ? s->listDbBeanlocalita : nessuna;
}

QString codiceClienteSessione()
{
    const TSessionLib* s = SessionLib();
    return s ? s->getCodiceCliente() : QString();
}

// The read-only operations: a false flag makes the control usable again
// but keeps its style.
void SetReadOnly(QLineEdit* e, bool solaLettura)
{
    e->setReadOnly(solaLettura);
    if (solaLettura)
        Stile::applicaStile(e, Stile::kEditReadOnly);
}

void SetReadOnly(QAbstractSpinBox* b, bool solaLettura)
{
    b->setReadOnly(solaLettura);
    if (solaLettura)
        Stile::applicaStile(b, Stile::kEditReadOnly);
}

void SetComboboxReadOnly(QComboBox* c, bool solaLettura)
{
    c->setEnabled(!solaLettura);
    if (solaLettura)
        Stile::applicaStile(c, Stile::kComboBoxReadOnly);
}

void SetDateEditReadOnly(QWidget* d, bool solaLettura)
{
    d->setEnabled(!solaLettura);
    if (solaLettura)
        Stile::applicaStile(d, Stile::kDateEditReadOnly);
}

// The length limit of a field. Not QLineEdit's maximum length, which cuts a
// longer text as soon as it is set: typing stops at the limit, while a longer
// value from an order or an address book stays whole, marked, and refused on save.
class LimiteLunghezza final : public QValidator {
public:
    LimiteLunghezza(int massimo, QObject* parent) : QValidator(parent), m_massimo(massimo) {}
    State validate(QString& input, int&) const override
    {
        return input.size() > m_massimo ? Invalid : Acceptable;
    }

private:
    int m_massimo;
};

void impostaLimite(QLineEdit* e, int lunghezza)
{
    e->setProperty("cvlimite", lunghezza);
    QValidator* prima = const_cast<QValidator*>(e->validator());
    e->setValidator(lunghezza > 0 ? new LimiteLunghezza(lunghezza, e) : nullptr);
    delete prima;
}

int limite(const QWidget* w)
{
    return w->property("cvlimite").toInt();
}

QLineEdit* nuovoEdit(QWidget* parent, const QString& nome, int lunghezza = kLunghezzaMassima)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(nome);
    impostaLimite(e, lunghezza);
    return e;
}

ComboEditCliente* nuovaCasella(QWidget* parent, const QString& nome, int caratteri)
{
    auto* c = new ComboEditCliente(parent);
    c->setObjectName(nome);
    c->setMinimumContentsLength(caratteri);
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // The suggestions are wider than the box: "47121 - Forlì" and
    // "47121 - Vecchiazzano" must read whole, long town names included.
    const int larghezza = c->fontMetrics().horizontalAdvance(QString(44, QLatin1Char('n')));
    c->view()->setMinimumWidth(larghezza);
    if (QCompleter* completer = c->lineEdit()->completer())
        completer->popup()->setMinimumWidth(larghezza);
    return c;
}

QToolButton* nuovoPulsante(QWidget* parent, const QString& nome, QStyle::StandardPixmap icona, const QString& suggerimento)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(nome);
    b->setIcon(parent->style()->standardIcon(icona));
    b->setToolTip(suggerimento);
    b->setAutoRaise(true);
    return b;
}

// A field longer than it takes is marked until the operator shortens it.
void segnalaCampo(QWidget* w, bool troppoLungo, const QString& messaggio)
{
    if (w->property("cvsegnalato").toBool() == troppoLungo)
        return;
    w->setProperty("cvsegnalato", troppoLungo);
    w->setToolTip(troppoLungo ? messaggio : QString());
    w->style()->unpolish(w);
    w->style()->polish(w);
}

QString messaggioLunghezza(const QString& campo, int lunghezza, int massimo)
{
    return QStringLiteral("%1: %2 caratteri, al massimo %3").arg(campo).arg(lunghezza).arg(massimo);
}

// A disabled field reads as disabled whatever the application palette
// gives to its text background.
void aspettoDisabilitato(QWidget* w)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Disabled, QPalette::Base, QColor(0xEE, 0xF2, 0xF5));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x90, 0xA4, 0xAE));
    w->setPalette(p);
}

} // namespace

// ---------------------------------------------------------------------------
// One side of the form

TPannelloIndirizzo::TPannelloIndirizzo(const QString& titolo, const QString& lato, const QString& didascaliaNome,
                                       const SuggerimentiIndirizzo::Catalogo& catalogo, QWidget* parent)
    : QGroupBox(titolo, parent)
{
    setObjectName(QStringLiteral("Pannello") + lato);
    EditRagioneSociale = nuovoEdit(this, QStringLiteral("EditRagioneSociale") + lato, 0);
    EditIndirizzo1 = nuovoEdit(this, QStringLiteral("EditIndirizzo1") + lato, 0);
    EditIndirizzo2 = nuovoEdit(this, QStringLiteral("EditIndirizzo2") + lato, 0);
    ComboEditCap = nuovaCasella(this, QStringLiteral("ComboEditCap") + lato, 7);
    ComboEditCitta = nuovaCasella(this, QStringLiteral("ComboEditCitta") + lato, 18);
    ComboEditProvincia = nuovaCasella(this, QStringLiteral("ComboEditProvincia") + lato, 3);
    ComboEditNazione = nuovaCasella(this, QStringLiteral("ComboEditNazione") + lato, 3);
    EditPersonaRiferimento = nuovoEdit(this, QStringLiteral("EditPersonaRiferimento") + lato);
    EditEmail = nuovoEdit(this, QStringLiteral("EditEmail") + lato);
    EditTelefono = nuovoEdit(this, QStringLiteral("EditTelefono") + lato, 0);
    EditNote = nuovoEdit(this, QStringLiteral("EditNote") + lato, 0);
    const QString rubrica = lato == QLatin1String("Ritiro") ? QStringLiteral("Mittenti") : QStringLiteral("Destinatari");
    const QString anagrafica = lato == QLatin1String("Ritiro") ? QStringLiteral("Mittente") : QStringLiteral("Destinatario");
    BtnApriAddressBook = nuovoPulsante(this, QStringLiteral("BtnApriAddressBook") + rubrica,
                                       QStyle::SP_FileDialogContentsView, QStringLiteral("Address book"));
    BtnAggiornaMappa = nuovoPulsante(this, QStringLiteral("BtnAggiornaMappa") + lato, QStyle::SP_DriveNetIcon,
                                     QStringLiteral("Mostra sulla mappa"));
    BtnSalvaAnagrafica = nuovoPulsante(this, QStringLiteral("BtnSalvaAnagrafica") + anagrafica,
                                       QStyle::SP_DialogSaveButton, QStringLiteral("Salva in address book"));

    m_lato.catalogo = &catalogo;
    if (const TSessionLib* s = SessionLib()) {
        m_lato.province = &s->listSiglaDenominazioneProvincia;
        m_lato.nazioni = &s->listSiglaDenominazioneNazione;
    }
    m_lato.cap = ComboEditCap;
    m_lato.citta = ComboEditCitta;
    m_lato.provincia = ComboEditProvincia;
    m_lato.nazione = ComboEditNazione;
    using T = TSuggerimentiIndirizzo::Tipo;
    suggerimenti = {new TSuggerimentiIndirizzo(T::Cap, ComboEditCap, m_lato, this),
                    new TSuggerimentiIndirizzo(T::Citta, ComboEditCitta, m_lato, this),
                    new TSuggerimentiIndirizzo(T::Provincia, ComboEditProvincia, m_lato, this),
                    new TSuggerimentiIndirizzo(T::Nazione, ComboEditNazione, m_lato, this)};

    auto* g = new QGridLayout(this);
    auto etichetta = [this](const char* testo) { return new QLabel(QString::fromUtf8(testo), this); };
    auto* pulsanti = new QHBoxLayout;
    pulsanti->addStretch(1);
    pulsanti->addWidget(BtnSalvaAnagrafica);
    pulsanti->addWidget(BtnApriAddressBook);
    pulsanti->addWidget(BtnAggiornaMappa);
    g->addWidget(new QLabel(didascaliaNome, this), 0, 0);
    g->addWidget(EditRagioneSociale, 0, 1, 1, 5);
    g->addLayout(pulsanti, 0, 6, 1, 2);
    g->addWidget(etichetta("Indirizzo"), 1, 0);
    g->addWidget(EditIndirizzo1, 1, 1, 1, 7);
    g->addWidget(EditIndirizzo2, 2, 1, 1, 7);
    g->addWidget(etichetta("CAP"), 3, 0);
    g->addWidget(ComboEditCap, 3, 1);
    g->addWidget(etichetta("Città"), 3, 2);
    g->addWidget(ComboEditCitta, 3, 3);
    g->addWidget(etichetta("Prov."), 3, 4);
    g->addWidget(ComboEditProvincia, 3, 5);
    g->addWidget(etichetta("Naz."), 3, 6);
    g->addWidget(ComboEditNazione, 3, 7);
    g->addWidget(etichetta("Persona di riferimento"), 4, 0);
    g->addWidget(EditPersonaRiferimento, 4, 1, 1, 3);
    g->addWidget(etichetta("Email"), 4, 4);
    g->addWidget(EditEmail, 4, 5, 1, 3);
    g->addWidget(etichetta("Telefono"), 5, 0);
    g->addWidget(EditTelefono, 5, 1, 1, 3);
    g->addWidget(etichetta("Note"), 6, 0);
    g->addWidget(EditNote, 6, 1, 1, 7);
    g->setColumnStretch(3, 1);

    EditRagioneSociale->installEventFilter(this);
    // A postcode is digits only; what is longer than five is cut as it is typed.
    ComboEditCap->lineEdit()->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), ComboEditCap));
    aspettoDisabilitato(EditIndirizzo2);
    for (QLineEdit* e : {EditRagioneSociale, EditIndirizzo1, EditIndirizzo2, EditPersonaRiferimento, EditEmail,
                         EditTelefono, EditNote})
        connect(e, &QLineEdit::textChanged, this, [this] { segnalaLunghezze(); });
    for (ComboEditCliente* c : {ComboEditCap, ComboEditCitta})
        connect(c->lineEdit(), &QLineEdit::textChanged, this, [this] { segnalaLunghezze(); });
}

bool TPannelloIndirizzo::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == EditRagioneSociale && event->type() == QEvent::KeyPress) {
        const auto* ke = static_cast<QKeyEvent*>(event);
        if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
            emit invioRagioneSociale();
            return true;
        }
    }
    return QGroupBox::eventFilter(watched, event);
}

LatoIndirizzo TPannelloIndirizzo::valori() const
{
    return {EditRagioneSociale->text(),          EditIndirizzo1->text(),        EditIndirizzo2->text(),
            ComboEditCap->lineEdit()->text(),    ComboEditCitta->lineEdit()->text(),
            ComboEditProvincia->lineEdit()->text(), ComboEditNazione->lineEdit()->text(),
            EditPersonaRiferimento->text(),      EditEmail->text(),             EditTelefono->text(),
            EditNote->text()};
}

void TPannelloIndirizzo::imposta(const LatoIndirizzo& v)
{
    // Values as stored: the SDA sizes limit typing, not what an order holds.
    auto testo = [](QLineEdit* e, const QString& t) {
        e->setText(t);
        e->setCursorPosition(0);
    };
    testo(EditRagioneSociale, v.nome);
    testo(EditIndirizzo1, v.indirizzo1);
    testo(EditIndirizzo2, v.indirizzo2);
    for (auto [box, t] : {std::pair{ComboEditCap, v.cap}, std::pair{ComboEditCitta, v.citta},
                          std::pair{ComboEditProvincia, v.provincia}, std::pair{ComboEditNazione, v.nazione}}) {
        const QSignalBlocker blocca(box);
        box->chiudiListe();
        box->impostaVoci({});
        box->lineEdit()->setText(t);
    }
    testo(EditPersonaRiferimento, v.personaRiferimento);
    testo(EditEmail, v.email);
    testo(EditTelefono, v.telefono);
    testo(EditNote, v.note);
    segnalaLunghezze();
}

namespace {

struct LimiteCampo {
    QWidget* widget;
    QString didascalia;
    QString testo;
    int massimo;
};

} // namespace

static std::vector<LimiteCampo> limitiPannello(const TPannelloIndirizzo& p, const QString& titolo)
{
    const LimitiLato l;
    const QString lato = QStringLiteral(" (") + titolo + QLatin1Char(')');
    std::vector<LimiteCampo> campi = {
        {p.EditRagioneSociale, QStringLiteral("Ragione Sociale") + lato, p.EditRagioneSociale->text(),
         limite(p.EditRagioneSociale)},
        {p.EditIndirizzo1, QStringLiteral("Indirizzo") + lato, p.EditIndirizzo1->text(), limite(p.EditIndirizzo1)},
        {p.ComboEditCap, QStringLiteral("CAP") + lato, p.ComboEditCap->lineEdit()->text(), l.cap},
        {p.ComboEditCitta, QStringLiteral("Città") + lato, p.ComboEditCitta->lineEdit()->text(), l.citta},
        {p.EditPersonaRiferimento, QStringLiteral("Persona di riferimento") + lato, p.EditPersonaRiferimento->text(),
         limite(p.EditPersonaRiferimento)},
        {p.EditEmail, QStringLiteral("Email") + lato, p.EditEmail->text(), limite(p.EditEmail)},
        {p.EditTelefono, QStringLiteral("Telefono") + lato, p.EditTelefono->text(), limite(p.EditTelefono)},
        {p.EditNote, QStringLiteral("Note") + lato, p.EditNote->text(), limite(p.EditNote)},
    };
    return campi;
}

void TPannelloIndirizzo::segnalaLunghezze()
{
    for (const LimiteCampo& c : limitiPannello(*this, title())) {
        const bool troppo = c.massimo > 0 && c.testo.size() > c.massimo;
        segnalaCampo(c.widget, troppo, messaggioLunghezza(c.didascalia, int(c.testo.size()), c.massimo));
    }
}

QWidget* TPannelloIndirizzo::campoTroppoLungo(QString& messaggio) const
{
    for (const LimiteCampo& c : limitiPannello(*this, title()))
        if (c.massimo > 0 && c.testo.size() > c.massimo) {
            messaggio = messaggioLunghezza(c.didascalia, int(c.testo.size()), c.massimo);
            return c.widget;
        }
    return nullptr;
}

void TPannelloIndirizzo::setSolaLettura(bool solaLettura)
{
    for (QLineEdit* e : {EditRagioneSociale, EditIndirizzo1, EditIndirizzo2, EditPersonaRiferimento, EditEmail,
                         EditTelefono, EditNote})
        SetReadOnly(e, solaLettura);
    for (ComboEditCliente* c : {ComboEditCap, ComboEditCitta, ComboEditProvincia, ComboEditNazione})
        SetComboboxReadOnly(c, solaLettura);
}

void TPannelloIndirizzo::configuraSda()
{
    const LimitiLato limiti;
    impostaLimite(EditRagioneSociale, limiti.nome);
    impostaLimite(EditIndirizzo1, limiti.indirizzo1);
    EditIndirizzo2->setEnabled(false);
    impostaLimite(EditNote, limiti.note);
    impostaLimite(EditTelefono, limiti.telefono);
    segnalaLunghezze();
}

// ---------------------------------------------------------------------------
// The shared form

TOrdineForm::TOrdineForm(const QString& nomeClasse, const QString& didascaliaNome, QWidget* parent)
    : QDialog(parent), m_nomeClasse(nomeClasse)
{
    setObjectName(nomeClasse);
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
    if (const TSessionLib* s = SessionLib())
        LabelConsegnaProgrammata->setText(testoConsegnaProgrammata(parametroConsegnaProgrammata(*s)));
    LabelConsegnaProgrammata->setVisible(false);
    DateEditGiornoStabilitoConsegna->setVisible(false);
    ComboBoxConsegnaGiornoStabilitoMattinaPomeriggio->setVisible(false);
    {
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
    if (!m_lati || !m_scorrimento)
        return;
    const int larghezza = m_scorrimento->viewport()->width();
    const int lati = pannelloRitiro->minimumSizeHint().width() + pannelloConsegna->minimumSizeHint().width() + 24;
    const auto direzioneLati = larghezza >= lati ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (m_lati->direction() != direzioneLati)
        m_lati->setDirection(direzioneLati);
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
    const QString prefisso = m_nomeClasse + QStringLiteral(".BtnApriAddressBook")
        + QLatin1String(testiRubrica(tipo).suffissoPlurale) + QStringLiteral("Click");
    connect(p, &TPannelloIndirizzo::invioRagioneSociale, this, [this, p, tipo] {
        if (rubricaDisponibile())
            apriRubrica(p, tipo, p->EditRagioneSociale->text(), true);
    });
    connect(p->BtnApriAddressBook, &QToolButton::clicked, this, [this, p, tipo, prefisso] {
        Log(prefisso + QStringLiteral(" - begin"));
        {
            CursoreOccupato cursore;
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
    m_layout->insertWidget(0, striscia);
}

void TOrdineForm::inizializzaComboBoxContrassegno()
{
    const QSignalBlocker blocca(ComboBoxContrassegno);
    ComboBoxContrassegno->clear();
    for (int codice = 0; codice <= 6; ++codice)
        ComboBoxContrassegno->addItem(descrizioneTipoContrassegno(codice));
    ComboBoxContrassegno->setCurrentIndex(0);
}

void TOrdineForm::regolaContrassegno(bool solaLettura)
{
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
        ComboBoxContrassegno->setCurrentIndex(d.contrassegno >= 0 && d.contrassegno <= 6 ? d.contrassegno : 0);
    }
    NumberBoxImportoContrassegno->setValore(d.importoContrassegno);
    NumberBoxImportoAssicurazione->setValore(d.importoAssicurazione);
    {
        const QSignalBlocker blocca(ComboBoxCorriere);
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
    m_regolaData = false;
    const bool stabilito = d.servizi[size_t(giorno)];
    DateEditGiornoStabilitoConsegna->setVisible(stabilito);
    ComboBoxConsegnaGiornoStabilitoMattinaPomeriggio->setVisible(stabilito);
    if (stabilito && d.giornoStabilito.isValid()) {
        ComboBoxConsegnaGiornoStabilitoMattinaPomeriggio->setCurrentIndex(d.mattinaPomeriggio == 1 ? 1 : 0);
        const QSignalBlocker blocca(DateEditGiornoStabilitoConsegna);
        DateEditGiornoStabilitoConsegna->setDate(d.giornoStabilito);
    }
    m_regolaData = true;
}

QCheckBox* TOrdineForm::casella(TIdServizioSupplemento servizio) const
{
    const int i = indiceCasella(servizio);
    return i >= 0 ? CheckServizi[size_t(i)] : nullptr;
}

void TOrdineForm::GestisciCompatibilitaServiziSupplemento(int idCorriere)
{
    Log(m_nomeClasse + QStringLiteral(".GestisciCompatibilitaServiziSupplemento - begin"));
    SpunteServizi spunte{};
    for (size_t i = 0; i < CheckServizi.size(); ++i)
        spunte[i] = CheckServizi[i]->isChecked();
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
    PagineServizi->setCurrentIndex(std::max(0, ComboBoxCorriere->currentIndex()));
    if (ComboBoxCorriere->currentText() == QLatin1String("SDA"))
        ConfiguraInterfacciaPerCorriereSDA();
}

void TOrdineForm::servizioCambiato(int i)
{
    GestisciCompatibilitaServiziSupplemento(corriereRegolaServizi());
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
    if (!m_regolaData)
        return;
    const QDate regolata = regolaGiornoStabilito(DateEditGiornoStabilitoConsegna->date(), QDate::currentDate());
    if (regolata == DateEditGiornoStabilitoConsegna->date())
        return;
    const QSignalBlocker blocca(DateEditGiornoStabilitoConsegna);
    DateEditGiornoStabilitoConsegna->setDate(regolata);
}

bool TOrdineForm::isModificato() const
{
    return !isSolaLettura() && !(datiForm() == m_valoriIniziali);
}

void TOrdineForm::memorizzaValori()
{
    m_valoriIniziali = datiForm();
}

void TOrdineForm::reject()
{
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
    if (auto* combo = qobject_cast<QComboBox*>(campo); combo && combo->lineEdit())
        campo = combo->lineEdit();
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
    QString messaggio;
    QWidget* campo = nullptr;
    for (TCampoDecimale* n : {NumberBoxPeso, NumberBoxVolume, NumberBoxImportoContrassegno, NumberBoxImportoAssicurazione}) {
        double v = 0;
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
    portaFocus(campo);
}

void TOrdineForm::apriRubrica(TPannelloIndirizzo* p, TipoRubrica tipo, const QString& testo, bool applica)
{
    const std::optional<VoceRubrica> scelta = MostraAddressBook(this, tipo, testo);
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
    if (const std::optional<VoceRubrica> salvata = MostraAnagrafica(this, tipo, voce, false))
        p->imposta(salvata->campi);
}

void TOrdineForm::apriMappa(const TPannelloIndirizzo* p)
{
    const LatoIndirizzo v = p->valori();
    interazione().apriDocumento(SuggerimentiIndirizzo::urlMappa(
        SuggerimentiIndirizzo::testoMappa(v.indirizzo1, v.indirizzo2, v.cap, v.citta, v.provincia)));
}

void TOrdineForm::eseguiSalvataggio(bool stampa)
{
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
    mf->AggiornaInterfacciaUtenteSenzaOrdiniAnnullatiECompletati();
    if (tab >= 0)
        mf->TabControlMain->setCurrentIndex(tab);
}

void TOrdineForm::mostraErrore(const TMxEsito& esito)
{
    if (!esito.ResError.isEmpty())
        interazione().showMessage(esito.ResError);
}

namespace {

CvChiediConferma chiedi()
{
    return [](const QString& domanda) { return interazione().chiediConferma(domanda); };
}

} // namespace

// ---------------------------------------------------------------------------
// New order

TCreazioneNuovoOrdineForm::TCreazioneNuovoOrdineForm(QWidget* parent)
    : TOrdineForm(QStringLiteral("TCreazioneNuovoOrdineForm"), QStringLiteral("Ragione Sociale"), parent)
{
    setWindowTitle(QStringLiteral("Crea nuovo ordine"));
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
        if (dati.servizi[size_t(giorno)] && dati.giornoStabilito.isValid()) {
            const QDate ammesso = regolaGiornoStabilito(dati.giornoStabilito, QDate::currentDate());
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
        const QSignalBlocker blocca(ComboBoxCorriere);
        ComboBoxCorriere->setCurrentIndex(ComboBoxCorriere->findText(QStringLiteral("SDA")));
        CaricaAnagraficaMittenteDiDefault();
    }
    GestisciCompatibilitaServiziSupplemento(corriereRegolaServizi());
    ConfiguraInterfacciaPerCorriereSDA();
    regolaContrassegno(false);
    memorizzaValori();
    if (!m_avvisoGiorno.isEmpty())
        interazione().showMessage(m_avvisoGiorno);
}

void TCreazioneNuovoOrdineForm::CaricaAnagraficaMittenteDiDefault()
{
    const TSessionLib* s = SessionLib();
    if (!s)
        return;
    std::optional<LatoIndirizzo> mittente;
    const TMxEsito esito = ::CaricaAnagraficaMittenteDiDefault(*s, mittente);
    if (!esito.isOk)
        mostraErrore(esito);
    else if (mittente)
        pannelloRitiro->imposta(*mittente);
}

std::unique_ptr<TBeanSpedizione> TCreazioneNuovoOrdineForm::FormToBean(QString& errore) const
{
    const TSessionLib* s = SessionLib();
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
    TMxEsito creato;
    {
        CursoreOccupato cursore;
        creato = CreaNuovoOrdine(*ordine);
    }
    if (!creato.isOk) {
        mostraErrore(creato);
        return;
    }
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
    accept();
}

void MostraCreazioneNuovoOrdine(QWidget* parent, const TBeanSpedizione* base)
{
    TCreazioneNuovoOrdineForm form(parent);
    form.prepara(base);
    form.exec();
}

// ---------------------------------------------------------------------------
// Order detail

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
    DateEditDataOrdine = nuovoEdit(striscia, QStringLiteral("DateEditDataOrdine"), 0);
    EditRifCorriere = nuovoEdit(striscia, QStringLiteral("EditRifCorriere"), 0);
    for (auto [testo, w] : {std::pair{"Spedizione N.", EditSpedizioneNumero},
                            std::pair{"Riferimento Travio", EditRiferimentoSpedizioneTravio},
                            std::pair{"Data", DateEditDataOrdine}, std::pair{"Rif. corriere", EditRifCorriere}}) {
        ls->addWidget(new QLabel(QString::fromUtf8(testo), striscia));
        ls->addWidget(w, 1);
    }
    aggiungiStriscia(striscia);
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
    QString titolo = m_isReadOnly ? QStringLiteral("Dettaglio ordine ") : QStringLiteral("Modifica ordine ");
    if (!s.cvDbrif_ordine_cliente.isEmpty())
        titolo += s.cvDbrif_ordine_cliente;
    if (!s.cvDbrif_cliente.isEmpty())
        titolo += (s.cvDbrif_ordine_cliente.isEmpty() ? QString() : QStringLiteral(" - ")) + s.cvDbrif_cliente;
    setWindowTitle(titolo);
    GestisciCompatibilitaServiziSupplemento(s.cvDbid_corriere);
    BeanToForm();
    Log(QStringLiteral("TDettaglioOrdineForm.AggiornaDettaglioOrdine - end"));
}

void TDettaglioOrdineForm::BeanToForm()
{
    const auto& s = m_ordine.cvDbBeanSpedizione;
    EditSpedizioneNumero->setText(QString::number(s.cvDbid_spedizione));
    EditRiferimentoSpedizioneTravio->setText(s.cvDbrif_azienda);
    DateEditDataOrdine->setText(
        QLocale().toString(CvlFormato::daGiorni(s.cvDbdata_ordine), QLocale::ShortFormat));
    EditRifCorriere->setText(s.cvDbrif_corriere);
    impostaDati(datiDaOrdine(m_ordine));
    GestisciCompatibilitaServiziSupplemento(s.cvDbid_corriere);
}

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

int TDettaglioOrdineForm::corriereRegolaServizi() const
{
    return m_ordine.cvDbBeanSpedizione.cvDbid_corriere;
}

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

void TDettaglioOrdineForm::servizioCambiato(int i)
{
    TOrdineForm::servizioCambiato(i);
    if (i == indiceCasella(TIdServizioSupplemento::GIORNSTAB) && CheckServizi[size_t(i)]->isChecked()) {
        const QDate d = regolaGiornoStabilito(QDate::currentDate().addDays(2), QDate::currentDate());
        if (d > DateEditGiornoStabilitoConsegna->date()) {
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
    if (!s)
        return;
    if (!controllaCampi())
        return;
    const std::unique_ptr<TBeanSpedizione> ordine = FormToBean();
    const TMxEsito verifica = verificaDatiSpedizione(*ordine, stampa, !stampa, *s, chiedi());
    if (!verifica.isOk) {
        mostraErrore(verifica);
        focusSuErrore(verifica.ResError);
        return;
    }
    TMxEsito salvato;
    {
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
        aggiornaFinestraPrincipale(-1);
        return;
    }
    TMxEsito stampato;
    {
        CursoreOccupato cursore;
        stampato = stampaEtichetta(ordine->cvDbBeanSpedizione.cvDbid_spedizione);
    }
    if (!stampato.isOk) {
        mostraErrore(stampato);
        return;
    }
    accept();
    aggiornaFinestraPrincipale(kTabInvia);
}

void MostraDettaglioOrdine(QWidget* parent, const TBeanSpedizione& ordine, bool isReadOnly)
{
    Log(QStringLiteral("MostraDettaglioOrdine - begin"));
    {
        TDettaglioOrdineForm form(ordine, isReadOnly, parent);
        form.exec();
    }
    Log(QStringLiteral("MostraDettaglioOrdine - end"));
}
