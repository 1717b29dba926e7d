/*
 * Draws and drives the order grid. The delegate paints the tick column, the origin icon and the
 * highlight of ticked rows, and hands each in-place line editor to the view. The view sends
 * clicks, double clicks, header clicks and the Space and Ctrl+A keys to OrdiniGridModel's rules.
 * It keeps a per-row cache of ticked rows, rebuilt on each selection change, and restores the
 * operator's column order after a model reset. Before each paint the text columns grow to fit the
 * rows on screen.
 */
#include "ui/ordinigridview.h"

#include "ui/icone.h"
#include "ui/interazione.h"
#include "ui/griglia.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>

OrdiniGridDelegate::OrdiniGridDelegate(OrdiniGridView* view) : QStyledItemDelegate(view), m_view(view) {}

void OrdiniGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The highlight comes from the view's own tick cache, because the view uses NoSelection and
    // Qt's selection model stays empty.
    const bool selezionata = m_view->isRigaSelezionata(index.row());
    if (selezionata)
        painter->fillRect(option.rect, QColor(0xCD, 0xE8, 0xF7));
    switch (index.column()) {
    case OrdiniGridModel::ColSelezione: {
        QStyleOptionButton check;
        const int lato = m_view->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, m_view);
        check.rect = QRect(0, 0, lato, lato);
        check.rect.moveCenter(option.rect.center());
        check.state = QStyle::State_Enabled | (selezionata ? QStyle::State_On : QStyle::State_Off);
        check.palette = option.palette;
        m_view->style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &check, painter, m_view);
        return;
    }
    case OrdiniGridModel::ColOrigine: {
        // The icons are built once, on the first paint. An origin of 1 gets the second image and
        // any other value gets the first.
        static const QIcon immagini[2] = {Icone::logo(), Icone::prestaShop()};
        const int img = index.data(OrdiniGridModel::OrigineRole).toInt();
        // The icon side is capped at 16 and keeps a 2-pixel margin: a 30-pixel row gives 16, a
        // 14-pixel row gives 10.
        const int lato = std::min(option.rect.height() - 4, 16);
        QRect r(0, 0, lato, lato);
        r.moveCenter(option.rect.center());
        immagini[img == 1 ? 1 : 0].paint(painter, r);
        return;
    }
    default: {
        QStyleOptionViewItem opt(option);
        // Drops the model's background so the highlight filled above stays visible under the text.
        if (selezionata)
            opt.backgroundBrush = Qt::NoBrush;
        QStyledItemDelegate::paint(painter, opt, index);
    }
    }
}

QWidget* OrdiniGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) const
{
    auto* editor = new QLineEdit(parent);
    editor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    editor->setFrame(false);
    // The view keeps a guarded pointer to the editor so confermaModificaInCorso can commit it; the
    // pointer turns null once Qt destroys the editor.
    m_view->registraEditor(editor);
    return editor;
}

OrdiniGridView::OrdiniGridView(OrdiniGridModel* model, QWidget* parent) : QTableView(parent), m_model(model)
{
    setModel(model);
    setItemDelegate(new OrdiniGridDelegate(this));
    impostaGriglia(*this);
    // The ticks are the selection; the cells are edited in place.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::AnyKeyPressed);
    QHeaderView* header = horizontalHeader();
    header->setSectionsMovable(true);
    header->setSortIndicatorShown(true);
    header->setSortIndicator(-1, Qt::AscendingOrder);

    connect(header, &QHeaderView::sectionClicked, this, [this](int column) {
        if (state() == QAbstractItemView::EditingState)
            setCurrentIndex(currentIndex()); // commits the cell being edited first
        // Sorting happens in the model, and the arrow is then read back from the model's state.
        m_model->headerClick(column);
        aggiornaIndicatoreOrdinamento();
    });
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        // This is read before cellClick, which may change the ticks. If a text-cell click unticks
        // the only ticked row, the current cell is cleared as well.
        const bool eraUnicaSelezionata = m_model->listIndiciOrdiniSelezionati().size() == 1
            && m_model->listIndiciOrdiniSelezionati().front() == index.row();
        m_model->cellClick(index.column(), index.row());
        if (index.column() != OrdiniGridModel::ColSelezione && eraUnicaSelezionata
            && m_model->listIndiciOrdiniSelezionati().empty())
            setCurrentIndex(QModelIndex());
    });
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        // The model decides which columns open an order; any other double click does nothing here.
        if (!m_model->apreOrdine(index.column()))
            return;
        setCurrentIndex(QModelIndex());
        emit ordineDaAprire(index.row());
    });
    connect(m_model, &OrdiniGridModel::selezioneCambiata, this, &OrdiniGridView::aggiornaRigheSelezionate);
    connect(m_model, &OrdiniGridModel::erroreConversione, this,
            [](const QString& messaggio) { interazione().showMessage(messaggio); });
    // A reset rebuilds the header; the operator's column order survives it.
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        // Stores the visual position of each logical column before the header is rebuilt.
        m_ordineVisivo.clear();
        for (int i = 0; i < OrdiniGridModel::ColumnCount; ++i)
            m_ordineVisivo.push_back(horizontalHeader()->visualIndex(i));
    });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        QHeaderView* h = horizontalHeader();
        // Fills the visual positions in increasing order by moving the column stored for each one.
        // Saved {2,0,1} moves logical 1 to position 0, logical 2 to 1 and logical 0 to 2. An empty
        // list restores nothing.
        for (int visivo = 0; visivo < int(m_ordineVisivo.size()); ++visivo) {
            for (int logico = 0; logico < int(m_ordineVisivo.size()); ++logico) {
                if (m_ordineVisivo[size_t(logico)] == visivo && h->visualIndex(logico) != visivo)
                    h->moveSection(h->visualIndex(logico), visivo);
            }
        }
        // The row count may have changed, so the tick cache is rebuilt against the new rows.
        aggiornaRigheSelezionate();
        aggiornaIndicatoreOrdinamento();
    });
    InitLarghezzaColonne();
}

