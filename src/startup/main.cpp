#include "platform/traduzioni.h"
#include "startup/loginform.h"
#include "ui/stile.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Corvane Client"));
    platform::installaTraduzioniQt(app);
    Stile::applicaStileApplicazione(app);
    // The login window hides while the main window is open and may come back
    // after a logout: only its own closing ends the program.
    app.setQuitOnLastWindowClosed(false);

    TLoginForm login;
    QObject::connect(&login, &TLoginForm::terminato, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    if (!login.InizializzaSessioneNonAutenticata(app.arguments().mid(1)))
        return 0;
    login.show();
    return app.exec();
}
