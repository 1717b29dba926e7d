// The order workflow end to end through the corvane tool against the
// development server: new -> confirm -> print (A4, then ZPL to a printer that
// is a file) -> manifest -> send; labels and manifest read back from the PDFs.

#include "support/cli.h"
#include "support/devserver.h"
#include "support/strumentipdf.h"

#include <httplib.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRectF>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Esito = EsecuzioneCli;

// Each test gets its own development server process, a temporary documents folder and a CLI set up
// with that folder and a password. SetUp then logs in once, so later commands find the server and
// user in the stored settings.
class WorkflowCli : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_cli.documenti(m_docs.path()).modelliSorgente().password(QStringLiteral("demo2026"));
        // Login is called through corvane(), which strips the customer option again for this
        // command.
        const Esito login = corvane({"login", "--server", QString::fromStdString(m_server.baseUrl()), "--user", "demo"});
        ASSERT_EQ(login.codice, 0) << login.err.toStdString();
    }

    // Appends the customer to every command. For login, the two words just added are removed
    // again, with the comma operator running both removals under the one if. args is taken by
    // value, so the caller's list stays untouched.
    Esito corvane(QStringList args)
    {
        args << QStringLiteral("--customer") << QStringLiteral("VISTARO");
        if (args.first() == QLatin1String("login"))
            args.removeLast(), args.removeLast();
        return m_cli.esegui(args);
    }

    // id -> order row of `orders list --json`.
    std::map<int, QJsonObject> ordini(int stato)
    {
        // A failed listing is recorded as a failure but still parsed. Output that is not a JSON
        // array gives an empty map.
        const Esito e = corvane({"orders", "list", "--state", QString::number(stato), "--json"});
        EXPECT_EQ(e.codice, 0) << e.err.toStdString();
        // std::map keeps ids ascending, which the tests rely on to pick the same first orders of a
        // state on every run.
        std::map<int, QJsonObject> r;
        for (const QJsonValue& v : QJsonDocument::fromJson(e.out.toUtf8()).array())
            r[v[QLatin1String("id_spedizione")].toInt()] = v.toObject();
        return r;
    }

    // Its request log is read through richiesteRegistrate in the thermal printer test.
    DevServerProcess m_server;
    QTemporaryDir m_docs;
    CorvaneCli m_cli;
};

} // namespace

