// Stands in for a program that crashes: installs the crash report for the log
// named on the command line, logs 60 lines and then crashes as
// CORVANE_CRASH_DI_PROVA asks (or ends normally when it is not set).
#include "foundation/cvllogger.h"
#include "platform/rapportocrash.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fputs("uso: corvane_crash_prova FILE_DI_LOG\n", stderr);
        return 2;
    }
    const QString log = QString::fromLocal8Bit(argv[1]);
    platform::installaRapportoCrash(log);
    CvlLogger::LogStart(QString(), log, QString());
    for (int i = 1; i <= 60; ++i)
        Log(QStringLiteral("Riga %1 prima dell'arresto: spedizione per Sant'Agata de' Goti, città àèìòù").arg(i));
    platform::crashDiProvaSeRichiesto();
    return 0;
}
