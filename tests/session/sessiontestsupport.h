#pragma once

// Shared pieces of the session tests: a private Documents folder, a log read
// back line by line, a recording notifier and a loopback HTTP server that
// answers with real protocol payloads.

#include "foundation/cvllogger.h"
#include "session/notifier.h"

#include <httplib.h>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdlib>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

// Points "[documenti]" at a fresh temporary folder for the test's lifetime.
class TempDocuments {
public:
    TempDocuments()
    {
        m_previous = qEnvironmentVariable("CORVANE_DOCUMENTS_DIR");
        qputenv("CORVANE_DOCUMENTS_DIR", m_dir.path().toUtf8());
    }
    ~TempDocuments()
    {
        if (m_previous.isEmpty())
            qunsetenv("CORVANE_DOCUMENTS_DIR");
        else
            qputenv("CORVANE_DOCUMENTS_DIR", m_previous.toUtf8());
    }
    QString path() const { return m_dir.path(); }
    QString configDir() const { return m_dir.path() + QStringLiteral("/Corvane/config"); }
    QString iniPath() const { return configDir() + QStringLiteral("/corvane.ini"); }
    void makeConfigDir() const { QDir().mkpath(configDir()); }
    void writeIni(const QString& text) const
    {
        makeConfigDir();
        QFile f(iniPath());
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(text.toUtf8());
    }
    QString readIni() const
    {
        QFile f(iniPath());
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll());
    }

private:
    QTemporaryDir m_dir;
    QString m_previous;
};

// Sends the log to a temporary file; lines() gives the messages without their
// time stamps.
class LogCapture {
public:
    LogCapture() { CvlLogger::LogStart(QString(), m_dir.path() + QStringLiteral("/test.log"), QString()); }
    ~LogCapture() { CvlLogger::LogStart(QString(), QString(), QString()); }
    QStringList lines() const
    {
        QFile f(m_dir.path() + QStringLiteral("/test.log"));
        f.open(QIODevice::ReadOnly);
        QStringList result;
        for (const QString& line : QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
            // The block that LogStart writes is not a message.
            if (line.startsWith(QLatin1Char('=')) || line.endsWith(QStringLiteral(" START")))
                continue;
            const qsizetype space = line.indexOf(QLatin1Char(' '));
            result << (space >= 0 ? line.mid(space + 1) : line);
        }
        return result;
    }
    QString text() const { return lines().join(QLatin1Char('\n')); }

private:
    QTemporaryDir m_dir;
};

class RecordingNotifier final : public Notifier {
public:
    void showMessage(const QString& text) override { messages << text; }
    QStringList messages;
};

// A loopback HTTP server on a free port, serving until destroyed.
class LoopbackServer {
public:
    explicit LoopbackServer(std::function<void(httplib::Server&)> routes,
                            std::unique_ptr<httplib::Server> server = std::make_unique<httplib::Server>())
        : m_server(std::move(server))
    {
        routes(*m_server);
        m_port = m_server->bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server->listen_after_bind(); });
        while (!m_server->is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LoopbackServer()
    {
        m_server->stop();
        m_thread.join();
    }
    QString baseUrl(const char* scheme = "http") const
    {
        return QString::fromLatin1(scheme) + QStringLiteral("://127.0.0.1:%1").arg(m_port);
    }
    int port() const { return m_port; }

private:
    std::unique_ptr<httplib::Server> m_server;
    int m_port = 0;
    std::thread m_thread;
};
