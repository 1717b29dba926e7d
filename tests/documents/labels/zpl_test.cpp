/*
 * Tests ZPL label generation. generaEtichetteZpl and TStampaLabelClient write one file per parcel,
 * named from the shipment id and tracking number, into the fixture's label folder, and with the
 * print flag set they also copy each label to the printer path. The tests compare whole documents
 * byte for byte with reference files, check that placeholders are filled and that printer command
 * characters are neutralised, and check template choice and error messages. qputenv changes the
 * process environment, so a templates folder set by one test is still in force for any later code
 * in the same process unless something resets it.
 */
#include "documents/etichettezpl.h"
#include "documents/stampalabelclient.h"
#include "labelfixture.h"
#include "ordinilimite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// If the file can't be opened, only a non-fatal expectation fails; the test goes on with an empty
// read, so the comparison that follows also fails with a useful message.
QString leggi(const QString& file)
{
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
    return QString::fromUtf8(f.readAll());
}

// Every label file of a document in the order written, each after a line
// "== <file name>", bytes as they are on disk.
QByteArray fileDelDocumento(const std::vector<TBeanSpedizione*>& ordini, const QString& cartella)
{
    // Files are read order by order and parcel by parcel in listcollo order. This order fixes the
    // layout of the reference files, so changing the loop changes the expected bytes.
    QByteArray tutto;
    for (const TBeanSpedizione* o : ordini)
        for (const auto& collo : o->cvDbBeanSpedizione.listcollo) {
            // The tests below expect names such as "41_SDA0000411.zpl", that is shipment id,
            // underscore, tracking number.
            const QString nome = nomeFileZpl(o->cvDbBeanSpedizione.cvDbid_spedizione, collo->cvDbtracking_number);
            QFile f(QDir(cartella).filePath(nome));
            EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << nome.toStdString();
            // No separator is added after a file's content, so a label that doesn't end in a line
            // break runs straight into the next "==" header; the reference file keeps it that way.
            tutto += "== " + nome.toUtf8() + '\n' + f.readAll();
        }
    return tutto;
}

} // namespace

// The limit fixture in both formats gives, byte for byte, the files kept under
// fixtures/zpl: what the printer and the courier's scanner read must not move
// when the writer changes. A second print over the same files, one of them
// longer than its label by then, gives the same bytes again. After a deliberate
// template change, CORVANE_AGGIORNA_ATTESI=1 rewrites the reference files.
TEST(Zpl, DocumentOfTheLimitFixtureMatchesTheReferenceBytes)
{
    for (const auto formato : {TFormatoStampaEtichetta::ZPL_10x15, TFormatoStampaEtichetta::ZPL_10x10}) {
        // A new fixture for each format keeps the 10x15 files out of the 10x10 folder and
        // comparison.
        LabelFixture fixture;
        // possedute owns the orders and must outlive ordini, which only holds raw pointers into it
        // for the generator's interface.
        auto possedute = OrdiniLimite::crea();
        std::vector<TBeanSpedizione*> ordini;
        for (auto& o : possedute)
            ordini.push_back(o.get());
        const QString cartella = fixture.path("etichette");
        // The last argument is the print flag; false means no copy goes to the printer path.
        ASSERT_TRUE(generaEtichetteZpl(ordini, fixture.impostazioni(formato), false).isOk);
        const QByteArray scritti = fileDelDocumento(ordini, cartella);

        // CORVANE_FIXTURES_DIR is joined to the literal at compile time, giving for example
        // ".../zpl/limiti_10x15.txt".
        const QString riferimento = QStringLiteral(CORVANE_FIXTURES_DIR "/zpl/limiti_%1.txt")
                                        .arg(formato == TFormatoStampaEtichetta::ZPL_10x15 ? "10x15" : "10x10");
        QFile atteso(riferimento);
        // With the variable set, the reference is written from this run and then read back, so the
        // comparison passes trivially; unset it to actually test.
        if (qEnvironmentVariableIsSet("CORVANE_AGGIORNA_ATTESI")) {
            QDir().mkpath(QFileInfo(riferimento).path());
            ASSERT_TRUE(atteso.open(QIODevice::WriteOnly | QIODevice::Truncate));
            atteso.write(scritti);
            atteso.close();
        }
        ASSERT_TRUE(atteso.open(QIODevice::ReadOnly)) << riferimento.toStdString();
        EXPECT_TRUE(scritti == atteso.readAll()) << riferimento.toStdString();

        const auto& primo = *ordini.front()->cvDbBeanSpedizione.listcollo.front();
        QFile lungo(QDir(cartella).filePath(nomeFileZpl(ordini.front()->cvDbBeanSpedizione.cvDbid_spedizione,
                                                        primo.cvDbtracking_number)));
        // Appending 5000 bytes leaves the first parcel's file longer than any label. The second
        // run must truncate the file rather than overwrite its start, or the tail would survive
        // and the bytes would differ.
        ASSERT_TRUE(lungo.open(QIODevice::Append));
        lungo.write(QByteArray(5000, 'x'));
        lungo.close();
        ASSERT_TRUE(generaEtichetteZpl(ordini, fixture.impostazioni(formato), false).isOk);
        EXPECT_TRUE(fileDelDocumento(ordini, cartella) == scritti) << "second print over the same files";
    }
}

