#pragma once

// The GoogleTest fixture for cases against the dev server's update service
// over TLS: one certificate, one file area and one server for every case of
// a suite. A suite that needs files in the area before its cases writes them
// in its own SetUpTestSuite after this one's.

#include "support/aggiornamenti.h"
#include "support/devserversuite.h"

#include <memory>

class AggiornamentiSuite : public DevServerSuite {
protected:
    static void SetUpTestSuite()
    {
        s_servizio = std::make_unique<aggiornamenti::ServizioAggiornamenti>();
        if (s_servizio->certificato.ok)
            avviaServer(s_servizio->argomentiServer());
    }
    static void TearDownTestSuite()
    {
        s_server.reset();
        s_servizio.reset();
    }
    // A derived SetUp calls this first and returns when IsSkipped().
    void SetUp() override
    {
        if (!s_servizio->certificato.ok)
            GTEST_SKIP() << "openssl non disponibile per creare il certificato";
    }

    static const aggiornamenti::CertificatoTls& certificato() { return s_servizio->certificato; }
    static const aggiornamenti::AreaFile& area() { return s_servizio->area; }

    static inline std::unique_ptr<aggiornamenti::ServizioAggiornamenti> s_servizio;
};
