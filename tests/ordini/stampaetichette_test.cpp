// The printing flow reads its settings from the session and hands them to the
// labels as values: the label format, the label folder and the ZPL printer.

#include "ordini/stampaetichette.h"
#include "session/sessionlib.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

std::unique_ptr<TBeanSpedizione> ordine(int id)
{
    auto o = std::make_unique<TBeanSpedizione>();
    auto& s = o->cvDbBeanSpedizione;
    s.setCvDbid_spedizione(id);
    s.setCvDbrif_cliente(QStringLiteral("ORD-%1").arg(id));
    s.setCvDbrif_corriere(QStringLiteral("60000000%1").arg(id));
    s.setCvDbmitt_nome(QStringLiteral("Bottega Rossi"));
    s.setCvDbmitt_citta(QStringLiteral("Forlì"));
    s.setCvDbdest_nome(QStringLiteral("Caffè Verdi"));
    s.setCvDbdest_citta(QStringLiteral("San Giovanni in Persiceto"));
    s.setCvDbdest_cap(QStringLiteral("40017"));
    s.setCvDbdest_nazione(QStringLiteral("IT"));
    s.setCvDbn_colli(1);
    s.setCvDbpeso(2.5);
    auto c = std::make_unique<TCvDbBeancollo>();
    c->setCvDbid_collo(id * 10 + 1);
    c->setCvDbtracking_number(QStringLiteral("60000000") + QString::number(id) + QStringLiteral("001"));
    c->setCvDbpeso(2.5);
    s.listcollo.push_back(std::move(c));
    return o;
}

} // namespace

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

    auto o = ordine(7);
    const TMxEsito e = ristampaEtichette({o.get()});
    SetSessionLib(nullptr);
    ASSERT_TRUE(e.isOk) << e.ResError.toStdString();
    QFile etichetta(dir.filePath(QStringLiteral("etichette/7_600000007001.zpl")));
    ASSERT_TRUE(etichetta.open(QIODevice::ReadOnly));
    QFile stampante(dir.filePath(QStringLiteral("stampante.zpl")));
    ASSERT_TRUE(stampante.open(QIODevice::ReadOnly));
    const QByteArray stampato = stampante.readAll();
    EXPECT_EQ(stampato, etichetta.readAll());
    EXPECT_TRUE(stampato.contains("Verdi")) << "the recipient is on the label";
}
