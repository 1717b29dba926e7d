#pragma once

#include "foundation/cvlcostanti.h"

#include <QStringList>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QKeyEvent;
class QPushButton;

// The login window, the program's main form: it prepares a fresh session from
// the settings file, opens the log, reads the command line, runs the version
// and template checks, then waits for the customer code, user name and
// password. After a login it hides itself while the main window is open and
// comes back with a fresh session after "Logout".
class TLoginForm final : public QWidget {
    Q_OBJECT

public:
    explicit TLoginForm(QWidget* parent = nullptr);
    // Frees the session and its managers and writes the log's end line.
    ~TLoginForm() override;

    // False when the program must end now (an update was started).
    bool InizializzaSessioneNonAutenticata(const QStringList& argomenti);
    void EffettuaAutenticazioneUtente();

    // Shows the main window and waits; true when the program must end.
    // Replaceable so that a caller can watch the main window while it is open.
    std::function<bool()> mostraMainForm;

    QLabel* LabelLogin;
    QLineEdit* EditCodiceCliente;
    QLabel* Label1;
    QLineEdit* EditUsername;
    QLabel* Label3;
    QLineEdit* EditPassword;
    QLabel* LabelMessaggio;
    QPushButton* BtnLogin;
    QPushButton* BtnAnnulla;
    QLabel* Label2;
    QLabel* Image1;

signals:
    // The window closed for good: the program ends.
    void terminato();

protected:
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void mettiFuoco();
    void InizializzaLog();
    QStringList m_argomenti;
};

// "[documenti]/Corvane/logs/cv_client.log", resolved.
QString percorsoLogClient();

// "La sessione precedente si è chiusa in modo imprevisto. Il rapporto è in <rapporto>."
QString messaggioSessioneInterrotta(const QString& rapporto);
// Tells the operator, once, that the previous run of the client crashed and
// where its report is (platform/rapportocrash.h), and logs it.
void SegnalaSessioneInterrotta();

// Starts a new instance of the client with one argument; Administrator asks
// for elevated rights where the desktop offers them. False when it did not
// start: the operator has read why in a message box, and the log has it.
bool RunClient(TClientModes mode, int param);