// Takes two new orders through confirm, A4 print, ZPL print, manifest and send. After each step
// the listings must show the orders in the next state: 2 after confirm, 3 after either print, 4
// after send.
TEST_F(WorkflowCli, NewToSentWithLabelsAndManifest)
{
    auto nuovi = ordini(1);
    ASSERT_GE(nuovi.size(), 2u);
    // The two lowest ids among the new orders. The first one's recipient is looked for later in
    // the label text and in the DataMatrix.
    const int primo = nuovi.begin()->first;
    const int secondo = std::next(nuovi.begin())->first;
    const QString destinatario = nuovi.begin()->second[QLatin1String("dest_nome")].toString();

    Esito e = corvane({"orders", "confirm", QString::number(primo), QString::number(secondo)});
    ASSERT_EQ(e.codice, 0) << e.err.toStdString();
    EXPECT_TRUE(ordini(2).count(primo));

    // The demo pickup (40133 Bologna, BO) and the demo recipients have
    // coherent postcodes: the print asks nothing and needs no --yes.
    e = corvane({"labels", "print", QString::number(primo)});
    ASSERT_EQ(e.codice, 0) << e.err.toStdString();
    EXPECT_FALSE(e.err.contains(QLatin1String("Continuare lo stesso?"))) << e.err.toStdString();
    // The print writes the PDF path on standard output. Its name must end with _ldv_ followed by
    // the waybill the printed order now carries.
    const QString pdf = e.out.trimmed();
    ASSERT_TRUE(pdf.endsWith(QLatin1String(".pdf")) && QFile::exists(pdf)) << e.out.toStdString();
    const QJsonObject stampato = ordini(3).at(primo);
    const QString waybill = stampato[QLatin1String("rif_corriere")].toString();
    EXPECT_FALSE(waybill.isEmpty());
    EXPECT_TRUE(pdf.endsWith(QStringLiteral("_ldv_") + waybill + QStringLiteral(".pdf")));

    const QString testo = StrumentiPdf::testo(pdf).simplified();
    EXPECT_TRUE(testo.contains(destinatario)) << testo.toStdString();
    EXPECT_TRUE(testo.contains(QLatin1String("CODICE SERVIZIO")));
    QTemporaryDir png;
    // The first page is rendered to a PNG in a temporary folder so that the barcodes on it can be
    // decoded.
    const QString pagina = StrumentiPdf::renderizza(pdf, 1, 300, png.path());
    const QStringList code128 = StrumentiPdf::codiciZbar(pagina);
    ASSERT_FALSE(code128.isEmpty());
    // Decoder results read type:value, and section(':', 1) keeps everything after the first colon.
    // The first Code 128 must begin with the waybill.
    const QString tracking = code128.first().section(QLatin1Char(':'), 1);
    EXPECT_TRUE(tracking.startsWith(waybill)) << tracking.toStdString();
    // One DataMatrix per parcel, each carrying its own parcel's tracking number
    // (that each sits on its own label is shown by the label tests' crops).
    const QStringList matrici = StrumentiPdf::codiciDataMatrix(pagina, int(code128.size()));
    // There must be exactly as many DataMatrix codes as Code 128 codes on the page.
    ASSERT_EQ(matrici.size(), code128.size()) << matrici.join(QLatin1Char('\n')).toStdString();
    for (const QString& codice : code128) {
        // A DataMatrix belongs to a parcel when it starts with that parcel's tracking number
        // followed by a pipe. The pipe stops a number from also matching a longer one that begins
        // with it.
        const QString suo = codice.section(QLatin1Char(':'), 1) + QLatin1Char('|');
        const auto trovate = std::count_if(matrici.begin(), matrici.end(),
                                           [&suo](const QString& m) { return m.startsWith(suo); });
        EXPECT_EQ(trovate, 1) << suo.toStdString() << "\n" << matrici.join(QLatin1Char('\n')).toStdString();
    }
    // The first DataMatrix must carry the recipient's name between double pipes and the country as
    // ITA between pipes.
    EXPECT_TRUE(matrici.first().contains(QStringLiteral("||") + destinatario + QStringLiteral("||")));
    EXPECT_TRUE(matrici.first().contains(QLatin1String("|ITA|")));

    // The printer is a plain file in the documents folder. After the print it must hold every ZPL
    // label written, joined in the order listed on standard output. --yes answers any question in
    // advance.
    const QString stampante = m_docs.filePath(QStringLiteral("stampante.zpl"));
    e = corvane({"labels", "print", QString::number(secondo), "--format", "ZPL_10x15", "--printer", stampante, "--yes"});
    ASSERT_EQ(e.codice, 0) << e.err.toStdString();
    // A ZPL print lists one label file per line on standard output.
    const QStringList zpl = e.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_FALSE(zpl.isEmpty());
    for (const QString& f : zpl)
        EXPECT_TRUE(QFile::exists(f) && f.endsWith(QLatin1String(".zpl"))) << f.toStdString();
    QByteArray tutte;
    for (const QString& f : zpl) {
        QFile etichetta(f);
        ASSERT_TRUE(etichetta.open(QIODevice::ReadOnly)) << f.toStdString();
        tutte += etichetta.readAll();
    }
    QFile copia(stampante);
    ASSERT_TRUE(copia.open(QIODevice::ReadOnly));
    EXPECT_EQ(copia.readAll(), tutte) << "the printer got every label, in order";
    EXPECT_TRUE(ordini(3).count(secondo));

    // The manifest of both orders is a PDF whose path is printed. Its text must carry both
    // waybills and a count of two shipments.
    e = corvane({"manifest", QString::number(primo), QString::number(secondo)});
    ASSERT_EQ(e.codice, 0) << e.err.toStdString();
    const QString manifest = StrumentiPdf::testo(e.out.trimmed()).simplified();
    EXPECT_TRUE(manifest.contains(waybill)) << manifest.toStdString();
    EXPECT_TRUE(manifest.contains(ordini(3).at(secondo)[QLatin1String("rif_corriere")].toString()));
    EXPECT_TRUE(manifest.contains(QLatin1String("Spedizioni: 2")));

    e = corvane({"orders", "send", QString::number(primo), QString::number(secondo)});
    ASSERT_EQ(e.codice, 0) << e.err.toStdString();
    const auto completati = ordini(4);
    EXPECT_TRUE(completati.count(primo) && completati.count(secondo));
}

