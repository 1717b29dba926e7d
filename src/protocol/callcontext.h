#pragma once

#include "protocol/beanautenticazione.h"

#include <QString>

#include <cstdint>

// What a remote call needs from the running client: where the server is, how
// to trust it and who is calling. The session installs itself as the context
// of every call; with none installed a call names no server and no user.
class CallContext {
public:
    virtual ~CallContext() = default;

    virtual QString serverUrl() const = 0;
    // Milliseconds; 0 leaves libcurl's default.
    virtual int32_t connectTimeoutMs() const = 0;
    // A PEM file of extra authorities trusted for a private server; empty for none.
    virtual QString caFile() const = 0;
    virtual TBeanAutenticazione credentials() const = 0;
    // The logged-in user's access level; 0 before a login.
    virtual int32_t accessLevel() const = 0;
};

// The context of every call from now on (not owned); null removes it.
void installCallContext(const CallContext* context);
const CallContext* callContext();
