/*
 * Holds the installed call context in one atomic pointer, read and replaced without a lock.
 */
#include "protocol/callcontext.h"

#include <atomic>

namespace {

std::atomic<const CallContext*> g_context{nullptr};

} // namespace

void installCallContext(const CallContext* context)
{
    g_context.store(context);
}

const CallContext* callContext()
{
    return g_context.load();
}
