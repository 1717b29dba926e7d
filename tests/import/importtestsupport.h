#pragma once

// The import tests against real parts: one dev server per test program, a
// private Documents folder and a session logged in as the demo user.

#include "foundation/winansi.h"
#include "session/ftpmode.h"
#include "session/login.h"
#include "session/manager.h"
#include "session/managerparametri.h"
#include "session/sessionlib.h"
#include "support/ambiente.h"
#include "support/devserversuite.h"
#include "support/ftpserver.h"
#include "support/sessione.h"

#include <gtest/gtest.h>

class ImportServerTest : public DevServerSuite {
protected:
    void TearDown() override
    {
        chiudiSessione();
        ftpMode() = FtpMode{};
    }

    // Logged in, with `cliente` as the current customer and its parameters loaded.
    void accedi(const QString& cliente)
    {
        docs.writeIni(QStringLiteral("[Url]\r\nserver=") + QString::fromStdString(url()) + QStringLiteral("\r\n"));
        const TMxEsito login = accediDemo(notifier, cliente);
        ASSERT_TRUE(login.isOk) << login.ResError.toStdString();
        ASSERT_EQ(SessionLib()->getCodiceCliente(), cliente);
    }

    // The current customer's orders of states 1 to 3 whose shipment reference is in `riferimenti`.
    int ordiniSulServer(const QStringList& riferimenti)
    {
        Manager()->LoadTuttiGliOrdiniTranneAnnullatiECompletati();
        int n = 0;
        for (const auto& o : Manager()->listaTuttiGliOrdiniTranneAnnullatiECompletati)
            n += riferimenti.contains(o->cvDbBeanSpedizione.cvDbrif_cliente) ? 1 : 0;
        return n;
    }

    TempDocuments docs;
    LogCapture log;
    RecordingNotifier notifier;
};

// An order file of the customer ORVALIS with one order per number, at
// real-world lengths, in the shop's Windows-1252.
inline std::string fileOrvalis(const QStringList& numeri)
{
    QString testo = QStringLiteral(
        "OrderNo;DateAdded;DeliveryCompanyName;DeliveryFirstname;DeliveryLastname;DeliveryAddressLine1;"
        "DeliveryAddressLine2;DeliveryPostcode;DeliveryCity;DeliveryState;DeliveryCountry;DeliveryPhone;"
        "DeliveryPhoneMobile;CustomerEmail;Message");
    QByteArray bytes = WinAnsi::daTesto(testo) + "\r\n";
    for (const QString& n : numeri)
        bytes += WinAnsi::daTesto(n + QStringLiteral(";2026-12-11 09:41:27;;\"Maria Grazia\";\"Dell'Acqua Sanseverino\";"
                                    "\"Via Giovanni Battista Pergolesi 128\";\"Scala C, interno 14\";47121;Forlì;"
                                    "\"Forlì-Cesena\";Italy;0543 123456;+39 347 1234567;"
                                    "maria.dellacqua@esempio-posta.it;\"Payment accepted. Consegnare dopo le 14\""))
            + "\r\n";
    return bytes.toStdString();
}