// A postcode of another province is a question at print time too: without
// --yes the print stops before anything reaches the server; with it, it prints.
TEST_F(WorkflowCli, PrintAsksAboutAnIncoherentPostcode)
{
    // The recipient's postcode and province are not coherent, as the later error message states,
    // while the sender's are. The names and address hold accents, an apostrophe, an ampersand and
    // a hash, which have to pass through the JSON file.
    const QJsonObject dati{{"mitt_nome", "Vistaro Casa e Giardino S.n.c."},
                           {"mitt_indirizzo1", "Via Emilia Ponente 240"},
                           {"mitt_cap", "40133"},
                           {"mitt_citta", "Bologna"},
                           {"mitt_provincia", "BO"},
                           {"mitt_nazione", "IT"},
                           {"dest_nome", "Caffè Dell'Àncora & Figli"},
                           {"dest_indirizzo1", "Piazza Maggiore 1 #3"},
                           {"dest_cap", "20121"},
                           {"dest_citta", "Bologna"},
                           {"dest_provincia", "BO"},
                           {"dest_nazione", "IT"},
                           {"rif_cliente", "CLI-CAP-1"},
                           {"n_colli", 1},
                           {"peso", 2.5}};
    const QString file = m_docs.filePath(QStringLiteral("ordine.json"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QJsonDocument(dati).toJson());
    f.close();
    // --yes answers the same question when the order is created. The new order's id is printed on
    // standard output.
    Esito e = corvane({"orders", "new", "--json", file, "--yes"});
    ASSERT_EQ(e.codice, 0) << e.err.toStdString();
    const QString id = e.out.trimmed();
    e = corvane({"orders", "confirm", id});
    ASSERT_EQ(e.codice, 0) << e.err.toStdString();

    e = corvane({"labels", "print", id});
    // Without --yes the question is printed as an error and the run exits 1. The order must still
    // be in state 2.
    EXPECT_EQ(e.codice, 1);
    EXPECT_TRUE(e.err.contains(
        QStringLiteral("Il CAP (20121) e la provincia (BO) della consegna non sono coerenti. Continuare lo stesso?")))
        << e.err.toStdString();
    EXPECT_TRUE(ordini(2).count(id.toInt())) << "nothing reached the server";
    e = corvane({"labels", "print", id, "--yes"});
    ASSERT_EQ(e.codice, 0) << e.err.toStdString();
    EXPECT_TRUE(ordini(3).count(id.toInt()));
}

// The thermal printer fails: without --fallback-a4 the print fails with the
// printer's error and names the option, the order stays to print; with it
// the same parcels come out on the A4 sheet, whose path is printed, with the
// codes the ZPL labels of this print carry, each read from its own label's
// quarter; the server is asked for codes once per print.
TEST_F(WorkflowCli, AFailingThermalPrinterFallsBackToA4WithTheOption)
{
    // A fake lp script placed at the front of PATH always fails with a queue error on standard
    // error. A cups: destination therefore fails without any real printer.
    QTemporaryDir bin;
    QFile lp(bin.filePath(QStringLiteral("lp")));
    ASSERT_TRUE(lp.open(QIODevice::WriteOnly));
    lp.write("#!/bin/sh\necho \"lp: Errore - la destinazione Zebra_ZD421 non esiste.\" >&2\nexit 1\n");
    lp.close();
    // The shell runs the script by name only if it is executable.
    lp.setPermissions(lp.permissions() | QFileDevice::ExeOwner);
    m_cli.variabile(QStringLiteral("PATH"), bin.path() + QLatin1Char(':') + qEnvironmentVariable("PATH"));

    // Confirmed orders. At least two are needed, because each successful fallback print moves one
    // order to state 3.
    auto daStampare = ordini(2);
    ASSERT_GE(daStampare.size(), 2u);
    const struct Caso {
        const char* nome;
        QString stampante;
        bool riserva;
        const char* causa;
    } casi[] = {
        {"dispositivo assente", QStringLiteral("/dev/usb/corvane-lp9"), false, "No such file or directory"},
        {"coda rifiutata, --fallback-a4", QStringLiteral("cups:Zebra_ZD421"), true, "non esiste"},
        {"dispositivo assente, --fallback-a4", QStringLiteral("/dev/usb/corvane-lp9"), true, ""},
    };
    // it advances only after a fallback case. The first case fails and leaves its order confirmed,
    // so the second case reuses that same order, and the third takes the next one.
    auto it = daStampare.begin();
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        const int id = it->first;
        if (c.riserva)
            ++it;
        // Counts the code-assignment requests before the print. Afterwards exactly one more must
        // be registered, whether the print fails or falls back to A4.
        const int prima = m_server.richiesteRegistrate("/assegnacodicicollo");
        QStringList args{"labels",    "print",     QString::number(id), "--format",
                         "ZPL_10x15", "--printer", c.stampante,         "--yes"};
        if (c.riserva)
            args << QStringLiteral("--fallback-a4");
        const Esito e = corvane(args);
        EXPECT_EQ(m_server.richiesteRegistrate("/assegnacodicicollo", prima + 1), prima + 1);
        if (!c.riserva) {
            EXPECT_EQ(e.codice, 1);
            EXPECT_TRUE(e.err.contains(QStringLiteral("Errore di stampa dell'etichetta: "))) << e.err.toStdString();
            EXPECT_TRUE(e.err.contains(QLatin1String(c.causa))) << e.err.toStdString();
            // The error must name the option, so the user learns how to get the A4 sheet instead.
            EXPECT_TRUE(e.err.contains(QLatin1String("--fallback-a4"))) << e.err.toStdString();
            EXPECT_TRUE(e.out.isEmpty()) << e.out.toStdString();
            EXPECT_TRUE(ordini(2).count(id)) << "the order stays to print";
            continue;
        }
        ASSERT_EQ(e.codice, 0) << e.err.toStdString();
        const QString pdf = e.out.trimmed();
        ASSERT_TRUE(pdf.endsWith(QLatin1String(".pdf")) && QFile::exists(pdf)) << e.out.toStdString();
        EXPECT_TRUE(ordini(3).count(id)) << "the order was printed, on A4";
        // The codes of this print, as its ZPL labels (written before the
        // printer failed) are named: <id>_<code>.zpl.
        QStringList codici;
        // mid() skips the id and its underscore, and chopped(4) drops .zpl, leaving the code. The
        // list comes back sorted by name, so the sorted codes read from the sheet can be compared
        // with it directly.
        for (const QString& f :
             QDir(QFileInfo(pdf).absolutePath())
                 .entryList({QString::number(id) + QStringLiteral("_*.zpl")}, QDir::Files, QDir::Name))
            codici << f.mid(QString::number(id).size() + 1).chopped(4);
        ASSERT_FALSE(codici.isEmpty());
        QTemporaryDir png;
        QStringList letti;
        for (int k = 0; k < int(codici.size()); ++k) {
            // Label k sits on page k/4+1. k%2 picks the column at 0 or 148.5 mm and (k%4)/2 picks
            // the row at 0 or 105 mm. For k=5 that is page 2, column 1, row 0, so the crop starts
            // at x=148.5, y=0.
            const QString area = StrumentiPdf::ritaglia(pdf, k / 4 + 1, 300, (k % 2) * 148.5, ((k % 4) / 2) * 105.0,
                                                        148.5, 105, png.filePath(QStringLiteral("c%1.png").arg(k)));
            // Only decoded codes that belong to this print are kept, so any other barcode on a
            // label is ignored.
            for (const QString& codice : StrumentiPdf::codiciZbar(area))
                if (codici.contains(codice.section(QLatin1Char(':'), 1)))
                    letti << codice.section(QLatin1Char(':'), 1);
        }
        letti.sort();
        EXPECT_EQ(letti, codici) << "each parcel's code on its own label";
    }
}

