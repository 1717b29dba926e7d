// Nothing a print writes is lost or left half-written: manifests show every
// character of what they list (wrapped, or visibly shortened), two manifests
// of the same second keep both files, a write that fails leaves no cut file
// and says the system's reason, and a printer that is a plain file receives
// every label of a batch.

#include "documents/etichettezpl.h"
#include "documents/manifest.h"
#include "documents/stampalabelclient.h"
#include "labelfixture.h"
#include "support/strumentipdf.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <sys/resource.h>

namespace {

// EXPECT is used rather than ASSERT because gtest's ASSERT works only in functions returning void.
// A failed open is recorded and the test goes on with whatever readAll returns.
QByteArray leggi(const QString& file)
{
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
    return f.readAll();
}

// The file is truncated, so only the given bytes remain. A failed ASSERT here returns from this
// helper alone, not from the calling test.
void scrivi(const QString& file, const QByteArray& bytes)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << file.toStdString();
    f.write(bytes);
}

// The words of a page in reading order, joined without blanks: a text broken
// over lines reads back as one.
QString senzaSpazi(const QString& testo)
{
    // Every whitespace character is dropped, including line breaks, so a value wrapped over
    // several lines of a box compares equal to the unbroken value.
    QString out;
    for (const QChar c : testo)
        if (!c.isSpace())
            out.append(c);
    return out;
}

// While alive, this process cannot write a file past `byte` bytes: a write
// beyond fails with EFBIG ("File too large") instead of killing it.
class LimiteDimensioneFile {
public:
    // The old limit and the old SIGXFSZ handler are saved first, so the destructor can put both
    // back. Only the soft limit is lowered, leaving the hard limit so that the restore is allowed.
    // With SIGXFSZ ignored, a write past the limit returns EFBIG instead of ending the process.
    explicit LimiteDimensioneFile(rlim_t byte)
    {
        getrlimit(RLIMIT_FSIZE, &m_prima);
        m_segnale = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limite = m_prima;
        limite.rlim_cur = byte;
        setrlimit(RLIMIT_FSIZE, &limite);
    }
    // Restoring in the destructor confines the limit to the scope of the object.
    ~LimiteDimensioneFile()
    {
        setrlimit(RLIMIT_FSIZE, &m_prima);
        std::signal(SIGXFSZ, m_segnale);
    }

private:
    rlimit m_prima{};
    void (*m_segnale)(int) = nullptr;
};

} // namespace

TEST(Manifest, LongReferencesWrapAndTextPastItsBoxEndsInAnEllipsis)
{
    LabelFixture fixture;
    // A reference pasted from a shop, 60 characters without a blank, and a
    // recipient whose name and address lines are at the database's limits.
    const QString riferimento = QStringLiteral("PS-2026-ORDINE-000123456789-ABCDEFGHIJKLMNOPQRSTUVWXYZ-987654");
    auto corto = ordineDiProva(81, 2);
    corto->cvDbBeanSpedizione.setCvDbrif_cliente(riferimento);
    auto lungo = ordineDiProva(82, 1);
    QString nome;
    // Each pass appends a numbered phrase whose number is the length so far: the first adds
    // "Cooperativa Agricola 0 " (23 characters), the next "Cooperativa Agricola 23 ". The loop
    // stops once at least 255 characters exist, and the name is cut to exactly 255.
    while (nome.size() < 255)
        nome += QStringLiteral("Cooperativa Agricola %1 ").arg(nome.size());
    lungo->cvDbBeanSpedizione.setCvDbdest_nome(nome.left(255));
    lungo->cvDbBeanSpedizione.setCvDbdest_indirizzo1(nome.left(255));
    lungo->cvDbBeanSpedizione.setCvDbdest_indirizzo2(nome.left(255));
    std::vector<TBeanSpedizione*> ordini{corto.get(), lungo.get()};
    TCvDbBeananagrafica_mittente ritiro;
    ASSERT_TRUE(verificaStessoRitiro(ordini, ritiro));

    const QString perCollo = fixture.path(QStringLiteral("collo.pdf"));
    TMxEsito e = generaManifestPerCollo(ordini, ritiro, perCollo);
    ASSERT_TRUE(e.isOk) << e.ResError.toStdString();
    // Each parcel line carries the whole reference, over two lines of its box.
    std::vector<StrumentiPdf::Parola> pezzi;
    // Only fragments of at least four characters that occur in the reference are kept, so that
    // short words elsewhere on the page are not counted. The fragments are then ordered top to
    // bottom by yMin and joined. The result must equal the reference twice, once for each of
    // corto's two parcels.
    for (const StrumentiPdf::Parola& p : StrumentiPdf::parole(perCollo, 1))
        if (p.testo.size() >= 4 && riferimento.contains(p.testo))
            pezzi.push_back(p);
    std::sort(pezzi.begin(), pezzi.end(), [](const auto& a, const auto& b) { return a.yMin < b.yMin; });
    QString letto;
    for (const auto& p : pezzi)
        letto += p.testo;
    EXPECT_EQ(letto.toStdString(), (riferimento + riferimento).toStdString()) << "both parcels, every character";

    const QString testoCollo = StrumentiPdf::testo(perCollo);
    // U+2026 is the ellipsis, which the 255-character name must show once it is cut to its box.
    EXPECT_TRUE(testoCollo.contains(QChar(0x2026))) << "the name at the database's limit is visibly shortened";
    const QString perSpedizione = fixture.path(QStringLiteral("spedizione.pdf"));
    e = generaManifestPerSpedizione(ordini, ritiro, perSpedizione);
    ASSERT_TRUE(e.isOk) << e.ResError.toStdString();
    const QString testo = StrumentiPdf::testo(perSpedizione);
    // Blanks are stripped from the extracted text before the search, because the reference wraps
    // inside its box.
    EXPECT_TRUE(senzaSpazi(testo).contains(riferimento)) << testo.toStdString();
    EXPECT_TRUE(testo.contains(QChar(0x2026))) << testo.toStdString();
    // Blanks are stripped on both sides, so only the characters are compared for the line that
    // fits.
    EXPECT_TRUE(senzaSpazi(testo).contains(senzaSpazi(QStringLiteral("Caffe Verdi - Corso Como 5  - 20154 Milano (MI) (IT)"))))
        << "a line that fits shows no ellipsis and loses nothing";
}

