#include "ui/campiordine.h"

#include "ui/interazione.h"
#include "ui/stile.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QValidator>

namespace {

// The length limit of a field. Not QLineEdit's maximum length, which cuts a
// longer text as soon as it is set: typing stops at the limit, while a longer
// value from an order or an address book stays whole, marked, and refused on save.
class LimiteLunghezza final : public QValidator {
public:
    LimiteLunghezza(int massimo, QObject* parent) : QValidator(parent), m_massimo(massimo) {}
    State validate(QString& input, int&) const override
    {
        return input.size() > m_massimo ? Invalid : Acceptable;
    }

private:
    int m_massimo;
};

} // namespace

namespace CampiOrdine {

void SetReadOnly(QLineEdit* e, bool solaLettura)
{
    e->setReadOnly(solaLettura);
    if (solaLettura)
        Stile::applicaStile(e, Stile::kEditReadOnly);
}

void SetReadOnly(QAbstractSpinBox* b, bool solaLettura)
{
    b->setReadOnly(solaLettura);
    if (solaLettura)
        Stile::applicaStile(b, Stile::kEditReadOnly);
}

void SetComboboxReadOnly(QComboBox* c, bool solaLettura)
{
    c->setEnabled(!solaLettura);
    if (solaLettura)
        Stile::applicaStile(c, Stile::kComboBoxReadOnly);
}

void SetDateEditReadOnly(QWidget* d, bool solaLettura)
{
    d->setEnabled(!solaLettura);
    if (solaLettura)
        Stile::applicaStile(d, Stile::kDateEditReadOnly);
}

void impostaLimite(QLineEdit* e, int lunghezza)
{
    e->setProperty("cvlimite", lunghezza);
    QValidator* prima = const_cast<QValidator*>(e->validator());
    e->setValidator(lunghezza > 0 ? new LimiteLunghezza(lunghezza, e) : nullptr);
    delete prima;
}

int limite(const QWidget* w)
{
    return w->property("cvlimite").toInt();
}

QLineEdit* nuovoEdit(QWidget* parent, const QString& nome, int lunghezza)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(nome);
    impostaLimite(e, lunghezza);
    return e;
}

QString messaggioLunghezza(const QString& campo, int lunghezza, int massimo)
{
    return QStringLiteral("%1: %2 caratteri, al massimo %3").arg(campo).arg(lunghezza).arg(massimo);
}

void aspettoDisabilitato(QWidget* w)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Disabled, QPalette::Base, QColor(0xEE, 0xF2, 0xF5));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x90, 0xA4, 0xAE));
    w->setPalette(p);
}

CvChiediConferma chiedi()
{
    return [](const QString& domanda) { return interazione().chiediConferma(domanda); };
}

} // namespace CampiOrdine
