/*
 * Builds the frameless login window and drives the client's start-up, along with its return after
 * a logout. InizializzaSessioneNonAutenticata prepares an unauthenticated session, opens the log
 * and reads the first command-line argument. It then calls the uiHooks version and template
 * checks, which may start another instance through RunClient, and returns false when this instance
 * must stop. EffettuaAutenticazioneUtente logs in, hides the window and waits in mostraMainForm,
 * then either closes or repeats the start-up with the saved arguments. Every close goes through
 * closeEvent, and its terminato signal is what ends the program.
 */
#include "startup/loginform.h"

#include "documents/cartellatemplate.h"
#include "foundation/cvllogger.h"
#include "foundation/cvlpath.h"
#include "platform/avvioprogramma.h"
#include "platform/rapportocrash.h"
#include "session/aggiornamentoversione.h"
#include "session/login.h"
#include "session/managerparametri.h"
#include "session/sessionlib.h"
#include "ui/hooks.h"
#include "ui/icone.h"
#include "ui/interazione.h"
#include "ui/mainform.h"
#include "ui/stile.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// Returns nothing when there is no primary screen. Width and height come from the screen's
// geometry in device-independent pixels, and scale is its device pixel ratio.
std::optional<ScreenInfo> infoSchermo()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return std::nullopt;
    ScreenInfo info;
    info.width = screen->geometry().width();
    info.height = screen->geometry().height();
    info.scale = screen->devicePixelRatio();
    return info;
}

// Right-aligned so the labels sit flush against the fields in the grid's second column.
QLabel* etichetta(const QString& testo, QWidget* parent, const char* nome)
{
    auto* l = new QLabel(testo, parent);
    l->setObjectName(QLatin1String(nome));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

QLineEdit* campo(QWidget* parent, const char* nome)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(nome));
    return e;
}

} // namespace

QString percorsoLogClient()
{
    return CvlPath::EsplicitaPathCartelleSpeciali(QLatin1String(CvlCostanti::FileLogClient));
}

QString messaggioSessioneInterrotta(const QString& rapporto)
{
    return QStringLiteral("La sessione precedente si è chiusa in modo imprevisto. Il rapporto è in ")
        + QDir::toNativeSeparators(rapporto) + QLatin1Char('.');
}

void SegnalaSessioneInterrotta()
{
    const QString rapporto = platform::rapportoCrashDaSegnalare(percorsoLogClient());
    // An empty path means there is no crash report to tell the operator about.
    if (rapporto.isEmpty())
        return;
    const QString messaggio = messaggioSessioneInterrotta(rapporto);
    Log(messaggio);
    interazione().showMessage(messaggio);
}

bool RunClient(TClientModes mode, int param)
{
    Log(QStringLiteral("Esecuzione del client: ") + QLatin1String(CvlCostanti::NomeEseguibileClient));
    const QString cartella = QCoreApplication::applicationDirPath();
    platform::AvvioProgramma avvio;
    avvio.programma = QDir(cartella).filePath(QLatin1String(CvlCostanti::NomeEseguibileClient));
    // The parameter goes out as decimal text, which the new instance's
    // InizializzaSessioneNonAutenticata reads back with toInt as its first argument.
    avvio.argomenti = {QString::number(param)};
    // The elevated instance only writes the document templates: it asks for
    // administrator rights only when their folder is not writable.
    if (mode == TClientModes::Administrator)
        avvio.cartellaDaScrivere = CartellaTemplate::cartella();
    QString errore;
    bool negata = false;
    // True means a new instance is running, and the callers then end this one.
    if (platform::avviaProgramma(avvio, errore, &negata))
        return true;
    // A refused elevated start gets a message saying whether installed templates are there to go
    // on with. Any other failure shows only the bare error.
    if (negata) {
        QString messaggio = QStringLiteral("Aggiornamento dei documenti di stampa non eseguito. ") + errore;
        messaggio += AggiornamentoVersione::documentiPresenti(CartellaTemplate::cartella())
            ? QStringLiteral("\nCorvane prosegue con i documenti già installati.")
            : QStringLiteral("\nCorvane prosegue, ma senza i documenti di stampa le etichette non potranno essere "
                             "stampate finché l'aggiornamento non sarà eseguito.");
        Log(messaggio);
        interazione().showMessage(messaggio);
    } else {
        Log(QStringLiteral("Errore: ") + errore);
        interazione().showMessage(QStringLiteral("Errore: ") + errore);
    }
    return false;
}

