/*
 * Gives each test a private temporary Documents folder, points the program at it and at the source
 * tree's templates through environment variables, and writes a settings file naming the dev
 * server. The settings, the client log and the list of opened documents are read back from that
 * folder. InterazioneRegistrata becomes the active interaction while it exists and records each
 * message, question, opened document and folder request. It answers questions from queues filled
 * by the test and falls back to yes or Annulla when they run dry.
 */
#pragma once

// Shared pieces of the window tests and the screenshot tool: a private
// Documents folder with a settings file pointing at the dev server, and an
// interaction that records every message, question and opened document and
// answers the questions from a list.

#include "support/devserver.h"
#include "ui/interazione.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <deque>

class AmbienteDocumenti {
public:
    explicit AmbienteDocumenti(const QString& serverUrl)
    {
        // The temporary folder is a member, so it already exists here and the variables can point
        // at it before any code reads them.
        qputenv("CORVANE_DOCUMENTS_DIR", m_dir.path().toUtf8());
        qputenv("CORVANE_TEMPLATES_DIR", QByteArray(CORVANE_SOURCE_DIR "/data/templates"));
        qputenv("CORVANE_OPEN_LOG", (m_dir.path() + QStringLiteral("/aperti.log")).toUtf8());
        // The config folder is created first because QFile::open does not create missing
        // directories, so the write below would find no folder to put the file in.
        QDir().mkpath(configDir());
        scriviIni(QStringLiteral("[Url]\nserver=%1\n").arg(serverUrl));
    }
    ~AmbienteDocumenti()
    {
        qunsetenv("CORVANE_DOCUMENTS_DIR");
        qunsetenv("CORVANE_OPEN_LOG");
    }
    QString path() const { return m_dir.path(); }
    QString configDir() const { return m_dir.path() + QStringLiteral("/Corvane/config"); }
    QString iniPath() const { return configDir() + QStringLiteral("/corvane.ini"); }
    QString logPath() const { return m_dir.path() + QStringLiteral("/Corvane/logs/cv_client.log"); }
    void scriviIni(const QString& testo) const
    {
        QFile f(iniPath());
        // Truncate replaces the whole settings file, so a test that calls this again loses the
        // server line unless it writes it again.
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(testo.toUtf8());
    }
    // A missing file reads as an empty string, so an absent log or list of opened documents reads
    // as empty.
    static QString leggi(const QString& file)
    {
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll());
    }
    QString ini() const { return leggi(iniPath()); }
    QString log() const { return leggi(logPath()); }
    QStringList aperti() const
    {
        // One opened path per line, and SkipEmptyParts drops the empty piece after the final
        // newline; with no file the list is empty.
        return leggi(m_dir.path() + QStringLiteral("/aperti.log")).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    QTemporaryDir m_dir;
};

class InterazioneRegistrata final : public Interazione {
public:
    // Registers itself and unregisters in the destructor, so the recorder must outlive every call
    // the window makes to it.
    InterazioneRegistrata() { setInterazione(this); }
    ~InterazioneRegistrata() override { setInterazione(nullptr); }

    void showMessage(const QString& text) override { messaggi << text; }
    bool chiediConferma(const QString& domanda) override
    {
        domande << domanda;
        // With no answers queued, every confirmation is accepted.
        if (risposte.empty())
            return true;
        const bool r = risposte.front();
        risposte.pop_front();
        return r;
    }
    SceltaModifiche chiediModifiche(const QString& domanda) override
    {
        domandeModifiche << domanda;
        if (scelte.empty())
            return SceltaModifiche::Annulla;
        const SceltaModifiche r = scelte.front();
        scelte.pop_front();
        return r;
    }
    void apriDocumento(const QString& percorsoOUrl) override { aperti << percorsoOUrl; }
    QString scegliCartella(QWidget*, const QString& titolo, const QString&) override
    {
        titoliCartella << titolo;
        return cartellaScelta;
    }

    QStringList messaggi;
    QStringList domande;
    QStringList aperti;
    QStringList titoliCartella;
    // Answers are consumed front first, in the order the questions are asked.
    std::deque<bool> risposte;
    QStringList domandeModifiche;
    std::deque<SceltaModifiche> scelte;
    QString cartellaScelta;
};
