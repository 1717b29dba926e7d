/*
 * Checks the parcels handed to the courier against barcode scans. m_consegna holds the parcels of
 * the given shipments and does the matching. The form shows one grid row per parcel, the latest
 * outcome, a list of reports and a count coloured by completeness. Each Enter in the field goes
 * through leggi, which clears the field, colours the outcome, beeps on anything but a tick and
 * repaints the matched row. Closing by button, window or Escape goes through chiusuraConfermata,
 * which asks when parcels are missing and records the closure once.
 */
#include "ui/consegnacorriereform.h"

#include "session/sessionlib.h"
#include "ui/interazione.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Colonne is the column count, used to size the grid and to loop over a row.
enum Colonna { Spedizione, Collo, Codice, Stato, Colonne };

// Green marks a parcel read once. Red marks a repeated read or a foreign code, and orange marks
// the other outcomes.
const QColor kVerde(0xd8, 0xf0, 0xd8);
const QColor kRosso(0xf6, 0xc8, 0xc8);
const QColor kArancio(0xfb, 0xe3, 0xb8);

QString stileEsito(const QColor& fondo)
{
    return QStringLiteral("QLabel { background: %1; padding: 6px; font-weight: bold; }").arg(fondo.name());
}

} // namespace

TConsegnaCorriereForm::TConsegnaCorriereForm(const std::vector<TBeanSpedizione*>& ordini,
                                             const std::vector<TBeanSpedizione*>& altri, QWidget* parent)
    : QDialog(parent), m_consegna(ordini, altri)
{
    setObjectName(QStringLiteral("ConsegnaCorriereForm"));
    setWindowTitle(QStringLiteral("Consegna al corriere"));
    resize(760, 560);

    LabelConteggio = new QLabel(this);
    LabelConteggio->setObjectName(QStringLiteral("LabelConteggio"));
    QFont grande = LabelConteggio->font();
    grande.setPointSizeF(grande.pointSizeF() * 1.8);
    grande.setBold(true);
    LabelConteggio->setFont(grande);

    EditLettura = new QLineEdit(this);
    EditLettura->setObjectName(QStringLiteral("EditLettura"));
    EditLettura->setPlaceholderText(QStringLiteral("Leggere il codice a barre del collo"));
    EditLettura->setClearButtonEnabled(false);

    LabelEsito = new QLabel(QStringLiteral("Leggere i colli con il lettore di codici a barre."), this);
    LabelEsito->setObjectName(QStringLiteral("LabelEsito"));
    LabelEsito->setWordWrap(true);

    // The rows are fixed here, and row r is m_consegna.colli()[r], which leggi relies on to
    // repaint l.collo.
    GridColli = new QTableWidget(int(m_consegna.colli().size()), Colonne, this);
    GridColli->setObjectName(QStringLiteral("GridColli"));
    GridColli->setHorizontalHeaderLabels(
        {QStringLiteral("Spedizione"), QStringLiteral("Collo"), QStringLiteral("Codice"), QStringLiteral("Stato")});
    GridColli->verticalHeader()->hide();
    GridColli->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridColli->setSelectionMode(QAbstractItemView::NoSelection);
    GridColli->setFocusPolicy(Qt::NoFocus);
    GridColli->horizontalHeader()->setSectionResizeMode(Spedizione, QHeaderView::Stretch);
    for (int r = 0; r < int(m_consegna.colli().size()); ++r) {
        const consegna::Collo& c = m_consegna.colli()[size_t(r)];
        GridColli->setItem(r, Spedizione, new QTableWidgetItem(c.spedizione));
        // Example: parcel 3 of 5 shows "3/5".
        GridColli->setItem(r, Collo, new QTableWidgetItem(QStringLiteral("%1/%2").arg(c.numero).arg(c.totale)));
        GridColli->setItem(r, Codice, new QTableWidgetItem(c.codice));
        GridColli->setItem(r, Stato, new QTableWidgetItem);
        // mostraCollo colours all four cells, so they must all exist before it runs.
        mostraCollo(r);
    }
    // Sized once: the state column has room for its longest text.
    GridColli->resizeColumnsToContents();
    // The width is reserved for counts up to two digits, plus 16 pixels of padding, so the column
    // needs no resizing as scans come in.
    GridColli->setColumnWidth(
        Stato,
        std::max(GridColli->columnWidth(Stato),
                 GridColli->fontMetrics().horizontalAdvance(QStringLiteral("letto 10 volte")) + 16));

    ListaSegnalazioni = new QListWidget(this);
    ListaSegnalazioni->setObjectName(QStringLiteral("ListaSegnalazioni"));
    ListaSegnalazioni->setFocusPolicy(Qt::NoFocus);
    ListaSegnalazioni->setMaximumHeight(110);

    // The buttons never take the focus from the field: a scan always lands there.
    BtnStampaNota = new QPushButton(QStringLiteral("Stampa nota"), this);
    BtnStampaNota->setObjectName(QStringLiteral("BtnStampaNota"));
    BtnChiudi = new QPushButton(QStringLiteral("Chiudi"), this);
    BtnChiudi->setObjectName(QStringLiteral("BtnChiudi"));
    for (QPushButton* b : {BtnStampaNota, BtnChiudi}) {
        // With no default button, Enter cannot reach a button even if the focus moves.
        b->setAutoDefault(false);
        b->setDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
    }

    auto* alto = new QHBoxLayout;
    alto->addWidget(new QLabel(QStringLiteral("Codice letto:"), this));
    alto->addWidget(EditLettura, 1);
    alto->addWidget(LabelConteggio);
    auto* pulsanti = new QHBoxLayout;
    pulsanti->addStretch(1);
    pulsanti->addWidget(BtnStampaNota);
    pulsanti->addWidget(BtnChiudi);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(alto);
    layout->addWidget(LabelEsito);
    layout->addWidget(GridColli, 1);
    layout->addWidget(new QLabel(QStringLiteral("Segnalazioni:"), this));
    layout->addWidget(ListaSegnalazioni);
    layout->addLayout(pulsanti);

    // A scan is ended by Enter in the field.
    connect(EditLettura, &QLineEdit::returnPressed, this, &TConsegnaCorriereForm::leggi);
    connect(BtnStampaNota, &QPushButton::clicked, this, &TConsegnaCorriereForm::stampaNota);
    connect(BtnChiudi, &QPushButton::clicked, this, &TConsegnaCorriereForm::close);
    aggiornaConteggio();
    EditLettura->setFocus();
}

