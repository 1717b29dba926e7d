#include "platform/rapportocrash.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

namespace platform {
namespace {

// The signals that end a program with a fault, with the names the report gives.
struct SegnaleGestito {
    int numero;
    const char* nome;
    const char* descrizione;
};
constexpr SegnaleGestito kSegnali[] = {
    {SIGSEGV, "SIGSEGV", "accesso a un indirizzo di memoria non valido"},
    {SIGABRT, "SIGABRT", "interruzione richiesta dal programma"},
    {SIGBUS, "SIGBUS", "errore di bus"},
    {SIGFPE, "SIGFPE", "errore aritmetico"},
    {SIGILL, "SIGILL", "istruzione non valida"},
};
constexpr int kNumeroSegnali = int(sizeof(kSegnali) / sizeof(kSegnali[0]));

// Everything the handler reads is prepared here, in fixed buffers.
constexpr std::size_t kLunghezzaPercorso = 4096;
constexpr std::size_t kLunghezzaIntestazione = 8192;
char g_percorso[kLunghezzaPercorso];
char g_intestazione[kLunghezzaIntestazione];
std::size_t g_lunghezzaIntestazione = 0;
std::atomic<bool> g_installato{false};
std::atomic<bool> g_inCorso{false};
struct sigaction g_precedenti[kNumeroSegnali];

// The ring of the last log lines: a writer takes the next slot, empties it,
// copies and then publishes its length; the handler writes what it finds.
constexpr int kRighe = 40;
constexpr std::size_t kLunghezzaRiga = 400;
struct Riga {
    std::atomic<std::size_t> lunghezza{0};
    char testo[kLunghezzaRiga];
};
Riga g_righe[kRighe];
std::atomic<unsigned> g_prossimaRiga{0};

// The alternate stack, so that a stack overflow can still be reported.
constexpr std::size_t kPilaAlternativa = 64 * 1024;
alignas(16) char g_pilaAlternativa[kPilaAlternativa];

void scrivi(int fd, const char* testo, std::size_t n)
{
    while (n > 0) {
        const ssize_t scritti = ::write(fd, testo, n);
        if (scritti <= 0)
            return;
        testo += scritti;
        n -= std::size_t(scritti);
    }
}

void scrivi(int fd, const char* testo)
{
    scrivi(fd, testo, std::strlen(testo));
}

// A number in base 10 or 16, without allocating.
void scriviNumero(int fd, std::uintptr_t valore, unsigned base)
{
    char cifre[32];
    int i = int(sizeof(cifre));
    do {
        cifre[--i] = "0123456789abcdef"[valore % base];
        valore /= base;
    } while (valore > 0 && i > 0);
    if (base == 16)
        scrivi(fd, "0x");
    scrivi(fd, cifre + i, sizeof(cifre) - std::size_t(i));
}

void scriviRigheRecenti(int fd)
{
    const unsigned fine = g_prossimaRiga.load(std::memory_order_acquire);
    const unsigned inizio = fine > unsigned(kRighe) ? fine - unsigned(kRighe) : 0;
    if (inizio == fine)
        scrivi(fd, "(nessuna)\n");
    for (unsigned i = inizio; i != fine; ++i) {
        const Riga& riga = g_righe[i % kRighe];
        const std::size_t n = std::min(riga.lunghezza.load(std::memory_order_acquire), kLunghezzaRiga);
        scrivi(fd, riga.testo, n);
        scrivi(fd, "\n");
    }
}

void gestore(int numero, siginfo_t* info, void*)
{
    int indice = 0;
    while (indice < kNumeroSegnali && kSegnali[indice].numero != numero)
        ++indice;
    // A second fault while the report is written (another thread, or the
    // writing itself) only ends the program.
    if (indice < kNumeroSegnali && g_installato.load() && !g_inCorso.exchange(true)) {
        const int fd = ::open(g_percorso, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd >= 0) {
            scrivi(fd, g_intestazione, g_lunghezzaIntestazione);
            scrivi(fd, "Segnale: ");
            scrivi(fd, kSegnali[indice].nome);
            scrivi(fd, " (");
            scriviNumero(fd, std::uintptr_t(numero), 10);
            scrivi(fd, ", ");
            scrivi(fd, kSegnali[indice].descrizione);
            scrivi(fd, ")\n");
            if (info && numero != SIGABRT) {
                scrivi(fd, "Indirizzo: ");
                scriviNumero(fd, reinterpret_cast<std::uintptr_t>(info->si_addr), 16);
                scrivi(fd, "\n");
            }
            scrivi(fd, "\nPila delle chiamate (la piu' recente per prima):\n");
            void* indirizzi[64];
            const int n = ::backtrace(indirizzi, 64);
            ::backtrace_symbols_fd(indirizzi, n, fd);
            scrivi(fd, "\nUltime righe del log:\n");
            scriviRigheRecenti(fd);
            ::fsync(fd);
            ::close(fd);
        }
    }
    // The signal takes its previous course: the default action (the program
    // ends with the signal) or the handler that was there before us, such as
    // a sanitizer's. A fault of the hardware comes back by itself when the
    // faulting instruction runs again, with its own address and registers;
    // a signal sent by the program (raise, abort) is sent again.
    if (indice < kNumeroSegnali)
        ::sigaction(numero, &g_precedenti[indice], nullptr);
    else
        ::signal(numero, SIG_DFL);
    if (info && info->si_code > 0 && numero != SIGABRT)
        return;
    ::raise(numero);
}

void preparaIntestazione(const QString& percorsoRapporto)
{
    const QByteArray percorso = QFile::encodeName(percorsoRapporto);
    const std::size_t np = std::min<std::size_t>(std::size_t(percorso.size()), kLunghezzaPercorso - 1);
    std::memcpy(g_percorso, percorso.constData(), np);
    g_percorso[np] = '\0';

    const QString programma = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    QByteArray testo = "Arresto imprevisto del programma\n";
    testo += "Programma: " + QFile::encodeName(programma) + '\n';
    if (QCoreApplication::instance() && !QCoreApplication::applicationVersion().isEmpty())
        testo += "Versione: " + QCoreApplication::applicationVersion().toUtf8() + '\n';
    testo += "Processo: " + QByteArray::number(qint64(::getpid())) + '\n';
    testo += "Avvio: " + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8() + '\n';
    testo += "Per file e righe dei punti senza nome: addr2line -Cfpe <programma> <+offset>\n";
    const std::size_t n = std::min<std::size_t>(std::size_t(testo.size()), kLunghezzaIntestazione);
    std::memcpy(g_intestazione, testo.constData(), n);
    g_lunghezzaIntestazione = n;
}

QString baseNome(const QString& percorsoLog)
{
    return QFileInfo(percorsoLog).completeBaseName() + QStringLiteral("_crash");
}

QString fileSegnalato(const QString& percorsoLog)
{
    return QFileInfo(percorsoLog).absolutePath() + QLatin1Char('/') + baseNome(percorsoLog) + QStringLiteral(".segnalato");
}

volatile std::uintptr_t g_indirizzoNonValido = 16;

[[noreturn]] void crashDiProva(int numero)
{
    if (numero == SIGSEGV) {
        // A real invalid access, as a fault in the code would make it; the
        // address is read at run time, so that the compiler sees no fixed one.
        volatile int* indirizzo = reinterpret_cast<volatile int*>(g_indirizzoNonValido);
        *indirizzo = 1;
    } else if (numero == SIGABRT) {
        std::abort();
    } else if (numero == SIGILL) {
        __builtin_trap();
    }
    ::raise(numero);
    std::_Exit(127);
}

int segnaleDiProva()
{
    const QByteArray nome = qgetenv("CORVANE_CRASH_DI_PROVA");
    for (const SegnaleGestito& s : kSegnali) {
        if (!nome.isEmpty() && nome == s.nome)
            return s.numero;
    }
    return 0;
}

} // namespace

void installaRapportoCrash(const QString& percorsoLog)
{
    const QFileInfo log(percorsoLog);
    QDir().mkpath(log.absolutePath());
    const QString rapporto = log.absolutePath() + QLatin1Char('/') + baseNome(percorsoLog) + QLatin1Char('_')
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss.zzz")) + QLatin1Char('_')
        + QString::number(qint64(::getpid())) + QStringLiteral(".txt");
    // The handler must not see a half-written path: it is off while we write it.
    const bool giaInstallato = g_installato.exchange(false);
    preparaIntestazione(rapporto);
    if (!giaInstallato) {
        // backtrace() loads the unwinder the first time it runs, which may
        // allocate: it runs once here, not first in the handler.
        void* indirizzi[4];
        ::backtrace(indirizzi, 4);
        stack_t pila{};
        pila.ss_sp = g_pilaAlternativa;
        pila.ss_size = kPilaAlternativa;
        ::sigaltstack(&pila, nullptr);
        for (int i = 0; i < kNumeroSegnali; ++i) {
            struct sigaction azione{};
            azione.sa_sigaction = gestore;
            azione.sa_flags = SA_SIGINFO | SA_ONSTACK;
            sigemptyset(&azione.sa_mask);
            ::sigaction(kSegnali[i].numero, &azione, &g_precedenti[i]);
        }
        if (segnaleDiProva() != 0 && QCoreApplication::instance())
            QTimer::singleShot(0, QCoreApplication::instance(), [] { crashDiProvaSeRichiesto(); });
    }
    g_installato = true;
}

QString percorsoRapportoCrash()
{
    return g_installato ? QFile::decodeName(g_percorso) : QString();
}

void ricordaRigaLog(const char* testo, std::size_t lunghezza)
{
    const unsigned i = g_prossimaRiga.fetch_add(1, std::memory_order_acq_rel);
    Riga& riga = g_righe[i % kRighe];
    riga.lunghezza.store(0, std::memory_order_relaxed);
    // The file's CR LF is not kept: the report ends each line itself.
    while (lunghezza > 0 && (testo[lunghezza - 1] == '\n' || testo[lunghezza - 1] == '\r'))
        --lunghezza;
    const std::size_t n = std::min(lunghezza, kLunghezzaRiga);
    std::memcpy(riga.testo, testo, n);
    riga.lunghezza.store(n, std::memory_order_release);
}

QString rapportoCrashDaSegnalare(const QString& percorsoLog)
{
    const QFileInfo log(percorsoLog);
    const QDir cartella(log.absolutePath());
    QStringList rapporti = cartella.entryList({baseNome(percorsoLog) + QStringLiteral("_*.txt")}, QDir::Files, QDir::Name);
    // Our own report, should this run have written one already, is no earlier run's.
    rapporti.removeAll(QFileInfo(percorsoRapportoCrash()).fileName());
    if (rapporti.isEmpty())
        return {};
    // The names carry the start time: the last one is the newest.
    const QString ultimo = rapporti.last();
    QFile segnalato(fileSegnalato(percorsoLog));
    if (segnalato.open(QIODevice::ReadOnly)) {
        const QString visto = QString::fromUtf8(segnalato.readAll()).trimmed();
        segnalato.close();
        if (!visto.isEmpty() && ultimo <= visto)
            return {};
    }
    if (!segnalato.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {}; // Better silent than announced at every start.
    segnalato.write(ultimo.toUtf8() + '\n');
    segnalato.close();
    return cartella.filePath(ultimo);
}

void crashDiProvaSeRichiesto()
{
    if (const int numero = segnaleDiProva())
        crashDiProva(numero);
}

} // namespace platform
