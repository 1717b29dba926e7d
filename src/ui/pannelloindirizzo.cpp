/*
 * Builds one address side of an order form as a group box: name, two address lines, four
 * suggestion combos (postcode, town, province and nation), contact fields and three tool buttons,
 * all named after the side. The constructor fills m_lato with the catalogue, the session's
 * province and nation lists and the four combos, then hands it to the four TSuggerimentiIndirizzo
 * helpers. Values go in through imposta and come out through valori. Each edit re-runs
 * segnalaLunghezze, which rebuilds the field list in limitiPannello and marks, through
 * segnalaCampo, any text longer than its limit; campoTroppoLungo reports the first such field.
 */
#include "ui/pannelloindirizzo.h"

#include "session/sessionlib.h"
#include "ui/campiordine.h"
#include "ui/comboeditcliente.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolButton>

using namespace CampiOrdine;

namespace {

// Makes a suggestion combo sized to hold about caratteri characters plus an icon, with nome as its
// object name.
ComboEditCliente* nuovaCasella(QWidget* parent, const QString& nome, int caratteri)
{
    auto* c = new ComboEditCliente(parent);
    c->setObjectName(nome);
    c->setMinimumContentsLength(caratteri);
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // The suggestions are wider than the box: "47121 - Forlì" and
    // "47121 - Vecchiazzano" must read whole, long town names included.
    const int larghezza = c->fontMetrics().horizontalAdvance(QString(44, QLatin1Char('n')));
    // The wider minimum goes to the combo's own list and, when the line edit already has a
    // completer at this point, to that completer's popup; a completer set later keeps its own
    // width.
    c->view()->setMinimumWidth(larghezza);
    if (QCompleter* completer = c->lineEdit()->completer())
        completer->popup()->setMinimumWidth(larghezza);
    return c;
}

// Returns a flat tool button with a standard icon from the parent's style; it shows a raised frame
// only under the mouse.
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
    // Nothing is done when the mark already matches, so a check on every keystroke costs no
    // repolish and leaves the tooltip alone. A widget that stops being too long loses its whole
    // tooltip, not only the message.
    if (w->property("cvsegnalato").toBool() == troppoLungo)
        return;
    w->setProperty("cvsegnalato", troppoLungo);
    w->setToolTip(troppoLungo ? messaggio : QString());
    // Style sheets read dynamic properties only at polish time, so the widget is unpolished and
    // polished again for a rule on cvsegnalato to take effect.
    w->style()->unpolish(w);
    w->style()->polish(w);
}

} // namespace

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
    // Only "Ritiro" maps to the sender names and any other side gets the recipient ones. The
    // pickup side's buttons are therefore "BtnApriAddressBookMittenti" and
    // "BtnSalvaAnagraficaMittente", while the map button keeps the side itself.
    const QString rubrica = lato == QLatin1String("Ritiro") ? QStringLiteral("Mittenti") : QStringLiteral("Destinatari");
    const QString anagrafica = lato == QLatin1String("Ritiro") ? QStringLiteral("Mittente") : QStringLiteral("Destinatario");
    BtnApriAddressBook = nuovoPulsante(this, QStringLiteral("BtnApriAddressBook") + rubrica,
                                       QStyle::SP_FileDialogContentsView, QStringLiteral("Address book"));
    BtnAggiornaMappa = nuovoPulsante(this, QStringLiteral("BtnAggiornaMappa") + lato, QStyle::SP_DriveNetIcon,
                                     QStringLiteral("Mostra sulla mappa"));
    BtnSalvaAnagrafica = nuovoPulsante(this, QStringLiteral("BtnSalvaAnagrafica") + anagrafica,
                                       QStyle::SP_DialogSaveButton, QStringLiteral("Salva in address book"));

    m_lato.catalogo = &catalogo;
    // Without a session, the province and nation lists in m_lato are not assigned here.
    if (const TSessionLib* s = SessionLib()) {
        m_lato.province = &s->listSiglaDenominazioneProvincia;
        m_lato.nazioni = &s->listSiglaDenominazioneNazione;
    }
    m_lato.cap = ComboEditCap;
    m_lato.citta = ComboEditCitta;
    m_lato.provincia = ComboEditProvincia;
    m_lato.nazione = ComboEditNazione;
    using T = TSuggerimentiIndirizzo::Tipo;
    // m_lato is complete before the helpers are built from it. Each helper is parented to the
    // panel, so Qt deletes it with the panel.
    suggerimenti = {new TSuggerimentiIndirizzo(T::Cap, ComboEditCap, m_lato, this),
                    new TSuggerimentiIndirizzo(T::Citta, ComboEditCitta, m_lato, this),
                    new TSuggerimentiIndirizzo(T::Provincia, ComboEditProvincia, m_lato, this),
                    new TSuggerimentiIndirizzo(T::Nazione, ComboEditNazione, m_lato, this)};

    // The grid has eight columns. On the postcode row labels and boxes alternate, the name row
    // leaves columns 6 and 7 to the buttons, and only column 3 (the town) takes spare width.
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
    // Each change in these line edits, and in the postcode and town combos below, re-runs the
    // whole length check; the province and nation combos are not watched.
    for (QLineEdit* e : {EditRagioneSociale, EditIndirizzo1, EditIndirizzo2, EditPersonaRiferimento, EditEmail,
                         EditTelefono, EditNote})
        connect(e, &QLineEdit::textChanged, this, [this] { segnalaLunghezze(); });
    for (ComboEditCliente* c : {ComboEditCap, ComboEditCitta})
        connect(c->lineEdit(), &QLineEdit::textChanged, this, [this] { segnalaLunghezze(); });
}