TEST(Zpl, OneFilePerParcelWithEveryPlaceholderFilled)
{
    LabelFixture fixture;
    // Order 41 with two parcels; the file names below show their tracking numbers end in 1 and 2.
    auto o = ordineDiProva(41, 2);
    // '^' and '~' start ZPL commands; placing them in the sender's name checks that data can't end
    // the label or send commands.
    o->cvDbBeanSpedizione.setCvDbmitt_nome(QStringLiteral("Caffè^XZ~JA"));
    o->cvDbBeanSpedizione.setCvDbdest_note(QStringLiteral("Citofonare Verdi"));
    std::vector<TBeanSpedizione*> ordini{o.get()};

    TStampaLabelClient labels;
    const TMxEsito e =
        labels.generaEtichetteSpedizioni(ordini, fixture.impostazioni(TFormatoStampaEtichetta::ZPL_10x15), false);
    ASSERT_TRUE(e.isOk) << e.ResError.toStdString();
    EXPECT_TRUE(e.ResInfo.isEmpty());
    EXPECT_FALSE(QFile::exists(fixture.path("stampante.zpl"))) << "print flag off: nothing copied";

    const QString primo = fixture.path("etichette/41_SDA0000411.zpl");
    const QString secondo = fixture.path("etichette/41_SDA0000412.zpl");
    ASSERT_TRUE(QFile::exists(primo));
    ASSERT_TRUE(QFile::exists(secondo));
    const QString zpl = leggi(secondo);
    EXPECT_TRUE(zpl.startsWith(QLatin1String("^XA"))) << zpl.left(40).toStdString();
    // The written files use CRLF line breaks.
    EXPECT_TRUE(zpl.contains(QLatin1String("\r\n")));
    // Placeholders are delimited by '#', so any '#' left over means a field was not replaced.
    EXPECT_FALSE(zpl.contains(QLatin1Char('#'))) << "every placeholder of our template is filled";
    // The second file of two carries the parcel count "2/2".
    EXPECT_TRUE(zpl.contains(QLatin1String("2/2")));
    EXPECT_TRUE(zpl.contains(QLatin1String("SDA0000412")));
    EXPECT_TRUE(zpl.contains(QLatin1String("Caffe Verdi")));
    EXPECT_TRUE(zpl.contains(QLatin1String("Citofonare Verdi")));
    EXPECT_TRUE(zpl.contains(QStringLiteral("Caffè XZ JA"))) << "printer commands inside data are neutralised";
    EXPECT_FALSE(zpl.contains(QLatin1String("^XZ~JA")));
}

