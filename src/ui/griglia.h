#pragma once

class QTableView;

// The look and behaviour the program's grids share: striped rows in a grid,
// whole rows, no sorting of the view's own (the models sort on header clicks),
// fixed row heights, no row header, clickable left-aligned column headers.
void impostaGriglia(QTableView& griglia);
