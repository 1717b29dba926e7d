// The handover to the courier: scanned codes checked against the parcels of
// the shipments handed over, as a scanner sends them.

#include "documents/etichetteattese.h"
#include "documents/sdautil.h"
#include "foundation/cvllogger.h"
#include "ordini/consegnacorriere.h"
#include "session/sessionlib.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A shipment with `colli` parcels whose codes are the waybill and the parcel number.
std::unique_ptr<TBeanSpedizione> spedizione(int id, const QString& rif, const QString& lettera, int colli,
                                            const QString& destinatario, const QString& citta)
{
    auto o = std::make_unique<TBeanSpedizione>();
    auto& s = o->cvDbBeanSpedizione;
    s.setCvDbid_spedizione(id);
    s.setCvDbrif_cliente(rif);
    s.setCvDbrif_corriere(lettera);
    s.setCvDbmitt_nome(QStringLiteral("Ceramiche Artistiche Sant'Agata dei Goti S.n.c. di Esposito & Figli"));
    s.setCvDbmitt_indirizzo1(QStringLiteral("Via San Nicola Manfredi 118"));
    s.setCvDbmitt_cap(QStringLiteral("82019"));
    s.setCvDbmitt_citta(QStringLiteral("Sant'Agata de' Goti"));
    s.setCvDbmitt_provincia(QStringLiteral("BN"));
    s.setCvDbdest_nome(destinatario);
    s.setCvDbdest_citta(citta);
    s.setCvDbdest_cap(QStringLiteral("39040"));
    s.setCvDbdest_indirizzo1(QStringLiteral("Località Prà di Sopra 1"));
    s.setCvDbn_colli(colli);
    s.setCvDbpeso(1234.567);
    // Parcel n's code is the waybill plus n padded to three digits, so waybill "600000000014" with
    // n = 3 gives "600000000014003". The parcel id is id * 100 + n, so 103 and 3 give 10303.
    for (int n = 1; n <= colli; ++n) {
        auto c = std::make_unique<TCvDbBeancollo>();
        c->setCvDbid_collo(id * 100 + n);
        c->setCvDbtracking_number(lettera + QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')));
        s.listcollo.push_back(std::move(c));
    }
    return o;
}

// Each test builds a fresh fixture, so the shipments start with exactly the parcels made by
// `spedizione` and tests may change them freely. The first two shipments are the ones handed over;
// the third is only among all the known shipments.
class ConsegnaCorriereTest : public ::testing::Test {
protected:
    ConsegnaCorriereTest()
    {
        // Fourteen parcels of one shipment, three with letters in their codes, and
        // one printed shipment that stays behind.
        m_grande = spedizione(103, QStringLiteral("SP-1-0103"), QStringLiteral("600000000014"), 14,
                              QStringLiteral("Pâtisserie Müller-Lüdenscheidt & Söhne"),
                              QStringLiteral("San Giovanni in Persiceto"));
        m_lettere = spedizione(104, QStringLiteral("SP-1-0104"), QStringLiteral("NX15A0000120"), 3,
                               QStringLiteral("Trattoria Dell'Àncora"), QStringLiteral("Castelnuovo di Val di Cecina"));
        m_rimasta = spedizione(105, QStringLiteral("SP-1-0105"), QStringLiteral("600000000016"), 2,
                               QStringLiteral("Bar Centrale"), QStringLiteral("Palermo"));
    }

    // ConsegnaCorriere gets both lists, so a code of the third shipment is still recognised, as a
    // parcel outside this handover.
    std::vector<TBeanSpedizione*> consegnate() const { return {m_grande.get(), m_lettere.get()}; }
    std::vector<TBeanSpedizione*> tutte() const { return {m_grande.get(), m_lettere.get(), m_rimasta.get()}; }

    // Every parcel code of the handover, in order.
    QStringList tuttiICodici() const
    {
        QStringList l;
        for (const TBeanSpedizione* o : consegnate())
            for (const auto& c : o->cvDbBeanSpedizione.listcollo)
                l << c->cvDbtracking_number;
        return l;
    }

    // The fixture owns the shipments, and ConsegnaCorriere only gets raw pointers to them. Each
    // tracker is built inside a test body, so the shipments outlive it.
    std::unique_ptr<TBeanSpedizione> m_grande, m_lettere, m_rimasta;
};

// Rebuilds a code in the same form as `spedizione`, without reading the fixture. Any id other than
// 103 or 104 gives the waybill of 105.
QString codice(int spedizione, int collo)
{
    return (spedizione == 103       ? QStringLiteral("600000000014")
                : spedizione == 104 ? QStringLiteral("NX15A0000120")
                                    : QStringLiteral("600000000016"))
        + QStringLiteral("%1").arg(collo, 3, 10, QLatin1Char('0'));
}

} // namespace

