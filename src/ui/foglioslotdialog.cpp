/*
 * Asks how many slots of a label sheet are already used, so printing can start at the first free
 * one. FoglioSlotWidget scales the sheet size and the slot rectangles, which share one unit, onto
 * the widget. It draws used slots hatched and the first free slot highlighted. Its single value,
 * m_occupati, is both the number of used slots and the index of the first label. Clicks, arrow
 * keys, Home/End and digits all change it through setOccupati, which clamps it and emits
 * occupatiCambiati; the dialog then rewrites its label. chiedi runs the dialog modally and returns
 * the count, or nothing on cancel.
 */
#include "ui/foglioslotdialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The sheet's long side on screen, in pixels.
constexpr int kLatoLungo = 260;
// Blank pixels on every side of the sheet. sizeHint adds it twice to each dimension.
constexpr int kMargine = 8;

} // namespace

FoglioSlotWidget::FoglioSlotWidget(const QSizeF& foglio, const QList<QRectF>& posti, int occupati, QWidget* parent)
    : QWidget(parent), m_foglio(foglio), m_posti(posti)
{
    setObjectName(QStringLiteral("FoglioSlot"));
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("Foglio delle etichette"));
    // Clamped to 0..size-1 so at least one slot stays free for the first label. For example, 8
    // slots with 10 proposed give 7. With no slots, std::max keeps the upper bound at 0.
    m_occupati = std::clamp(occupati, 0, std::max(0, int(m_posti.size()) - 1));
    setMinimumSize(sizeHint());
}

QSize FoglioSlotWidget::sizeHint() const
{
    // The longer side is scaled to kLatoLungo. Example: a 210×297 sheet gives a width of
    // ceil(210·260/297) = 184 and a height of 260, plus 16 each, so 200×276. The 1.0 floor avoids
    // dividing by zero for an empty size.
    const double lato = std::max({m_foglio.width(), m_foglio.height(), 1.0});
    return QSize(int(std::ceil(m_foglio.width() * kLatoLungo / lato)) + 2 * kMargine,
                 int(std::ceil(m_foglio.height() * kLatoLungo / lato)) + 2 * kMargine);
}

void FoglioSlotWidget::setOccupati(int occupati)
{
    occupati = std::clamp(occupati, 0, std::max(0, int(m_posti.size()) - 1));
    // Returning early means no repaint and no signal, so occupatiCambiati fires only on a real
    // change.
    if (occupati == m_occupati)
        return;
    m_occupati = occupati;
    update();
    emit occupatiCambiati(m_occupati);
}

QRectF FoglioSlotWidget::areaFoglio() const
{
    // Uses one scale for both axes, the smaller fit, so the sheet keeps its proportions and is
    // centred. When the sheet or the space is empty, the margin box is returned unscaled.
    const QRectF spazio = QRectF(rect()).adjusted(kMargine, kMargine, -kMargine, -kMargine);
    if (m_foglio.isEmpty() || spazio.isEmpty())
        return spazio;
    const double scala = std::min(spazio.width() / m_foglio.width(), spazio.height() / m_foglio.height());
    QRectF area(QPointF(), m_foglio * scala);
    area.moveCenter(spazio.center());
    return area;
}

QRect FoglioSlotWidget::rettangoloPosto(int posto) const
{
    if (posto < 0 || posto >= m_posti.size() || m_foglio.isEmpty())
        return {};
    const QRectF foglio = areaFoglio();
    // The same scale areaFoglio chose, since that scale is uniform.
    const double scala = foglio.width() / m_foglio.width();
    const QRectF& mm = m_posti[posto];
    // Shrinks each rectangle by 2 px per side so adjacent slots show a gap. Clicks in that gap hit
    // no slot.
    return QRectF(foglio.left() + mm.left() * scala, foglio.top() + mm.top() * scala, mm.width() * scala,
                  mm.height() * scala)
        .toRect()
        .adjusted(2, 2, -2, -2);
}