// Finds a confirmed shop order, the one with id_connettore 10, and asks the server through its
// admin endpoint to fail the shop update for the customer. The print must then fail after the
// label was already opened, and the order must stay in state 2.
TEST_F(WorkflowCli, ShopUpdateFailureAfterPrinting)
{
    int daStampare = 0;
    // If several orders match, the one with the highest id is kept.
    for (const auto& [id, riga] : ordini(2))
        if (riga[QLatin1String("id_connettore")].toInt() == 10)
            daStampare = id;
    ASSERT_NE(daStampare, 0) << "the demo data has shop orders to print";

    httplib::Client admin(m_server.baseUrl());
    const auto risposta = admin.Post("/admin/connector-fail?cliente=VISTARO&fail=1", "", "text/plain");
    ASSERT_TRUE(risposta && risposta->status == 200);

    const QString aperti = m_docs.filePath(QStringLiteral("aperti.txt"));
    // The variable names a file in which the test then looks for the path of the opened PDF.
    m_cli.variabile(QStringLiteral("CORVANE_OPEN_LOG"), aperti);
    const Esito e = corvane({"labels", "print", QString::number(daStampare), "--yes", "--open"});
    EXPECT_EQ(e.codice, 1);
    // The two lines of the message must be joined by CR LF.
    EXPECT_TRUE(e.err.contains(QStringLiteral("Si è verificato un errore durante l'aggiornamento degli ordini su PrestaShop.\r\n"
                                              "Procedere con l'aggiornamento manuale degli ordini.")))
        << e.err.toStdString();
    // The label was generated and opened before the server refused the update.
    QFile registro(aperti);
    ASSERT_TRUE(registro.open(QIODevice::ReadOnly));
    const QString aperto = QString::fromUtf8(registro.readAll()).trimmed();
    EXPECT_TRUE(aperto.endsWith(QLatin1String(".pdf")) && QFile::exists(aperto)) << aperto.toStdString();
    EXPECT_TRUE(ordini(2).count(daStampare)) << "the order stays to print";
}