TEST_F(ConsegnaCorriereTest, ScanSequencesGiveTheirCountsAndLists)
{
    // removeOne drops only the first match, leaving 16 codes with just 104's second parcel
    // missing.
    QStringList senzaUno = tuttiICodici();
    senzaUno.removeOne(codice(104, 2));
    QStringList sporchi;
    // Each code gets two leading blanks, lower case and a trailing tab and carriage return. The
    // case expects these to be stripped and folded so that all 17 are still ticked.
    for (const QString& c : tuttiICodici())
        sporchi << QStringLiteral("  ") + c.toLower() + QStringLiteral("\t\r");
    // Each case gives the expected ticked count, the four lists and the completeness flag. The
    // cases show that a parcel scanned three times is listed once among the duplicates. A parcel
    // outside the handover blocks completeness, but an unrecognised code does not. Unknown codes
    // are kept whole, even a 5000-character line, and are upper-cased, so "#è?" becomes "#È?".
    const struct Caso {
        const char* nome;
        QStringList letture;
        int letti;
        QStringList mancanti, doppi, estranei, sconosciuti;
        bool completa;
    } casi[] = {
        {"all once", tuttiICodici(), 17, {}, {}, {}, {}, true},
        {"one missing", senzaUno, 16, {codice(104, 2)}, {}, {}, {}, false},
        {"nothing scanned", {}, 0, tuttiICodici(), {}, {}, {}, false},
        {"one scanned twice", tuttiICodici() << codice(103, 5), 17, {}, {codice(103, 5)}, {}, {}, false},
        {"one scanned three times",
         tuttiICodici() << codice(103, 14) << codice(103, 14),
         17,
         {},
         {codice(103, 14)},
         {},
         {},
         false},
        {"a parcel of a shipment left behind",
         tuttiICodici() << codice(105, 1),
         17,
         {},
         {},
         {codice(105, 1)},
         {},
         false},
        {"a parcel code of no loaded shipment",
         tuttiICodici() << QStringLiteral("600000000099001"),
         17,
         {},
         {},
         {QStringLiteral("600000000099001")},
         {},
         false},
        {"a parcel beyond the shipment's count",
         tuttiICodici() << codice(103, 15),
         17,
         {},
         {},
         {codice(103, 15)},
         {},
         false},
        {"garbage, a product's EAN, a scheduled-delivery code",
         tuttiICodici() << QStringLiteral("8001234567890") << QStringLiteral("G0503M") << QStringLiteral("#è?"),
         17,
         {},
         {},
         {},
         {QStringLiteral("8001234567890"), QStringLiteral("G0503M"), QStringLiteral("#È?")},
         true},
        {"a scanner's runaway line",
         tuttiICodici() << QString(5000, QLatin1Char('7')),
         17,
         {},
         {},
         {},
         {QString(5000, QLatin1Char('7'))},
         true},
        {"blanks, tabs, carriage returns and lower case", sporchi, 17, {}, {}, {}, {}, true},
        {"blank lines only",
         {QString(), QStringLiteral("   "), QStringLiteral("\t\r\n")},
         0,
         tuttiICodici(),
         {},
         {},
         {},
         false},
        {"symbology prefix of the scanner",
         [&] {
             QStringList l;
             for (const QString& c : tuttiICodici())
                 l << QStringLiteral("]C0") + c;
             return l;
         }(),
         17,
         {},
         {},
         {},
         {},
         true},
    };
    // A new tracker per case keeps the scans of one case from leaking into the next.
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.nome);
        consegna::ConsegnaCorriere c(consegnate(), tutte());
        for (const QString& l : caso.letture)
            c.leggi(l);
        EXPECT_EQ(c.letti(), caso.letti);
        // The total comes from the handed-over shipments only, so it stays 17 whatever is scanned.
        EXPECT_EQ(c.totale(), 17);
        EXPECT_EQ(c.conteggio(), QStringLiteral("%1 di 17 colli").arg(caso.letti));
        EXPECT_EQ(c.mancanti(), caso.mancanti);
        EXPECT_EQ(c.doppi(), caso.doppi);
        EXPECT_EQ(c.estranei(), caso.estranei);
        EXPECT_EQ(c.sconosciuti(), caso.sconosciuti);
        EXPECT_EQ(c.completa(), caso.completa);
    }
}

