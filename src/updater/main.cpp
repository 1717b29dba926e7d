#include "foundation/cvlcostanti.h"
#include "foundation/cvlpath.h"
#include "platform/avvioprogramma.h"
#include "platform/rapportocrash.h"
#include "platform/traduzioni.h"
#include "updater/mainform.h"
#include "platform/coredump.h"

#include <QApplication>
#include <QDir>

#include <cstdio>
#include <cstring>

int main(int argc, char* argv[])
{
    // Answered without a display, as the client does.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("%s\n", qPrintable(CvlCostanti::GetVersioneClient()));
        return 0;
    }
    // Started through pkexec: the log and the settings are the operator's.
    platform::adottaCartelleUtentePkexec();
    platform::vietaCoreDump();
    QApplication app(argc, argv);
    platform::installaTraduzioniQt(app);
    QApplication::setApplicationName(QStringLiteral("Corvane Version Updater"));
    platform::installaRapportoCrash(CvlPath::EsplicitaPathCartelleSpeciali(QLatin1String(CvlCostanti::FileLogUpdater)));
    // The executables it swaps live in its own folder, whatever folder it was started from.
    const QString cartella = QCoreApplication::applicationDirPath();
    QDir::setCurrent(cartella);

    TMainForm form(cartella);
    if (!form.FormCreate(app.arguments().mid(1)))
        return 0;
    QObject::connect(&form, &TMainForm::terminato, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    form.show();
    return app.exec();
}
