/*
 * Builds and shows the about dialog: a styled band with two logos, the name, a notice and a
 * version label, over a bottom row with the close button. MostraAbout creates the dialog on the
 * stack and fills the version label from the session manager's program bitness. It then centres
 * the dialog on the primary screen's available area and runs it modally. The constructor leaves
 * the version label empty, so a dialog built without MostraAbout shows no version.
 */
#include "ui/aboutform.h"

#include "foundation/cvlcostanti.h"
#include "session/manager.h"
#include "ui/icone.h"
#include "ui/stile.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

// Example: a bitness of 32 gives "Versione ", the client version, then " (32 bit)".
QString testoVersione(int numeroBitProgramma)
{
    return QStringLiteral("Versione ") + CvlCostanti::GetVersioneClient() + QStringLiteral(" (")
        + QString::number(numeroBitProgramma) + QStringLiteral(" bit)");
}

TAboutForm::TAboutForm(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("About Corvane"));
    // The dialog cannot be resized, so the band's contents must fit in 467 by 313 pixels.
    setFixedSize(467, 313);

    auto* banda = new QWidget(this);
    // Without this attribute a plain QWidget ignores the style sheet's background, and the "banda"
    // role would not be painted.
    banda->setAttribute(Qt::WA_StyledBackground);
    Stile::impostaRuolo(banda, "banda");
    auto* logo = new QLabel(banda);
    logo->setPixmap(Icone::logoChiaro().pixmap(QSize(56, 56)));
    auto* nome = new QLabel(QStringLiteral("Corvane"), banda);
    Stile::applicaStile(nome, Stile::kLabelStyle1);
    auto* marchio = new QLabel(banda);
    marchio->setPixmap(Icone::logoChiaro().pixmap(QSize(28, 28)));
    auto* nota = new QLabel(QStringLiteral("Spedizioni con il corriere SDA per negozi ed e-commerce.\n"
                                           "Assistenza: supporto@corvane.it"),
                            banda);
    Stile::impostaRuolo(nota, "banda-testo");
    nota->setWordWrap(true);
    // A public field, so that MostraAbout can set the version text after construction.
    LabelVersione = new QLabel(banda);
    LabelVersione->setObjectName(QStringLiteral("LabelVersione"));
    Stile::impostaRuolo(LabelVersione, "banda-testo");

    auto* testa = new QHBoxLayout;
    testa->addWidget(logo);
    testa->addSpacing(8);
    testa->addWidget(nome);
    testa->addStretch(1);
    testa->addWidget(marchio, 0, Qt::AlignTop);
    auto* lb = new QVBoxLayout(banda);
    lb->setContentsMargins(24, 24, 24, 20);
    lb->addLayout(testa);
    lb->addSpacing(16);
    lb->addWidget(nota);
    lb->addStretch(1);
    lb->addWidget(LabelVersione);

    auto* chiudi = new QPushButton(QStringLiteral("Chiudi"), this);
    chiudi->setObjectName(QStringLiteral("BtnChiudi"));
    chiudi->setDefault(true);
    connect(chiudi, &QPushButton::clicked, this, &QDialog::accept);
    auto* fondo = new QHBoxLayout;
    fondo->setContentsMargins(12, 8, 12, 12);
    fondo->addStretch(1);
    fondo->addWidget(chiudi);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Stretch 1 gives the band all the spare height, while the button row keeps its natural
    // height.
    layout->addWidget(banda, 1);
    layout->addLayout(fondo);
}

void MostraAbout(QWidget* parent)
{
    TAboutForm form(parent);
    const TManager* manager = Manager();
    // Without a manager or its computer info, the label shows 64 bit.
    form.LabelVersione->setText(
        testoVersione(manager && manager->beanClientComputerInfo ? manager->beanClientComputerInfo->numeroBitProgramma : 64));
    // The dialog's centre is moved onto the centre of the screen's available area. With no primary
    // screen, it keeps the position Qt gives it.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        form.move(screen->availableGeometry().center() - form.rect().center());
    // Blocks until Chiudi accepts or Escape rejects.
    form.exec();
}
