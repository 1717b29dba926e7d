/*
 * Runs the settings dialog with a print tab and a user-profile tab. MostraImpostazioni builds it,
 * fills it through CaricaParametri plus the username and default customer code, and runs it
 * modally. Salva copies the fields into the session, sends them to the server and the ini file,
 * then tries a password change. Every failure is gathered into one message, and the dialog stays
 * open unless all steps succeed.
 */
#include "ui/impostazioniform.h"

#include "foundation/cvllogger.h"
#include "foundation/cvlpath.h"
#include "protocol/beanautenticazione.h"
#include "session/managerparametri.h"
#include "session/sessionlib.h"
#include "ui/interazione.h"
#include "ui/stile.h"
#include "ui/schermo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Format codes by combo index. The fourth entry is used only when the customer is allowed ZPL
// 10x10.
const char* const kFormatiEtichetta[] = {"A4_4", "A4_1x3", "ZPL_10x15", "ZPL_10x10"};

QLineEdit* password(QWidget* parent, const char* nome)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(nome));
    // Password echo mode hides the typed characters.
    e->setEchoMode(QLineEdit::Password);
    return e;
}

QFormLayout* modulo(QWidget* pagina)
{
    auto* f = new QFormLayout(pagina);
    f->setContentsMargins(16, 16, 16, 16);
    f->setVerticalSpacing(10);
    // Fields stretch to the page width, and labels align right next to them.
    f->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    f->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return f;
}

} // namespace

TImpostazioniForm::TImpostazioniForm(bool consenteZpl10x10, QWidget* parent)
    : QDialog(parent), m_consenteZpl10x10(consenteZpl10x10)
{
    setWindowTitle(QStringLiteral("Impostazioni"));
    adattaAlloSchermo(*this, QSize(640, 480));
    TabControl = new QTabWidget(this);

    auto* stampa = new QWidget(TabControl);
    QFormLayout* fs = modulo(stampa);
    ComboBoxFormatoStampaEtichette = new QComboBox(stampa);
    ComboBoxFormatoStampaEtichette->setObjectName(QStringLiteral("ComboBoxFormatoStampaEtichette"));
    ComboBoxFormatoStampaEtichette->addItems({QStringLiteral("A4 (4 etichette)"), QStringLiteral("A4 (1 etichetta x 3)"),
                                              QStringLiteral("ZPL (10x15)")});
    // The combo's fourth entry exists only when allowed, so its item count is 3 or 4.
    if (consenteZpl10x10)
        ComboBoxFormatoStampaEtichette->addItem(QStringLiteral("ZPL (10x10)"));
    EditPathArchivioEtichette = new QLineEdit(stampa);
    EditPathArchivioEtichette->setObjectName(QStringLiteral("EditPathArchivioEtichette"));
    EditPathArchivioEtichette->setToolTip(QStringLiteral("Doppio clic per scegliere la cartella"));
    // The event filter turns a double click in the box into the folder chooser. The trailing
    // folder icon does the same.
    EditPathArchivioEtichette->installEventFilter(this);
    QAction* sfoglia = EditPathArchivioEtichette->addAction(style()->standardIcon(QStyle::SP_DirOpenIcon),
                                                            QLineEdit::TrailingPosition);
    connect(sfoglia, &QAction::triggered, this, &TImpostazioniForm::EditPathArchivioEtichetteDblClick);
    ComboBoxFormatoStampaManifest = new QComboBox(stampa);
    ComboBoxFormatoStampaManifest->setObjectName(QStringLiteral("ComboBoxFormatoStampaManifest"));
    ComboBoxFormatoStampaManifest->addItems({QStringLiteral("Per spedizione"), QStringLiteral("Per collo")});
    EditUrlStampanteZpl = new QLineEdit(stampa);
    EditUrlStampanteZpl->setObjectName(QStringLiteral("EditUrlStampanteZpl"));
    fs->addRow(QStringLiteral("Formato etichette:"), ComboBoxFormatoStampaEtichette);
    fs->addRow(QStringLiteral("Percorso archivio etichette:"), EditPathArchivioEtichette);
    fs->addRow(QStringLiteral("Formato manifest:"), ComboBoxFormatoStampaManifest);
    fs->addRow(QStringLiteral("URL stampante ZPL:"), EditUrlStampanteZpl);
    CheckBoxVerificaEtichette =
        new QCheckBox(QStringLiteral("Rileggi i codici a barre di ogni etichetta prima di stamparla"), stampa);
    CheckBoxVerificaEtichette->setObjectName(QStringLiteral("CheckBoxVerificaEtichette"));
    CheckBoxVerificaEtichette->setToolTip(
        QStringLiteral("Un'etichetta con un codice che non si legge alla risoluzione della stampante "
                       "viene fermata prima della stampa, e l'ordine resta da stampare."));
    fs->addRow(QStringLiteral("Verifica etichette:"), CheckBoxVerificaEtichette);

    auto* profilo = new QWidget(TabControl);
    QFormLayout* fp = modulo(profilo);
    EditCodiceClienteDefault = new QLineEdit(profilo);
    EditCodiceClienteDefault->setObjectName(QStringLiteral("EditCodiceClienteDefault"));
    EditUsername = new QLineEdit(profilo);
    EditUsername->setObjectName(QStringLiteral("EditUsername"));
    // Read-only and disabled: the username is shown, never edited here.
    EditUsername->setReadOnly(true);
    EditUsername->setEnabled(false);
    Stile::applicaStile(EditUsername, Stile::kEditReadOnly);
    EditPasswordCorrente = password(profilo, "EditPasswordCorrente");
    EditNuovaPassword = password(profilo, "EditNuovaPassword");
    EditConfermaPassword = password(profilo, "EditConfermaPassword");
    fp->addRow(QStringLiteral("Codice Cliente Default:"), EditCodiceClienteDefault);
    fp->addRow(QStringLiteral("Username:"), EditUsername);
    fp->addRow(QStringLiteral("Password corrente:"), EditPasswordCorrente);
    fp->addRow(QStringLiteral("Nuova password:"), EditNuovaPassword);
    fp->addRow(QStringLiteral("Conferma password:"), EditConfermaPassword);

    TabControl->addTab(stampa, QStringLiteral("Stampa"));
    TabControl->addTab(profilo, QStringLiteral("Profilo utente"));

    BtnAnnulla = new QPushButton(QStringLiteral("Annulla"), this);
    BtnAnnulla->setObjectName(QStringLiteral("BtnAnnulla"));
    BtnAnnulla->setAutoDefault(false);
    BtnSalva = new QPushButton(QStringLiteral("Salva"), this);
    BtnSalva->setObjectName(QStringLiteral("BtnSalva"));
    Stile::impostaRuolo(BtnSalva, "comando");
    // Salva is the default button, so Enter in any field saves.
    BtnSalva->setDefault(true);
    auto* fondo = new QHBoxLayout;
    fondo->addStretch(1);
    fondo->addWidget(BtnAnnulla);
    fondo->addWidget(BtnSalva);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(TabControl, 1);
    layout->addLayout(fondo);

    connect(BtnAnnulla, &QPushButton::clicked, this, &TImpostazioniForm::BtnAnnullaClick);
    connect(BtnSalva, &QPushButton::clicked, this, &TImpostazioniForm::BtnSalvaModificheClick);
}