TEST(Manifest, TwoManifestsOfTheSameSecondKeepBothFiles)
{
    LabelFixture fixture;
    auto o = ordineDiProva(83, 1);
    std::vector<TBeanSpedizione*> ordini{o.get()};
    TCvDbBeananagrafica_mittente ritiro;
    ASSERT_TRUE(verificaStessoRitiro(ordini, ritiro));
    const QString cartella = fixture.path(QStringLiteral("manifest"));
    QDir().mkpath(cartella);
    // The names carry the second: tried until both fall in the same one.
    for (int tentativo = 0; tentativo < 5; ++tentativo) {
        const QString primo = nomeFileManifest(cartella, ordini);
        // Each name is taken after the previous file exists, so the second call gets the suffix _2
        // and the third _3.
        ASSERT_TRUE(generaManifestPerSpedizione(ordini, ritiro, primo).isOk);
        const QString secondo = nomeFileManifest(cartella, ordini);
        ASSERT_TRUE(generaManifestPerCollo(ordini, ritiro, secondo).isOk);
        const QString terzo = nomeFileManifest(cartella, ordini);
        if (primo.left(primo.size() - 4) != terzo.left(primo.size() - 4))
            continue;
        EXPECT_TRUE(primo.endsWith(QStringLiteral("_manifest_LDV83.pdf"))) << primo.toStdString();
        EXPECT_EQ(secondo.toStdString(), (primo.chopped(4) + QStringLiteral("_2.pdf")).toStdString());
        EXPECT_EQ(terzo.toStdString(), (primo.chopped(4) + QStringLiteral("_3.pdf")).toStdString());
        // One manifest is per shipment and the other per parcel, so differing bytes show that the
        // second file did not overwrite the first.
        EXPECT_NE(leggi(primo), leggi(secondo)) << "both manifests kept";
        return;
    }
    FAIL() << "never three names within one second";
}

