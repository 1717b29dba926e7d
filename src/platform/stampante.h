#pragma once

#include <QString>

#include <chrono>
#include <functional>

namespace platform {

// How long a device may keep a label: no byte taken for `stallo`, or the
// label not all taken within `totale`, fails the copy.
struct LimitiDispositivo {
    std::chrono::milliseconds stallo{std::chrono::seconds(15)};
    std::chrono::milliseconds totale{std::chrono::seconds(60)};
};

// A printer path that names a device (/dev/...): it has no spooler, so
// labels go one at a time with a pause between.
bool stampanteDispositivo(const QString& path);
// Bytes to a device (appended, never truncated, within `limiti`) or to a
// plain file (replaced). Not for "cups:" queues. Empty on success, else the
// system's description.
QString inviaAStampante(const QByteArray& data, const QString& path, const LimitiDispositivo& limiti = {});

// Hands a raw file to a printer: `path` is a device (/dev/usb/lp0), a plain
// file that receives a byte-for-byte copy, or "cups:QUEUE" to send it raw
// through lp, which is stopped when it has not answered within `attesaLp`.
// Returns an empty text on success, else the system's description.
QString copiaSuStampante(const QString& file, const QString& path,
                         std::chrono::milliseconds attesaLp = std::chrono::seconds(30));

// Opens a file or address with the desktop's default handler. False when it
// cannot even be tried (a missing file, no opener); a handler that gives up
// later is reported too. Either way the failure notice (below) gets the path.
// Tests set CORVANE_OPEN_LOG to a file that records the request instead.
bool apriFile(const QString& fileOrUrl);
// Who hears of a failed open: the windows show a message; none by default.
void setAvvisoAperturaFallita(std::function<void(const QString& fileOrUrl)> avviso);
// The command-line tool prints the files it wrote instead of opening them.
void setApriFileAbilitato(bool abilitato);

} // namespace platform
