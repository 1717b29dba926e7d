#pragma once

// The surroundings of a test: a private Documents folder with its settings
// file, the log read back line by line, a notifier that records its messages
// and a loopback HTTP server that answers with real protocol payloads.

#include "foundation/cvllogger.h"
#include "session/notifier.h"

#include <httplib.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>

// Points "[documenti]" at a fresh temporary folder for the test's lifetime.
class TempDocuments {
public:
    TempDocuments();
    ~TempDocuments();
    TempDocuments(const TempDocuments&) = delete;
    TempDocuments& operator=(const TempDocuments&) = delete;

    QString path() const { return m_dir.path(); }
    QString configDir() const { return m_dir.path() + QStringLiteral("/Corvane/config"); }
    QString iniPath() const { return configDir() + QStringLiteral("/corvane.ini"); }
    void makeConfigDir() const;
    void writeIni(const QString& text) const;
    QString readIni() const;

private:
    QTemporaryDir m_dir;
    QString m_previous;
};

// The Documents folder of the window tests: a settings file naming the
// server, our templates from the source tree, and the documents the
// program asks the desktop to open written to a list instead.
class AmbienteDocumenti : public TempDocuments {
public:
    explicit AmbienteDocumenti(const QString& serverUrl);
    ~AmbienteDocumenti();

    QString logPath() const { return path() + QStringLiteral("/Corvane/logs/cv_client.log"); }
    void scriviIni(const QString& testo) const { writeIni(testo); }
    static QString leggi(const QString& file);
    QString ini() const { return readIni(); }
    QString log() const { return leggi(logPath()); }
    QStringList aperti() const;
};

// Sends the log to a temporary file; lines() gives the messages without their
// time stamps.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    QStringList lines() const;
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
                            std::unique_ptr<httplib::Server> server = std::make_unique<httplib::Server>());
    ~LoopbackServer();
    QString baseUrl(const char* scheme = "http") const;
    int port() const { return m_port; }

private:
    std::unique_ptr<httplib::Server> m_server;
    int m_port = 0;
    std::thread m_thread;
};
