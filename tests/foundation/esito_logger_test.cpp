/*
 * Tests TMxEsito, AddResError and CvlLogger. The logger writes CR LF lines stamped with the time:
 * a start block, one line per message, and an END line that carries the elapsed time. A username,
 * once set, appears on later lines. An optional error log receives the start block and only the
 * messages flagged for it. LogStart throws on a missing folder while Log swallows write failures,
 * and lines from worker threads are written by the main thread.
 */
#include "foundation/cvllogger.h"
#include "foundation/mxesito.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Returns an empty list when the file cannot be opened, and drops the empty piece after the final
// CR LF so the count equals the number of lines.
QStringList readLines(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(text.isEmpty() || text.endsWith(QLatin1String("\r\n"))) << "lines must end with CR LF";
    QStringList lines = text.split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Matches TimeStamp's yyyyMMdd-hhmmss.zzz form, as shown in TimeStampPattern.
const QString kStamp = QStringLiteral(R"(\d{8}-\d{6}\.\d{3})");

} // namespace

TEST(AddResError, AppendsWithLineFeedCarriageReturn)
{
    struct Case {
        QString before, text, after;
    } cases[] = {
        {"", "x", "x"},
        {"a", "b", QStringLiteral("a\n\rb")},
        {"a", "", "a"},
        {"", "", ""},
    };
    // Texts are joined with LF followed by CR only when both sides are non-empty, and isOk is
    // cleared even when the added text is empty.
    for (const auto& c : cases) {
        TMxEsito e;
        e.ResError = c.before;
        AddResError(e, c.text);
        EXPECT_EQ(e.ResError, c.after) << c.before.toStdString() << " + " << c.text.toStdString();
        EXPECT_FALSE(e.isOk);
    }
}

TEST(TMxEsito, FreshRecordIsEmptyAndFailed)
{
    const TMxEsito e;
    EXPECT_FALSE(e.isOk);
    EXPECT_EQ(e.codErrore, 0);
    EXPECT_EQ(e.ResInteger, 0);
    EXPECT_TRUE(e.ResInfo.isEmpty() && e.ResError.isEmpty() && e.ResWarning.isEmpty());
}

TEST(CvlLogger, StartBlockLinesAndEndLine)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("cv_client.log");
    // An empty username leaves the START line without a name.
    CvlLogger::LogStart(QString(), file, QString());
    Log(QStringLiteral("Login - begin"));
    Log(QString());
    // The name is set after START, so it appears only on the later lines and on END.
    CvlLogger::LogSetUsername(QStringLiteral("utente1"));
    Log(QStringLiteral("Login - end"));
    CvlLogger::LogEnd();

    const QStringList lines = readLines(file);
    // A line of 78 '=', START, two messages, the message with the username, and END.
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[0], QString(78, QLatin1Char('=')));
    EXPECT_TRUE(QRegularExpression("^" + kStamp + " START$").match(lines[1]).hasMatch()) << lines[1].toStdString();
    EXPECT_TRUE(QRegularExpression("^" + kStamp + " Login - begin$").match(lines[2]).hasMatch());
    EXPECT_TRUE(QRegularExpression("^" + kStamp + " $").match(lines[3]).hasMatch()) << "an empty message keeps its blank";
    EXPECT_TRUE(QRegularExpression("^" + kStamp + R"( \(utente1\) Login - end$)").match(lines[4]).hasMatch());
    EXPECT_TRUE(QRegularExpression("^" + kStamp + R"( END \(utente1\) \[Tempo di esecuzione: 0h 0m \d+s \d+ms\]$)")
                    .match(lines[5])
                    .hasMatch())
        << lines[5].toStdString();
}

TEST(CvlLogger, StartWithUserAndErrorLog)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("a.log");
    const QString errors = dir.filePath("e.log");
    CvlLogger::LogStart(QStringLiteral("mario"), file, errors);
    Log(QStringLiteral("solo nel log"));
    Log(QStringLiteral("anche negli errori"), true);
    // The main log has the separator, START and both messages, while the error log gets the
    // separator, START and only the line flagged true.
    EXPECT_EQ(readLines(file).size(), 4);
    const QStringList err = readLines(errors);
    ASSERT_EQ(err.size(), 3);
    EXPECT_TRUE(err[1].endsWith(QLatin1String(" START (mario)")));
    EXPECT_TRUE(err[2].endsWith(QLatin1String(" (mario) anche negli errori")));
}

TEST(CvlLogger, ElapsedTimeFormat)
{
    // Worked: 1h 2m 3s 4ms is 3,723,004 ms, and the parts are printed without zero padding.
    EXPECT_EQ(CvlLogger::TempoDiEsecuzione(((1 * 60 + 2) * 60 + 3) * 1000 + 4),
              QStringLiteral(" [Tempo di esecuzione: 1h 2m 3s 4ms]"));
    EXPECT_EQ(CvlLogger::TempoDiEsecuzione(0), QStringLiteral(" [Tempo di esecuzione: 0h 0m 0s 0ms]"));
    EXPECT_EQ(CvlLogger::TempoDiEsecuzione(33 * 60000 + 44 * 1000 + 76),
              QStringLiteral(" [Tempo di esecuzione: 0h 33m 44s 76ms]"));
}

TEST(CvlLogger, TimeStampPattern)
{
    const QDateTime when(QDate(2021, 1, 25), QTime(17, 1, 18, 42));
    EXPECT_EQ(CvlLogger::TimeStamp(when), QStringLiteral("20210125-170118.042"));
}

TEST(CvlLogger, LogIntoMissingFolderIsSwallowedButStartRaises)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("manca/cv_client.log");
    // LogStart throws when the folder is missing; later Log calls do not throw and create no file.
    EXPECT_THROW(CvlLogger::LogStart(QString(), file, QString()), std::exception);
    EXPECT_NO_THROW(Log(QStringLiteral("persa")));
    EXPECT_FALSE(QFile::exists(file));
}

TEST(CvlLogger, LinesFromWorkerThreadsAreWrittenByTheMainThread)
{
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    // A QCoreApplication must exist, because processEvents on the main thread is what writes the
    // workers' lines.
    QCoreApplication app(argc, argv);

    QTemporaryDir dir;
    const QString file = dir.filePath("threads.log");
    CvlLogger::LogStart(QString(), file, QString());

    std::atomic<int> done = 0;
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t)
        workers.emplace_back([t, &done] {
            for (int i = 0; i < 25; ++i)
                Log(QStringLiteral("worker %1 riga %2").arg(t).arg(i));
            ++done;
        });
    // The workers block until the main loop writes their lines.
    while (done < 4)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    for (auto& w : workers)
        w.join();

    const QStringList lines = readLines(file);
    // Two lines of start block plus 4 workers × 25 lines, with no START user and no END line.
    EXPECT_EQ(lines.size(), 2 + 100);
    for (int i = 2; i < lines.size(); ++i)
        EXPECT_TRUE(QRegularExpression("^" + kStamp + R"( worker \d riga \d+$)").match(lines[i]).hasMatch())
            << lines[i].toStdString();
}
