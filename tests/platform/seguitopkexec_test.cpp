// pkexec's process seen through the names the kernel gives it in turn. The
// start call returns before the kernel has set the new program's name, so
// the first name read may still be the caller's: that is not the program.
#include "platform/avvioprogramma.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Caso {
    const char* nome;
    std::vector<QByteArray> nomi;
    // The first name at which the program counts as started; -1: never.
    int avviatoA;
};

class SeguitoPkexecTest : public testing::TestWithParam<Caso> {};

TEST_P(SeguitoPkexecTest, TheProgramCountsAsStartedOnlyOnceItCarriesItsOwnName)
{
    platform::SeguitoPkexec seguito("pkexec", "test_startup_el");
    int avviato = -1;
    for (int i = 0; i < int(GetParam().nomi.size()) && avviato < 0; ++i) {
        if (seguito.programmaAvviato(GetParam().nomi[size_t(i)]))
            avviato = i;
    }
    EXPECT_EQ(avviato, GetParam().avviatoA);
}

const Caso kCasi[] = {
    // The request dismissed: read first in the instant before the exec.
    {"caller_then_pkexec_that_ends", {"test_startup_el", "pkexec", "pkexec", {}}, -1},
    {"pkexec_then_the_updater", {"pkexec", "pkexec", "CorvaneVersionU"}, 2},
    {"caller_pkexec_then_the_updater", {"test_startup_el", "pkexec", "CorvaneVersionU"}, 2},
    // The rights came at once: the program's name is the first seen.
    {"the_updater_at_once", {"CorvaneVersionU"}, 0},
    // The client starting itself again carries the caller's name.
    {"the_caller_again_after_pkexec", {"test_startup_el", "pkexec", "test_startup_el"}, 2},
    {"unreadable_names_are_no_start", {{}, {}, "pkexec", {}}, -1},
};

INSTANTIATE_TEST_SUITE_P(Nomi, SeguitoPkexecTest, testing::ValuesIn(kCasi),
                         [](const testing::TestParamInfo<Caso>& info) { return std::string(info.param.nome); });

TEST(NomeProcesso, IsTheFileNameCutToWhatTheKernelKeeps)
{
    EXPECT_EQ(platform::nomeProcessoDi(QStringLiteral("/usr/bin/pkexec")), QByteArray("pkexec"));
    EXPECT_EQ(platform::nomeProcessoDi(QStringLiteral("/opt/corvane/bin/CorvaneVersionUpdater")),
              QByteArray("CorvaneVersionU"));
}

} // namespace
