/*
 * Runs the order-import dialog. The chosen or typed file names go through ImportaElencoFileOrdini,
 * which appends each file's orders to importazione and refreshes modello. importaETronca then
 * shortens over-long fields, and the delegate paints those cells yellow while widening columns.
 * m_occupato blocks closing, Escape and a second import while files are read. occupato(true/false)
 * brackets that work, disabling controls and then restoring the state and focus. "Conferma
 * caricamento" stores the orders and closes the dialog only on success.
 */
#include "ui/importaordiniform.h"

#include "foundation/cvllogger.h"
#include "import/cvlserviceftporvalis.h"
#include "session/sessionlib.h"
#include "ui/griglia.h"
#include "ui/hooks.h"
#include "ui/inputtaskdialogform.h"
#include "ui/interazione.h"
#include "ui/progressoform.h"
#include "ui/stile.h"
#include "ui/schermo.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QRegularExpression>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Paints the shortened cells yellow and reports how wide each text is.
class DelegateImportazione final : public QStyledItemDelegate {
public:
    // larghezza receives (column, text width in pixels) for every painted cell.
    DelegateImportazione(std::function<void(int, int)> larghezza, QObject* parent)
        : QStyledItemDelegate(parent), m_larghezza(std::move(larghezza))
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The yellow fill goes under the default painting, so the text and selection still show on
        // top.
        if (index.data(ImportaOrdiniModel::EvidenziataRole).toBool())
            painter->fillRect(option.rect, QColor(0xFF, 0xFF, 0x00));
        QStyledItemDelegate::paint(painter, option, index);
        // The 10 pixels are padding around the text. Reporting from paint means widths follow only
        // the rows actually drawn.
        m_larghezza(index.column(), option.fontMetrics.horizontalAdvance(index.data().toString()) + 10);
    }

private:
    std::function<void(int, int)> m_larghezza;
};

// The edit box shows one name as it is and several as the file dialog does:
// "a.csv" "b.csv".
QString testoNomi(const QStringList& nomi)
{
    // A single name gets no quotes, so a typed path round-trips unchanged.
    if (nomi.size() == 1)
        return nomi.front();
    QStringList citati;
    for (const QString& n : nomi)
        citati << QLatin1Char('"') + n + QLatin1Char('"');
    return citati.join(QLatin1Char(' '));
}

// Inverse of testoNomi: "\"a.csv\" \"b.csv\"" gives {a.csv, b.csv}. Text not starting with a quote
// is returned whole, without trimming. An empty pair of quotes matches nothing and yields no name.
QStringList nomiDaTesto(const QString& testo)
{
    static const QRegularExpression citato(QStringLiteral("\"([^\"]+)\""));
    if (!testo.trimmed().startsWith(QLatin1Char('"')))
        return {testo};
    QStringList nomi;
    for (auto it = citato.globalMatch(testo); it.hasNext();)
        nomi << it.next().captured(1);
    return nomi;
}

QString dimensione(qint64 byte)
{
    // One decimal, in the 1024-based units of the traditional format, for the progress detail
    // line.
    return QLocale().formattedDataSize(byte, 1, QLocale::DataSizeTraditionalFormat);
}

} // namespace