bool TPannelloIndirizzo::eventFilter(QObject* watched, QEvent* event)
{
    // Return or Enter in the name field emits invioRagioneSociale and is swallowed. Returning true
    // keeps the key from the edit, so it neither fires returnPressed nor reaches a dialog's
    // default button. Every other event goes on to QGroupBox.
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
    // The braces follow the member order of LatoIndirizzo, the same members imposta reads by name;
    // the combos are read through their line edits.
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
        // Cursor at 0 shows the start of a value wider than the field.
        e->setCursorPosition(0);
    };
    testo(EditRagioneSociale, v.nome);
    testo(EditIndirizzo1, v.indirizzo1);
    testo(EditIndirizzo2, v.indirizzo2);
    for (auto [box, t] : {std::pair{ComboEditCap, v.cap}, std::pair{ComboEditCitta, v.citta},
                          std::pair{ComboEditProvincia, v.provincia}, std::pair{ComboEditNazione, v.nazione}}) {
        // The blocker silences only the combo's own signals, so nothing listening to the combo
        // reacts while its lists are reset and the text is placed. The line edit still emits
        // textChanged, so segnalaLunghezze runs for postcode and town.
        const QSignalBlocker blocca(box);
        box->chiudiListe();
        box->impostaVoci({});
        box->lineEdit()->setText(t);
    }
    testo(EditPersonaRiferimento, v.personaRiferimento);
    testo(EditEmail, v.email);
    testo(EditTelefono, v.telefono);
    testo(EditNote, v.note);
    // One pass at the end marks every checked field from the final values together.
    segnalaLunghezze();
}

namespace {

// One row of the length check: the widget to mark, its caption with the panel title, the text as
// it was read, and the limit, where zero or less means no limit.
struct LimiteCampo {
    QWidget* widget;
    QString didascalia;
    QString testo;
    int massimo;
};

} // namespace

// The list is rebuilt on every call, so the texts are a snapshot of that moment. Postcode and town
// take their limits from LimitiLato, the other fields from limite; the second address line,
// province and nation have no entry. Example: a panel titled "Consegna" captions its postcode "CAP
// (Consegna)".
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
        // Example: with a limit of 40, a 45-character name is marked and one of 40 is not; a limit
        // of 0 never marks.
        const bool troppo = c.massimo > 0 && c.testo.size() > c.massimo;
        segnalaCampo(c.widget, troppo, messaggioLunghezza(c.didascalia, int(c.testo.size()), c.massimo));
    }
}

QWidget* TPannelloIndirizzo::campoTroppoLungo(QString& messaggio) const
{
    // Fields are tried in the order of limitiPannello, so the name wins over later fields;
    // messaggio is written only when a widget is returned.
    for (const LimiteCampo& c : limitiPannello(*this, title()))
        if (c.massimo > 0 && c.testo.size() > c.massimo) {
            messaggio = messaggioLunghezza(c.didascalia, int(c.testo.size()), c.massimo);
            return c.widget;
        }
    return nullptr;
}

void TPannelloIndirizzo::setSolaLettura(bool solaLettura)
{
    // Only the eleven entry widgets change; the buttons are left as they are.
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
    // Text already in the fields is checked again against the new limits, so a value loaded before
    // this call is marked at once.
    segnalaLunghezze();
}
