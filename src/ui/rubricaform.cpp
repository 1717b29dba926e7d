/*
 * Provides two dialogs over the address book of one TipoRubrica. TAddressBookForm lists the
 * entries found for the search text and keeps two separate selections. The rows checked in the
 * model's check column drive Modifica and Elimina. The grid's current row is what Seleziona, a
 * double click or Esc hands back as the choice. It opens TAnagraficaForm to create or edit an
 * entry and reloads the grid afterwards; TAnagraficaForm copies an entry into its fields and saves
 * them through SalvaAnagrafica. MostraAddressBook and MostraAnagrafica run each dialog modally and
 * return the chosen or saved entry as an optional.
 */
#include "ui/rubricaform.h"

#include "foundation/cvllogger.h"
#include "session/sessionlib.h"
#include "ui/griglia.h"
#include "ui/icone.h"
#include "ui/interazione.h"
#include "ui/schermo.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Without a session the client id is 0.
int32_t idClienteSessione()
{
    const TSessionLib* s = SessionLib();
    return s ? s->getIdCliente() : 0;
}

} // namespace

TAddressBookForm::TAddressBookForm(TipoRubrica tipo, QWidget* parent) : QDialog(parent), m_tipo(tipo)
{
    const TestiRubrica& t = testiRubrica(tipo);
    const QString plurale = QLatin1String(t.suffissoPlurale);
    const QString singolare = QLatin1String(t.suffisso);
    Log(log("Create") + QStringLiteral(" - begin"));
    setObjectName(QLatin1String(t.nomeClasse));
    setWindowTitle(QLatin1String(t.titoloRubrica));
    EditCerca = new QLineEdit(this);
    EditCerca->setObjectName(QStringLiteral("EditCercaAnagrafica") + plurale);
    EditCerca->setPlaceholderText(QStringLiteral("Cerca"));
    BtnCerca = new QToolButton(this);
    BtnCerca->setObjectName(QStringLiteral("BtnCercaAnagrafica") + singolare);
    BtnCerca->setIcon(Icone::cerca());
    BtnCerca->setToolTip(QStringLiteral("Cerca"));
    BtnCreaNuovo = new QPushButton(QStringLiteral("Nuovo"), this);
    BtnCreaNuovo->setObjectName(QStringLiteral("BtnCreaNuovo") + singolare);
    BtnModifica = new QPushButton(QStringLiteral("Modifica"), this);
    BtnModifica->setObjectName(QStringLiteral("BtnModifica") + singolare);
    BtnElimina = new QPushButton(QStringLiteral("Elimina"), this);
    BtnElimina->setObjectName(QStringLiteral("BtnEliminaAnagrafica") + plurale);
    modello = new RubricaModel(this);
    GridAnagrafiche = new QTableView(this);
    GridAnagrafiche->setObjectName(QStringLiteral("GridAnagrafica") + plurale);
    GridAnagrafiche->setModel(modello);
    GridAnagrafiche->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridAnagrafiche->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridAnagrafiche->setSelectionMode(QAbstractItemView::SingleSelection);
    GridAnagrafiche->verticalHeader()->hide();
    GridAnagrafiche->horizontalHeader()->setStretchLastSection(true);
    BtnSelezionaChiudi = new QPushButton(this);
    BtnSelezionaChiudi->setObjectName(QStringLiteral("BtnSelezionaChiudi"));
    // With autoDefault off, none of these buttons becomes the default, so Enter in the search box
    // runs the search instead of pressing one of them.
    for (QPushButton* b : {BtnCreaNuovo, BtnModifica, BtnElimina, BtnSelezionaChiudi})
        b->setAutoDefault(false);

    auto* layout = new QVBoxLayout(this);
    auto* sopra = new QHBoxLayout;
    sopra->addWidget(EditCerca, 1);
    sopra->addWidget(BtnCerca);
    sopra->addSpacing(12);
    sopra->addWidget(BtnCreaNuovo);
    sopra->addWidget(BtnModifica);
    sopra->addWidget(BtnElimina);
    layout->addLayout(sopra);
    layout->addWidget(GridAnagrafiche, 1);
    auto* sotto = new QHBoxLayout;
    sotto->addStretch(1);
    sotto->addWidget(BtnSelezionaChiudi);
    layout->addLayout(sotto);
    adattaAlloSchermo(*this, QSize(900, 480));

    connect(EditCerca, &QLineEdit::returnPressed, this, &TAddressBookForm::AggiornaInterfacciaUtente);
    connect(BtnCerca, &QToolButton::clicked, this, &TAddressBookForm::AggiornaInterfacciaUtente);
    connect(BtnCreaNuovo, &QPushButton::clicked, this, &TAddressBookForm::BtnCreaNuovoClick);
    connect(BtnModifica, &QPushButton::clicked, this, &TAddressBookForm::BtnModificaClick);
    connect(BtnElimina, &QPushButton::clicked, this, &TAddressBookForm::BtnEliminaClick);
    connect(BtnSelezionaChiudi, &QPushButton::clicked, this, &TAddressBookForm::BtnSelezionaChiudiClick);
    connect(GridAnagrafiche, &QTableView::clicked, this, &TAddressBookForm::GridCellClick);
    connect(GridAnagrafiche, &QTableView::doubleClicked, this, &TAddressBookForm::GridCellDblClick);
    // Button state follows both selections: the model reports changes of the check marks, and the
    // selection model reports changes of the current row.
    connect(modello, &RubricaModel::selezioneCambiata, this, &TAddressBookForm::AggiornaStatoButtons);
    connect(GridAnagrafiche->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TAddressBookForm::AggiornaStatoButtons);
    // Gives the bottom button its first text and icon; the grid is still empty, since the
    // constructor loads nothing.
    AggiornaStatoButtons();
    Log(log("Create") + QStringLiteral(" - end"));
}

