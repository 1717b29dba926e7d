#pragma once

#include <QString>

namespace platform {

// The user's Documents folder (XDG). CORVANE_DOCUMENTS_DIR, when set, stands in
// for it: tests and portable installs use that.
QString documentsFolder();

} // namespace platform
