/*
 * An editable drop-down whose entries are kept three times in step: in m_voci, in the combo's
 * items and in the completer's suggestion model. Signals report typing, choices from either list,
 * Enter, and clicks in the text field. The event filter watches the text field, the combo and the
 * completer popup, so that Enter is handled once wherever the focus is. showPopup emits
 * aperturaLista before opening, so a listener can refill the entries through impostaVoci first.
 */
#include "ui/comboeditcliente.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStringListModel>

ComboEditCliente::ComboEditCliente(QWidget* parent) : QComboBox(parent)
{
    setEditable(true);
    // NoInsert keeps Enter from adding the typed text as a new item.
    setInsertPolicy(QComboBox::NoInsert);
    setMaxVisibleItems(12);
    m_modelloSuggerimenti = new QStringListModel(this);
    m_completer = new QCompleter(m_modelloSuggerimenti, this);
    // Every entry is shown whatever has been typed, since the caller passes a list that is already
    // filtered.
    m_completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    // Set on the text field itself: the combo would otherwise answer the
    // completer with its own selection logic.
    lineEdit()->setCompleter(m_completer);
    lineEdit()->installEventFilter(this);
    // The keys reach the combo itself (its text field's focus proxy), which
    // hands them to the text field without passing its filters.
    installEventFilter(this);
    // Catches Enter while the suggestion popup holds the keyboard.
    m_completer->popup()->installEventFilter(this);

    connect(lineEdit(), &QLineEdit::textEdited, this, [this] { emit digitazione(); });
    // Both lists are filled from the same list, so a row of either is the same index into voci().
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
        // Without the blocker, clear and setCurrentIndex would emit the combo's change signals.
        // They would also wipe the edit text, which is restored just below.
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
    // One list is never opened over the other.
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
    // A listener of aperturaLista that opens the list again re-enters here and returns at once.
    if (m_inApertura)
        return;
    m_inApertura = true;
    m_completer->popup()->hide();
    emit aperturaLista();
    m_inApertura = false;
    // After the refill, an empty list is not opened.
    if (!m_voci.isEmpty())
        QComboBox::showPopup();
}

bool ComboEditCliente::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonPress && isEnabled())
        emit pressioneMouse();
    if (event->type() == QEvent::KeyPress) {
        const auto* ke = static_cast<QKeyEvent*>(event);
        if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
            QAbstractItemView* popup = m_completer->popup();
            // Enter on a highlighted suggestion is let through, so that the completer's activation
            // emits voceScelta. Any other Enter closes the popup, emits invio once and is
            // consumed.
            if (watched == popup && popup->currentIndex().isValid())
                return false; // the completer activates the highlighted entry

            popup->hide();
            emit invio();
            return true;
        }
    }
    return QComboBox::eventFilter(watched, event);
}