QString TAddressBookForm::log(const char* operazione) const
{
    return QLatin1String(testiRubrica(m_tipo).nomeClasse) + QLatin1Char('.') + QLatin1String(operazione);
}

bool TAddressBookForm::rigaCorrenteValida() const
{
    const QModelIndex corrente = GridAnagrafiche->currentIndex();
    // The row is also checked against the loaded entries, so an index left over from before a
    // reload never reads past the end of voci.
    return corrente.isValid() && size_t(corrente.row()) < modello->voci().size();
}

void TAddressBookForm::InitLarghezzaColonne()
{
    const QFontMetrics fm = GridAnagrafiche->fontMetrics();
    // Column 0 holds only the check mark and keeps a fixed width.
    GridAnagrafiche->setColumnWidth(RubricaModel::ColSelezione, 20);
    for (int c = 1; c < RubricaModel::NumeroColonne; ++c) {
        int larghezza = larghezzaIntestazione(*GridAnagrafiche->horizontalHeader(), RubricaModel::intestazione(c));
        // Columns grow to what they show.
        for (const VoceRubrica& v : modello->voci())
            larghezza = std::max(larghezza, fm.horizontalAdvance(RubricaModel::testo(v, c)) + 10);
        // Width is text width plus 10, capped at 400 but never below the header. A header of 80
        // with a longest text of 500 gives 400; a header of 450 gives 450 whatever the text.
        GridAnagrafiche->setColumnWidth(
            c, std::max(std::min(larghezza, 400),
                        larghezzaIntestazione(*GridAnagrafiche->horizontalHeader(), RubricaModel::intestazione(c))));
    }
}

