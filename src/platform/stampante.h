#pragma once

#include <QString>

namespace platform {

// Hands a raw file to a printer: `path` is a device (/dev/usb/lp0), a plain
// file that receives a byte-for-byte copy, or "cups:QUEUE" to send it raw
// through lp. Returns an empty text on success, else the system's description.
QString copiaSuStampante(const QString& file, const QString& path);

// Opens a file or address with the desktop's default handler. Tests set
// CORVANE_OPEN_LOG to a file that records the request instead.
bool apriFile(const QString& fileOrUrl);
// The command-line tool prints the files it wrote instead of opening them.
void setApriFileAbilitato(bool abilitato);

} // namespace platform
