/*
 * Installs the application-wide look (style, palette, style sheet from the resources) and tags
 * single widgets with the properties the sheet's selectors match.
 */
#include "ui/stile.h"

#include <QApplication>
#include <QFile>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

// Q_INIT_RESOURCE cannot be used inside a namespace, hence this wrapper outside Stile.
static void inizializzaRisorse()
{
    Q_INIT_RESOURCE(corvane);
}

namespace Stile {

void applicaStileApplicazione(QApplication& app)
{
    inizializzaRisorse();
    // If Fusion cannot be created the current style stays, and the palette starts from its
    // standard palette.
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        app.setStyle(fusion);
    QPalette pal = app.style()->standardPalette();
    pal.setColor(QPalette::Window, QColor(0xF4, 0xF6, 0xF8));
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::AlternateBase, QColor(0xF3, 0xF8, 0xFC));
    pal.setColor(QPalette::Highlight, QColor(0x27, 0x9C, 0xD9));
    pal.setColor(QPalette::HighlightedText, Qt::white);
    pal.setColor(QPalette::Button, QColor(0xFA, 0xFB, 0xFC));
    app.setPalette(pal);
    QFile qss(QStringLiteral(":/corvane/corvane.qss"));
    // Without the resource no sheet is set; the palette still applies.
    if (qss.open(QIODevice::ReadOnly))
        app.setStyleSheet(QString::fromUtf8(qss.readAll()));
}

void applicaStile(QWidget* widget, const char* nomeStile)
{
    widget->setProperty("cvstile", QString::fromLatin1(nomeStile));
    // Unpolish then polish makes the style re-evaluate the sheet for the new property value; an
    // already polished widget would otherwise keep its old look.
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}

void impostaRuolo(QWidget* widget, const char* ruolo)
{
    // No repolish here, unlike applicaStile: a role changed after the widget has been polished is
    // not picked up until it is polished again.
    widget->setProperty("ruolo", QString::fromLatin1(ruolo));
}

} // namespace Stile