// Rejected ids and an invalid format exit with 1, and an unknown subcommand exits with 2. Each
// case checks both the code and a message fragment.
TEST_F(WorkflowCli, RefusalsAreItalianErrors)
{
    struct Case {
        QStringList args;
        int codice;
        const char* messaggio;
    } cases[] = {
        {{"orders", "confirm", "999999"}, 1, "non trovato"},
        {{"orders", "send", "abc"}, 1, "non valido"},
        {{"labels", "print", "1", "--format", "A5"}, 1, "formato etichetta non valido"},
        {{"labels", "fly"}, 2, "Uso: corvane"},
    };
    for (const auto& c : cases) {
        const Esito e = corvane(c.args);
        EXPECT_EQ(e.codice, c.codice) << c.args.join(' ').toStdString();
        EXPECT_TRUE(e.err.contains(QLatin1String(c.messaggio))) << e.err.toStdString();
    }
    const auto nuovi = ordini(1);
    ASSERT_FALSE(nuovi.empty());
    // Without confirmation, delete exits 1 and the order stays among the new ones.
    const Esito e = corvane({"orders", "delete", QString::number(nuovi.begin()->first)});
    EXPECT_EQ(e.codice, 1) << "deleting asks first";
    EXPECT_TRUE(ordini(1).count(nuovi.begin()->first));
}

