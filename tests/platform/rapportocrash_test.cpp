// The crash report: a real program crashes with each signal the report
// handles, and the report in its log folder names the signal, shows the call
// stack and the last log lines; then the next start is told about it once.
#include "platform/rapportocrash.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>

namespace {

// The sanitizers of a sanitized build leave the crash to our handler, as a
// normal build does, and do not count it as a report of theirs.
QProcessEnvironment ambienteCrash(const QString& segnale)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString senzaGestori = QStringLiteral(":handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:handle_abort=0");
    for (const char* nome : {"ASAN_OPTIONS", "UBSAN_OPTIONS"})
        env.insert(QLatin1String(nome), env.value(QLatin1String(nome)) + senzaGestori);
    if (segnale.isEmpty())
        env.remove(QStringLiteral("CORVANE_CRASH_DI_PROVA"));
    else
        env.insert(QStringLiteral("CORVANE_CRASH_DI_PROVA"), segnale);
    return env;
}

struct Esito {
    QProcess::ExitStatus stato;
    int codice;
};

Esito esegui(const QString& log, const QString& segnale)
{
    QProcess p;
    p.setProcessEnvironment(ambienteCrash(segnale));
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(QStringLiteral(CORVANE_CRASH_PROVA), {log});
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitStatus(), p.exitCode()};
}

QStringList rapporti(const QTemporaryDir& dir)
{
    return QDir(dir.path()).entryList({QStringLiteral("cv_prova_crash_*.txt")}, QDir::Files, QDir::Name);
}

QString leggi(const QString& percorso)
{
    QFile f(percorso);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

struct CasoSegnale {
    const char* nome;
    int numero;
};

class RapportoCrashSegnali : public testing::TestWithParam<CasoSegnale> {};

} // namespace

TEST_P(RapportoCrashSegnali, IlProgrammaMuoreColSegnaleELasciaIlRapporto)
{
    const CasoSegnale caso = GetParam();
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("cv_prova.log"));
    const Esito esito = esegui(log, QLatin1String(caso.nome));
    // The program still ends with its signal, as it would have without the report.
    EXPECT_EQ(esito.stato, QProcess::CrashExit);
    EXPECT_EQ(esito.codice, caso.numero);

    const QStringList trovati = rapporti(dir);
    ASSERT_EQ(trovati.size(), 1) << trovati.join(QLatin1Char(' ')).toStdString();
    const QString testo = leggi(dir.filePath(trovati.front()));
    SCOPED_TRACE(testo.toStdString());
    EXPECT_TRUE(testo.contains(QStringLiteral("Segnale: %1 (%2, ").arg(QLatin1String(caso.nome)).arg(caso.numero)));
    EXPECT_TRUE(testo.contains(QStringLiteral("Programma: ") + QStringLiteral(CORVANE_CRASH_PROVA)));

    // The call stack, with the names the program exports: main at least.
    const qsizetype pila = testo.indexOf(QStringLiteral("Pila delle chiamate"));
    const qsizetype righe = testo.indexOf(QStringLiteral("Ultime righe del log:"));
    ASSERT_GE(pila, 0);
    ASSERT_GT(righe, pila);
    const QString chiamate = testo.mid(pila, righe - pila);
    EXPECT_TRUE(chiamate.contains(QRegularExpression(QStringLiteral("corvane_crash_prova\\(main\\+0x[0-9a-f]+\\)"))));

    // The last 40 log lines, accents and all, in their order.
    const QString ultime = testo.mid(righe);
    EXPECT_FALSE(ultime.contains(QStringLiteral("Riga 20 prima")));
    EXPECT_LT(ultime.indexOf(QStringLiteral("Riga 21 prima")), ultime.indexOf(QStringLiteral("Riga 60 prima")));
    EXPECT_GT(ultime.indexOf(QStringLiteral("Riga 21 prima")), 0);
    EXPECT_TRUE(ultime.contains(QStringLiteral("Riga 60 prima dell'arresto: spedizione per Sant'Agata de' Goti, città àèìòù\n")));
    EXPECT_EQ(ultime.count(QStringLiteral(" prima dell'arresto")), 40);
}

INSTANTIATE_TEST_SUITE_P(Segnali, RapportoCrashSegnali,
                         testing::Values(CasoSegnale{"SIGSEGV", SIGSEGV}, CasoSegnale{"SIGABRT", SIGABRT},
                                         CasoSegnale{"SIGBUS", SIGBUS}, CasoSegnale{"SIGFPE", SIGFPE},
                                         CasoSegnale{"SIGILL", SIGILL}),
                         [](const testing::TestParamInfo<CasoSegnale>& info) { return std::string(info.param.nome); });

TEST(RapportoCrash, UnaChiusuraNormaleNonLasciaRapporto)
{
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("cv_prova.log"));
    const Esito esito = esegui(log, QString());
    EXPECT_EQ(esito.stato, QProcess::NormalExit);
    EXPECT_EQ(esito.codice, 0);
    EXPECT_TRUE(rapporti(dir).isEmpty());
    EXPECT_TRUE(platform::rapportoCrashDaSegnalare(log).isEmpty());
}

// Each report is given to the next start once; a newer crash is given again.
TEST(RapportoCrash, OgniRapportoSiSegnalaUnaVolta)
{
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("cv_prova.log"));
    esegui(log, QStringLiteral("SIGSEGV"));
    ASSERT_EQ(rapporti(dir).size(), 1);
    const QString primo = dir.filePath(rapporti(dir).front());
    EXPECT_EQ(platform::rapportoCrashDaSegnalare(log), primo);
    EXPECT_EQ(platform::rapportoCrashDaSegnalare(log), QString());
    EXPECT_EQ(platform::rapportoCrashDaSegnalare(log), QString());

    // The names carry the start time to the millisecond: the next run's sorts after.
    QThread::msleep(5);
    esegui(log, QStringLiteral("SIGABRT"));
    ASSERT_EQ(rapporti(dir).size(), 2);
    const QString secondo = dir.filePath(rapporti(dir).back());
    EXPECT_NE(secondo, primo);
    EXPECT_EQ(platform::rapportoCrashDaSegnalare(log), secondo);
    EXPECT_EQ(platform::rapportoCrashDaSegnalare(log), QString());
    // Another program's reports in the same folder are not ours.
    EXPECT_EQ(platform::rapportoCrashDaSegnalare(dir.filePath(QStringLiteral("cv_altro.log"))), QString());
}