TEST(ScritturaFallita, NoCutFileAndTheSystemsReason)
{
    LabelFixture fixture;
    auto o = ordineDiProva(84, 2);
    std::vector<TBeanSpedizione*> ordini{o.get()};
    TCvDbBeananagrafica_mittente ritiro;
    ASSERT_TRUE(verificaStessoRitiro(ordini, ritiro));
    const QString etichette = fixture.path(QStringLiteral("etichette"));
    QDir().mkpath(etichette);
    // The expected reason is the system's own text for EFBIG, and every error must end with it.
    const QString motivo = QString::fromLocal8Bit(std::strerror(EFBIG));
    const QByteArray vecchio("etichetta di ieri");

    // Each writer over a file that exists: it keeps its old bytes and nothing
    // else appears in the folder.
    struct Caso {
        const char* nome;
        QString file;
        std::function<TMxEsito()> scrivi;
        const char* prefisso;
    };
    TStampaLabelClient labels;
    const QString pdf = QDir(etichette).filePath(QStringLiteral("ldv.pdf"));
    const QString manifest = QDir(etichette).filePath(QStringLiteral("manifest.pdf"));
    // The ZPL case targets the file of order 84's first parcel in the etichette folder.
    const QString zpl = QDir(etichette).filePath(nomeFileZpl(84, QStringLiteral("SDA0000841")));
    const Caso casi[] = {
        {"A4_4", pdf, [&] { return labels.generaEtichetteA4_4(ordini, pdf); }, "Impossibile salvare il file PDF"},
        {"A4_1x3", pdf, [&] { return labels.generaEtichetteA4_1x3(ordini, pdf); }, "Impossibile salvare il file PDF"},
        {"manifest", manifest, [&] { return generaManifestPerCollo(ordini, ritiro, manifest); },
         "Errore durante la stampa del manifest.\r\nImpossibile salvare il file PDF"},
        {"ZPL", zpl,
         [&] { return generaEtichetteZpl(ordini, fixture.impostazioni(TFormatoStampaEtichetta::ZPL_10x15), false); },
         "Impossibile scrivere il file"},
    };
    for (const Caso& c : casi) {
        // An older file with known bytes is put in place first, so a partial overwrite would show.
        scrivi(c.file, vecchio);
        // Hidden files are listed too, so a leftover temporary file would change the listing.
        const QStringList prima = QDir(etichette).entryList(QDir::Files | QDir::Hidden);
        TMxEsito e;
        {
            // The limit of 1024 bytes lives only in this inner block. It is lifted before the
            // checks and before the retry.
            const LimiteDimensioneFile limite(1024);
            e = c.scrivi();
        }
        EXPECT_FALSE(e.isOk) << c.nome;
        EXPECT_TRUE(e.ResError.startsWith(QLatin1String(c.prefisso))) << c.nome << ": " << e.ResError.toStdString();
        EXPECT_TRUE(e.ResError.endsWith(motivo)) << c.nome << ": " << e.ResError.toStdString();
        EXPECT_EQ(leggi(c.file), vecchio) << c.nome << ": the older file stays whole";
        EXPECT_EQ(QDir(etichette).entryList(QDir::Files | QDir::Hidden), prima) << c.nome << ": no cut or temporary file";
        // Without the limit the same call writes the whole file.
        const TMxEsito riuscito = c.scrivi();
        ASSERT_TRUE(riuscito.isOk) << c.nome << ": " << riuscito.ResError.toStdString();
        EXPECT_NE(leggi(c.file), vecchio) << c.nome;
    }
    // The PDF was last written by the 1x3 case and must open with at least one page.
    EXPECT_GE(StrumentiPdf::numeroPagine(pdf), 1) << "a complete PDF";
}

TEST(StampaZpl, APrinterThatIsAPlainFileReceivesEveryLabelOfTheBatch)
{
    LabelFixture fixture;
    auto a = ordineDiProva(85, 2);
    auto b = ordineDiProva(86, 1);
    std::vector<TBeanSpedizione*> ordini{a.get(), b.get()};
    TStampaLabelClient labels;
    const TMxEsito e =
        labels.generaEtichetteSpedizioni(ordini, fixture.impostazioni(TFormatoStampaEtichetta::ZPL_10x15), true);
    ASSERT_TRUE(e.isOk) << e.ResError.toStdString();
    const QDir cartella(fixture.path(QStringLiteral("etichette")));
    QByteArray tutte;
    // Order 85 has two parcels and 86 has one. The printer file must equal their three label files
    // joined in this order.
    for (const auto& [id, tracking] : {std::pair{85, "SDA0000851"}, {85, "SDA0000852"}, {86, "SDA0000861"}})
        tutte += leggi(cartella.filePath(nomeFileZpl(id, QLatin1String(tracking))));
    EXPECT_EQ(leggi(fixture.path(QStringLiteral("stampante.zpl"))), tutte) << "every label, in order, once";

    // A second batch is a new job: the printer file holds that batch alone.
    std::vector<TBeanSpedizione*> solo{b.get()};
    // The second batch replaces the printer file instead of adding to it.
    ASSERT_TRUE(
        labels.generaEtichetteSpedizioni(solo, fixture.impostazioni(TFormatoStampaEtichetta::ZPL_10x15), true).isOk);
    EXPECT_EQ(leggi(fixture.path(QStringLiteral("stampante.zpl"))), leggi(cartella.filePath(nomeFileZpl(86, QStringLiteral("SDA0000861")))));
}

