#include "ui/campodecimale.h"

#include <QStyle>

TCampoDecimale::TCampoDecimale(const CvlFormato::CampoDecimale& campo, const QString& nomeOggetto, QWidget* parent)
    : QLineEdit(parent), m_campo(campo)
{
    setObjectName(nomeOggetto);
    setAlignment(Qt::AlignRight);
    setAccessibleName(campo.nome);
    // Wide enough for the largest value with its decimals.
    setMaxLength(32);
    setValore(0);
    connect(this, &QLineEdit::textEdited, this, [this] {
        if (property("cvsegnalato").toBool())
            segnala();
    });
}

void TCampoDecimale::setValore(double valore)
{
    m_valore = valore;
    m_testoValore = CvlFormato::numero(valore);
    setText(m_testoValore);
    segnala();
}

bool TCampoDecimale::leggi(double& valore, QString& errore) const
{
    if (text() == m_testoValore) {
        valore = m_valore;
        return true;
    }
    return CvlFormato::leggiDecimale(text(), m_campo, valore, errore);
}

double TCampoDecimale::value() const
{
    double v = 0;
    QString errore;
    return leggi(v, errore) ? v : m_valore;
}

void TCampoDecimale::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    segnala();
}

// A text that cannot be saved is marked when the operator leaves the box;
// the message comes with the save.
void TCampoDecimale::segnala()
{
    double v = 0;
    QString errore;
    const bool errato = isEnabled() && !leggi(v, errore);
    if (property("cvsegnalato").toBool() == errato)
        return;
    setProperty("cvsegnalato", errato);
    setToolTip(errato ? errore : QString());
    style()->unpolish(this);
    style()->polish(this);
}
