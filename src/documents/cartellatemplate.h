#pragma once

#include <QString>

// Where the document templates live. The program looks for them in
// "..\documents\templates\" from its working folder (bin/), that is
// [root]/documents/templates/; the environment variable CORVANE_TEMPLATES_DIR
// names another folder instead (tests, and runs from the development tree,
// where it points at data/templates/).
namespace CartellaTemplate {

// The folder, with a trailing slash.
QString cartella();
// A path that starts with "..\documents\templates\" (either kind of slash) is
// moved into cartella(); any other path only has its "[documenti]" and
// "[root]" placeholders resolved.
QString risolvi(const QString& percorso);

} // namespace CartellaTemplate