TImportaOrdiniForm::TImportaOrdiniForm(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Importa ordini"));
    // QStringLiteral compiles the title as a QString constant. adattaAlloSchermo sizes the dialog
    // to the screen, with the given size as its preferred value.
    adattaAlloSchermo(*this, QSize(1306, 530));
    modello = new ImportaOrdiniModel(importazione, this);

    EditNomeFileSelezionato = new QLineEdit(this);
    EditNomeFileSelezionato->setObjectName(QStringLiteral("EditNomeFileSelezionato"));
    BtnSelezionaFile = new QPushButton(QStringLiteral("Seleziona file da caricare"), this);
    BtnSelezionaFile->setObjectName(QStringLiteral("BtnSelezionaFile"));
    BtnTemplate = new QPushButton(QStringLiteral("Template"), this);
    BtnTemplate->setObjectName(QStringLiteral("BtnTemplate"));
    // With autoDefault off, Enter does not trigger these buttons. keyPressEvent handles Enter
    // everywhere else.
    for (QPushButton* b : {BtnSelezionaFile, BtnTemplate})
        b->setAutoDefault(false);

    GridOrdini = new QTableView(this);
    GridOrdini->setObjectName(QStringLiteral("GridOrdini"));
    BtnConfermaCaricamento = new QPushButton(QStringLiteral("Conferma caricamento"), this);
    BtnConfermaCaricamento->setObjectName(QStringLiteral("BtnConfermaCaricamento"));
    BtnConfermaCaricamento->setAutoDefault(false);
    Stile::impostaRuolo(BtnConfermaCaricamento, "comando");
    BtnAnnulla = new QPushButton(QStringLiteral("Annulla"), this);
    BtnAnnulla->setObjectName(QStringLiteral("BtnAnnulla"));
    BtnAnnulla->setAutoDefault(false);

    auto* alto = new QHBoxLayout;
    alto->addWidget(EditNomeFileSelezionato, 1);
    alto->addWidget(BtnSelezionaFile);
    alto->addWidget(BtnTemplate);
    auto* basso = new QHBoxLayout;
    basso->addStretch(1);
    basso->addWidget(BtnAnnulla);
    basso->addWidget(BtnConfermaCaricamento);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(alto);
    layout->addWidget(GridOrdini, 1);
    layout->addLayout(basso);

    // The default chooser. Tests may swap it before clicking BtnSelezionaFile.
    scegliFile = [](QWidget* genitore) {
        return QFileDialog::getOpenFileNames(genitore, QString(), QString(),
                                            QStringLiteral("Tutti i file (*.*);;CSV File (*.csv);;XLS File (*.xls);;"
                                                           "TXT File (*.txt);;EasyFatt File (*.xml *.DefXml)"));
    };
    // Enter in the name box imports what was typed, split by nomiDaTesto.
    connect(EditNomeFileSelezionato, &QLineEdit::returnPressed, this,
            [this] { importaETronca(nomiDaTesto(EditNomeFileSelezionato->text())); });
    connect(BtnSelezionaFile, &QPushButton::clicked, this, &TImportaOrdiniForm::BtnSelezionaFileClick);
    connect(BtnTemplate, &QPushButton::clicked, this, &TImportaOrdiniForm::BtnTemplateClick);
    connect(BtnConfermaCaricamento, &QPushButton::clicked, this, &TImportaOrdiniForm::BtnConfermaCaricamentoClick);
    connect(BtnAnnulla, &QPushButton::clicked, this, &QDialog::reject);

    // The model must be set before the widths are computed from its headers, and the confirm
    // button starts disabled while the grid is empty.
    InitGridOrdini();
    InitLarghezzaColonne();
    AggiornaStatoButtons();
}

TImportaOrdiniForm::~TImportaOrdiniForm() = default;

void TImportaOrdiniForm::InitGridOrdini()
{
    GridOrdini->setModel(modello);
    // The delegate is owned by the grid. Each painted cell may grow its column through allarga.
    GridOrdini->setItemDelegate(new DelegateImportazione([this](int c, int w) { allarga(c, w); }, GridOrdini));
    GridOrdini->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridOrdini->setAlternatingRowColors(true);
    GridOrdini->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridOrdini->setShowGrid(true);
    GridOrdini->horizontalHeader()->setSectionsMovable(true);
    GridOrdini->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // Row height follows the font, plus 6 pixels of padding.
    GridOrdini->verticalHeader()->setDefaultSectionSize(GridOrdini->fontMetrics().height() + 6);
}

void TImportaOrdiniForm::InitLarghezzaColonne()
{
    // Resets every column to its header's width. The delegate then widens columns again as cells
    // paint.
    for (int c = 0; c < ImportaOrdiniModel::ColumnCount; ++c)
        GridOrdini->setColumnWidth(c, larghezzaIntestazione(*GridOrdini->horizontalHeader(),
                                                            ImportaOrdiniModel::intestazione(c)));
}

void TImportaOrdiniForm::allarga(int colonna, int larghezza)
{
    // Early exit keeps the event queue from filling during ordinary repaints.
    if (larghezza <= GridOrdini->columnWidth(colonna))
        return;
    // Not while the view paints: the next paint shows the wider column.
    QMetaObject::invokeMethod(
        this,
        [this, colonna, larghezza] {
            // Checked again because several queued calls can arrive. If 120 and then 90 are
            // queued, only 120 is applied.
            if (larghezza > GridOrdini->columnWidth(colonna))
                GridOrdini->setColumnWidth(colonna, larghezza);
        },
        Qt::QueuedConnection);
}

void TImportaOrdiniForm::AggiornaStatoButtons()
{
    // Orders can be confirmed only once the grid has at least one row.
    BtnConfermaCaricamento->setEnabled(modello->rowCount() > 0);
}

