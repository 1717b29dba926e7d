#pragma once

// The GoogleTest fixture for cases against the development server.

#include "support/devserver.h"

#include <gtest/gtest.h>

#include <memory>

// One server for every case of a suite (the demo data is the same at each
// start). A suite that needs other arguments starts it in its own
// SetUpTestSuite with avviaServer().
class DevServerSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() { avviaServer(); }
    static void TearDownTestSuite() { s_server.reset(); }
    static void avviaServer(std::vector<std::string> argomenti = {})
    {
        s_server = std::make_unique<DevServerProcess>(std::move(argomenti));
    }
    // "http://127.0.0.1:PORT", without a trailing slash.
    static const std::string& url() { return s_server->baseUrl(); }

    static inline std::unique_ptr<DevServerProcess> s_server;
};
