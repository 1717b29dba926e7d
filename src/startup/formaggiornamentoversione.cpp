/*
 * Shows a modal window that offers a newer client release, decides whether the running client must
 * end, and wires the start-up checks into the UI hooks. BtnAggiornaClick runs the updater through
 * the replaceable runVersionUpdater. reject and BtnAnnullaClick record a refusal in the two public
 * flags. MostraAggiornamentoVersione reads those flags once exec returns. InstallaAggiornamenti
 * has to run before the login window's start-up, because that start-up calls the hooks it sets.
 */
#include "startup/formaggiornamentoversione.h"

#include "documents/cartellatemplate.h"
#include "foundation/cvlcostanti.h"
#include "foundation/cvllogger.h"
#include "session/manager.h"
#include "session/sessionlib.h"
#include "startup/loginform.h"
#include "ui/hooks.h"
#include "ui/interazione.h"

#include <QCoreApplication>
#include <QFont>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

TFormAggiornamentoVersione::TFormAggiornamentoVersione(const TReleaseVersionInfo& info, QWidget* parent)
    : QDialog(parent), releaseVersionInfo(info)
{
    setObjectName(QStringLiteral("FormAggiornamentoVersione"));
    setWindowTitle(QStringLiteral("Aggiornamento Corvane Client ") + CvlCostanti::GetVersioneClient());
    setFixedSize(640, 480);
    setModal(true);

    LabelVersione = new QLabel(QStringLiteral("Nuova versione disponibile: ") + info.latestVersion, this);
    LabelVersione->setObjectName(QStringLiteral("LabelVersione"));
    QFont font = LabelVersione->font();
    font.setPointSize(16);
    LabelVersione->setFont(font);
    MemoReleaseNotes = new QPlainTextEdit(info.releaseNotes, this);
    MemoReleaseNotes->setObjectName(QStringLiteral("MemoReleaseNotes"));
    MemoReleaseNotes->setReadOnly(true);
    BtnAggiorna = new QPushButton(QStringLiteral("Aggiorna"), this);
    BtnAggiorna->setObjectName(QStringLiteral("BtnAggiorna"));
    // Enter presses Aggiorna. With auto-default off, giving Annulla the focus does not take that
    // role away from it.
    BtnAggiorna->setDefault(true);
    BtnAnnulla = new QPushButton(QStringLiteral("Annulla"), this);
    BtnAnnulla->setObjectName(QStringLiteral("BtnAnnulla"));
    BtnAnnulla->setAutoDefault(false);
    // A mandatory update hides Annulla, so the close box or Escape, both of which go through
    // reject, are the only ways to refuse it.
    BtnAnnulla->setVisible(!info.aggiornamentoObbligatorio);

    auto* pulsanti = new QHBoxLayout;
    pulsanti->addStretch(1);
    pulsanti->addWidget(BtnAggiorna);
    pulsanti->addWidget(BtnAnnulla);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LabelVersione);
    layout->addWidget(MemoReleaseNotes, 1);
    layout->addLayout(pulsanti);

    connect(BtnAggiorna, &QPushButton::clicked, this, &TFormAggiornamentoVersione::BtnAggiornaClick);
    connect(BtnAnnulla, &QPushButton::clicked, this, &TFormAggiornamentoVersione::BtnAnnullaClick);
    runVersionUpdater = [](const TReleaseVersionInfo& i) {
        return AggiornamentoVersione::RunVersionUpdater(i, QCoreApplication::applicationDirPath());
    };
    // This runs after setFixedSize, so rect() is already 640x480. On an available area centred at
    // (960, 520), the window's own centre (319, 239) puts its corner at (641, 281).
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TFormAggiornamentoVersione::BtnAggiornaClick()
{
    isAggiornamentoVersioneLanciato = true;
    const TMxEsito esito = runVersionUpdater(releaseVersionInfo);
    if (!esito.isOk) {
        // The client ends only when the updater is there to replace it.
        isAggiornamentoVersioneLanciato = false;
        interazione().showMessage(esito.ResError);
        // done() does not go through the reject override, so a failed launch leaves
        // isProgrammaDaTerminare false and the client goes on, even when the update is mandatory.
        done(QDialog::Rejected);
        return;
    }
    Log(QStringLiteral("Termina l'applicazione per permettere l'aggiornamento"));
    // The flag is still true here, so MostraAggiornamentoVersione returns true and start-up stops.
    done(QDialog::Accepted);
}

void TFormAggiornamentoVersione::BtnAnnullaClick()
{
    isAggiornamentoVersioneLanciato = false;
    done(QDialog::Rejected);
}

void TFormAggiornamentoVersione::reject()
{
    // The close box of a mandatory update ends the program; Escape counts as the close box.
    if (releaseVersionInfo.aggiornamentoObbligatorio && !isAggiornamentoVersioneLanciato)
        isProgrammaDaTerminare = true;
    QDialog::reject();
}

bool MostraAggiornamentoVersione(const TReleaseVersionInfo& info)
{
    Log(QStringLiteral("MostraAggiornamentoVersione - begin"));
    bool termina = false;
    {
        TFormAggiornamentoVersione form(info);
        form.exec();
        // exec's result is ignored and the flags alone decide: the first covers an updater that
        // has started, the second a refused mandatory update.
        termina = form.isAggiornamentoVersioneLanciato || form.isProgrammaDaTerminare;
        if (form.isProgrammaDaTerminare)
            Log(QStringLiteral("Aggiornamento obbligatorio rifiutato: termino l'applicazione"));
    }
    Log(QStringLiteral("MostraAggiornamentoVersione - end"));
    return termina;
}

bool ControllaAggiornamentoVersioneETermina()
{
    const TManager* manager = Manager();
    // Without a manager or its computer info, the request is made with an empty computer name.
    const QString nomeComputer = manager && manager->beanClientComputerInfo
        ? manager->beanClientComputerInfo->nomeComputer
        : QString();
    const auto info =
        AggiornamentoVersione::RichiediNuovaVersione(AggiornamentoVersione::impostazioniSessione(), nomeComputer);
    // An empty result skips the window and lets start-up continue.
    return info && MostraAggiornamentoVersione(*info);
}

void AggiornaDocumentiETermina()
{
    const bool tutti =
        AggiornamentoVersione::AggiornaDocumenti(AggiornamentoVersione::impostazioniSessione(), CartellaTemplate::cartella());
    // RunClient's result is not checked. InizializzaSessioneNonAutenticata returns false right
    // after this hook either way, so this instance ends whether or not the restart began.
    RunClient(TClientModes::Normal,
              int(tutti ? TClientParams::AggiornamentoDocumentiCompletato : TClientParams::AggiornamentoDocumentiFallito));
}

void InstallaAggiornamenti()
{
    UiHooks& hooks = uiHooks();
    hooks.verificaVersione = ControllaAggiornamentoVersioneETermina;
    hooks.documentiAggiornati = [] {
        const TSessionLib* s = SessionLib();
        // This is false both when there is no session library and when the version differs, and
        // either case makes start-up treat the templates as out of date.
        return s && s->versioneDocuments == AggiornamentoVersione::kVersioneDocumenti;
    };
    hooks.aggiornaDocumenti = AggiornaDocumentiETermina;
}
