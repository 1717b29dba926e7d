#include "platform/traduzioni.h"
#include "updater/mainform.h"
#include "platform/coredump.h"

#include <QApplication>
#include <QDir>

int main(int argc, char* argv[])
{
    platform::vietaCoreDump();
    QApplication app(argc, argv);
    platform::installaTraduzioniQt(app);
    QApplication::setApplicationName(QStringLiteral("Corvane Version Updater"));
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
