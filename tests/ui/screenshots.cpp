// Renders the client's main windows against the dev server's demo data into
// PNG files: the login, the main window on each order tab and on the two
// tracking pages, the handover and used-slots dialogs, the settings dialog and
// the about box. Usage: ui_screenshots <folder> [suffix]

#include "foundation/commandline.h"
#include "support/finestre.h"

#include "session/login.h"
#include "session/sessionlib.h"
#include "startup/loginform.h"
#include "documents/cartellatemplate.h"
#include "documents/slotfoglio.h"
#include "ui/aboutform.h"
#include "ui/consegnacorriereform.h"
#include "ui/foglioslotdialog.h"
#include "ui/frameinvia.h"
#include "ui/framenuoviordini.h"
#include "ui/frametracking.h"
#include "ui/trackinggridview.h"
#include "ui/impostazioniform.h"
#include "ui/mainform.h"
#include "ui/stile.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

#include <cstdio>

namespace {

// Output folder, taken from the first positional argument.
QString g_cartella;
// Appended to every file name, and empty when the second argument is absent.
QString g_suffisso;

// Waits 150 ms for pending paints before grabbing. The file is folder/name+suffix.png; for folder
// shots and suffix -dark, login becomes shots/login-dark.png. A failed write is reported on stderr
// and the remaining shots still run.
void salva(QWidget* w, const QString& nome)
{
    QTest::qWait(150);
    const QString file = g_cartella + QLatin1Char('/') + nome + g_suffisso + QStringLiteral(".png");
    if (!w->grab().save(file))
        std::fprintf(stderr, "impossibile scrivere %s\n", qPrintable(file));
    else
        std::printf("%s\n", qPrintable(file));
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // The style is applied before any window exists, so every grab shows it.
    Stile::applicaStileApplicazione(app);
    CommandLine riga(QStringLiteral("ui_screenshots CARTELLA [SUFFISSO]"),
                     QStringLiteral("Salva le finestre come immagini PNG in CARTELLA; SUFFISSO va in coda ai nomi dei file."));
    // mid(1) drops the program name, so only the user's arguments are parsed.
    const CommandLine::Result letta = riga.parse(app.arguments().mid(1));
    const QStringList args = riga.positionalArguments();
    if (letta == CommandLine::Result::Help) {
        std::fputs(riga.helpText().toUtf8().constData(), stdout);
        return 0;
    }
    // Exits with 2 on a parse error, no folder, or more than two arguments. The error text is
    // printed, or the usage line when the error text is empty.
    if (letta == CommandLine::Result::Error || args.isEmpty() || args.size() > 2) {
        std::fprintf(stderr, "%s\n", (riga.errorText().isEmpty() ? riga.usageLine() : riga.errorText()).toUtf8().constData());
        return 2;
    }
    g_cartella = args[0];
    g_suffisso = args.value(1);
    // mkpath creates any missing parent folders and succeeds when the folder already exists.
    QDir().mkpath(g_cartella);

    // The window tests' fixture: a dev server, its Documents folder and the recorder.
    struct Banco : BancoFinestre {
        // Declared before the login form, the fixture is destroyed after it when main returns, so
        // the server outlives every window.
        Banco() { avviaBanco(); }
        ~Banco() { chiudiBanco(); }
    } banco;

    TLoginForm login;
    login.InizializzaSessioneNonAutenticata({QStringLiteral("-"), QStringLiteral("-")});
    login.EditCodiceCliente->setText(QStringLiteral("VISTARO"));
    login.EditUsername->setText(QStringLiteral("demo"));
    login.EditPassword->setText(QStringLiteral("demo2026"));
    login.show();
    // The login is captured before authentication changes its state.
    salva(&login, QStringLiteral("login"));

    // Set before EffettuaAutenticazioneUtente so the main-window shots are taken from there. The
    // main window and its dialogs live only inside this lambda.
    login.mostraMainForm = [] {
        TMainForm mf;
        mf.prepara();
        mf.resize(1280, 720);
        mf.show();
        (void)QTest::qWaitForWindowExposed(&mf);
        auto* schede = mf.findChild<QTabWidget*>(QStringLiteral("TabControlMain"));
        auto* schedeTracking = mf.findChild<QTabWidget*>(QStringLiteral("TabControlTracking"));
        auto* tracking = mf.findChild<TFrameTracking*>();
        // Indexed by tab position. Index 3, tracking, is left out of the loop because it is shot
        // separately on each of its two pages.
        const char* nomi[] = {"nuovi-ordini", "stampa", "invia", "tracking", "storico", "annullati"};
        for (int i : {0, 1, 2, 4, 5}) {
            schede->setCurrentIndex(i);
            salva(&mf, QStringLiteral("main-") + QLatin1String(nomi[i]));
        }
        // The two tracking pages: the dashboard, then the detail with a shipment chosen.
        schede->setCurrentIndex(3);
        schedeTracking->setCurrentIndex(0);
        salva(&mf, QStringLiteral("main-tracking-riepilogo"));
        schedeTracking->setCurrentIndex(1);
        // Choosing the first shipment fills the detail page before the grab.
        tracking->GridOrdini->setCurrentIndex(tracking->modello->index(0, 0));
        salva(&mf, QStringLiteral("main-tracking-dettaglio"));
        // The handover of the shipments to send, three scans in: a parcel, the
        // same parcel again, a code of no shipment.
        schede->setCurrentIndex(2);
        auto* invia = mf.findChild<TFrameInvia*>();
        const std::vector<TBeanSpedizione*> daInviare = invia->modello->listBeanSpedizioneVisualizzati();
        // The handover shot is skipped when nothing is waiting to send or the first shipment has
        // no parcel, since a scan code is taken from that parcel.
        if (!daInviare.empty() && !daInviare.front()->cvDbBeanSpedizione.listcollo.empty()) {
            TConsegnaCorriereForm consegna(daInviare, daInviare, &mf);
            consegna.show();
            (void)QTest::qWaitForWindowExposed(&consegna);
            const QString codice = daInviare.front()->cvDbBeanSpedizione.listcollo.front()->cvDbtracking_number;
            for (const QString& letto : {codice, codice, QStringLiteral("8001234567890")}) {
                QTest::keyClicks(consegna.EditLettura, letto);
                QTest::keyClick(consegna.EditLettura, Qt::Key_Return);
            }
            salva(&consegna, QStringLiteral("consegna-corriere"));
            consegna.hide();
        }
        // The used slots of an A4 sheet, two of four taken.
        const SlotFoglio::Disposizione foglio =
            SlotFoglio::disposizione(TFormatoStampaEtichetta::A4_4, CartellaTemplate::cartella());
        FoglioSlotDialog posti(foglio.foglio, foglio.posti, 2, &mf);
        posti.show();
        salva(&posti, QStringLiteral("foglio-slot"));
        posti.hide();
        schede->setCurrentIndex(0);
        TImpostazioniForm impostazioni(true, &mf);
        impostazioni.CaricaParametri();
        impostazioni.EditUsername->setText(QStringLiteral("demo"));
        impostazioni.EditCodiceClienteDefault->setText(SessionLib()->codClienteDefault);
        impostazioni.show();
        salva(&impostazioni, QStringLiteral("impostazioni"));
        impostazioni.hide();
        TAboutForm about(&mf);
        about.LabelVersione->setText(testoVersione(64));
        about.show();
        salva(&about, QStringLiteral("about"));
        return true;
    };
    login.EffettuaAutenticazioneUtente();
    // Exits with 0 even when some images could not be written.
    return 0;
}