// --skip-slots N: the first label of an A4 sheet goes to slot N+1, each
// barcode decoded from its own slot's crop of the sheet; the slot after the
// last label is remembered in the settings. Without the option no slot is
// skipped, whatever an earlier print remembered.
TEST_F(WorkflowCli, SkipSlotsStartsTheSheetAfterTheUsedSlots)
{
    // Checks that both print verbs advertise the option and that every invalid value is refused,
    // with the order still confirmed and no slot remembered. Then it runs an A4_4 print skipping
    // two slots and a reprint without the option.
    const auto daStampare = ordini(2);
    ASSERT_FALSE(daStampare.empty());
    const QString id = QString::number(daStampare.begin()->first);
    const QString ini = m_docs.filePath(QStringLiteral("Corvane/config/corvane.ini"));
    // Reads prossimo_slot_libero from the settings file, giving an empty string when the key is
    // absent.
    auto ricordato = [&ini] {
        QFile f(ini);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        for (const QString& riga : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n')))
            if (riga.startsWith(QLatin1String("prossimo_slot_libero=")))
                return riga.section(QLatin1Char('='), 1).trimmed();
        return QString();
    };

    for (const char* verbo : {"print", "reprint"}) {
        const Esito aiuto = corvane({"labels", verbo, "--help"});
        EXPECT_TRUE(aiuto.out.contains(QLatin1String("--skip-slots N"))) << aiuto.out.toStdString();
    }

    // Refused before anything is sent: the order stays to print.
    const struct {
        QStringList opzioni;
        const char* messaggio;
    } rifiuti[] = {
        {{"--skip-slots", "4"}, "Posti già usati non validi: 4. Il foglio ha 4 posti: se ne possono saltare da 0 a 3."},
        {{"--skip-slots", "-1"}, "Posti già usati non validi: -1."},
        {{"--skip-slots", "3", "--format", "A4_1x3"}, "Il foglio ha 3 posti: se ne possono saltare da 0 a 2."},
        {{"--skip-slots", "due"}, "numero di posti già usati non valido: due"},
        {{"--skip-slots", "1", "--format", "ZPL_10x15"}, "--skip-slots vale solo per i fogli A4"},
    };
    for (const auto& r : rifiuti) {
        const Esito e = corvane(QStringList{"labels", "print", id} + r.opzioni);
        EXPECT_EQ(e.codice, 1) << r.opzioni.join(' ').toStdString();
        EXPECT_TRUE(e.err.contains(QString::fromUtf8(r.messaggio))) << e.err.toStdString();
    }
    EXPECT_TRUE(ordini(2).count(daStampare.begin()->first));
    // Nothing has been printed yet, so no slot is remembered.
    EXPECT_EQ(ricordato(), QString());

    const struct {
        QStringList comando;
        int occupati;
    } stampe[] = {
        {{"labels", "print", id, "--format", "A4_4", "--skip-slots", "2"}, 2},
        {{"labels", "reprint", id, "--format", "A4_4"}, 0},
    };
    // A4_4: slots left to right, then down, 148.5 x 105 mm each.
    const QRectF posti[] = {{0, 0, 148.5, 105}, {148.5, 0, 148.5, 105}, {0, 105, 148.5, 105}, {148.5, 105, 148.5, 105}};
    // For each print, all four slots of the first page are cropped. Slots before occupati or after
    // the labels must decode no barcode, and each slot in between must start with the waybill.
    for (const auto& s : stampe) {
        const Esito e = corvane(s.comando);
        ASSERT_EQ(e.codice, 0) << e.err.toStdString();
        const QString pdf = e.out.trimmed();
        const QJsonObject stampato = ordini(3).at(daStampare.begin()->first);
        const int colli = stampato[QLatin1String("n_colli")].toInt();
        ASSERT_GE(colli, 1);
        const QString waybill = stampato[QLatin1String("rif_corriere")].toString();
        QTemporaryDir png;
        for (int posto = 0; posto < 4; ++posto) {
            const QRectF& r = posti[posto];
            const QString ritaglio = StrumentiPdf::ritaglia(pdf, 1, 300, r.x(), r.y(), r.width(), r.height(),
                                                            png.filePath(QStringLiteral("posto%1.png").arg(posto)));
            const QStringList codici = StrumentiPdf::codiciZbar(ritaglio);
            // With occupati 2 and one parcel, only slot index 2 holds a label. With occupati 0 and
            // one parcel, only index 0 does.
            const bool etichetta = posto >= s.occupati && posto < s.occupati + colli;
            if (!etichetta) {
                EXPECT_TRUE(codici.isEmpty()) << "posto " << posto + 1 << ": " << codici.join(' ').toStdString();
                continue;
            }
            ASSERT_FALSE(codici.isEmpty()) << "posto " << posto + 1;
            // The parcel's code: the waybill and the parcel's place in the shipment.
            EXPECT_TRUE(codici.first().section(QLatin1Char(':'), 1).startsWith(waybill))
                << "posto " << posto + 1 << ": " << codici.join(' ').toStdString();
        }
        // The remembered slot is the index after the last label, wrapped to the four-slot sheet.
        // Two used slots plus one parcel gives 3, and two plus two gives 0. The reprint starts at
        // 0 even after a slot was remembered.
        EXPECT_EQ(ricordato(), QString::number((s.occupati + colli) % 4));
    }
}

// Every command leaves the same trace as the window: the start block, its
// arguments, the calls with the user's name, the end line; never a password
// or its digest, whether typed on the command line or stored.
TEST_F(WorkflowCli, CommandsLogLikeTheWindowWithoutSecrets)
{
    // The log lives under Corvane/logs in the documents folder. SetUp's login must already have
    // written it.
    const QString log = m_docs.path() + QStringLiteral("/Corvane/logs/cv_cli.log");
    ASSERT_TRUE(QFile::exists(log)) << "the login of SetUp is logged";
    // The password is given on the command line here, so the log must show it only as '***'.
    const Esito e = corvane({"orders", "list", "--state", "1", "--password", "demo2026"});
    ASSERT_EQ(e.codice, 0) << e.err.toStdString();
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString testo = QString::fromUtf8(f.readAll());
    const QStringList righe = testo.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // Lines are split on CR LF, and a line of 78 equals signs opens each command's block. The last
    // such line is this command's start.
    const qsizetype inizio = righe.lastIndexOf(QString(78, QLatin1Char('=')));
    ASSERT_GE(inizio, 0) << testo.toStdString();
    const QStringList blocco = righe.mid(inizio);
    ASSERT_GE(blocco.size(), 4);
    EXPECT_TRUE(blocco[1].endsWith(QLatin1String(" START")));
    // The count 8 is every argument the program received: the six written here plus the --customer
    // pair that corvane() appends.
    EXPECT_TRUE(blocco[2].endsWith(QLatin1String(" Parametri eseguibile in input: (8)"))) << blocco[2].toStdString();
    // After the count, each argument has its own quoted line, starting with the first.
    EXPECT_TRUE(blocco[3].endsWith(QLatin1String(" 'orders'")));
    EXPECT_TRUE(blocco.filter(QStringLiteral(" '***'")).size() == 1);
    EXPECT_FALSE(blocco.filter(QStringLiteral("Login - begin")).isEmpty());
    EXPECT_FALSE(blocco.filter(QStringLiteral("(demo) ")).isEmpty()) << "lines after the login carry the user";
    EXPECT_TRUE(blocco.last().contains(QLatin1String(" END (demo) [Tempo di esecuzione: ")));
    // The MD5 hex digest of the password is computed here so the check can show that it never
    // reaches the log, in any letter case.
    const QString digest =
        QString::fromLatin1(QCryptographicHash::hash("demo2026", QCryptographicHash::Md5).toHex());
    EXPECT_FALSE(testo.contains(QLatin1String("demo2026")));
    EXPECT_FALSE(testo.contains(digest, Qt::CaseInsensitive));
}

// Every command prepares the session as the window's login does: without an
// earlier `corvane login` the server's parameters give the label folder, and
// the customer's permission decides whether ZPL 10x10 may be written.
TEST_F(WorkflowCli, CommandsWithoutEarlierLoginFollowTheCustomersParameters)
{
    QTemporaryDir docs;
    CorvaneCli cli;
    cli.documenti(docs.path()).modelliSorgente().password(QStringLiteral("demo2026")); // no settings file at all
    cli.cartellaDiLavoro(QDir::homePath());
    const QString server = QString::fromStdString(m_server.baseUrl());
    // Every run passes the server, user and customer itself, since no login ever stored them.
    auto esegui = [&](QStringList args, const char* cliente) {
        args << QStringLiteral("--server") << server << QStringLiteral("--user") << QStringLiteral("demo")
             << QStringLiteral("--customer") << QLatin1String(cliente);
        return cli.esegui(args);
    };
    // Returns the id of the customer's first printed order, or 0 when there is none.
    auto unoStampato = [&](const char* cliente) {
        const Esito e = esegui({"orders", "list", "--state", "3", "--json"}, cliente);
        EXPECT_EQ(e.codice, 0) << e.err.toStdString();
        const QJsonArray righe = QJsonDocument::fromJson(e.out.toUtf8()).array();
        return righe.isEmpty() ? 0 : righe.first()[QLatin1String("id_spedizione")].toInt();
    };
    const QString stampante = docs.filePath(QStringLiteral("stampante.zpl"));

    const int orvalis = unoStampato("ORVALIS");
    ASSERT_NE(orvalis, 0);
    Esito e = esegui({"labels", "reprint", QString::number(orvalis), "--format", "ZPL_10x10", "--printer", stampante},
                     "ORVALIS");
    ASSERT_EQ(e.codice, 0) << e.err.toStdString();
    const QStringList zpl = e.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_FALSE(zpl.isEmpty());
    for (const QString& f : zpl) {
        // The label folder, Corvane/ldv under the documents folder, has to come from the server's
        // parameters, because there are no settings.
        EXPECT_TRUE(f.startsWith(docs.filePath(QStringLiteral("Corvane/ldv/")))) << f.toStdString();
        QFile file(f);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << f.toStdString();
        // ^LL is the ZPL label length command, and this value marks the 10x10 label.
        EXPECT_TRUE(file.readAll().contains("^LL812")) << "a 10x10 label";
    }

    const int vistaro = unoStampato("VISTARO");
    ASSERT_NE(vistaro, 0);
    e = esegui({"labels", "reprint", QString::number(vistaro), "--format", "ZPL_10x10", "--printer", stampante},
               "VISTARO");
    // This customer lacks the 10x10 permission. The run exits 1 and writes no file.
    EXPECT_EQ(e.codice, 1);
    EXPECT_TRUE(e.err.contains(QStringLiteral("ZPL_10x10 non è abilitato per il cliente VISTARO"))) << e.err.toStdString();
    EXPECT_TRUE(e.out.isEmpty()) << "nothing written: " << e.out.toStdString();

    // A4 from the home folder: the templates come from the program's own
    // installation (or the override), never from the working folder.
    e = esegui({"labels", "reprint", QString::number(vistaro)}, "VISTARO");
    ASSERT_EQ(e.codice, 0) << e.err.toStdString();
    EXPECT_TRUE(e.out.trimmed().startsWith(docs.filePath(QStringLiteral("Corvane/ldv/"))));
    EXPECT_TRUE(QFile::exists(e.out.trimmed()));
}

// `cmake --install` to any prefix gives a program that finds its templates in
// its own installation, whatever folder it is started from.
TEST_F(WorkflowCli, InstalledProgramFindsItsTemplatesFromAnyWorkingFolder)
{
    // Installs the build into a temporary prefix and runs that copy from /, with the templates
    // override variable removed. The templates can then come only from the installation.
    QTemporaryDir prefisso;
    QProcess install;
    install.start(QStringLiteral("cmake"), {"--install", CORVANE_BINARY_DIR, "--prefix", prefisso.path()});
    ASSERT_TRUE(install.waitForFinished(120000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();
    // The install must have put the A4_4 templates under documents/templates in the prefix.
    ASSERT_TRUE(QFile::exists(prefisso.filePath(QStringLiteral("documents/templates/A4_4/TemplatePdf_LabelSda.txt"))));

    const auto stampati = ordini(3);
    ASSERT_FALSE(stampati.empty());
    CorvaneCli installato;
    installato.documenti(m_docs.path()).password(QStringLiteral("demo2026")).senzaVariabile(QStringLiteral("CORVANE_TEMPLATES_DIR"));
    installato.programma(prefisso.filePath(QStringLiteral("bin/corvane"))).cartellaDiLavoro(QStringLiteral("/"));
    // The installed copy shares m_docs, so it uses the settings written by SetUp's login and needs
    // only the customer.
    const Esito e = installato.esegui({"labels", "reprint", QString::number(stampati.begin()->first), "--customer", "VISTARO"});
    ASSERT_EQ(e.codice, 0) << e.err.toStdString();
    const QString pdf = e.out.trimmed();
    ASSERT_TRUE(QFile::exists(pdf)) << pdf.toStdString();
    EXPECT_TRUE(StrumentiPdf::testo(pdf).contains(QLatin1String("CODICE SERVIZIO")));
}
