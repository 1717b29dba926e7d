/*
 * Builds a test's surroundings. TempDocuments points CORVANE_DOCUMENTS_DIR at a temporary folder
 * for its lifetime, and AmbienteDocumenti adds the templates folder, a list of opened documents
 * and a settings file naming the server. LogCapture sends CvlLogger to a temporary file and reads
 * it back, and LoopbackServer serves httplib routes on a free loopback port from its own thread.
 */
#include "support/ambiente.h"

#include "foundation/cvllogger.h"

#include <QDir>
#include <QFile>

#include <chrono>

#ifndef CORVANE_SOURCE_DIR
#error "CORVANE_SOURCE_DIR must name the source folder"
#endif

TempDocuments::TempDocuments()
{
    // The old value is saved before it is overwritten, so the destructor can put it back.
    m_previous = qEnvironmentVariable("CORVANE_DOCUMENTS_DIR");
    qputenv("CORVANE_DOCUMENTS_DIR", m_dir.path().toUtf8());
}

TempDocuments::~TempDocuments()
{
    // An empty previous value counts as unset, so the variable is removed rather than set to
    // empty.
    if (m_previous.isEmpty())
        qunsetenv("CORVANE_DOCUMENTS_DIR");
    else
        qputenv("CORVANE_DOCUMENTS_DIR", m_previous.toUtf8());
}

void TempDocuments::makeConfigDir() const
{
    QDir().mkpath(configDir());
}

void TempDocuments::writeIni(const QString& text) const
{
    makeConfigDir();
    QFile f(iniPath());
    // Truncate replaces the whole file; the results of open and write are not returned.
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(text.toUtf8());
}

QString TempDocuments::readIni() const
{
    return AmbienteDocumenti::leggi(iniPath());
}

AmbienteDocumenti::AmbienteDocumenti(const QString& serverUrl)
{
    // The destructor unsets only CORVANE_OPEN_LOG, so this variable stays set after the object is
    // gone.
    qputenv("CORVANE_TEMPLATES_DIR", QByteArray(CORVANE_SOURCE_DIR "/data/templates"));
    qputenv("CORVANE_OPEN_LOG", (path() + QStringLiteral("/aperti.log")).toUtf8());
    writeIni(QStringLiteral("[Url]\nserver=%1\n").arg(serverUrl));
}

AmbienteDocumenti::~AmbienteDocumenti()
{
    qunsetenv("CORVANE_OPEN_LOG");
}

QString AmbienteDocumenti::leggi(const QString& file)
{
    // A file not written yet reads as empty.
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

QStringList AmbienteDocumenti::aperti() const
{
    // Gives one entry per line with empty lines dropped, and an empty list before anything is
    // written.
    return leggi(path() + QStringLiteral("/aperti.log")).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

LogCapture::LogCapture()
{
    CvlLogger::LogStart(QString(), m_dir.path() + QStringLiteral("/test.log"), QString());
}

LogCapture::~LogCapture()
{
    // Called with empty arguments in the destructor body, which runs before m_dir and its log file
    // are removed.
    CvlLogger::LogStart(QString(), QString(), QString());
}

QStringList LogCapture::lines() const
{
    QFile f(m_dir.path() + QStringLiteral("/test.log"));
    f.open(QIODevice::ReadOnly);
    QStringList result;
    // Log lines end in CRLF. Each line loses everything up to its first space, so "T1 messaggio"
    // gives "messaggio"; a line with no space is kept whole.
    for (const QString& line : QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        // The block that LogStart writes is not a message.
        if (line.startsWith(QLatin1Char('=')) || line.endsWith(QStringLiteral(" START")))
            continue;
        const qsizetype space = line.indexOf(QLatin1Char(' '));
        result << (space >= 0 ? line.mid(space + 1) : line);
    }
    return result;
}

LoopbackServer::LoopbackServer(std::function<void(httplib::Server&)> routes, std::unique_ptr<httplib::Server> server)
    : m_server(std::move(server))
{
    // Routes are installed before binding so that the first request finds them.
    routes(*m_server);
    m_port = m_server->bind_to_any_port("127.0.0.1");
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    // Waiting here means baseUrl() can be used as soon as the constructor returns.
    while (!m_server->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

LoopbackServer::~LoopbackServer()
{
    // stop() must come first, so that listen_after_bind returns and join does not block.
    m_server->stop();
    m_thread.join();
}

QString LoopbackServer::baseUrl(const char* scheme) const
{
    return QString::fromLatin1(scheme) + QStringLiteral("://127.0.0.1:%1").arg(m_port);
}