TLoginForm::TLoginForm(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("LoginForm"));
    setWindowTitle(QStringLiteral("Corvane Login"));
    setWindowIcon(Icone::logo());
    setFixedSize(463, 256);
    setAttribute(Qt::WA_StyledBackground);
    Stile::impostaRuolo(this, "banda");

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(Icone::logoChiaro().pixmap(QSize(41, 41)));
    Image1->setFixedSize(41, 41);
    Label2 = new QLabel(QStringLiteral("Corvane"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Stile::impostaRuolo(Label2, "banda-titolo");

    auto* pannello = new QWidget(this);
    pannello->setAttribute(Qt::WA_StyledBackground);
    Stile::impostaRuolo(pannello, "pannello");
    LabelLogin = etichetta(QStringLiteral("Codice Cliente:"), pannello, "LabelLogin");
    EditCodiceCliente = campo(pannello, "EditCodiceCliente");
    Label1 = etichetta(QStringLiteral("Username:"), pannello, "Label1");
    EditUsername = campo(pannello, "EditUsername");
    Label3 = etichetta(QStringLiteral("Password:"), pannello, "Label3");
    EditPassword = campo(pannello, "EditPassword");
    EditPassword->setEchoMode(QLineEdit::Password);
    LabelMessaggio = new QLabel(pannello);
    LabelMessaggio->setObjectName(QStringLiteral("LabelMessaggio"));
    Stile::impostaRuolo(LabelMessaggio, "messaggio");
    LabelMessaggio->setWordWrap(true);
    BtnLogin = new QPushButton(QStringLiteral("Log in"), pannello);
    BtnLogin->setObjectName(QStringLiteral("BtnLogin"));
    Stile::impostaRuolo(BtnLogin, "login");
    // Enter on a focused button presses it; anywhere else it logs in.
    BtnLogin->setAutoDefault(true);
    BtnLogin->setDefault(true);
    BtnAnnulla = new QPushButton(QStringLiteral("Annulla"), pannello);
    BtnAnnulla->setObjectName(QStringLiteral("BtnAnnulla"));
    BtnAnnulla->setAutoDefault(true);

    auto* griglia = new QGridLayout(pannello);
    griglia->setContentsMargins(18, 14, 18, 12);
    griglia->setHorizontalSpacing(10);
    griglia->setVerticalSpacing(7);
    griglia->addWidget(LabelLogin, 0, 0);
    griglia->addWidget(EditCodiceCliente, 0, 1);
    griglia->addWidget(Label1, 1, 0);
    griglia->addWidget(EditUsername, 1, 1);
    griglia->addWidget(Label3, 2, 0);
    griglia->addWidget(EditPassword, 2, 1);
    griglia->addWidget(LabelMessaggio, 3, 0, 1, 2);
    auto* pulsanti = new QHBoxLayout;
    pulsanti->addStretch(1);
    pulsanti->addWidget(BtnAnnulla);
    pulsanti->addWidget(BtnLogin);
    griglia->addLayout(pulsanti, 4, 0, 1, 2);
    griglia->setColumnStretch(1, 1);
    // Column 1 takes the extra width so the fields grow, and row 3 takes the extra height so a
    // wrapped message has room.
    griglia->setRowStretch(3, 1);

    auto* testa = new QHBoxLayout;
    testa->setSpacing(10);
    testa->addWidget(Image1);
    testa->addWidget(Label2);
    testa->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 10, 14, 14);
    layout->setSpacing(10);
    layout->addLayout(testa);
    layout->addWidget(pannello, 1);

    // Enter in a field reaches keyPressEvent below, as from anywhere in the window.
    for (QLineEdit* e : {EditCodiceCliente, EditUsername, EditPassword})
        connect(e, &QLineEdit::textChanged, LabelMessaggio, &QLabel::clear);
    connect(BtnLogin, &QPushButton::clicked, this, &TLoginForm::EffettuaAutenticazioneUtente);
    setTabOrder(EditCodiceCliente, EditUsername);
    setTabOrder(EditUsername, EditPassword);
    setTabOrder(EditPassword, BtnLogin);
    setTabOrder(BtnLogin, BtnAnnulla);
    // Annulla goes through close(), so closeEvent emits terminato and the program ends.
    connect(BtnAnnulla, &QPushButton::clicked, this, &QWidget::close);

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // The default waits on the real main window. Its result decides in
    // EffettuaAutenticazioneUtente between ending the program and showing a new login.
    mostraMainForm = [] { return TMainForm::MostraMainForm(); };
}