void OrdiniGridView::confermaModificaInCorso()
{
    if (state() != QAbstractItemView::EditingState || !m_editor)
        return;
    // Works on a local copy of the pointer, since closing the editor may delete it and null
    // m_editor.
    QWidget* editor = m_editor;
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void OrdiniGridView::keyPressEvent(QKeyEvent* event)
{
    // Only outside editing, so that Ctrl+A and Space typed in an editor stay text keys.
    if (state() != QAbstractItemView::EditingState) {
        if (event->matches(QKeySequence::SelectAll)) {
            m_model->selezionaTutti();
            return;
        }
        if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
            // Ticks, never starts editing, whichever column is current.
            if (currentIndex().isValid())
                m_model->invertiSelezione(currentIndex().row());
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

void OrdiniGridView::aggiornaRigheSelezionate()
{
    // The cache has one entry per displayed shipment; selected indices outside that range are
    // skipped.
    m_righe.assign(m_model->listBeanSpedizioneVisualizzati().size(), 0);
    for (int r : m_model->listIndiciOrdiniSelezionati())
        if (r >= 0 && size_t(r) < m_righe.size())
            m_righe[size_t(r)] = 1;
    viewport()->update();
}

void OrdiniGridView::aggiornaIndicatoreOrdinamento()
{
    const auto colonna = m_model->colonnaOrdinataCorrente();
    // With no sorted column the indicator goes to -1, which shows no arrow.
    horizontalHeader()->setSortIndicator(colonna.value_or(-1), m_model->isColonnaOrdinataCrescente()
                                                                     ? Qt::AscendingOrder
                                                                     : Qt::DescendingOrder);
}

int OrdiniGridView::larghezzaIntestazione(int column) const
{
    QFont f = horizontalHeader()->font();
    f.setBold(true);
    // Room for the padding of the header and its sort arrow.
    return QFontMetrics(f).horizontalAdvance(OrdiniGridModel::intestazione(column)) + 10 + 22;
}

void OrdiniGridView::InitLarghezzaColonne()
{
    // Columns 0 and 1 are fixed at 20; the loop below starts at ColDataOrdine, so those two
    // columns are never measured.
    setColumnWidth(OrdiniGridModel::ColSelezione, 20);
    setColumnWidth(OrdiniGridModel::ColOrigine, 20);
    for (int c = OrdiniGridModel::ColDataOrdine; c < OrdiniGridModel::ColumnCount; ++c)
        setColumnWidth(c, larghezzaIntestazione(c));
}

void OrdiniGridView::allargaColonne()
{
    const int n = m_model->rowCount();
    if (n == 0)
        return;
    // rowAt returns -1 where no row lies, so the range falls back to row 0 at the top and to the
    // last row when the rows end above the viewport's bottom.
    const int prima = std::max(0, rowAt(0));
    int ultima = rowAt(viewport()->height() - 1);
    if (ultima < 0)
        ultima = n - 1;
    const QFontMetrics fm(font());
    // The cell's own margins come on top of the 10 of the rule.
    const int margine = 10 + 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1);
    for (int c = OrdiniGridModel::ColDataOrdine; c < OrdiniGridModel::ColumnCount; ++c) {
        int w = larghezzaIntestazione(c);
        for (int r = prima; r <= ultima; ++r)
            w = std::max(w, fm.horizontalAdvance(m_model->testoCella(c, r)) + margine);
        // Widths only grow, so a column never narrows when shorter rows scroll into view.
        if (w > columnWidth(c))
            setColumnWidth(c, w);
    }
}

void OrdiniGridView::paintEvent(QPaintEvent* event)
{
    // Measures the visible rows on every repaint, so newly scrolled rows widen their columns
    // before they are drawn.
    allargaColonne();
    QTableView::paintEvent(event);
}
