#pragma once

#include <QComboBox>
#include <QStringList>

class QCompleter;
class QStringListModel;

// The customer selector: an editable drop-down whose entries the main window
// refills at every keystroke. While typing, the entries show in a suggestion
// popup that leaves the keys to the text field. Enter is handled here once,
// whatever is open, so that a choice reloads the orders exactly once.
class ComboEditCliente final : public QComboBox {
    Q_OBJECT

public:
    explicit ComboEditCliente(QWidget* parent = nullptr);

    // Replaces the entries, keeping the typed text and the cursor.
    void impostaVoci(const QStringList& voci);
    QStringList voci() const { return m_voci; }
    void apriSuggerimenti();
    void chiudiListe();
    bool isListaAperta() const;

    void showPopup() override;

signals:
    void digitazione();         // the operator changed the text
    void aperturaLista();       // the list is about to open: refill it
    void voceScelta(int indice); // an entry was chosen
    void invio();               // Enter with no entry highlighted
    void abbandono();           // Escape, or the focus left, without a choice
    void pressioneMouse();      // a click in the text field

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The combo itself has the focus and hands keys to its text field
    // directly: Enter and Escape are read here too.
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // Enter and Escape, wherever they arrive; true when handled.
    bool tastoSpeciale(const QKeyEvent* event, bool dalPopup);
    bool m_navigato = false; // the operator moved through the suggestions
    QStringList m_voci;
    QCompleter* m_completer;
    QStringListModel* m_modelloSuggerimenti;
    bool m_inApertura = false;
};
