/*
 * Checks the description of the client computer that TManager builds. The screen text comes from
 * an optional ScreenInfo, and the program name, version and 64-bit width are fixed. The computer
 * name comes from COMPUTERNAME or the host name. The operating system and serial are read from an
 * os-release file and a machine-id file whose paths the tests pass to the constructor. A failed
 * read of either file empties both fields and logs one line, while the notifier stays silent.
 */
#include "session/manager.h"

#include "support/ambiente.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSysInfo>

namespace {

// An empty screen stands for no screen at all; atteso is the expected resolution text.
struct ScreenCase {
    const char* caso;
    std::optional<ScreenInfo> screen;
    const char* atteso;
};

TEST(GetClientComputerInfo, describesTheProgramAndTheScreen)
{
    // Scale shows as a rounded percentage: 1.25 gives 125% and 1.499 gives 150%, since 149.9
    // rounds up. Without scale only the size shows; without a screen the text is empty.
    const ScreenCase cases[] = {
        {"con scala", ScreenInfo{1536, 864, 1.25}, "1536x864 (125%)"},
        {"scala arrotondata", ScreenInfo{2560, 1440, 1.499}, "2560x1440 (150%)"},
        {"senza scala", ScreenInfo{1920, 1080, std::nullopt}, "1920x1080"},
        {"senza schermo", std::nullopt, ""},
    };
    RecordingNotifier notifier;
    for (const auto& c : cases) {
        // A new manager per case, all sharing one notifier whose messages must stay empty across
        // the four.
        const TManager manager(notifier, c.screen);
        const TBeanClientComputerInfo& info = *manager.beanClientComputerInfo;
        EXPECT_EQ(info.risoluzioneSchermo, QString::fromLatin1(c.atteso)) << c.caso;
        EXPECT_EQ(info.nomeProgramma, QStringLiteral("Corvane Client"));
        EXPECT_EQ(info.versioneProgramma, QStringLiteral("1.32"));
        EXPECT_EQ(info.numeroBitProgramma, 64);
    }
    EXPECT_TRUE(notifier.messages.isEmpty());
}

TEST(GetClientComputerInfo, computerNameComesFromTheEnvironmentOrTheHost)
{
    RecordingNotifier notifier;
    qputenv("COMPUTERNAME", "UFFICIO-3");
    EXPECT_EQ(TManager(notifier).GetClientComputerInfo()->nomeComputer, QStringLiteral("UFFICIO-3"));
    // With the variable removed, the host name is used instead.
    qunsetenv("COMPUTERNAME");
    EXPECT_EQ(TManager(notifier).GetClientComputerInfo()->nomeComputer, QSysInfo::machineHostName());
}

TEST(GetClientComputerInfo, operatingSystemAndAnApplicationSpecificSerial)
{
    QTemporaryDir dir;
    const QString osRelease = dir.path() + QStringLiteral("/os-release");
    const QString machineId = dir.path() + QStringLiteral("/machine-id");
    auto write = [](const QString& path, const QByteArray& text) {
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(text);
    };
    write(osRelease, "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nID=debian\n");
    write(machineId, "3d1219c7c4c5404aaa1f6d2a48adfda4\n");
    RecordingNotifier notifier;
    LogCapture log;
    // The brace list gives the os-release and machine-id paths this manager reads.
    const TManager manager(notifier, std::nullopt, {osRelease, machineId});
    const TBeanClientComputerInfo& info = *manager.beanClientComputerInfo;
    // PRETTY_NAME is taken, not NAME.
    EXPECT_EQ(info.sistemaOperativo, QStringLiteral("Debian GNU/Linux 12 (bookworm)"));
    // The serial is 32 lower-case hex digits yet differs from the machine id, so it is derived
    // rather than copied, and a second call gives the same value.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(info.numeroSeriale).hasMatch());
    EXPECT_NE(info.numeroSeriale, QStringLiteral("3d1219c7c4c5404aaa1f6d2a48adfda4")) << "the raw machine id stays local";
    EXPECT_EQ(manager.GetClientComputerInfo()->numeroSeriale, info.numeroSeriale) << "stable";
    EXPECT_TRUE(log.lines().isEmpty());

    // A missing os-release file and a machine id pointed at the os-release text each empty both
    // fields under a different log prefix, while the screen and program fields are still filled.
    const struct {
        const char* caso;
        QString osRelease;
        QString machineId;
        const char* logPrefix;
    } failures[] = {
        {"file mancante", dir.path() + QStringLiteral("/manca"), machineId, "Errore in lettura del registry key: "},
        {"id non valido", osRelease, osRelease, "Eccezione in lettura del registry key: "},
    };
    for (const auto& f : failures) {
        LogCapture failureLog;
        const TManager broken(notifier, ScreenInfo{800, 600, std::nullopt}, {f.osRelease, f.machineId});
        const TBeanClientComputerInfo& b = *broken.beanClientComputerInfo;
        EXPECT_TRUE(b.sistemaOperativo.isEmpty()) << f.caso;
        EXPECT_TRUE(b.numeroSeriale.isEmpty()) << f.caso;
        EXPECT_EQ(b.risoluzioneSchermo, QStringLiteral("800x600")) << f.caso;
        EXPECT_EQ(b.nomeProgramma, QStringLiteral("Corvane Client")) << f.caso;
        ASSERT_EQ(failureLog.lines().size(), 1) << f.caso;
        EXPECT_TRUE(failureLog.lines()[0].startsWith(QString::fromLatin1(f.logPrefix))) << failureLog.lines()[0].toStdString();
    }
    EXPECT_TRUE(notifier.messages.isEmpty()) << "registry failures are never shown";
}

} // namespace