bool TImpostazioniForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == EditPathArchivioEtichette && event->type() == QEvent::MouseButtonDblClick) {
        EditPathArchivioEtichetteDblClick();
        // Returning true consumes the double click, so the box does not also select a word.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TImpostazioniForm::CaricaParametri()
{
    const TSessionLib* s = SessionLib();
    // Without a session the fields keep their empty state.
    if (!s)
        return;
    EditPathArchivioEtichette->setText(s->pathLdv);
    // The stored format value is one above the combo index. A value beyond the available entries,
    // such as 10x10 when it is not allowed, leaves no selection (-1).
    const int etichetta = int(s->getFormatoStampaEtichetta()) - 1;
    ComboBoxFormatoStampaEtichette->setCurrentIndex(etichetta < ComboBoxFormatoStampaEtichette->count() ? etichetta : -1);
    // The same one-above mapping is applied to the manifest format.
    ComboBoxFormatoStampaManifest->setCurrentIndex(int(s->getFormatoStampaManifest()) - 1);
    EditUrlStampanteZpl->setText(s->urlStampanteZpl);
    CheckBoxVerificaEtichette->setChecked(s->verificaEtichette);
}

void TImpostazioniForm::EditPathArchivioEtichetteDblClick()
{
    const QString cartella =
        interazione().scegliCartella(this, QStringLiteral("Seleziona directory"), QStringLiteral("."));
    if (!cartella.isEmpty())
        EditPathArchivioEtichette->setText(QDir::toNativeSeparators(cartella) + QDir::separator());
}

void TImpostazioniForm::BtnAnnullaClick()
{
    reject();
}

void TImpostazioniForm::BtnSalvaModificheClick()
{
    TSessionLib* s = SessionLib();
    TManagerParametri* parametri = ManagerParametri();
    // Without a session or a parameter manager, nothing is saved and the dialog stays open.
    if (!s || !parametri)
        return;
    bool ok = true;
    QString messaggio;
    // Each failure adds a line and clears ok, while the later steps still run.
    auto aggiungi = [&](const QString& testo) {
        messaggio += QStringLiteral("\n\r") + testo;
        ok = false;
    };

    const int etichetta = ComboBoxFormatoStampaEtichette->currentIndex();
    // Indexes 0 to 2 map directly. Index 3 needs the 10x10 permission. Anything else, including no
    // selection (-1), saves A4_4.
    if (etichetta >= 0 && etichetta <= 2)
        s->formatoStampaEtichetta = QLatin1String(kFormatiEtichetta[etichetta]);
    else if (etichetta == 3 && m_consenteZpl10x10)
        s->formatoStampaEtichetta = QLatin1String(kFormatiEtichetta[3]);
    else
        s->formatoStampaEtichetta = QStringLiteral("A4_4");
    s->formatoStampaManifest = ComboBoxFormatoStampaManifest->currentIndex() == 1 ? QStringLiteral("per_collo")
                                                                                   : QStringLiteral("per_spedizione");
    const QString cartella = EditPathArchivioEtichette->text();
    // Special folders are expanded only for the existence check. The text as typed is what gets
    // stored. An invalid folder keeps the previous pathLdv, while the other fields are still
    // saved.
    if (!cartella.isEmpty() && QFileInfo(CvlPath::EsplicitaPathCartelleSpeciali(cartella)).isDir())
        s->pathLdv = cartella;
    else
        aggiungi(QStringLiteral("Errore: path archivio etichette non esistente"));
    s->urlStampanteZpl = EditUrlStampanteZpl->text();
    s->verificaEtichette = CheckBoxVerificaEtichette->isChecked();
    s->codClienteDefault = EditCodiceClienteDefault->text();

    // Settings go to the server and the ini file before the password step, so a password error
    // leaves them saved anyway.
    const TMxEsito server = parametri->UpdateParametriSuServer();
    if (!server.isOk)
        aggiungi(server.ResError);
    const TMxEsito ini = parametri->UpdateParametriSuIniFile();
    if (!ini.isOk)
        aggiungi(ini.ResError);

    const QString nuova = EditNuovaPassword->text();
    // An empty new password skips the whole change, along with the current-password check.
    if (!nuova.isEmpty()) {
        // The current password is checked by comparing its MD5 hex with the stored authentication
        // password.
        if (md5Hex(EditPasswordCorrente->text()) != s->BeanAutenticazione.password) {
            aggiungi(QStringLiteral("Password corrente non corretta."));
        } else if (nuova.size() >= 8 && nuova.size() <= 31) {
            if (nuova != EditConfermaPassword->text()) {
                aggiungi(QStringLiteral("La nuova password e la password di conferma non coincidono."));
            } else if (s->beanUtente) {
                const TMxEsito cambio = parametri->CambiaPassword(*s->beanUtente, nuova);
                if (!cambio.isOk)
                    aggiungi(cambio.ResError);
            }
        } else if (nuova.size() >= 32) {
            aggiungi(QStringLiteral("Inserire una password di massimo 31 caratteri"));
        } else {
            aggiungi(QStringLiteral("Inserire una password di almeno 8 caratteri"));
        }
    }

    // ok stays true only if no step called aggiungi.
    if (ok)
        accept();
    else
        interazione().showMessage(messaggio);
}

void MostraImpostazioni(QWidget* parent)
{
    Log(QStringLiteral("MostraImpostazioni - begin"));
    const TSessionLib* s = SessionLib();
    if (s) {
        // The 10x10 entry is offered only when this customer parameter is exactly "S".
        const bool zpl10x10 =
            s->GetParametroCliente(QStringLiteral("etichetta"), QStringLiteral("formato_sda_zpl_10x10")).cvDbvalore
            == QLatin1String("S");
        TImpostazioniForm form(zpl10x10, parent);
        form.CaricaParametri();
        // The full user's name is preferred, otherwise the name used at login.
        form.EditUsername->setText(s->beanUtente ? s->beanUtente->cvDbBeanutente.cvDbusername
                                                 : s->BeanAutenticazione.username);
        // The default customer code is filled here, since CaricaParametri leaves it empty.
        form.EditCodiceClienteDefault->setText(s->codClienteDefault);
        form.exec();
    }
    Log(QStringLiteral("MostraImpostazioni - end"));
}
