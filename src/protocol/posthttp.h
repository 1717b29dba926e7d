#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

// One HTTP(S) POST with the limits that keep a hostile or broken server from
// holding the program: a connect time-out, a stall limit (fewer than
// stallBytesPerSecond for stallSeconds), a total time-out, and a cap on the
// answer's size that stops the transfer as soon as it is passed, so that an
// oversized answer is never read whole into memory.
// The limits of every remote call of the program, from the settings file
// (section "Rete"); the defaults hold until it is read.
struct TLimitiChiamata {
    int32_t stallBytesPerSecond = 1;
    int32_t stallSeconds = 30;
    int32_t totalSeconds = 300;
    qint64 maxRispostaBytes = qint64(64) << 20;
};
TLimitiChiamata limitiChiamata();
void impostaLimitiChiamata(const TLimitiChiamata& limiti);

struct TOpzioniPost {
    QByteArray url;
    QByteArray body;
    // Extra trusted authorities (PEM), added to the system's ones.
    QByteArray caPem;
    long connectTimeoutMs = 10000;
    long stallBytesPerSecond = 1;
    long stallSeconds = 30;
    long totalSeconds = 300;
    qint64 maxRispostaBytes = qint64(64) << 20;
};

struct TEsitoPost {
    bool ok = false;
    // The answer was refused for its size: errore says so.
    bool troppoGrande = false;
    QByteArray risposta;
    QString errore;
};

// Blocking; safe on any thread; writes no log.
TEsitoPost postHttp(const TOpzioniPost& opzioni);

// The same; once the program has asked for it (the window client does, at
// start), on the thread of the application's event loop the transfer runs on
// a worker thread while a local event loop keeps windows painting. User input
// and close requests are held back until the call ends, so no other command
// can start meanwhile; timers still fire (the client sets none of its own).
// Every call still ends within the limits above.
TEsitoPost postHttpAttendendo(const TOpzioniPost& opzioni);
void impostaAttesaConEventi(bool attiva);
