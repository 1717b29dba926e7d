#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Starting the other program of the system (the client, the version updater)
// the way the desktop does it: detached, with the arguments as a list (no
// shell reads them), and with administrator rights only where they are needed.
namespace platform {

struct AvvioProgramma {
    QString programma;
    QStringList argomenti;
    // Empty: the caller's working folder.
    QString cartellaLavoro;
    // The folder the started program must write to. When the user cannot
    // write it, the program starts through pkexec, and this call waits until
    // pkexec has either started it (the rights were given) or ended without
    // (the operator dismissed the request, the rights were refused, no
    // authentication agent); without pkexec the start fails. Each refusal is
    // an Italian message naming the folder and whom to ask.
    QString cartellaDaScrivere;
};

// False with an Italian message in errore when the program could not start;
// *elevazioneNegata tells whether it was for want of administrator rights.
bool avviaProgramma(const AvvioProgramma& avvio, QString& errore, bool* elevazioneNegata = nullptr);

// Follows pkexec's process by the names the kernel gives it in turn: the
// caller's own in the instant between the start and the exec, pkexec's while
// it asks for the rights, then the started program's. The caller's own name
// counts as the program's only once pkexec's has been seen, as when the
// client starts itself again.
class SeguitoPkexec {
public:
    SeguitoPkexec(QByteArray nomePkexec, QByteArray nomeChiamante);
    // True once nome (the process's name now, empty when unreadable) is the
    // started program's.
    bool programmaAvviato(const QByteArray& nome);

private:
    QByteArray m_pkexec;
    QByteArray m_chiamante;
    bool m_pkexecVisto = false;
};

// The name the kernel gives a process started from percorso (at most 15 bytes).
QByteArray nomeProcessoDi(const QString& percorso);

// Whether the current user may create and rename files in the folder.
bool cartellaScrivibile(const QString& cartella);

// Whether this process runs with rights obtained through pkexec.
bool elevatoConPkexec();

// After an elevated process has written a file in the user's own folders
// (log, settings), gives it back to the user who asked for the elevation.
void restituisciAllUtente(const QString& percorso);

// pkexec starts a program with root's home and a clean environment. Called
// first in main: when this process runs through pkexec, the Documents folder
// (log, settings) becomes that of the user who asked for the elevation.
void adottaCartelleUtentePkexec();

// The Documents folder of the user whose home is home: the XDG_DOCUMENTS_DIR
// of home/.config/user-dirs.dirs, or home/Documents.
QString cartellaDocumentiDi(const QString& home);

// Starts programma as the user uid, from a process that runs as root: its own
// groups, home, user names and session bus, no root rights left, detached.
// False with an Italian message in errore when it could not start.
bool avviaComeUtente(const AvvioProgramma& avvio, uint uid, QString& errore);

} // namespace platform