void TAddressBookForm::AggiornaGridAnagrafiche()
{
    Log(log("AggiornaGridAnagrafica") + QLatin1String(testiRubrica(m_tipo).suffissoPlurale) + QStringLiteral(" - begin"));
    std::vector<VoceRubrica> voci;
    // The search text is sent with '%' appended, so an empty box sends "%" alone. The grid takes
    // whatever voci holds afterwards, even when the load failed, and an error is shown only when
    // it has a message.
    const TMxEsito esito = LoadAnagrafiche(m_tipo, EditCerca->text() + QLatin1Char('%'), idClienteSessione(), voci);
    if (!esito.isOk && !esito.ResError.isEmpty())
        interazione().showMessage(esito.ResError);
    modello->setVoci(std::move(voci));
    InitLarghezzaColonne();
    Log(log("AggiornaGridAnagrafica") + QLatin1String(testiRubrica(m_tipo).suffissoPlurale) + QStringLiteral(" - end"));
}

void TAddressBookForm::AggiornaInterfacciaUtente()
{
    Log(log("AggiornaInterfacciaUtente") + QStringLiteral(" - begin"));
    // The current row is cleared before the reload, so no highlighted row can point at a different
    // entry once the list changes, and the bottom button goes back to Chiudi.
    GridAnagrafiche->setCurrentIndex(QModelIndex());
    AggiornaGridAnagrafiche();
    AggiornaStatoButtons();
    Log(log("AggiornaInterfacciaUtente") + QStringLiteral(" - end"));
}

void TAddressBookForm::AggiornaStatoButtons()
{
    const size_t selezionate = modello->idSelezionati().size();
    // Example: two checked rows enable Elimina but not Modifica. The bottom button depends only on
    // the current row, not on check marks.
    BtnElimina->setEnabled(selezionate >= 1);
    BtnModifica->setEnabled(selezionate == 1);
    if (rigaCorrenteValida()) {
        BtnSelezionaChiudi->setText(QStringLiteral("Seleziona"));
        BtnSelezionaChiudi->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    } else {
        BtnSelezionaChiudi->setText(QStringLiteral("Chiudi"));
        BtnSelezionaChiudi->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    }
}

void TAddressBookForm::GridCellClick(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    // A click on the check column toggles that row alone; a click anywhere else makes the row the
    // only checked one. Clicking again on the row that already was the only checked one clears the
    // current row, so the bottom button reads Chiudi.
    if (index.column() == RubricaModel::ColSelezione) {
        modello->toggleSelezione(index.row());
    } else {
        const bool unica = modello->idSelezionati().size() == 1 && modello->isSelezionata(index.row());
        modello->selezionaSolo(index.row());
        if (unica)
            GridAnagrafiche->setCurrentIndex(QModelIndex());
    }
    AggiornaStatoButtons();
}

void TAddressBookForm::GridCellDblClick(const QModelIndex& index)
{
    // The choice is the grid's current row, not the clicked index, which only has to be valid and
    // outside the check column. With no valid current row, the click falls through to the toggle
    // below.
    if (index.isValid() && index.column() != RubricaModel::ColSelezione && rigaCorrenteValida()) {
        m_scelta = modello->voci()[size_t(GridAnagrafiche->currentIndex().row())];
        accept();
        return;
    }
    // The first click of the double click already toggled the row: the
    // second one toggles it again, so a double click on the check box
    // reads as one more toggle.
    if (index.isValid())
        modello->toggleSelezione(index.row());
    AggiornaStatoButtons();
}

void TAddressBookForm::BtnSelezionaChiudiClick()
{
    // With no valid current row, the dialog closes without setting a choice.
    if (rigaCorrenteValida())
        m_scelta = modello->voci()[size_t(GridAnagrafiche->currentIndex().row())];
    accept();
}

void TAddressBookForm::reject()
{
    // Esc works as the bottom button: a highlighted row is chosen.
    if (rigaCorrenteValida())
        m_scelta = modello->voci()[size_t(GridAnagrafiche->currentIndex().row())];
    // The result code stays Rejected; MostraAddressBook reads the choice without looking at it.
    QDialog::reject();
}

void TAddressBookForm::BtnCreaNuovoClick()
{
    // The entry dialog's result is not used: the grid is reloaded whether the entry was saved or
    // cancelled.
    MostraAnagrafica(this, m_tipo, VoceRubrica{}, false);
    AggiornaInterfacciaUtente();
}