TLoginForm::~TLoginForm()
{
    SetManager(nullptr);
    SetManagerParametri(nullptr);
    SetSessionLib(nullptr);
    CvlLogger::LogEnd();
}

void TLoginForm::closeEvent(QCloseEvent* event)
{
    // Always accepted. main connects terminato to quit with a queued connection, so every close
    // ends the event loop once control returns to it: Annulla, Escape, the end of the main window
    // or a start-up that stops.
    event->accept();
    emit terminato();
}

void TLoginForm::keyPressEvent(QKeyEvent* event)
{
    // The window is no dialog, so its default button is pressed here.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && BtnLogin->isEnabled()) {
        BtnLogin->click();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TLoginForm::mettiFuoco()
{
    // The first field still to fill, else the button: Enter then logs in.
    for (QLineEdit* e : {EditCodiceCliente, EditUsername, EditPassword}) {
        // With the code and user name filled and the password empty, the focus goes to the
        // password field.
        if (e->text().isEmpty()) {
            e->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    BtnLogin->setFocus(Qt::OtherFocusReason);
}

void TLoginForm::mousePressEvent(QMouseEvent* event)
{
    // The window has no border: it is moved by dragging its blue band.
    if (event->button() == Qt::LeftButton && windowHandle())
        windowHandle()->startSystemMove();
    QWidget::mousePressEvent(event);
}

void TLoginForm::InizializzaLog()
{
    const QString file = percorsoLogClient();
    // The log folder is created first, since it may not exist yet. mkpath also succeeds when the
    // folder is already there.
    QDir().mkpath(QFileInfo(file).absolutePath());
    CvlLogger::LogStart(QString(), file, QString());
}

bool TLoginForm::InizializzaSessioneNonAutenticata(const QStringList& argomenti)
{
    // Kept so that the same start-up can run again after each logout.
    m_argomenti = argomenti;
    const TMxEsito ini = PreparaSessioneNonAutenticata(notifierGui(), infoSchermo());
    // A failed preparation is only reported: start-up still goes on to the log and the checks.
    if (!ini.isOk)
        interazione().showMessage(ini.ResError);
    LabelMessaggio->clear();
    InizializzaLog();
    SegnalaSessioneInterrotta();

    const int n = int(argomenti.size());
    Log(QStringLiteral("Parametri eseguibile in input: (") + QString::number(n) + QStringLiteral(")"));
    for (const QString& a : argomenti)
        Log(QStringLiteral("'") + a + QStringLiteral("'"));
    bool numero = false;
    // Only the first argument counts, and a non-numeric one becomes 0. For "abc", toInt leaves
    // numero false, so p is 0 and the switch below logs nothing.
    int p = n > 0 ? argomenti.front().toInt(&numero) : 0;
    if (!numero)
        p = 0;
    const int modalitaDocumenti = int(TClientParams::ModalitaAggiornamentoDocumenti);
    if (n == 1 && p != modalitaDocumenti) {
        switch (TClientParams(p)) {
        case TClientParams::AggiornamentoCompletato: Log(QStringLiteral("Aggiornamento versione completato con successo")); break;
        case TClientParams::AggiornamentoFallito: Log(QStringLiteral("Aggiornamento versione fallito")); break;
        case TClientParams::AggiornamentoDocumentiCompletato:
            Log(QStringLiteral("Aggiornamento documenti completato con successo"));
            break;
        case TClientParams::AggiornamentoDocumentiFallito: Log(QStringLiteral("Aggiornamento documenti fallito")); break;
        default: break;
        }
    }
    const UiHooks& hooks = uiHooks();
    // The version check runs only for a start without arguments, so an instance restarted with a
    // parameter never checks again. True from the hook means the updater is running or a mandatory
    // update was refused.
    if (n == 0 && hooks.verificaVersione && hooks.verificaVersione()) {
        Log(QStringLiteral("Chiudo l'applicazione in quanto l'aggiornamento versione e' stato lanciato"));
        return false;
    }
    // Two or more arguments skip the template check. So does the template mode itself, since that
    // instance is the one doing the update.
    if ((n == 0 || (n == 1 && p != modalitaDocumenti)) && hooks.documentiAggiornati && !hooks.documentiAggiornati()) {
        // Right after a failed template update another restart would fail the
        // same way, over and over: the next start tries again.
        if (p == int(TClientParams::AggiornamentoDocumentiFallito)) {
            Log(QStringLiteral("File documents non aggiornati: nuovo tentativo al prossimo avvio"));
        } else {
            Log(QStringLiteral("File documents non aggiornati. Riavvio Corvane in modalita amministratore."));
            // Refused or impossible: the operator has read why, and goes on
            // to the login with the templates there are.
            if (RunClient(TClientModes::Administrator, modalitaDocumenti))
                return false;
        }
    }
    // If the hook is not set, the template mode falls through to an ordinary login.
    if (n == 1 && p == modalitaDocumenti) {
        Log(QStringLiteral("Modalita' aggiornamento documenti"));
        if (hooks.aggiornaDocumenti) {
            hooks.aggiornaDocumenti();
            return false;
        }
    }
    // Without a session library, the fields keep whatever text they already hold.
    if (const TSessionLib* s = SessionLib()) {
        EditCodiceCliente->setText(s->codClienteDefault);
        EditUsername->setText(s->BeanAutenticazione.username);
        EditPassword->setText(s->BeanAutenticazione.password);
    }
    mettiFuoco();
    return true;
}

void TLoginForm::EffettuaAutenticazioneUtente()
{
    {
        // The busy cursor lives only inside this block, so it is gone before the main window
        // opens.
        CursoreOccupato cursore;
        const TMxEsito esito =
            Login(FormToBeanAutenticazione(EditUsername->text(), EditPassword->text()));
        if (!esito.isOk) {
            // A failed login leaves the window open with the error under the fields, and the next
            // edit clears it.
            LabelMessaggio->setText(esito.ResError);
            return;
        }
        LabelMessaggio->setText(QStringLiteral("Caricamento dati in corso..."));
        // repaint paints the text at once rather than at the next event-loop pass, so it shows
        // before the session loading starts.
        LabelMessaggio->repaint();
        InizializzaSessioneAutenticata(EditCodiceCliente->text());
        hide();
    }
    const bool termina = mostraMainForm();
    if (termina) {
        close();
        return;
    }
    // After a logout, the whole unauthenticated start-up runs again with the original arguments,
    // checks included. If it says to stop, the window closes and the program ends.
    if (InizializzaSessioneNonAutenticata(m_argomenti)) {
        show();
        activateWindow();
        mettiFuoco();
    } else {
        close();
    }
}
