#include "foundation/cvlcostanti.h"
#include "startup/formaggiornamentoversione.h"
#include "protocol/posthttp.h"
#include "platform/avvioprogramma.h"
#include "platform/rapportocrash.h"
#include "platform/traduzioni.h"
#include "startup/loginform.h"
#include "ui/importaordiniform.h"
#include "ui/stile.h"
#include "platform/coredump.h"

#include <QApplication>
#include <QDir>

#include <cstdio>
#include <cstring>

int main(int argc, char* argv[])
{
    platform::vietaCoreDump();
    // Answered without a display: the version updater asks a downloaded
    // executable before it puts it in place.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("%s\n", qPrintable(CvlCostanti::GetVersioneClient()));
        return 0;
    }
    // Started through pkexec for the templates: the log and the settings are the operator's.
    platform::adottaCartelleUtentePkexec();
    QApplication app(argc, argv);
    // The installation folder is the working folder, whatever folder started us.
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    InstallaAggiornamenti();
    QApplication::setApplicationName(QStringLiteral("Corvane Client"));
    platform::installaRapportoCrash(percorsoLogClient());
    platform::installaTraduzioniQt(app);
    Stile::applicaStileApplicazione(app);
    installaImportazioneOrdini();
    // The login window hides while the main window is open and may come back
    // after a logout: only its own closing ends the program.
    app.setQuitOnLastWindowClosed(false);
    // Windows keep painting while a server call waits; input waits for it.
    impostaAttesaConEventi(true);

    TLoginForm login;
    QObject::connect(&login, &TLoginForm::terminato, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    if (!login.InizializzaSessioneNonAutenticata(app.arguments().mid(1)))
        return 0;
    login.show();
    return app.exec();
}
