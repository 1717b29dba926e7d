/*
 * Wraps QCommandLineParser to declare flags, valued options and subcommands, parse an argument
 * list, turn a failed parse into one Italian error text, and lay out the help page. Each option is
 * kept in m_options as well as handed to the parser, so the error and help code can read its names
 * and value name. parse clears and sets m_error.
 */
#include "foundation/commandline.h"

#include <algorithm>

namespace {

// One-letter names take one dash and longer ones two: "h" gives "-h", "help" gives "--help".
QString dashed(const QString& name)
{
    return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

// The two columns of the help page: names (and value) on the left, the description on the right.
QString columns(const std::vector<std::pair<QString, QString>>& rows)
{
    // width is the longest left cell. Continuation lines are indented by width plus the two
    // leading and two separating spaces, so they line up under the first description line. For
    // example, a left cell "-h, --help" (10 characters) puts descriptions at column 14.
    qsizetype width = 0;
    for (const auto& r : rows)
        width = std::max(width, r.first.size());
    QString text;
    for (const auto& [left, right] : rows) {
        const QStringList lines = right.split(QLatin1Char('\n'));
        text += QStringLiteral("  ") + left.leftJustified(width) + QStringLiteral("  ") + lines.first() + QLatin1Char('\n');
        for (qsizetype i = 1; i < lines.size(); ++i)
            text += QString(width + 4, QLatin1Char(' ')) + lines[i] + QLatin1Char('\n');
    }
    return text;
}

} // namespace

CommandLine::CommandLine(QString usage, QString description)
    : m_parser(std::make_unique<QCommandLineParser>()), m_usage(std::move(usage)), m_description(std::move(description))
{
    // Options may follow the positional arguments ("orders confirm 27 --customer X").
    m_parser->setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    // "-abc" is read as -a -b -c, not as one long option.
    m_parser->setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
    addFlag({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("mostra questo aiuto"));
}

CommandLine::~CommandLine() = default;

void CommandLine::addFlag(const QStringList& names, const QString& description)
{
    // Stored first, then handed to the parser, so takes, explainError and helpText can see the
    // option.
    m_options.emplace_back(names, description);
    m_parser->addOption(m_options.back());
}

void CommandLine::addValue(const QStringList& names, const QString& valueName, const QString& description)
{
    m_options.emplace_back(names, description, valueName);
    m_parser->addOption(m_options.back());
}

void CommandLine::addCommand(const QString& name, const QString& description)
{
    m_commands.emplace_back(name, description);
}

bool CommandLine::takes(const QString& name) const
{
    return std::any_of(m_options.begin(), m_options.end(), [&](const QCommandLineOption& o) { return o.names().contains(name); });
}

CommandLine::Result CommandLine::parse(const QStringList& arguments)
{
    m_error.clear();
    // QCommandLineParser skips the first item, the program's name.
    if (!m_parser->parse(QStringList{QString()} + arguments)) {
        // Only called on failure, while the parser still holds this parse's unknown names and
        // error text.
        m_error = explainError(arguments);
        return Result::Error;
    }
    return m_parser->isSet(QStringLiteral("help")) ? Result::Help : Result::Ok;
}

QString CommandLine::explainError(const QStringList& arguments) const
{
    // Checks run in this order: unknown options, then a missing value, then "--flag=value" on a
    // flag, and only then the parser's own message.
    const QStringList unknown = m_parser->unknownOptionNames();
    if (!unknown.isEmpty()) {
        QStringList names;
        for (const QString& n : unknown)
            names << dashed(n);
        return (names.size() == 1 ? QStringLiteral("Errore: opzione sconosciuta ") : QStringLiteral("Errore: opzioni sconosciute "))
            + names.join(QStringLiteral(", "));
    }
    // The parser takes the next word as the value whatever it is, so a value
    // can only be missing after the last word.
    const QString last = arguments.value(arguments.size() - 1);
    // With no arguments, value(-1) gives an empty string, which equals no dashed name, so this
    // loop finds nothing.
    for (const QCommandLineOption& o : m_options) {
        if (o.valueName().isEmpty())
            continue;
        for (const QString& n : o.names())
            if (last == dashed(n))
                return QStringLiteral("Errore: manca il valore di ") + last;
    }
    for (const QString& a : arguments) {
        const qsizetype eq = a.indexOf(QLatin1Char('='));
        // Only the "--name=value" form is examined. For example, "--help=1" gives "l'opzione
        // --help non prende un valore".
        if (!a.startsWith(QLatin1String("--")) || eq < 0)
            continue;
        const QString name = a.mid(2, eq - 2);
        for (const QCommandLineOption& o : m_options)
            if (o.valueName().isEmpty() && o.names().contains(name))
                return QStringLiteral("Errore: l'opzione --") + name + QStringLiteral(" non prende un valore");
    }
    return QStringLiteral("Errore: ") + m_parser->errorText();
}

QString CommandLine::usageLine() const
{
    return QStringLiteral("Uso: ") + m_usage;
}

QString CommandLine::helpText() const
{
    QString text = usageLine() + QLatin1Char('\n');
    if (!m_description.isEmpty())
        text += QLatin1Char('\n') + m_description + QLatin1Char('\n');
    if (!m_commands.empty())
        text += QLatin1Char('\n') + m_commandsTitle + QLatin1Char('\n') + columns(m_commands);
    std::vector<std::pair<QString, QString>> rows;
    for (const QCommandLineOption& o : m_options) {
        QStringList names;
        for (const QString& n : o.names())
            names << dashed(n);
        QString left = names.join(QStringLiteral(", "));
        if (!o.valueName().isEmpty())
            left += QLatin1Char(' ') + o.valueName();
        rows.emplace_back(left, o.description());
    }
    // The Opzioni section is written even when no option was added, since the constructor always
    // adds -h, --help.
    text += QStringLiteral("\nOpzioni:\n") + columns(rows);
    if (!m_note.isEmpty())
        text += QLatin1Char('\n') + m_note + QLatin1Char('\n');
    return text;
}
