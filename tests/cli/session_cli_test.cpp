// The `corvane` commands that talk to the server, run as a program against
// the development server.

#include "protocol/beanautenticazione.h"
#include "support/ambiente.h"
#include "support/cli.h"
#include "support/devserversuite.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

using Esecuzione = EsecuzioneCli;

class CorvaneCliTest : public DevServerSuite {
protected:
    static QString baseUrl() { return QString::fromStdString(s_server->baseUrl()); }

    Esecuzione corvane(const QStringList& args, const QString& password = {})
    {
        CorvaneCli cli;
        return cli.documenti(docs.path()).password(password).esegui(args);
    }

    TempDocuments docs;
};

TEST_F(CorvaneCliTest, loginStoresTheAccountAndLaterCommandsUseIt)
{
    const Esecuzione login = corvane({QStringLiteral("login"), QStringLiteral("--server"), baseUrl(), QStringLiteral("--user"),
                               QStringLiteral("demo"), QStringLiteral("--customer"), QStringLiteral("ORVALIS")},
                              QStringLiteral("demo2026"));
    ASSERT_EQ(login.codice, 0) << login.err.toStdString();
    EXPECT_TRUE(login.out.contains(QStringLiteral("ORVALIS - Orvalis"))) << login.out.toStdString();
    const QString ini = docs.readIni();
    EXPECT_TRUE(ini.contains(QStringLiteral("server=") + baseUrl()));
    EXPECT_TRUE(ini.contains(QStringLiteral("password=") + md5Hex(QStringLiteral("demo2026"))));
    EXPECT_FALSE(ini.contains(QStringLiteral("demo2026")));

    const struct {
        const char* stato;
        int atteso;
    } cases[] = {{"2", 2}, {"4", 4}, {"5", 5}};
    for (const auto& c : cases) {
        const Esecuzione orders = corvane({QStringLiteral("orders"), QStringLiteral("list"), QStringLiteral("--state"),
                                    QString::fromLatin1(c.stato), QStringLiteral("--json")});
        ASSERT_EQ(orders.codice, 0) << orders.err.toStdString();
        const QJsonArray righe = QJsonDocument::fromJson(orders.out.toUtf8()).array();
        EXPECT_FALSE(righe.isEmpty()) << c.stato;
        for (const auto& r : righe) {
            EXPECT_EQ(r.toObject()[QStringLiteral("id_spedizione_stato")].toInt(), c.atteso);
            EXPECT_EQ(r.toObject()[QStringLiteral("id_cliente")].toInt(), 1) << "the stored customer";
        }
    }

    const Esecuzione params = corvane({QStringLiteral("params"), QStringLiteral("--json")});
    ASSERT_EQ(params.codice, 0) << params.err.toStdString();
    const QJsonObject o = QJsonDocument::fromJson(params.out.toUtf8()).object();
    EXPECT_EQ(o[QStringLiteral("stampa")].toObject()[QStringLiteral("formato_etichetta")].toString(), QStringLiteral("A4_4"));
    EXPECT_FALSE(o[QStringLiteral("parametri")].toArray().isEmpty());
}

TEST_F(CorvaneCliTest, failuresPrintTheItalianErrorAndExitOne)
{
    const struct {
        const char* caso;
        QStringList args;
        QString password;
        const char* errore;
    } cases[] = {
        {"password sbagliata",
         {QStringLiteral("orders"), QStringLiteral("list"), QStringLiteral("--server"), baseUrl(), QStringLiteral("--user"),
          QStringLiteral("demo")},
         QStringLiteral("sbagliata"), "Username o password non validi"},
        {"server spento",
         {QStringLiteral("params"), QStringLiteral("--server"), QStringLiteral("http://127.0.0.1:1"), QStringLiteral("--user"),
          QStringLiteral("demo")},
         QStringLiteral("demo2026"), "Si è verificato un errore di connessione."},
        {"nessun server", {QStringLiteral("orders"), QStringLiteral("list")}, QString(), "INI file non trovato"},
    };
    for (const auto& c : cases) {
        const Esecuzione r = corvane(c.args, c.password);
        EXPECT_EQ(r.codice, 1) << c.caso;
        EXPECT_EQ(r.err.trimmed(), QString::fromUtf8(c.errore)) << c.caso;
        EXPECT_TRUE(r.out.isEmpty()) << c.caso;
    }
}

} // namespace
