#pragma once

class QApplication;
class QWidget;

// The program's look: Fusion with a light palette, the blue band colour
// 279CD9 and the style sheet of the resources. Named styles are widget
// properties the sheet selects on ("cvstile").
namespace Stile {

inline constexpr const char* kLabelStyle1 = "cvlabelstyle1";
inline constexpr const char* kEditReadOnly = "cveditstyle_readOnly";
inline constexpr const char* kComboBoxReadOnly = "cvcomboboxstyle_readOnly";
inline constexpr const char* kDateEditReadOnly = "cvdateeditstyle_readOnly";

void applicaStileApplicazione(QApplication& app);
void applicaStile(QWidget* widget, const char* nomeStile);
// Marks a widget for a role of the sheet ("banda", "pannello", "comando"...).
void impostaRuolo(QWidget* widget, const char* ruolo);

} // namespace Stile
