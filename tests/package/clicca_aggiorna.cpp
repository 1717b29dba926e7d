// Run by the package update test as the ordinary user, in place of the
// client's start: asks the update server of the user's settings for a new
// version, shows the update window with the answer and clicks "Aggiorna" as
// a person does. The window starts the updater of the installation whose bin
// folder is the only argument, as the client does from its own folder.
// Exit 0 when the updater was started, 1 otherwise.

#include "session/aggiornamentoversione.h"
#include "startup/formaggiornamentoversione.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList argomenti = app.arguments();
    if (argomenti.size() != 2) {
        std::fprintf(stderr, "uso: clicca_aggiorna CARTELLA_BIN\n");
        return 2;
    }
    const QString cartella = argomenti.at(1);
    const auto info = AggiornamentoVersione::RichiediNuovaVersione(AggiornamentoVersione::impostazioniSessione(),
                                                                   QStringLiteral("NEGOZIO"));
    if (!info) {
        std::fprintf(stderr, "il server non offre una nuova versione\n");
        return 1;
    }
    TFormAggiornamentoVersione form(*info);
    form.runVersionUpdater = [&cartella](const TReleaseVersionInfo& i) {
        return AggiornamentoVersione::RunVersionUpdater(i, cartella);
    };
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return 1;
    QTest::mouseClick(form.BtnAggiorna, Qt::LeftButton);
    std::printf("%s\n", qPrintable(form.LabelVersione->text()));
    return form.isAggiornamentoVersioneLanciato ? 0 : 1;
}
