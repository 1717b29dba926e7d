#pragma once

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

// The command line of one program, command or verb, over QCommandLineParser,
// with its help page and its errors in Italian. Our programs use it for every
// option they take, so that "--help" lists them all with their descriptions.
class CommandLine {
public:
    enum class Result { Ok, Help, Error };

    // `usage` is the synopsis after "Uso: " (for example
    // "corvane labels print ID... [opzioni]"); `description` follows it.
    explicit CommandLine(QString usage, QString description = {});
    CommandLine(CommandLine&&) noexcept = default;
    CommandLine& operator=(CommandLine&&) noexcept = default;
    ~CommandLine();

    // `names` as QCommandLineOption takes them: {"y", "yes"} is "-y, --yes".
    void addFlag(const QStringList& names, const QString& description);
    void addValue(const QStringList& names, const QString& valueName, const QString& description);
    // A command or verb that the help page lists under `title` ("Comandi:", "Azioni:").
    void addCommand(const QString& name, const QString& description);
    void setCommandsTitle(const QString& title) { m_commandsTitle = title; }
    // A closing note of the help page (examples, defaults).
    void setNote(const QString& note) { m_note = note; }

    // Reads `arguments` (without the program's name). Help is "-h" or "--help".
    Result parse(const QStringList& arguments);
    // After Result::Error: "Errore: opzione sconosciuta --x", "Errore: manca il valore di --x", ...
    QString errorText() const { return m_error; }
    QString helpText() const;
    // The synopsis line, "Uso: ...".
    QString usageLine() const;

    // An option this line does not take is simply not set.
    bool isSet(const QString& name) const { return takes(name) && m_parser->isSet(name); }
    QString value(const QString& name) const { return takes(name) ? m_parser->value(name) : QString(); }
    QStringList positionalArguments() const { return m_parser->positionalArguments(); }

private:
    bool takes(const QString& name) const;
    QString explainError(const QStringList& arguments) const;

    // Held apart so that a line can be built by a function and returned.
    std::unique_ptr<QCommandLineParser> m_parser;
    QString m_usage;
    QString m_description;
    QString m_note;
    QString m_commandsTitle = QStringLiteral("Comandi:");
    QString m_error;
    std::vector<QCommandLineOption> m_options;
    std::vector<std::pair<QString, QString>> m_commands;
};
