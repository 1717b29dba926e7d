#pragma once

class QCoreApplication;

namespace platform {

// Qt's own texts (standard dialogs, context menus, message box buttons) in
// Italian, from the translations the system's Qt ships. False when they are
// not installed: the program goes on with Qt's English texts.
bool installaTraduzioniQt(QCoreApplication& app);

} // namespace platform