void TAddressBookForm::BtnModificaClick()
{
    // Works on the checked rows, not the current one, and only when exactly one is checked.
    const std::vector<int> righe = modello->righeSelezionate();
    if (righe.size() != 1)
        return;
    MostraAnagrafica(this, m_tipo, modello->voci()[size_t(righe.front())], true);
    AggiornaInterfacciaUtente();
}

void TAddressBookForm::BtnEliminaClick()
{
    const std::vector<int32_t> ids = modello->idSelezionati();
    if (!ids.empty() && interazione().chiediConferma(QLatin1String(testiRubrica(m_tipo).domandaElimina))) {
        bool chiamataRiuscita = false;
        // chiamataRiuscita is reported apart from esito, so an error message can show and the grid
        // still reload. Checks are cleared and the list reloaded only when it is true.
        const TMxEsito esito = EliminaAnagrafiche(m_tipo, ids, chiamataRiuscita);
        if (!esito.isOk && !esito.ResError.isEmpty())
            interazione().showMessage(esito.ResError);
        if (chiamataRiuscita) {
            modello->clearSelezione();
            AggiornaInterfacciaUtente();
        }
    }
    // This line is written whether or not anything was deleted.
    Log(log("BtnEliminaAnagrafica") + QLatin1String(testiRubrica(m_tipo).suffissoPlurale) + QStringLiteral("Click - end"));
}

std::optional<VoceRubrica> MostraAddressBook(QWidget* parent, TipoRubrica tipo, const QString& testoRicerca)
{
    const QString nome = QLatin1String(testiRubrica(tipo).apertura);
    Log(nome + QStringLiteral(" - begin"));
    std::optional<VoceRubrica> scelta;
    {
        TAddressBookForm form(tipo, parent);
        form.EditCerca->setText(testoRicerca);
        // The constructor loads nothing, so the grid is filled here with the given search text.
        form.AggiornaGridAnagrafiche();
        form.exec();
        scelta = form.sceltaRubrica();
    }
    Log(nome + QStringLiteral(" - end"));
    return scelta;
}

// ---------------------------------------------------------------------------

TAnagraficaForm::TAnagraficaForm(TipoRubrica tipo, const VoceRubrica& voce, bool esistente, QWidget* parent)
    : QDialog(parent), m_tipo(tipo), m_voce(voce), m_esistente(esistente), m_risultato(voce)
{
    const TestiRubrica& t = testiRubrica(tipo);
    const QString s = QLatin1String(t.suffisso);
    setObjectName(QLatin1String(t.nomeClasseScheda));
    setWindowTitle(QLatin1String(esistente ? t.titoloModifica : t.titoloNuovo));
    auto edit = [&](const char* nome) {
        auto* e = new QLineEdit(this);
        // Object names carry the type's suffix.
        e->setObjectName(QLatin1String(nome) + s);
        return e;
    };
    EditRagioneSociale = edit("EditRagioneSociale");
    EditIndirizzo1 = edit("EditIndirizzo1");
    EditIndirizzo2 = edit("EditIndirizzo2");
    EditCap = edit("EditCap");
    EditCitta = edit("EditCitta");
    EditProvincia = edit("EditProvincia");
    EditNazione = edit("EditNazione");
    EditPersonaRiferimento = edit("EditPersonaRiferimento");
    EditEmail = edit("EditEmail");
    EditTelefono = edit("EditTelefono");
    EditNote = edit("EditNote");
    BtnAnnulla = new QPushButton(QStringLiteral("Annulla"), this);
    BtnSalva = new QPushButton(QStringLiteral("Salva"), this);
    BtnAnnulla->setAutoDefault(false);
    BtnSalva->setAutoDefault(false);

    auto* g = new QGridLayout;
    // Each label sits in column c and its field runs from c+1 across span columns; the full-width
    // fields reach column 5, the end of the postcode row.
    auto riga = [&](int r, int c, const char* testo, QWidget* w, int span = 1) {
        g->addWidget(new QLabel(QString::fromUtf8(testo), this), r, c);
        g->addWidget(w, r, c + 1, 1, span);
    };
    riga(0, 0, "Ragione Sociale", EditRagioneSociale, 5);
    riga(1, 0, "Indirizzo", EditIndirizzo1, 5);
    g->addWidget(EditIndirizzo2, 2, 1, 1, 5);
    riga(3, 0, "CAP", EditCap);
    riga(3, 2, "Città", EditCitta);
    riga(3, 4, "Prov.", EditProvincia);
    riga(4, 0, "Naz.", EditNazione);
    riga(5, 0, "Persona di riferimento", EditPersonaRiferimento, 5);
    riga(6, 0, "Email", EditEmail, 5);
    riga(7, 0, "Telefono", EditTelefono, 5);
    riga(8, 0, "Note", EditNote, 5);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(g);
    auto* pulsanti = new QHBoxLayout;
    pulsanti->addStretch(1);
    pulsanti->addWidget(BtnAnnulla);
    pulsanti->addWidget(BtnSalva);
    layout->addLayout(pulsanti);

    connect(BtnSalva, &QPushButton::clicked, this, &TAnagraficaForm::BtnSalvaClick);
    connect(BtnAnnulla, &QPushButton::clicked, this, &TAnagraficaForm::BtnAnnullaClick);
    BeanToForm(voce.campi);
}

