// The handover note read back with poppler: one page whatever the lists, the
// count, every missing parcel and every code that does not belong, and the
// driver's signature below them.

#include "documents/notaconsegna.h"
#include "support/strumentipdf.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// `spedizioni` shipments of `colli` parcels; in every `ogniQuante`-th shipment
// its last parcel is missing, and the first parcel of the first shipment is scanned twice.
NotaConsegna nota(int spedizioni, int colli, int ogniQuante, int anomalie)
{
    NotaConsegna n;
    // A fixed timestamp makes both the file name (20260305_140709) and the "Data e ora" line
    // predictable.
    n.quando = QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9));
    n.cliente = QStringLiteral("VISTARO - Pâtisserie Müller-Lüdenscheidt & Söhne S.a.s.");
    n.mittente = QStringLiteral(
        "Ceramiche Artistiche Sant'Agata dei Goti, Via San Nicola Manfredi 118, 82019 Sant'Agata de' Goti (BN)");
    for (int s = 0; s < spedizioni; ++s) {
        NotaConsegna::Spedizione sp;
        // Shipment names are padded to four digits: SP-1-0001, SP-1-0002, and so on.
        sp.nome = QStringLiteral("SP-1-%1").arg(s + 1, 4, 10, QLatin1Char('0'));
        // The waybill is "6000000" followed by s + 10000, so shipment 0 gets 600000010000.
        sp.lettera = QStringLiteral("6000000%1").arg(s + 10000, 5, 10, QLatin1Char('0'));
        sp.destinatario = QStringLiteral("Trattoria Dell'Àncora di Nicolò Sciascia, Castelnuovo di Val di Cecina");
        for (int c = 1; c <= colli; ++c) {
            // The last parcel of every ogniQuante-th shipment is missing, and ogniQuante 0 means
            // none is. In nota(3, 4, 2, 1), shipments 0 and 2 each lack parcel 4, giving 10 read
            // out of 12.
            const bool manca = ogniQuante > 0 && s % ogniQuante == 0 && c == colli;
            // The first parcel of the first shipment is read twice unless it is also the missing
            // one.
            const int letture = manca ? 0 : (s == 0 && c == 1) ? 2 : 1;
            // The parcel code is the waybill plus a three-digit index: 600000010000001 is the
            // first parcel.
            sp.colli.push_back({sp.lettera + QStringLiteral("%1").arg(c, 3, 10, QLatin1Char('0')), letture});
            // totale and letti are counted here so that they always agree with the parcel list.
            n.totale += 1;
            n.letti += letture > 0 ? 1 : 0;
        }
        n.spedizioni.push_back(std::move(sp));
    }
    // The twice-read code goes to doppi. This relies on at least one shipment being present.
    n.doppi << n.spedizioni.front().colli.front().codice;
    for (int a = 0; a < anomalie; ++a) {
        // Codes from other shipments get a six-digit suffix and unknown codes a four-digit one, so
        // every code is distinct.
        n.estranei << QStringLiteral("600000099%1").arg(a, 6, 10, QLatin1Char('0'));
        n.sconosciuti << QStringLiteral("800123456%1").arg(a, 4, 10, QLatin1Char('0'));
    }
    return n;
}

QStringList mancanti(const NotaConsegna& n)
{
    // The codes with no reads, in shipment and parcel order, i.e. the ones the note must mark
    // MANCANTE.
    QStringList l;
    for (const auto& s : n.spedizioni)
        for (const auto& c : s.colli)
            if (c.letture == 0)
                l << c.codice;
    return l;
}

} // namespace