TEST(Zpl, PrintingCopiesEachLabelToThePrinterPath)
{
    LabelFixture fixture;
    auto o = ordineDiProva(42, 1);
    std::vector<TBeanSpedizione*> ordini{o.get()};
    TStampaLabelClient labels;
    ASSERT_TRUE(
        labels.generaEtichetteSpedizioni(ordini, fixture.impostazioni(TFormatoStampaEtichetta::ZPL_10x10), true).isOk);
    // With the print flag set, the printer path receives exactly the bytes of the parcel's label
    // file.
    EXPECT_EQ(leggi(fixture.path("stampante.zpl")), leggi(fixture.path("etichette/42_SDA0000421.zpl")));

    ImpostazioniDocumenti senzaStampante = fixture.impostazioni(TFormatoStampaEtichetta::ZPL_10x10);
    // With no printer path configured, printing fails and the error carries the fixed prefix
    // below.
    senzaStampante.stampanteZpl.clear();
    const TMxEsito e = labels.generaEtichetteSpedizioni(ordini, senzaStampante, true);
    EXPECT_FALSE(e.isOk);
    EXPECT_TRUE(e.ResError.startsWith(QStringLiteral("Errore di stampa dell'etichetta: "))) << e.ResError.toStdString();
}

TEST(Zpl, TemplateChoiceAndFailures)
{
    // Template names depend on the format and on the service flag, which adds "_servizio". A4_4
    // falls back to the plain 10x15 name even when the flag is true.
    EXPECT_EQ(nomeTemplateZpl(TFormatoStampaEtichetta::ZPL_10x10, false), QStringLiteral("sda_template_multicollo_10x10_zefo.zpl"));
    EXPECT_EQ(nomeTemplateZpl(TFormatoStampaEtichetta::ZPL_10x10, true),
              QStringLiteral("sda_template_multicollo_servizio_10x10_zefo.zpl"));
    EXPECT_EQ(nomeTemplateZpl(TFormatoStampaEtichetta::ZPL_10x15, true),
              QStringLiteral("sda_template_multicollo_servizio_10x15_zefo.zpl"));
    EXPECT_EQ(nomeTemplateZpl(TFormatoStampaEtichetta::A4_4, true), QStringLiteral("sda_template_multicollo_10x15_zefo.zpl"));

    LabelFixture fixture;
    auto valido = ordineDiProva(43, 1);
    // A CONSPROG service valued "12012" selects the service template, whose output holds "G12012"
    // and "CPR".
    aggiungiServizio(*valido, TIdServizioSupplemento::CONSPROG, QStringLiteral("12012"));
    const QStringList righe = valorizzaTemplateZpl(*valido, *valido->cvDbBeanSpedizione.listcollo[0],
                                                   valorizzaNoteEtichetta(*valido), 1, TFormatoStampaEtichetta::ZPL_10x10);
    EXPECT_TRUE(righe.join('\n').contains(QLatin1String("G12012"))) << "the service template carries the barcode";
    EXPECT_TRUE(righe.join('\n').contains(QLatin1String("CPR")));

    auto senzaTracking = ordineDiProva(44, 1);
    // An empty tracking number still produces a file, named "44_.zpl", and the run still succeeds.
    senzaTracking->cvDbBeanSpedizione.listcollo[0]->cvDbtracking_number.clear();
    std::vector<TBeanSpedizione*> ordini{senzaTracking.get()};
    ASSERT_TRUE(generaEtichetteZpl(ordini, fixture.impostazioni(TFormatoStampaEtichetta::ZPL_10x15), false).isOk);
    EXPECT_TRUE(QFile::exists(fixture.path("etichette/44_.zpl")));

    ImpostazioniDocumenti senzaCartella = fixture.impostazioni(TFormatoStampaEtichetta::ZPL_10x15);
    senzaCartella.cartellaEtichette.clear();
    TMxEsito e = generaEtichetteZpl(ordini, senzaCartella, false);
    EXPECT_FALSE(e.isOk);
    EXPECT_EQ(e.ResError, QStringLiteral("Parametro di archiviazione etichette non configurato"));

    // Templates are then looked up in a folder that doesn't exist; the error names the missing
    // template file.
    qputenv("CORVANE_TEMPLATES_DIR", fixture.path("manca").toUtf8());
    e = generaEtichetteZpl(ordini, fixture.impostazioni(TFormatoStampaEtichetta::ZPL_10x15), false);
    EXPECT_FALSE(e.isOk);
    EXPECT_TRUE(e.ResError.contains(QLatin1String("sda_template_multicollo_10x15_zefo.zpl"))) << e.ResError.toStdString();
}

