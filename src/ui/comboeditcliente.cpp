#include "ui/comboeditcliente.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStringListModel>

ComboEditCliente::ComboEditCliente(QWidget* parent) : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setMaxVisibleItems(12);
    m_modelloSuggerimenti = new QStringListModel(this);
    m_completer = new QCompleter(m_modelloSuggerimenti, this);
    m_completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    // Set on the text field itself: the combo would otherwise answer the
    // completer with its own selection logic.
    lineEdit()->setCompleter(m_completer);
    lineEdit()->installEventFilter(this);
    // The combo would choose an entry by itself whenever the text matches one
    // (at each Enter and each loss of focus): a second, unasked choice and
    // reload. Only the operator's choices count here.
    disconnect(lineEdit(), SIGNAL(editingFinished()), this, nullptr);
    disconnect(lineEdit(), SIGNAL(returnPressed()), this, nullptr);
    m_completer->popup()->installEventFilter(this);

    connect(lineEdit(), &QLineEdit::textEdited, this, [this] {
        m_navigato = false;
        emit digitazione();
    });
    connect(this, qOverload<int>(&QComboBox::activated), this, [this](int i) { emit voceScelta(i); });
    connect(m_completer, qOverload<const QModelIndex&>(&QCompleter::activated), this,
            [this](const QModelIndex& index) { emit voceScelta(index.row()); });
}

void ComboEditCliente::impostaVoci(const QStringList& voci)
{
    QLineEdit* le = lineEdit();
    const QString testo = le->text();
    const int cursore = le->cursorPosition();
    {
        const QSignalBlocker blocca(this);
        m_voci = voci;
        clear();
        addItems(voci);
        setCurrentIndex(-1);
        m_modelloSuggerimenti->setStringList(voci);
        le->setText(testo);
        le->setCursorPosition(cursore);
    }
}

void ComboEditCliente::apriSuggerimenti()
{
    if (m_voci.isEmpty()) {
        m_completer->popup()->hide();
        return;
    }
    if (!m_completer->popup()->isVisible() && !view()->isVisible())
        m_completer->complete();
}

void ComboEditCliente::chiudiListe()
{
    m_completer->popup()->hide();
    hidePopup();
}

bool ComboEditCliente::isListaAperta() const
{
    return m_completer->popup()->isVisible() || view()->isVisible();
}

void ComboEditCliente::showPopup()
{
    if (m_inApertura)
        return;
    m_inApertura = true;
    m_completer->popup()->hide();
    emit aperturaLista();
    m_inApertura = false;
    if (!m_voci.isEmpty())
        QComboBox::showPopup();
}

bool ComboEditCliente::tastoSpeciale(const QKeyEvent* ke, bool dalPopup)
{
    QAbstractItemView* popup = m_completer->popup();
    if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
        // Neither the completer nor the combo sees this Enter: each would
        // otherwise report its own choice. An entry counts as chosen only
        // when the operator moved to it, not when the list highlights it.
        const QModelIndex evidenziata = dalPopup && m_navigato ? popup->currentIndex() : QModelIndex();
        popup->hide();
        m_navigato = false;
        if (evidenziata.isValid())
            emit voceScelta(evidenziata.row());
        else
            emit invio();
        return true;
    }
    if (ke->key() == Qt::Key_Escape && !dalPopup && !isListaAperta()) {
        emit abbandono();
        return true;
    }
    if (dalPopup)
        switch (ke->key()) {
        case Qt::Key_Up: case Qt::Key_Down: case Qt::Key_PageUp: case Qt::Key_PageDown:
            m_navigato = true;
            break;
        default: break;
        }
    return false;
}

void ComboEditCliente::keyPressEvent(QKeyEvent* event)
{
    if (!view()->isVisible() && tastoSpeciale(event, false))
        return;
    QComboBox::keyPressEvent(event);
}

void ComboEditCliente::focusOutEvent(QFocusEvent* event)
{
    const Qt::FocusReason motivo = event->reason();
    if (!isListaAperta() && motivo != Qt::PopupFocusReason && motivo != Qt::ActiveWindowFocusReason)
        emit abbandono();
    QComboBox::focusOutEvent(event);
}

bool ComboEditCliente::eventFilter(QObject* watched, QEvent* event)
{
    QAbstractItemView* popup = m_completer->popup();
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonPress && isEnabled())
        emit pressioneMouse();
    if (event->type() == QEvent::KeyPress && (watched == lineEdit() || watched == popup)
        && tastoSpeciale(static_cast<QKeyEvent*>(event), watched == popup))
        return true;
    return QComboBox::eventFilter(watched, event);
}
