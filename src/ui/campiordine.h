#pragma once

#include "ordini/verificaspedizione.h"

#include <QString>

class QAbstractSpinBox;
class QComboBox;
class QLineEdit;
class QWidget;

// The field helpers the order forms and their address panels share: the
// read-only look, the length limits and the tabs a save shows.
namespace CampiOrdine {

constexpr int kTabNuoviOrdini = 0;
constexpr int kTabInvia = 2;
constexpr int kLunghezzaMassima = 255;

// The read-only operations: a false flag makes the control usable again
// but keeps its style.
void SetReadOnly(QLineEdit* e, bool solaLettura);
void SetReadOnly(QAbstractSpinBox* b, bool solaLettura);
void SetComboboxReadOnly(QComboBox* c, bool solaLettura);
void SetDateEditReadOnly(QWidget* d, bool solaLettura);

// The length limit of a field (0: none). Typing stops at the limit, while a
// longer value from an order or an address book stays whole.
void impostaLimite(QLineEdit* e, int lunghezza);
int limite(const QWidget* w);
QLineEdit* nuovoEdit(QWidget* parent, const QString& nome, int lunghezza = kLunghezzaMassima);
QString messaggioLunghezza(const QString& campo, int lunghezza, int massimo);

// A disabled field reads as disabled whatever the application palette
// gives to its text background.
void aspettoDisabilitato(QWidget* w);

// The operator's yes/no question, as the order checks ask it.
CvChiediConferma chiedi();

} // namespace CampiOrdine