// What a scanner reads of each symbol of a parcel's label: the Code 128 of the
// parcel code ticks it, the DataMatrix ticks the same parcel, and the
// scheduled-delivery Code 128 names no parcel.
TEST_F(ConsegnaCorriereTest, EverySymbolOfALabelIsReadForItsParcel)
{
    // Adds a CONSPROG service with parameter "01210" to the big shipment. This makes its labels
    // carry the scheduled-delivery symbol, which must not tick any parcel.
    m_grande->listServiziSupplementi.push_back(std::make_unique<TCvDbBeanspedizione_servizio_supplemento>());
    m_grande->listServiziSupplementi.back()->setCvDbid_servizio_supplemento(int(TIdServizioSupplemento::CONSPROG));
    m_grande->listServiziSupplementi.back()->setCvDbparametro(QStringLiteral("01210"));
    // Two trackers: DataMatrix values go to one and every other symbol to the other. This proves
    // that either kind of symbol alone reaches a complete handover.
    consegna::ConsegnaCorriere perCodice(consegnate(), tutte());
    consegna::ConsegnaCorriere perMatrice(consegnate(), tutte());
    for (const TBeanSpedizione* o : consegnate()) {
        // n is the 1-based position of the parcel within its shipment, passed on to build that
        // parcel's label.
        int n = 0;
        for (const auto& collo : o->cvDbBeanSpedizione.listcollo) {
            const VerificaEtichette::EtichettaAttesa e = VerificaEtichette::etichettaZpl(*o, *collo, ++n);
            for (const VerificaEtichette::SimboloAtteso& s : e.simboli) {
                // A symbol counts as the parcel's own when its value begins with the parcel code;
                // the value may carry more after it.
                const bool delCollo = s.valore.startsWith(collo->cvDbtracking_number);
                consegna::ConsegnaCorriere& c =
                    s.tipo == VerificaEtichette::Simbolo::DataMatrix ? perMatrice : perCodice;
                const consegna::Lettura l = c.leggi(s.valore);
                SCOPED_TRACE(s.valore.toStdString());
                if (delCollo) {
                    EXPECT_EQ(l.esito, consegna::Esito::Spuntato);
                    // l.collo indexes colli(), so the ticked entry must hold this parcel's code.
                    EXPECT_EQ(c.colli()[size_t(l.collo)].codice, collo->cvDbtracking_number);
                } else {
                    EXPECT_EQ(l.esito, consegna::Esito::Sconosciuto);
                }
            }
        }
    }
    EXPECT_TRUE(perCodice.completa()) << perCodice.riepilogo().toStdString();
    EXPECT_TRUE(perMatrice.completa()) << perMatrice.riepilogo().toStdString();
    // All 14 labels of the big shipment carry "G01210", yet it appears once among the unknown
    // codes. It appears only in the Code 128 tracker.
    EXPECT_EQ(perCodice.sconosciuti(), QStringList{QStringLiteral("G01210")});
}

TEST_F(ConsegnaCorriereTest, EachScanSaysWhatItWas)
{
    // One tracker runs through all steps, so each step sees the state left by the steps before it.
    consegna::ConsegnaCorriere c(consegnate(), tutte());
    const struct {
        QString lettura;
        consegna::Esito esito;
        QString testo;
    } passi[] = {
        {codice(103, 3), consegna::Esito::Spuntato,
         QStringLiteral("Letto: collo 3/14 della spedizione SP-1-0103 (600000000014003)")},
        {codice(103, 3).toLower() + QLatin1Char(' '), consegna::Esito::Doppio,
         QStringLiteral("Già letto (2 volte): collo 3/14 della spedizione SP-1-0103 (600000000014003)")},
        {codice(105, 2), consegna::Esito::Estraneo,
         QStringLiteral("Collo della spedizione SP-1-0105, che non è in questa consegna: 600000000016002")},
        {QStringLiteral("600000000777001"), consegna::Esito::Estraneo,
         QStringLiteral("Collo di un'altra spedizione, non in questa consegna: 600000000777001")},
        {QStringLiteral("nx15a0000120003"), consegna::Esito::Spuntato,
         QStringLiteral("Letto: collo 3/3 della spedizione SP-1-0104 (NX15A0000120003)")},
        {QStringLiteral("4006381333931"), consegna::Esito::Sconosciuto,
         QStringLiteral("Codice di nessuna spedizione: 4006381333931")},
        {QStringLiteral("  "), consegna::Esito::Vuoto, QString()},
    };
    // A lower-case code with a trailing blank still matches: the second scan of 103/3 is a
    // duplicate reported as read 2 times. "collo 3/14" is the parcel's position over its
    // shipment's parcel count. A code shaped like a parcel code of no loaded shipment is treated
    // as outside the handover. A blank scan gives Vuoto and no text.
    for (const auto& p : passi) {
        SCOPED_TRACE(p.lettura.toStdString());
        const consegna::Lettura l = c.leggi(p.lettura);
        EXPECT_EQ(l.esito, p.esito);
        EXPECT_EQ(l.testo, p.testo);
    }
    // Only 103/3 and 104/3 were ticked, so 15 parcels are missing and listed in handover order.
    // Outside codes are listed in scan order, and each line, the last included, ends with a
    // newline.
    EXPECT_EQ(c.riepilogo(),
              QStringLiteral("2 di 17 colli\n"
                             "Mancanti (15): 600000000014001, 600000000014002, 600000000014004, "
                             "600000000014005, 600000000014006, 600000000014007, 600000000014008, "
                             "600000000014009, 600000000014010, 600000000014011, 600000000014012, "
                             "600000000014013, 600000000014014, NX15A0000120001, NX15A0000120002\n"
                             "Letti due volte (1): 600000000014003\n"
                             "Di altre spedizioni (2): 600000000016002, 600000000777001\n"
                             "Non riconosciuti (1): 4006381333931\n"));
}