void TConsegnaCorriereForm::mostraCollo(int riga)
{
    const consegna::Collo& c = m_consegna.colli()[size_t(riga)];
    // Example: 0 reads show "da leggere" with no background, 1 shows "letto" in green, and 3 shows
    // "letto 3 volte" in red.
    const QString stato = c.letture == 0 ? QStringLiteral("da leggere")
        : c.letture == 1                 ? QStringLiteral("letto")
                                         : QStringLiteral("letto %1 volte").arg(c.letture);
    GridColli->item(riga, Stato)->setText(stato);
    const QBrush fondo = c.letture == 0 ? QBrush() : QBrush(c.letture == 1 ? kVerde : kRosso);
    for (int col = 0; col < Colonne; ++col)
        GridColli->item(riga, col)->setBackground(fondo);
}

void TConsegnaCorriereForm::aggiornaConteggio()
{
    LabelConteggio->setText(m_consegna.conteggio());
    LabelConteggio->setStyleSheet(m_consegna.completa() ? QStringLiteral("QLabel { color: #1a7f1a; }")
                                                        : QStringLiteral("QLabel { color: #b00000; }"));
}

void TConsegnaCorriereForm::leggi()
{
    // The text is read before the field is cleared, so that each scan starts on an empty field.
    const consegna::Lettura l = m_consegna.leggi(EditLettura->text());
    EditLettura->clear();
    EditLettura->setFocus();
    // An empty read leaves the previous message and the count as they are.
    if (l.esito == consegna::Esito::Vuoto)
        return;
    LabelEsito->setText(l.testo);
    switch (l.esito) {
    case consegna::Esito::Spuntato: LabelEsito->setStyleSheet(stileEsito(kVerde)); break;
    case consegna::Esito::Doppio:
    case consegna::Esito::Estraneo:
        LabelEsito->setStyleSheet(stileEsito(kRosso));
        QApplication::beep();
        break;
    // This covers every outcome not named above, including Sconosciuto.
    default:
        LabelEsito->setStyleSheet(stileEsito(kArancio));
        QApplication::beep();
        break;
    }
    // Every outcome other than a tick is kept in the list: Sconosciuto in orange, the rest in red.
    if (l.esito != consegna::Esito::Spuntato) {
        auto* voce = new QListWidgetItem(l.testo, ListaSegnalazioni);
        voce->setBackground(l.esito == consegna::Esito::Sconosciuto ? kArancio : kRosso);
        ListaSegnalazioni->scrollToItem(voce);
    }
    // A negative index means the code matched no row.
    if (l.collo >= 0) {
        mostraCollo(l.collo);
        GridColli->scrollToItem(GridColli->item(l.collo, Codice));
    }
    aggiornaConteggio();
}

