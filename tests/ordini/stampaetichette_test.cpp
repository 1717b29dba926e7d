// The printing flow reads its settings from the session and hands them to the
// labels as values: the label format, the label folder and the ZPL printer.

#include "ordini/stampaetichette.h"
#include "session/sessionlib.h"
#include "support/ordiniprova.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

TEST(ImpostazioniDocumenti, ComeFromTheSessionOrAreTheDefaults)
{
    const ImpostazioniDocumenti nessuna = impostazioniDocumenti(nullptr);
    EXPECT_EQ(nessuna.formato, TFormatoStampaEtichetta::A4_4);
    EXPECT_TRUE(nessuna.cartellaEtichette.isEmpty());
    EXPECT_TRUE(nessuna.stampanteZpl.isEmpty());
    EXPECT_FALSE(nessuna.cartellaTemplate.isEmpty());

    TSessionLib session;
    session.formatoStampaEtichetta = QStringLiteral("A4_1x3");
    session.pathLdv = QStringLiteral("[documenti]\\Corvane\\LDV");
    session.urlStampanteZpl = QStringLiteral("cups:Zebra");
    const ImpostazioniDocumenti i = impostazioniDocumenti(&session);
    EXPECT_EQ(i.formato, TFormatoStampaEtichetta::A4_1x3);
    EXPECT_EQ(i.cartellaEtichette, session.pathLdv) << "placeholders are resolved where the file is written";
    EXPECT_EQ(i.stampanteZpl, QStringLiteral("cups:Zebra"));
}

// A reprint asks nothing of the server: the labels go to the session's folder
// and, in ZPL, to the session's printer.
TEST(Ristampa, WritesTheLabelsWhereTheSessionSaysAndPrintsThem)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    qputenv("CORVANE_TEMPLATES_DIR", CORVANE_SOURCE_DIR "/data/templates");
    auto session = std::make_unique<TSessionLib>();
    session->formatoStampaEtichetta = QStringLiteral("ZPL_10x15");
    session->pathLdv = dir.filePath(QStringLiteral("etichette"));
    session->urlStampanteZpl = dir.filePath(QStringLiteral("stampante.zpl"));
    SetSessionLib(std::move(session));

    auto o = ordineDiProva(7, 1);
    const TMxEsito e = ristampaEtichette({o.get()});
    SetSessionLib(nullptr);
    ASSERT_TRUE(e.isOk) << e.ResError.toStdString();
    QFile etichetta(dir.filePath(QStringLiteral("etichette/7_SDA000071.zpl")));
    ASSERT_TRUE(etichetta.open(QIODevice::ReadOnly));
    QFile stampante(dir.filePath(QStringLiteral("stampante.zpl")));
    ASSERT_TRUE(stampante.open(QIODevice::ReadOnly));
    const QByteArray stampato = stampante.readAll();
    EXPECT_EQ(stampato, etichetta.readAll());
    EXPECT_TRUE(stampato.contains("Verdi")) << "the recipient is on the label";
}