TEST_F(ConsegnaCorriereTest, ClosingWithParcelsMissingLogsTheirCodes)
{
    // Logging goes to a temporary folder, so the test can read back what closing writes.
    QTemporaryDir cartella;
    const QString log = cartella.filePath(QStringLiteral("cv.log"));
    CvlLogger::LogStart(QStringLiteral("demo"), log, cartella.filePath(QStringLiteral("cv_err.log")));
    consegna::ConsegnaCorriere c(consegnate(), tutte());
    // Skipping the first two codes leaves 600000000014001 and 600000000014002 missing, giving 15
    // of 17.
    for (const QString& codice : tuttiICodici().mid(2))
        c.leggi(codice);
    // Rescanning 103/9 gives the duplicate that the log must record.
    c.leggi(codice(103, 9));
    c.registraChiusura();
    // Logging is ended before the file is opened and read.
    CvlLogger::LogEnd();
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString testo = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(testo.contains(QStringLiteral("Consegna al corriere: codice letto 2 volte 600000000014009")));
    EXPECT_TRUE(testo.contains(QStringLiteral("Consegna al corriere chiusa: 15 di 17 colli")));
    EXPECT_TRUE(testo.contains(
        QStringLiteral("Consegna al corriere chiusa con colli mancanti: 600000000014001, 600000000014002")))
        << testo.toStdString();
}

// The note goes to the manifest folder of the settings, whose "[documenti]"
// stands for the user's Documents folder, created when missing.
TEST_F(ConsegnaCorriereTest, TheNoteGoesToTheManifestFolderOfTheSettings)
{
    QTemporaryDir documenti;
    // The Documents override is saved so it can be put back after the note is written.
    const QByteArray prima = qgetenv("CORVANE_DOCUMENTS_DIR");
    qputenv("CORVANE_DOCUMENTS_DIR", QFile::encodeName(documenti.path()));
    TSessionLib session;
    // The folder uses backslashes and the "[documenti]" marker, which must resolve under the
    // temporary Documents folder.
    session.pathManifest = QStringLiteral("[documenti]\\Corvane\\manifest\\");
    consegna::ConsegnaCorriere c(consegnate(), tutte());
    c.leggi(codice(103, 1));
    // The fixed time sets the file name, here 20260305_140709_consegna.pdf.
    const TMxEsito esito = consegna::scriviNotaConsegna(c, session, QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9)));
    // The variable is restored before the first ASSERT, because a failing ASSERT returns early and
    // would skip it.
    qputenv("CORVANE_DOCUMENTS_DIR", prima);
    ASSERT_TRUE(esito.isOk) << esito.ResError.toStdString();
    EXPECT_EQ(
        QDir::cleanPath(esito.ResInfo).toStdString(),
        QDir(documenti.path()).filePath(QStringLiteral("Corvane/manifest/20260305_140709_consegna.pdf")).toStdString());
    EXPECT_TRUE(QFile::exists(esito.ResInfo));

    // With no manifest folder set, the call without a time must fail with the message below.
    session.pathManifest.clear();
    const TMxEsito senza = consegna::scriviNotaConsegna(c, session);
    EXPECT_FALSE(senza.isOk);
    EXPECT_EQ(senza.ResError,
              QStringLiteral("Cartella dei manifest non impostata: impossibile salvare la nota di consegna."));
}