void TConsegnaCorriereForm::stampaNota()
{
    const TSessionLib* s = SessionLib();
    if (!s)
        return;
    // On success the written note is opened from ResInfo, otherwise ResError is shown.
    const TMxEsito esito = consegna::scriviNotaConsegna(m_consegna, *s);
    if (esito.isOk)
        interazione().apriDocumento(esito.ResInfo);
    else
        interazione().showMessage(esito.ResError);
    // Focus goes back to the field, ready for the next scan.
    EditLettura->setFocus();
}

bool TConsegnaCorriereForm::chiusuraConfermata()
{
    // QDialog::closeEvent calls reject() on a visible dialog, so closing by the button or the
    // window enters here twice. The flag answers the second time without asking or recording
    // again.
    if (m_chiusa)
        return true;
    const QStringList mancanti = m_consegna.mancanti();
    if (!mancanti.isEmpty()) {
        // Example: 35 missing parcels list the first 20, then "… e altri 15".
        QStringList elenco = mancanti.mid(0, 20);
        if (mancanti.size() > 20)
            elenco << QStringLiteral("… e altri %1").arg(mancanti.size() - 20);
        const QString domanda = QStringLiteral("Mancano %1 colli di %2:\n%3\n\nChiudere lo stesso la consegna?")
                                    .arg(mancanti.size())
                                    .arg(m_consegna.totale())
                                    .arg(elenco.join(QLatin1Char('\n')));
        // Answering no keeps the window open and ready to scan.
        if (!interazione().chiediConferma(domanda)) {
            EditLettura->setFocus();
            return false;
        }
    }
    // The closure is recorded even when parcels are missing, once the operator has confirmed.
    m_consegna.registraChiusura();
    m_chiusa = true;
    return true;
}

void TConsegnaCorriereForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The first scan lands in the field, whatever had the focus before.
    EditLettura->setFocus(Qt::ActiveWindowFocusReason);
}

void TConsegnaCorriereForm::closeEvent(QCloseEvent* event)
{
    if (chiusuraConfermata())
        QDialog::closeEvent(event);
    else
        event->ignore();
}

void TConsegnaCorriereForm::reject()
{
    // Escape arrives here too, so it cannot close the dialog without the check.
    if (chiusuraConfermata())
        QDialog::reject();
}

void TConsegnaCorriereForm::keyPressEvent(QKeyEvent* event)
{
    // Enter ends a scan in the field: it never presses a button of the window.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Accepted and stopped here, so QDialog's own Enter handling never runs.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