// Returns the first slot whose shrunk rectangle holds the point, or -1 for gaps, margins and the
// area outside the sheet.
int FoglioSlotWidget::postoIn(const QPoint& punto) const
{
    for (int i = 0; i < m_posti.size(); ++i)
        if (rettangoloPosto(i).contains(punto))
            return i;
    return -1;
}

// Only slots whose centre lies more than 0.5 units in the requested direction count. The score
// dy·1000 + |dx| makes the nearest row win, then the nearest column within it. Example: from
// centre (50,40) going down, (150,70) scores 30100 and beats (50,80) at 40000. With no candidate
// the current slot is returned, so the key does nothing.
int FoglioSlotWidget::postoVerticale(int verso) const
{
    // QList::value returns an empty rectangle when the list has no slots.
    const QRectF& qui = m_posti.value(m_occupati);
    int migliore = m_occupati;
    double distanza = 0;
    for (int i = 0; i < m_posti.size(); ++i) {
        const double dy = (m_posti[i].center().y() - qui.center().y()) * verso;
        if (dy <= 0.5)
            continue;
        const double d = dy * 1000 + std::abs(m_posti[i].center().x() - qui.center().x());
        // The first candidate is taken unconditionally, because migliore still equals the current
        // slot. The current slot itself never qualifies, since its dy is 0.
        if (migliore == m_occupati || d < distanza) {
            migliore = i;
            distanza = d;
        }
    }
    return migliore;
}

void FoglioSlotWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette& tav = palette();
    const QRectF foglio = areaFoglio();
    p.setPen(QPen(tav.color(QPalette::WindowText), 1));
    p.setBrush(Qt::white);
    p.drawRect(foglio);
    QFont carattere = font();
    carattere.setPointSizeF(carattere.pointSizeF() * 0.9);
    p.setFont(carattere);
    for (int i = 0; i < m_posti.size(); ++i) {
        const QRect r = rettangoloPosto(i);
        QString testo;
        // Three states by index: below m_occupati means used, equal means the first label (with a
        // thicker outline while focused), above means free. Numbers are shown 1-based.
        if (i < m_occupati) {
            p.setPen(QPen(QColor(0x80, 0x80, 0x80), 1, Qt::DashLine));
            p.setBrush(QBrush(QColor(0xb0, 0xb0, 0xb0), Qt::BDiagPattern));
            testo = QStringLiteral("%1\nusato").arg(i + 1);
        } else if (i == m_occupati) {
            p.setPen(QPen(tav.color(QPalette::Highlight), hasFocus() ? 3 : 2));
            p.setBrush(tav.color(QPalette::Highlight).lighter(180));
            testo = QStringLiteral("%1\nprima etichetta").arg(i + 1);
        } else {
            p.setPen(QPen(QColor(0x60, 0x60, 0x60), 1));
            p.setBrush(Qt::white);
            testo = QString::number(i + 1);
        }
        p.drawRect(r);
        p.setPen(QColor(0x20, 0x20, 0x20));
        p.drawText(r, Qt::AlignCenter, testo);
    }
}

void FoglioSlotWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // A left press selects the slot; the base handler still receives the event.
        if (const int posto = postoIn(event->position().toPoint()); posto >= 0)
            setOccupati(posto);
    }
    QWidget::mousePressEvent(event);
}

void FoglioSlotWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Selects the slot and emits confermato, which the dialog connects to accept. A double click
    // outside any slot goes to the base class.
    if (event->button() == Qt::LeftButton && postoIn(event->position().toPoint()) >= 0) {
        setOccupati(postoIn(event->position().toPoint()));
        emit confermato();
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}