TEST(Zpl, PlaceholdersAreCaseSensitiveAndReplacedInOrder)
{
    LabelFixture fixture;
    QTemporaryDir templates;
    QDir().mkpath(templates.filePath("zpl"));
    QFile t(templates.filePath("zpl/sda_template_multicollo_10x15_zefo.zpl"));
    ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    // The template starts with a UTF-8 BOM and uses CR, LF and CRLF breaks. The expected three
    // lines show the BOM dropped, all three breaks splitting lines and no empty line after the
    // final CRLF. "#senderCmpy#" stays because placeholder names are case-sensitive, while
    // "#InvConsigneeCap#" becomes the test order's "20154".
    t.write("\xEF\xBB\xBF^XA\r#senderCmpy# #SenderCmpy#\n#InvConsigneeCap#^XZ\r\n");
    t.close();
    qputenv("CORVANE_TEMPLATES_DIR", templates.path().toUtf8());

    auto o = ordineDiProva(45, 1);
    o->cvDbBeanSpedizione.setCvDbmitt_nome(QStringLiteral("#InvConsigneeCap#"));
    const QStringList righe = valorizzaTemplateZpl(*o, *o->cvDbBeanSpedizione.listcollo[0], {}, 1,
                                                   TFormatoStampaEtichetta::ZPL_10x15);
    // The sender's name holds a placeholder's text: it stays as typed.
    EXPECT_EQ(righe, (QStringList{"^XA", "#senderCmpy# #InvConsigneeCap#", "20154^XZ"}));
}

TEST(Zpl, ALabelFolderThatIsAFileFailsEveryParcelWithItsFileName)
{
    LabelFixture fixture;
    // A plain file takes the label folder's path, so no label file can be created under it.
    QFile occupato(fixture.path("etichette"));
    ASSERT_TRUE(occupato.open(QIODevice::WriteOnly));
    occupato.close();
    auto o = ordineDiProva(46, 2);
    std::vector<TBeanSpedizione*> ordini{o.get()};
    const TMxEsito e = generaEtichetteZpl(ordini, fixture.impostazioni(TFormatoStampaEtichetta::ZPL_10x15), false);
    EXPECT_FALSE(e.isOk);
    // The error names the second parcel's file, so the run still tries the second parcel after the
    // first one fails.
    EXPECT_TRUE(e.ResError.startsWith(QStringLiteral("Impossibile scrivere il file ") + fixture.path("etichette/46_SDA0000462.zpl")
                                      + QStringLiteral(": ")))
        << e.ResError.toStdString();
    // The single-parcel call with index 1 reports its own file, the first parcel's.
    const TMxEsito uno = generaEtichettaZpl(*o, *o->cvDbBeanSpedizione.listcollo[0], 1,
                                            fixture.impostazioni(TFormatoStampaEtichetta::ZPL_10x15), false);
    EXPECT_FALSE(uno.isOk);
    EXPECT_TRUE(uno.ResError.contains(QLatin1String("46_SDA0000461.zpl"))) << uno.ResError.toStdString();
}
