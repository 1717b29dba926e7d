/*
 * A read-only table whose columns are measured through the Testo and Intestazione callbacks rather
 * than the model's data, with a delegate that paints coloured state cells and the link icon. The
 * view reports the highlighted row through rigaCorrenteCambiata, emitted only when the row differs
 * from the last one reported in m_rigaSegnalata, and widens columns before each paint.
 */
#include "ui/trackinggridview.h"

#include "tracking/trackinggridmodel.h"
#include "ui/iconetracking.h"
#include "ui/griglia.h"

#include <QHeaderView>
#include <QPainter>

TrackingGridDelegate::TrackingGridDelegate(TrackingGridView* view, int colonnaLink)
    : QStyledItemDelegate(view), m_colonnaLink(colonnaLink)
{
}

void TrackingGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The link column draws only the item panel (selection, alternate row) and a centred icon
    // whose side is the row height less 4, at most 16: a 20-pixel row gives 16, a 14-pixel row 10.
    if (index.column() == m_colonnaLink) {
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        opt.widget->style()->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, opt.widget);
        // Static: the icon is built once and shared by every delegate.
        static const QIcon link = IconeTracking::link();
        const int lato = std::min(option.rect.height() - 4, 16);
        QRect r(0, 0, lato, lato);
        r.moveCenter(option.rect.center());
        link.paint(painter, r);
        return;
    }
    // Cells without the Sfondo role get the default painting; cells with it take both colours as
    // ARGB values from Sfondo and Testo and are painted without the selection highlight.
    const QVariant sfondo = index.data(TrackingRuoli::Sfondo);
    if (!sfondo.isValid()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    painter->save();
    painter->fillRect(option.rect, QColor::fromRgba(sfondo.toUInt()));
    painter->setPen(QColor::fromRgba(index.data(TrackingRuoli::Testo).toUInt()));
    // The focus-frame margin plus 1 on each side; allargaColonne reserves the same margin twice.
    const int margine = option.widget->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, option.widget) + 1;
    const QRect testo = option.rect.adjusted(margine, 0, -margine, 0);
    painter->setFont(option.font);
    painter->drawText(testo, int(Qt::AlignLeft | Qt::AlignVCenter),
                      option.fontMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                                    testo.width()));
    painter->restore();
}

TrackingGridView::TrackingGridView(QAbstractItemModel* model, Testo testo, Intestazione intestazione, int colonnaLink,
                                   QWidget* parent)
    : QTableView(parent), m_testo(std::move(testo)), m_intestazione(std::move(intestazione)),
      m_colonnaLink(colonnaLink)
{
    setModel(model);
    setItemDelegate(new TrackingGridDelegate(this, colonnaLink));
    impostaGriglia(*this);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    horizontalHeader()->setSectionsMovable(false);
    // The row that counts is the highlighted one: the view also makes a row
    // current, unhighlighted, when it takes the focus, and that row was
    // chosen by nobody.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { segnalaRiga(rigaCorrente()); });
    // A reset empties the selection without a signal of the selection model.
    connect(model, &QAbstractItemModel::modelReset, this, [this] { segnalaRiga(-1); });
    // At construction only the headers set the widths; rows widen them later, in paintEvent.
    InitLarghezzaColonne();
}

int TrackingGridView::larghezzaIntestazione(int column) const
{
    QFont f = horizontalHeader()->font();
    f.setBold(true);
    // Room for the padding of the header and its sort arrow.
    return QFontMetrics(f).horizontalAdvance(m_intestazione(column)) + 10 + 22;
}

void TrackingGridView::InitLarghezzaColonne()
{
    for (int c = 0; c < model()->columnCount(); ++c)
        setColumnWidth(c, larghezzaIntestazione(c));
}

void TrackingGridView::allargaColonne()
{
    const int n = model()->rowCount();
    if (n == 0)
        return;
    // Only the visible rows are measured: rowAt gives -1 above the first row, hence 0, and -1
    // below the last, hence the model's last row when the rows end before the viewport does.
    const int prima = std::max(0, rowAt(0));
    int ultima = rowAt(viewport()->height() - 1);
    if (ultima < 0)
        ultima = n - 1;
    const QFontMetrics fm(font());
    // 10 plus the delegate's text margin on both sides.
    const int margine = 10 + 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1);
    for (int c = 0; c < model()->columnCount(); ++c) {
        if (c == m_colonnaLink)
            continue;
        int w = larghezzaIntestazione(c);
        for (int r = prima; r <= ultima; ++r)
            w = std::max(w, fm.horizontalAdvance(m_testo(c, r)) + margine);
        // Widths only grow: a column keeps the widest text it has shown, and a wider user setting
        // is never narrowed.
        if (w > columnWidth(c))
            setColumnWidth(c, w);
    }
}

int TrackingGridView::rigaCorrente() const
{
    const QModelIndexList selezionate = selectionModel()->selectedIndexes();
    // With single selection every selected index is on the same row, so the first one is enough.
    return selezionate.isEmpty() ? -1 : selezionate.front().row();
}

void TrackingGridView::segnalaRiga(int row)
{
    // A selection change within the same row emits nothing.
    if (row == m_rigaSegnalata)
        return;
    m_rigaSegnalata = row;
    emit rigaCorrenteCambiata(row);
}

void TrackingGridView::impostaRigaCorrente(int row)
{
    // Out of range, the selection is cleared, which reports -1 through the selectionChanged
    // connection. Otherwise the row is made current at column 0; the signal follows only if that
    // changes the selection.
    if (row < 0 || row >= model()->rowCount()) {
        selectionModel()->clear();
        return;
    }
    setCurrentIndex(model()->index(row, 0));
}

void TrackingGridView::paintEvent(QPaintEvent* event)
{
    // Widened before painting, so rows just scrolled into view are measured before they appear.
    allargaColonne();
    QTableView::paintEvent(event);
}
