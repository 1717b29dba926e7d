#pragma once

class QHeaderView;
class QString;
class QTableView;

// The look and behaviour the program's grids share: striped rows in a grid,
// whole rows, no sorting of the view's own (the models sort on header clicks),
// fixed row heights, no row header, clickable left-aligned column headers.
void impostaGriglia(QTableView& griglia);

// The width a column needs for its header text, measured with the header's
// own font as the style sheet draws it (bold) plus its padding and sort
// arrow, so that no header is cut.
int larghezzaIntestazione(const QHeaderView& header, const QString& testo);