void TImportaOrdiniForm::keyPressEvent(QKeyEvent* event)
{
    // Enter belongs to the file name box; it never closes the dialog.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !EditNomeFileSelezionato->hasFocus()) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TImportaOrdiniForm::closeEvent(QCloseEvent* event)
{
    // While files are read the dialog stays: its orders are arriving.
    if (m_occupato) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TImportaOrdiniForm::reject()
{
    // Escape and "Annulla" both come through here, so they are refused while busy.
    if (!m_occupato)
        QDialog::reject();
}

void TImportaOrdiniForm::occupato(bool si)
{
    m_occupato = si;
    // The control that had the focus gets it back once the work is over.
    if (si)
        m_fuoco = focusWidget();
    for (QWidget* w : {static_cast<QWidget*>(EditNomeFileSelezionato), static_cast<QWidget*>(BtnSelezionaFile),
                       static_cast<QWidget*>(BtnTemplate), static_cast<QWidget*>(BtnAnnulla)})
        w->setEnabled(!si);
    if (si) {
        // Disabled directly rather than through AggiornaStatoButtons, since rows may already exist
        // mid-import.
        BtnConfermaCaricamento->setEnabled(false);
        return;
    }
    AggiornaStatoButtons();
    // The progress dialog has gone: this window is the active one again.
    if (isVisible())
        activateWindow();
    // QPointer makes m_fuoco null if that widget was destroyed in the meantime.
    if (m_fuoco && m_fuoco->isEnabled())
        m_fuoco->setFocus();
}

void TImportaOrdiniForm::BtnSelezionaFileClick()
{
    const QStringList nomi = scegliFile(this);
    // An empty list means the chooser was cancelled: the box and the grid stay as they were.
    if (nomi.isEmpty())
        return;
    EditNomeFileSelezionato->setText(testoNomi(nomi));
    importaETronca(nomi);
}

void TImportaOrdiniForm::importaETronca(const QStringList& nomi)
{
    {
        // The wait cursor lasts only for the reading. ImportaElencoFileOrdini relies on an
        // override cursor being set when it lowers it for the layout question.
        CursoreOccupato cursore;
        ImportaElencoFileOrdini(nomi);
    }
    // Runs after every import, including one that added nothing. The model and message are touched
    // only if some field was shortened.
    if (importazione.TroncaCampiTroppoLunghi()) {
        modello->aggiorna();
        interazione().showMessage(TImportaOrdini::messaggioTroncamenti());
    }
    // Repaints so the yellow highlights and width reports reflect the current data.
    GridOrdini->viewport()->update();
}

void TImportaOrdiniForm::ImportaFileOrdini(const QString& nome)
{
    ImportaElencoFileOrdini({nome});
}

void TImportaOrdiniForm::ImportaElencoFileOrdini(const QStringList& nomiFile)
{
    // Names that are not files are passed over without a word, as a typed
    // name that does not exist.
    QStringList nomi;
    qint64 byteTotali = 0;
    // Each name is checked with isFile, so folders and missing paths are dropped. byteTotali sums
    // only the kept files.
    for (const QString& n : nomiFile)
        if (!n.isEmpty() && QFileInfo(n).isFile()) {
            nomi << n;
            byteTotali += QFileInfo(n).size();
        }
    const TSessionLib* s = SessionLib();
    // No session, or an import already running (m_occupato), ends the call quietly, like an empty
    // list.
    if (nomi.isEmpty() || !s || m_occupato)
        return;
    TTracciatoOrdini tracciato = TTracciatoOrdini::Standard;
    if (TImportaOrdini::chiediTracciato(*s)) {
        QApplication::restoreOverrideCursor();
        // The layout question is asked once for all files. Choice 0 cancels the whole import, 1
        // selects Personalizzato, and any other choice keeps Standard.
        const int scelta = MostraInputTaskDialog(QStringLiteral("Formato file"),
                                                 QStringLiteral("Selezionare il formato del file da importare"),
                                                 TImportaOrdini::opzioniTracciato(*s), this);
        // Restores the wait cursor removed for the question.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        if (scelta == 0)
            return;
        tracciato = scelta == 1 ? TTracciatoOrdini::Personalizzato : TTracciatoOrdini::Standard;
    }

    occupato(true);
    // Shown only when the work lasts; modal, so the windows below it repaint
    // but take no input until the work ends.
    TProgressoForm progresso(this);
    progresso.setWindowTitle(QStringLiteral("Importa ordini"));
    progresso.fase(QStringLiteral("Lettura dei file ordini"), int(nomi.size()));
    QTimer mostra;
    mostra.setSingleShot(true);
    connect(&mostra, &QTimer::timeout, &progresso, &QWidget::show);
    // When the reading ends before attesaProgressoMs (300 ms by default), the timer is stopped and
    // the progress dialog is never shown.
    mostra.start(attesaProgressoMs);

    QStringList errori;
    QStringList nonLetti;
    qint64 byteFatti = 0;
    for (qsizetype i = 0; i < nomi.size(); ++i) {
        // Cancellation is checked only between files. Every name from i onwards is remembered for
        // the final message.
        if (progresso.annullato()) {
            nonLetti = nomi.mid(i);
            break;
        }
        const QString& nome = nomi[i];
        const qint64 byteFile = QFileInfo(nome).size();
        // Passing -1 for the file's own progress is how this loop calls file().
        progresso.file(int(i), QFileInfo(nome).fileName(), -1);
        progresso.dettaglio(QStringLiteral("%1 ordini letti; %2 di %3")
                                .arg(importazione.listBeanSpedizione.size())
                                .arg(dimensione(byteFatti), dimensione(byteTotali)));
        CvBeanList<TBeanSpedizione> nuovi;
        const TMxEsito esito = TImportaOrdini::LeggiOrdiniDaFileSenzaBloccare(nome, tracciato, nuovi);
        // Counted even when reading fails, so the byte bar still reaches the total.
        byteFatti += byteFile;
        if (!esito.isOk) {
            // The file name prefix appears only when several files were chosen. With one file, the
            // server's error stands alone.
            errori << (nomi.size() > 1 ? QFileInfo(nome).fileName() + QStringLiteral(": ") : QString()) + esito.ResError;
            continue;
        }
        if (!nuovi.empty()) {
            // Updates are off while the file's orders are appended, so the grid repaints once per
            // file rather than once per order.
            GridOrdini->setUpdatesEnabled(false);
            for (auto& o : nuovi)
                importazione.listBeanSpedizione.push_back(std::move(o));
            modello->aggiorna();
            GridOrdini->setUpdatesEnabled(true);
        }
        progresso.byte(byteFatti, byteTotali);
    }
    mostra.stop();
    progresso.hide();
    occupato(false);
    // Widths are reset to the headers, and the next paint regrows them to the new contents.
    InitLarghezzaColonne();
    AggiornaStatoButtons();

    // Orders already read stay in importazione. Only the skipped files are listed, by short name.
    if (!nonLetti.isEmpty()) {
        QStringList brevi;
        for (const QString& n : nonLetti)
            brevi << QFileInfo(n).fileName();
        errori << QStringLiteral("Importazione interrotta: gli ordini già letti restano nella griglia; "
                                 "file non letti: ")
                + brevi.join(QStringLiteral(", "));
    }
    if (!errori.isEmpty())
        interazione().showMessage(errori.join(QStringLiteral("\r\n")));
}

void TImportaOrdiniForm::BtnTemplateClick()
{
    const TSessionLib* s = SessionLib();
    // The guide address is a server parameter, empty when there is no session.
    const QString url =
        s ? s->GetParametro(QStringLiteral("ordini"), QStringLiteral("url_guida_importazione")).cvDbvalore : QString();
    if (url.isEmpty()) {
        interazione().showMessage(QStringLiteral("L'indirizzo della guida al caricamento degli ordini non è configurato."));
        return;
    }
    interazione().apriDocumento(url);
}

void TImportaOrdiniForm::BtnConfermaCaricamentoClick()
{
    TMxEsito esito;
    {
        CursoreOccupato cursore;
        // On failure the dialog stays open with its orders, so the operator can retry or cancel.
        esito = importazione.ConfermaCaricamento();
    }
    if (!esito.isOk) {
        interazione().showMessage(esito.ResError);
        return;
    }
    accept();
}

void MostraImportaOrdini(QWidget* parent)
{
    Log(QStringLiteral("MostraImportaOrdini - begin"));
    {
        // The form lives in this scope, so it is destroyed before the closing log line.
        TImportaOrdiniForm form(parent);
        form.exec();
    }
    Log(QStringLiteral("MostraImportaOrdini - end"));
}

void installaImportazioneOrdini()
{
    uiHooks().importaDaFile = [](QWidget* parent) { MostraImportaOrdini(parent); };
    uiHooks().importaDaFtp = [] {
        // Parented to whichever window is active. The FTP service receives the progress dialog and
        // its result is returned to the hook's caller.
        TProgressoForm progresso(QApplication::activeWindow());
        progresso.show();
        return CvlServiceFtpOrvalis::ImportaOrdiniDaFtpOrvalis(&progresso);
    };
}