void TAnagraficaForm::BeanToForm(const LatoIndirizzo& c)
{
    EditRagioneSociale->setText(c.nome);
    EditIndirizzo1->setText(c.indirizzo1);
    EditIndirizzo2->setText(c.indirizzo2);
    EditCap->setText(c.cap);
    EditCitta->setText(c.citta);
    EditProvincia->setText(c.provincia);
    EditNazione->setText(c.nazione);
    EditPersonaRiferimento->setText(c.personaRiferimento);
    EditEmail->setText(c.email);
    EditTelefono->setText(c.telefono);
    EditNote->setText(c.note);
}

LatoIndirizzo TAnagraficaForm::caselle() const
{
    // Same member order as LatoIndirizzo, so each field lands in its member.
    return {EditRagioneSociale->text(), EditIndirizzo1->text(), EditIndirizzo2->text(), EditCap->text(),
            EditCitta->text(),          EditProvincia->text(),  EditNazione->text(),    EditPersonaRiferimento->text(),
            EditEmail->text(),          EditTelefono->text(),   EditNote->text()};
}

void TAnagraficaForm::BtnSalvaClick()
{
    TMxEsito esito;
    VoceRubrica inviata;
    {
        // The busy cursor lasts only for the save call and is gone before any message box appears.
        CursoreOccupato cursore;
        // The original entry goes along with the field values and the new-or-existing flag; the
        // saved entry comes back in inviata.
        esito = SalvaAnagrafica(m_tipo, m_voce, caselle(), m_esistente, idClienteSessione(), inviata);
    }
    if (!esito.isOk) {
        if (!esito.ResError.isEmpty())
            interazione().showMessage(esito.ResError);
        // On failure the dialog stays open with what was typed, so the operator can correct it and
        // save again.
        return;
    }
    m_risultato = inviata;
    accept();
}

void TAnagraficaForm::BtnAnnullaClick()
{
    // Only Annulla empties the result: the constructor seeds it with the entry passed in, and a
    // save replaces it with the entry that was sent.
    m_risultato.reset();
    reject();
}

std::optional<VoceRubrica> MostraAnagrafica(QWidget* parent, TipoRubrica tipo, const VoceRubrica& voce, bool esistente)
{
    TAnagraficaForm form(tipo, voce, esistente, parent);
    // Returns risultato whatever exec returned.
    form.exec();
    return form.risultato();
}
