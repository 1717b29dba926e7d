// The elevated updater (or template-update client) hands the client back to
// the user who asked for the elevation: the Documents folder it adopts and
// the process it starts as that user.

#include "platform/avvioprogramma.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

namespace {

struct CasoDocumenti {
    const char* nome;
    // Contents of ~/.config/user-dirs.dirs; nullptr: no such file.
    const char* userDirs;
    // Expected folder below the home.
    const char* atteso;
};

// Each case writes its own user-dirs.dirs under a fresh temporary home. Rows fall back to
// "/Documents" when the file is missing, has no XDG_DOCUMENTS_DIR line, or gives a relative value.
// A $HOME value is accepted with or without quotes, and a comment line is skipped.
TEST(RiavvioComeUtente, documentsFolderOfAnotherUser)
{
    const CasoDocumenti casi[] = {
        {"nessun file", nullptr, "/Documents"},
        {"cartella italiana", "XDG_DESKTOP_DIR=\"$HOME/Scrivania\"\nXDG_DOCUMENTS_DIR=\"$HOME/Documenti\"\n", "/Documenti"},
        {"accenti e spazi", "# commento\nXDG_DOCUMENTS_DIR=\"$HOME/Documenti di lavoro è\"\n", "/Documenti di lavoro è"},
        {"senza virgolette", "XDG_DOCUMENTS_DIR=$HOME/Carte\n", "/Carte"},
        {"valore relativo ignorato", "XDG_DOCUMENTS_DIR=\"Carte\"\n", "/Documents"},
        {"nessuna voce dei documenti", "XDG_MUSIC_DIR=\"$HOME/Musica\"\n", "/Documents"},
    };
    // A new QTemporaryDir per row, so a file written for one case is never seen by the next.
    for (const CasoDocumenti& c : casi) {
        QTemporaryDir casa;
        ASSERT_TRUE(casa.isValid());
        // With userDirs null nothing is created, not even .config, so the lookup meets a home with
        // no settings at all.
        if (c.userDirs) {
            QDir(casa.path()).mkpath(QStringLiteral(".config"));
            QFile f(casa.filePath(QStringLiteral(".config/user-dirs.dirs")));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            // The file is not closed here: QFile's destructor at the end of this block flushes and
            // closes it before cartellaDocumentiDi reads it.
            f.write(c.userDirs);
        }
        // The expected value is the home plus atteso, for example "<tmp>" + "/Documenti". atteso
        // is decoded as UTF-8 so the accented row compares correctly, and the row name is streamed
        // so a failure says which case broke.
        EXPECT_EQ(platform::cartellaDocumentiDi(casa.path()), casa.path() + QString::fromUtf8(c.atteso)) << c.nome;
    }
    // An absolute folder elsewhere stays as it is.
    QTemporaryDir casa;
    // This case is kept outside the table because its expected path does not start with the home,
    // which the table's home + atteso comparison assumes.
    QDir(casa.path()).mkpath(QStringLiteral(".config"));
    QFile f(casa.filePath(QStringLiteral(".config/user-dirs.dirs")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("XDG_DOCUMENTS_DIR=\"/srv/documenti/negozio\"\n");
    // Closed explicitly because f lives to the end of the test and its data must be on disk before
    // the lookup.
    f.close();
    EXPECT_EQ(platform::cartellaDocumentiDi(casa.path()), QStringLiteral("/srv/documenti/negozio"));
}

// Started from root as "nobody": the program runs with nobody's ids and
// home, in the folder asked for, and without the marks of the elevation.
TEST(RiavvioComeUtente, startsTheProgramAsTheUser)
{
    // Taking another user's ids needs root, so without it the test is skipped rather than failed.
    if (geteuid() != 0)
        GTEST_SKIP() << "serve root per cambiare utente";
    const passwd* nobody = getpwnam("nobody");
    if (!nobody)
        GTEST_SKIP() << "manca l'utente nobody";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // QTemporaryDir makes the folder owner-only. It is opened to others so the program, running as
    // nobody, can enter it as its working folder and write the result file.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                          | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
    const QString esito = dir.filePath(QStringLiteral("esito.txt"));
    // Set just around the call: avviaProgramma is expected to start the program as the uid named
    // here, and the child must not inherit the variable.
    qputenv("PKEXEC_UID", QByteArray::number(uint(nobody->pw_uid)));
    platform::AvvioProgramma avvio;
    avvio.programma = QStringLiteral("/bin/sh");
    // The script writes seven lines: uid, gid, all group ids, HOME, USER, working folder, and
    // PKEXEC_UID or "nessuno" if unset. "sh" fills $0 and esito becomes $1. Writing to
    // "$1.parziale" and then renaming makes the file appear complete, so the polling loop never
    // reads half a result.
    avvio.argomenti = {QStringLiteral("-c"),
                       QStringLiteral("{ id -u; id -g; id -G; echo \"$HOME\"; echo \"$USER\"; pwd; echo \"${PKEXEC_UID-nessuno}\"; } > \"$1.parziale\" && mv \"$1.parziale\" \"$1\""),
                       QStringLiteral("sh"), esito};
    avvio.cartellaLavoro = dir.path();
    QString errore;
    const bool avviato = platform::avviaProgramma(avvio, errore);
    // Removed before the assertion, so a failed start does not leave the variable set for later
    // tests.
    qunsetenv("PKEXEC_UID");
    ASSERT_TRUE(avviato) << errore.toStdString();
    // The test does not wait on the process; it polls for the result file every 20 ms, for at most
    // 10 seconds.
    const QDeadlineTimer scadenza(10000);
    while (!QFileInfo::exists(esito) && !scadenza.hasExpired())
        QThread::msleep(20);
    QFile f(esito);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "il programma non ha scritto l'esito";
    const QStringList righe = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    // The trailing newline makes split return an empty eighth element, hence at least seven rather
    // than exactly seven.
    ASSERT_GE(righe.size(), 7);
    EXPECT_EQ(righe.at(0), QString::number(nobody->pw_uid));
    EXPECT_EQ(righe.at(1), QString::number(nobody->pw_gid));
    // id -G prints the groups separated by spaces; none of them may be 0, so root's group must not
    // survive the switch.
    EXPECT_FALSE(righe.at(2).split(QLatin1Char(' ')).contains(QStringLiteral("0"))) << "gruppi: " << righe.at(2).toStdString();
    EXPECT_EQ(righe.at(3), QString::fromLocal8Bit(nobody->pw_dir));
    EXPECT_EQ(righe.at(4), QString::fromLocal8Bit(nobody->pw_name));
    EXPECT_EQ(righe.at(5), dir.path());
    EXPECT_EQ(righe.at(6), QStringLiteral("nessuno"));
}

TEST(RiavvioComeUtente, aProgramThatCannotStartIsReported)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "serve root per cambiare utente";
    const passwd* nobody = getpwnam("nobody");
    if (!nobody)
        GTEST_SKIP() << "manca l'utente nobody";
    platform::AvvioProgramma avvio;
    avvio.programma = QStringLiteral("/percorso/inesistente/CorvaneClient");
    avvio.argomenti = {QStringLiteral("1")};
    QString errore;
    // The user exists but the program does not, so the message names the program and then the
    // user.
    EXPECT_FALSE(platform::avviaComeUtente(avvio, nobody->pw_uid, errore));
    EXPECT_TRUE(errore.startsWith(QStringLiteral("Impossibile avviare /percorso/inesistente/CorvaneClient come utente ")))
        << errore.toStdString();
    // 4000000000 fits in an unsigned 32-bit uid but is not expected to match any account, so the
    // error reports the unknown user instead of the program. errore is overwritten by this second
    // call.
    EXPECT_FALSE(platform::avviaComeUtente(avvio, 4000000000u, errore));
    EXPECT_TRUE(errore.startsWith(QStringLiteral("Utente 4000000000 sconosciuto"))) << errore.toStdString();
}

} // namespace