TEST(LettereFuoriWinAnsi, LabelsAndManifestsPrintThemAsTheDataHasThem)
{
    LabelFixture fixture;
    // The name holds letters that WinAnsi cannot encode, so the PDF must embed a font that has
    // them.
    const QString nome = QStringLiteral("Łódź Ørsted Sp. z o.o.");
    auto o = ordineDiProva(87, 1);
    o->cvDbBeanSpedizione.setCvDbdest_nome(nome);
    o->cvDbBeanSpedizione.setCvDbdest_citta(QStringLiteral("Łódź"));
    o->cvDbBeanSpedizione.setCvDbdest_indirizzo1(QStringLiteral("ulica Piotrkowska 12, Śródmieście"));
    std::vector<TBeanSpedizione*> ordini{o.get()};
    TCvDbBeananagrafica_mittente ritiro;
    ASSERT_TRUE(verificaStessoRitiro(ordini, ritiro));
    // pdffonts lists the fonts that a PDF uses and embeds, and its output is searched for the font
    // name.
    auto fontDi = [](const QString& pdf) {
        return QString::fromUtf8(StrumentiPdf::esegui(QStringLiteral("pdffonts"), {pdf}).uscita);
    };
    // The words of page 1 are read, one entry per extracted word.
    auto parole = [](const QString& pdf) {
        QStringList out;
        for (const auto& p : StrumentiPdf::parole(pdf, 1))
            out << p.testo;
        return out;
    };

    TStampaLabelClient labels;
    const QString a4 = fixture.path(QStringLiteral("a4.pdf"));
    const QString a4x3 = fixture.path(QStringLiteral("a4x3.pdf"));
    const QString manifest = fixture.path(QStringLiteral("manifest.pdf"));
    const struct {
        const char* nome;
        QString pdf;
        std::function<TMxEsito()> genera;
    } casi[] = {
        {"A4_4", a4, [&] { return labels.generaEtichetteA4_4(ordini, a4); }},
        {"A4_1x3", a4x3, [&] { return labels.generaEtichetteA4_1x3(ordini, a4x3); }},
        {"manifest", manifest, [&] { return generaManifestPerSpedizione(ordini, ritiro, manifest); }},
    };
    for (const auto& c : casi) {
        const TMxEsito e = c.genera();
        ASSERT_TRUE(e.isOk) << c.nome << ": " << e.ResError.toStdString();
        const QStringList lette = parole(c.pdf);
        for (const char* attesa : {"Łódź", "Ørsted", "Śródmieście"})
            EXPECT_TRUE(lette.contains(QString::fromUtf8(attesa))) << c.nome << ": " << attesa << " in "
                                                                   << lette.join(u' ').toStdString();
        // A '?' anywhere would be a letter that was replaced instead of printed.
        EXPECT_FALSE(lette.join(u' ').contains(u'?')) << c.nome;
        EXPECT_TRUE(StrumentiPdf::testo(c.pdf).simplified().contains(nome)) << c.nome;
        // DejaVuSans must appear among the PDF's fonts for every layout, label or manifest.
        EXPECT_TRUE(fontDi(c.pdf).contains(QLatin1String("DejaVuSans"))) << c.nome << ": the font travels with the file";
    }

    // Text that WinAnsi encodes keeps the standard fonts alone.
    auto italiano = ordineDiProva(88, 1);
    // Every character of this name is in WinAnsi: accents, en dash, guillemets and the euro sign.
    // DejaVu must therefore be absent, while the text still reads back exactly.
    italiano->cvDbBeanSpedizione.setCvDbdest_nome(QStringLiteral("Società Cooperativa Perché Sì – «Caffè» €"));
    std::vector<TBeanSpedizione*> soloItaliano{italiano.get()};
    const QString pdf = fixture.path(QStringLiteral("italiano.pdf"));
    ASSERT_TRUE(labels.generaEtichetteA4_4(soloItaliano, pdf).isOk);
    EXPECT_FALSE(fontDi(pdf).contains(QLatin1String("DejaVu"))) << fontDi(pdf).toStdString();
    EXPECT_TRUE(StrumentiPdf::testo(pdf).contains(QStringLiteral("Società Cooperativa Perché Sì – «Caffè» €")));
}
