/*
 * Applies the program's shared grid settings to a table view and measures the width a header
 * caption needs.
 */
#include "ui/griglia.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QTableView>

void impostaGriglia(QTableView& griglia)
{
    griglia.setAlternatingRowColors(true);
    griglia.setShowGrid(true);
    griglia.setSelectionBehavior(QAbstractItemView::SelectRows);
    griglia.setSortingEnabled(false);
    griglia.setWordWrap(false);
    griglia.setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    griglia.verticalHeader()->hide();
    // Fixed rows keep a grid of tens of thousands of orders as cheap as a small one.
    griglia.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Row height is the font's line height plus 10 pixels, so a 16-pixel line gives 26-pixel rows.
    griglia.verticalHeader()->setDefaultSectionSize(griglia.fontMetrics().height() + 10);
    QHeaderView* header = griglia.horizontalHeader();
    header->setSectionsClickable(true);
    header->setHighlightSections(false);
    header->setStretchLastSection(false);
    header->setMinimumSectionSize(20);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

int larghezzaIntestazione(const QHeaderView& header, const QString& testo)
{
    QFont f = header.font();
    f.setBold(true);
    // The bold text width plus 10 for padding and 22 for the sort arrow, so a 60-pixel caption
    // needs 92.
    return QFontMetrics(f).horizontalAdvance(testo) + 10 + 22;
}
