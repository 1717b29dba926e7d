#include "platform/coredump.h"

#include <sys/prctl.h>
#include <sys/resource.h>

namespace platform {

void vietaCoreDump()
{
    // Both: a core handler reached through a pipe (systemd-coredump, apport)
    // does not always heed the size limit, but never dumps a process that is
    // not dumpable.
    const rlimit zero{0, 0};
    setrlimit(RLIMIT_CORE, &zero);
    prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}

} // namespace platform
