#pragma once

#include <QString>

// How the customer FTP feed connects: in production to the drops the server
// lists, in test mode (a server on this machine) to one test account. The
// account's password is never built in: it comes from CORVANE_FTP_TEST_PASSWORD.
struct FtpMode {
    bool testMode = false;
    QString testHost;
    QString testUsername;
    QString testPassword;
    int testPort = 21;
};

FtpMode& ftpMode();
