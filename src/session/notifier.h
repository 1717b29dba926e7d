#pragma once

#include <QString>

// Where the core shows a message to the operator: a message box in the GUI,
// stderr in the command line, a record in tests.
class Notifier {
public:
    virtual ~Notifier() = default;
    virtual void showMessage(const QString& text) = 0;
};

// Only writes the message to the log.
class LogNotifier final : public Notifier {
public:
    void showMessage(const QString& text) override;
};