TEST(NotaConsegna, OnePageWithCountsCodesAndSignature)
{
    // The second case prepends a 3000-character code that also contains characters markup would
    // need escaped, to check that it neither breaks the page nor pushes anything off it. With
    // estraneiElencati at -1, no exact count of written foreign codes is checked, only the
    // truncated list.
    const struct Caso {
        const char* nome;
        NotaConsegna nota;
        bool tuttiIColli;     // every parcel listed, not only the missing ones
        QString riassunto;    // the closing line of a list that did not fit, if any
        int estraneiElencati; // foreign codes written out
    } casi[] = {
        {"three shipments", nota(3, 4, 2, 1), true, QString(), 1},
        {"a runaway scan among the unknown codes",
         [] {
             NotaConsegna n = nota(3, 4, 2, 1);
             n.sconosciuti.prepend(QString(3000, QLatin1Char('7')) + QStringLiteral("ÀÈ<>&"));
             return n;
         }(),
         true, QString(), 1},
        {"forty shipments of fourteen parcels", nota(40, 14, 7, 3), false,
         QStringLiteral("Elencati i soli colli mancanti o letti più volte."), 3},
        {"four hundred shipments, each with a parcel missing, and long lists of foreign and unknown codes",
         nota(400, 5, 1, 200), false, QStringLiteral("… e altre"), -1},
    };
    QTemporaryDir cartella;
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.nome);
        // The name is built from the timestamp. The test also accepts a different name containing
        // "_consegna_".
        const QString pdf = nomeFileNotaConsegna(cartella.path(), caso.nota.quando);
        EXPECT_TRUE(pdf.endsWith(QLatin1String("/20260305_140709_consegna.pdf"))
                    || pdf.contains(QLatin1String("_consegna_")));
        const TMxEsito esito = generaNotaConsegna(caso.nota, pdf);
        ASSERT_TRUE(esito.isOk) << esito.ResError.toStdString();
        EXPECT_EQ(esito.ResInfo, pdf);
        EXPECT_EQ(StrumentiPdf::numeroPagine(pdf), 1);
        const QString testo = StrumentiPdf::testo(pdf);
        const QString semplice = testo.simplified();
        // The "mancant" prefix accepts either ending. For nota(3, 4, 2, 1) the line starts "10 di
        // 12 colli - 2 mancant".
        const int mancano = caso.nota.totale - caso.nota.letti;
        EXPECT_TRUE(semplice.contains(
            QStringLiteral("%1 di %2 colli - %3 mancant").arg(caso.nota.letti).arg(caso.nota.totale).arg(mancano)))
            << testo.toStdString();
        // The time is shown to the minute, so the 9 seconds do not appear.
        EXPECT_TRUE(semplice.contains(QStringLiteral("Data e ora: 05/03/2026 14:07")));
        EXPECT_TRUE(semplice.contains(caso.nota.cliente)) << testo.toStdString();
        EXPECT_TRUE(semplice.contains(QStringLiteral("Firma del corriere:")));
        // Every missing parcel, unless the list closes with the shipments left out.
        const QStringList m = mancanti(caso.nota);
        const auto scritti = std::count_if(
            m.begin(), m.end(), [&](const QString& c) { return semplice.contains(c + QStringLiteral(" MANCANTE")); });
        // When the list closes with "… e altre", only more than 20 missing codes must be written
        // out. Otherwise every one must be.
        if (caso.riassunto.startsWith(QStringLiteral("…"))) {
            EXPECT_GT(scritti, 20);
        } else {
            EXPECT_EQ(scritti, m.size());
        }
        // The second shipment's first parcel is read once, so "letto" appears after it only when
        // every parcel is listed.
        const QString letto = caso.nota.spedizioni[1].colli.front().codice + QStringLiteral(" letto");
        EXPECT_EQ(semplice.contains(letto), caso.tuttiIColli);
        if (!caso.riassunto.isEmpty()) {
            EXPECT_TRUE(semplice.contains(caso.riassunto)) << testo.toStdString();
        }
        EXPECT_TRUE(semplice.contains(QStringLiteral("Letti due volte: ") + caso.nota.doppi.front()));
        // The twice-read code appears both under the anomalies and in the parcel list with its
        // count.
        EXPECT_TRUE(semplice.contains(caso.nota.doppi.front() + QStringLiteral(" letto 2 volte")));
        for (qsizetype i = 0; i < caso.nota.estranei.size(); ++i) {
            const bool scritto = semplice.contains(caso.nota.estranei[i]);
            // For estraneiElencati ≥ 0, exactly the first estraneiElencati codes are written. For
            // -1 the value is compared with itself, so any outcome passes.
            EXPECT_EQ(scritto, caso.estraneiElencati < 0 ? scritto : i < caso.estraneiElencati) << i;
        }
        if (caso.estraneiElencati < 0) {
            EXPECT_TRUE(semplice.contains(QStringLiteral("Di altre spedizioni: ") + caso.nota.estranei.front()));
            EXPECT_TRUE(semplice.contains(QStringLiteral("… e altri")));
        }

        // The lists never run into one another or into the signatures.
        const auto parole = StrumentiPdf::parole(pdf, 1);
        // The lowest bottom of a parcel row, the highest top of an anomaly heading and the top of
        // the signature block, all in points from the top of the page.
        double fineColli = 0, inizioAnomalie = 1e9, firme = 1e9;
        for (const auto& p : parole) {
            if (p.testo == QLatin1String("MANCANTE") || p.testo == QLatin1String("letto"))
                fineColli = std::max(fineColli, p.yMax);
            // The anomalies' titles start a line at the left margin (15 mm).
            const bool aSinistra = p.xMin < 15 / 25.4 * 72 + 2;
            if (aSinistra
                && (p.testo == QLatin1String("Letti") || p.testo == QLatin1String("Di")
                    || p.testo == QLatin1String("Non")))
                inizioAnomalie = std::min(inizioAnomalie, p.yMin);
            // "Nome" is taken as the start of the signature block.
            if (p.testo == QLatin1String("Nome"))
                firme = std::min(firme, p.yMin);
        }
        EXPECT_GT(fineColli, 0);
        EXPECT_LT(fineColli, inizioAnomalie);
        EXPECT_LT(inizioAnomalie, firme);
    }
}

TEST(NotaConsegna, AnUnwritableFileIsAnItalianError)
{
    // A folder under /proc that cannot be created, so the write fails.
    const TMxEsito esito = generaNotaConsegna(nota(1, 2, 0, 0), QStringLiteral("/proc/nessuna/cartella/nota.pdf"));
    EXPECT_FALSE(esito.isOk);
    EXPECT_TRUE(esito.ResError.startsWith(QStringLiteral("Errore durante la stampa della nota di consegna.")))
        << esito.ResError.toStdString();
}