void FoglioSlotWidget::keyPressEvent(QKeyEvent* event)
{
    const int ultimo = int(m_posti.size()) - 1;
    switch (event->key()) {
    // Left and Right step by index and rely on setOccupati's clamping at either end, so they wrap
    // across rows in list order.
    case Qt::Key_Left: setOccupati(m_occupati - 1); return;
    case Qt::Key_Right: setOccupati(m_occupati + 1); return;
    case Qt::Key_Up: setOccupati(postoVerticale(-1)); return;
    case Qt::Key_Down: setOccupati(postoVerticale(+1)); return;
    case Qt::Key_Home: setOccupati(0); return;
    case Qt::Key_End: setOccupati(ultimo); return;
    default: break;
    }
    // The slot's number, as the picture shows it.
    const QString testo = event->text();
    // Only '1' to '9' are taken, and only up to the slot count. Slots beyond the ninth are
    // reachable only by arrows, End or a click.
    if (testo.size() == 1 && testo[0].isDigit()) {
        const int posto = testo[0].digitValue();
        if (posto >= 1 && posto <= ultimo + 1) {
            setOccupati(posto - 1);
            return;
        }
    }
    // Enter and Esc go on to the dialog.
    QWidget::keyPressEvent(event);
}

// OK is the default button, so the Enter that the widget passes on accepts the dialog. Focus
// starts on the sheet so the arrow keys work at once.
FoglioSlotDialog::FoglioSlotDialog(const QSizeF& foglio, const QList<QRectF>& posti, int proposta, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FoglioSlotDialog"));
    setWindowTitle(QStringLiteral("Posti già usati sul foglio"));
    auto* layout = new QVBoxLayout(this);
    auto* istruzioni = new QLabel(QStringLiteral("Fare clic sul primo posto libero del foglio nella stampante: "
                                                 "le etichette partono da lì.\nFrecce o numero del posto per "
                                                 "sceglierlo, Invio per stampare."),
                                  this);
    istruzioni->setWordWrap(true);
    layout->addWidget(istruzioni);
    Foglio = new FoglioSlotWidget(foglio, posti, proposta, this);
    layout->addWidget(Foglio, 0, Qt::AlignHCenter);
    LabelScelta = new QLabel(this);
    LabelScelta->setObjectName(QStringLiteral("LabelScelta"));
    layout->addWidget(LabelScelta);
    auto* pulsanti = new QDialogButtonBox(this);
    BtnOk = pulsanti->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BtnAnnulla = pulsanti->addButton(QStringLiteral("Annulla"), QDialogButtonBox::RejectRole);
    BtnAnnulla->setObjectName(QStringLiteral("BtnAnnulla"));
    BtnOk->setDefault(true);
    layout->addWidget(pulsanti);
    connect(pulsanti, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(pulsanti, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(Foglio, &FoglioSlotWidget::occupatiCambiati, this, &FoglioSlotDialog::aggiornaScelta);
    connect(Foglio, &FoglioSlotWidget::confermato, this, &QDialog::accept);
    // Fills the label once for the proposed value; later changes arrive through occupatiCambiati.
    aggiornaScelta(Foglio->occupati());
    Foglio->setFocus(Qt::OtherFocusReason);
}

int FoglioSlotDialog::occupati() const
{
    return Foglio->occupati();
}

void FoglioSlotDialog::aggiornaScelta(int occupati)
{
    // Example: 3 used slots read "Posti già usati: 3. La prima etichetta va nel posto 4."
    LabelScelta->setText(occupati == 0 ? QStringLiteral("Foglio nuovo: la prima etichetta va nel posto 1.")
                                       : QStringLiteral("Posti già usati: %1. La prima etichetta va nel posto %2.")
                                             .arg(occupati)
                                             .arg(occupati + 1));
}

std::optional<int> FoglioSlotDialog::chiedi(QWidget* parent, const QSizeF& foglio, const QList<QRectF>& posti,
                                            int proposta)
{
    FoglioSlotDialog dialogo(foglio, posti, proposta, parent);
    // The busy cursor of a command under way does not belong on a question.
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    const int esito = dialogo.exec();
    QApplication::restoreOverrideCursor();
    // Esc, Annulla and closing the window all give nullopt.
    if (esito != QDialog::Accepted)
        return std::nullopt;
    return dialogo.occupati();
}
