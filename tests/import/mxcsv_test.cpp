// The CSV reader: splitting by the quoting rules, line ends, separator
// detection and the Windows-1252 decoding of the shop files.

#include "import/mxcsv.h"
#include "support/nomicasi.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

// One row of the split table: a display name, the raw line, the quote character (a null QChar
// meaning no quoting) and the fields expected.
struct CasoRiga {
    const char* nome;
    const char* riga;
    QChar quote;
    QStringList attesi;
};

// Each CasoRiga runs as a separate test, named by NomeDelCaso from the case.
class DividiRiga : public ::testing::TestWithParam<CasoRiga> {};

TEST_P(DividiRiga, Fields)
{
    const CasoRiga& c = GetParam();
    // The delimiter is always ';' here; only the quote character varies between cases.
    EXPECT_EQ(TMxCsvParser::dividiRiga(QString::fromUtf8(c.riga), QLatin1Char(';'), c.quote), c.attesi) << c.nome;
}

const QChar kApice = QLatin1Char('\'');
const QChar kVirgolette = QLatin1Char('"');

// Example: "A;'B;C';;'x''y'" with apostrophe quoting keeps the delimiter inside 'B;C', gives an
// empty field for ";;" and turns the doubled '' into one apostrophe.
INSTANTIATE_TEST_SUITE_P(
    Regole, DividiRiga,
    ::testing::Values(
        CasoRiga{"quoted with delimiter, empty and doubled quote", "A;'B;C';;'x''y'", kApice,
                 {"A", "B;C", "", "x'y"}},
        CasoRiga{"delimiter at the end adds an empty field", "1;2;", kApice, {"1", "2", ""}},
        CasoRiga{"delimiter at the start", ";1", kApice, {"", "1"}},
        CasoRiga{"text after the closing quote is a field", "'ab'cd;e", kApice, {"ab", "cd", "e"}},
        CasoRiga{"unclosed quote runs to the end", "a;\"b;c", kVirgolette, {"a", "b;c"}},
        CasoRiga{"blanks kept", " a ; b ", kVirgolette, {" a ", " b "}},
        CasoRiga{"quote inside an unquoted field", "ab\"c;d", kVirgolette, {"ab\"c", "d"}},
        CasoRiga{"no quoting: quotes are plain characters", "\"a;b\";c", QChar(), {"\"a", "b\"", "c"}},
        CasoRiga{"no quoting: trailing separator", "a;", QChar(), {"a", ""}},
        CasoRiga{"only delimiters", ";;", kVirgolette, {"", "", ""}}),
    NomeDelCaso());

// Calls Next until it returns false, collecting each raw Line and, when valori is given, the split
// Values of the same record.
QStringList leggiTutto(TMxCsvParser& p, QList<QStringList>* valori = nullptr)
{
    QStringList righe;
    while (p.Next()) {
        righe << p.Line();
        if (valori)
            valori->append(p.Values);
    }
    return righe;
}

} // namespace

TEST(MxCsv, LineEndsAndEmptyLines)
{
    // CR LF at the end yields no extra record; an empty line inside yields one without values.
    TMxCsvParser p(QStringLiteral(";"), QByteArray("a;b\r\n\r\nc;d\r\n"), QStringLiteral("\""));
    QList<QStringList> valori;
    // The empty middle line is a record with Line "" and an empty Values list, while the final CR
    // LF does not start a fourth record.
    EXPECT_EQ(leggiTutto(p, &valori), (QStringList{"a;b", "", "c;d"}));
    EXPECT_EQ(valori, (QList<QStringList>{{"a", "b"}, {}, {"c", "d"}}));
    // Once the input is exhausted, Next keeps returning false.
    EXPECT_FALSE(p.Next());

    TMxCsvParser lf(QStringLiteral(";"), QByteArray("x\ny\n\n"), QStringLiteral("\""));
    // An empty line that is the last one produces no record, unlike the empty line inside the
    // first input.
    EXPECT_EQ(leggiTutto(lf), (QStringList{"x", "y"})) << "an empty last line gives false";

    TMxCsvParser ultima(QStringLiteral(";"), QByteArray("x\nsenza fine"), QString());
    // A last line without a line end is still a record; an empty quote string means no quoting.
    EXPECT_EQ(leggiTutto(ultima), (QStringList{"x", "senza fine"}));
}

TEST(MxCsv, QuotedLineBreaksStayInTheirField)
{
    // LF and CR LF inside quotes belong to the field (as LF); the record spans
    // the lines and the next record starts after them.
    TMxCsvParser p(QStringLiteral(";"), QByteArray("\"Citofono 12\r\nScala B\";c\r\nd;\"x\n\ny\"\r\ne;f\r\n"),
                   QStringLiteral("\""));
    QList<QStringList> valori;
    QList<QPair<qint64, qint64>> righe;
    while (p.Next()) {
        valori.append(p.Values);
        righe.append({p.RigaInizio(), p.RigaFine()});
        EXPECT_FALSE(p.VirgoletteNonChiuse());
    }
    EXPECT_EQ(valori, (QList<QStringList>{{"Citofono 12\nScala B", "c"}, {"d", "x\n\ny"}, {"e", "f"}}));
    EXPECT_EQ(righe, (QList<QPair<qint64, qint64>>{{1, 2}, {3, 5}, {6, 6}}));

    // A quote never closed runs to the end of the file, and says so.
    TMxCsvParser aperto(QStringLiteral(";"), QByteArray("a;b\n1;\"aperto\n2;3\n"), QStringLiteral("\""));
    ASSERT_TRUE(aperto.Next());
    EXPECT_FALSE(aperto.VirgoletteNonChiuse());
    ASSERT_TRUE(aperto.Next());
    EXPECT_TRUE(aperto.VirgoletteNonChiuse());
    EXPECT_EQ(aperto.RigaInizio(), 2);
    EXPECT_EQ(aperto.Values, (QStringList{"1", "aperto\n2;3"}));
    EXPECT_FALSE(aperto.Next());

    // Without a quote character a line is a record.
    TMxCsvParser senza(QStringLiteral(";"), QByteArray("\"a\nb\";c\n"), QString());
    QList<QStringList> piatti;
    leggiTutto(senza, &piatti);
    // Without a quote character the line break splits the quoted text, giving two records.
    EXPECT_EQ(piatti, (QList<QStringList>{{"\"a"}, {"b\"", "c"}}));
}

TEST(MxCsv, TextAfterAClosingQuoteIsFlagged)
{
    TMxCsvParser p(QStringLiteral(";"), QByteArray("\"Mario\"Rossi;x\n\"Mario Rossi\";x\n\"a\"\"b\";x\n"),
                   QStringLiteral("\""));
    ASSERT_TRUE(p.Next());
    // The closing quote ends "Mario" and the following text becomes its own field, as in the split
    // table; TestoDopoVirgolette only reports it.
    EXPECT_EQ(p.Values, (QStringList{"Mario", "Rossi", "x"})) << "the rule of the reader stays";
    EXPECT_TRUE(p.TestoDopoVirgolette());
    ASSERT_TRUE(p.Next());
    EXPECT_FALSE(p.TestoDopoVirgolette());
    ASSERT_TRUE(p.Next());
    EXPECT_EQ(p.Values, (QStringList{"a\"b", "x"}));
    // A doubled quote inside a quoted field is an escaped quote, not text after a closing one.
    EXPECT_FALSE(p.TestoDopoVirgolette());
}

TEST(MxCsv, EncodingDetectedFromTheWholeFile)
{
    const struct {
        const char* nome;
        QByteArray bytes;
        TMxCsvParser::Codifica attesa;
        QString primo;
        bool erroreCodifica;
    } casi[] = {
        {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" "Niccol\xC3\xB2;Perch\xC3\xA9\n", TMxCsvParser::Codifica::Utf8,
         QStringLiteral("Niccolò"), false},
        {"UTF-8 without a mark", "a;b\nNiccol\xC3\xB2;Perch\xC3\xA9\n", TMxCsvParser::Codifica::Utf8, QStringLiteral("a"), false},
        {"Windows-1252", "Forl\xEC;Citt\xE0 \x80\n", TMxCsvParser::Codifica::Windows1252, QStringLiteral("Forlì"), false},
        {"Windows-1252 that starts like UTF-8", "\xC3\xA0 ok;\xE0\n", TMxCsvParser::Codifica::Windows1252,
         QStringLiteral("Ã\u00A0 ok"), false},
        {"ASCII only", "a;b\n", TMxCsvParser::Codifica::Windows1252, QStringLiteral("a"), false},
        {"a mark, then bytes that are not UTF-8", "\xEF\xBB\xBF" "Forl\xEC;x\n", TMxCsvParser::Codifica::Utf8,
         QStringLiteral("Forl\uFFFD"), true},
        {"a sequence cut at the end of the file", "Perch\xC3", TMxCsvParser::Codifica::Windows1252,
         QStringLiteral("PerchÃ"), false},
    };
    // A sequence cut at the end of the file counts as invalid UTF-8, so the file falls back to
    // Windows-1252.
    for (const auto& c : casi) {
        TMxCsvParser p(QStringLiteral(";"), c.bytes, QStringLiteral("\""), TMxCsvParser::Codifica::Automatica);
        EXPECT_EQ(p.codifica(), c.attesa) << c.nome;
        ASSERT_TRUE(p.Next()) << c.nome;
        EXPECT_EQ(p.Values.value(0), c.primo) << c.nome;
        EXPECT_EQ(p.ErroreCodifica(), c.erroreCodifica) << c.nome;
    }
    // Detection looks at the whole file: the first line is plain ASCII, yet the second decodes as
    // UTF-8.
    TMxCsvParser utf8(QStringLiteral(";"), QByteArray("a;b\nNiccol\xC3\xB2;Perch\xC3\xA9\n"), QStringLiteral("\""),
                      TMxCsvParser::Codifica::Automatica);
    ASSERT_TRUE(utf8.Next() && utf8.Next());
    EXPECT_EQ(utf8.Values, (QStringList{QStringLiteral("Niccolò"), QStringLiteral("Perché")}));
}

TEST(MxCsv, OverlongLineIsCutAndFlaggedAndReadingGoesOn)
{
    QByteArray bytes = "a;b\n\"";
    // A quoted field five times the record limit; the test only bounds Line at four times the
    // limit plus one.
    bytes += QByteArray(TMxCsvParser::kMaxCaratteriRecord * 5, 'x');
    bytes += "\";z\nc;d\n";
    TMxCsvParser p(QStringLiteral(";"), bytes, QStringLiteral("\""));
    ASSERT_TRUE(p.Next());
    EXPECT_FALSE(p.RecordTroppoLungo());
    ASSERT_TRUE(p.Next());
    EXPECT_TRUE(p.RecordTroppoLungo());
    EXPECT_LE(p.Line().size(), TMxCsvParser::kMaxCaratteriRecord * 4 + 1);
    ASSERT_TRUE(p.Next());
    EXPECT_FALSE(p.RecordTroppoLungo());
    EXPECT_EQ(p.Values, (QStringList{"c", "d"}));
    EXPECT_EQ(p.RigaInizio(), 3);
}

TEST(MxCsv, SeparatorDetectedFromTheFirstLine)
{
    const struct {
        QByteArray testo;
        QChar atteso;
    } casi[] = {
        {"a\tb|c;d\n1\t2\n", QLatin1Char('\t')},
        {"a|b;c\n", QLatin1Char('|')},
        {"a,b;c\n", QLatin1Char(';')},
        {"", QLatin1Char(';')},
    };
    for (const auto& c : casi) {
        // A two-blank separator makes the parser detect one from the first line: with one each of
        // tab, pipe and semicolon the tab wins, the pipe beats the semicolon, the comma is never
        // chosen, and empty input gives ';'.
        TMxCsvParser p(QStringLiteral("  "), c.testo, QString());
        EXPECT_EQ(p.separatore(), c.atteso) << c.testo.constData();
        // Reading starts again from the first line.
        if (!c.testo.isEmpty()) {
            // After detection Next still starts from the first line, and each input splits into
            // two fields on the chosen separator.
            ASSERT_TRUE(p.Next());
            EXPECT_EQ(p.Values.size(), 2) << c.testo.constData();
        }
    }
    // An explicit tab is used as given even though the line also contains ';'.
    TMxCsvParser tab(QStringLiteral("\t"), QByteArray("a;b\tc\n"), QString());
    EXPECT_EQ(tab.separatore(), QLatin1Char('\t'));
}

TEST(MxCsv, FirstRewindsAndCloseEnds)
{
    TMxCsvParser p(QStringLiteral(";"), QByteArray("1;2\n3;4\n"), QString());
    ASSERT_TRUE(p.Next());
    ASSERT_TRUE(p.Next());
    EXPECT_EQ(p.Values, (QStringList{"3", "4"}));
    // First rewinds to the start of the input, so the next record is again the first one.
    ASSERT_TRUE(p.First());
    ASSERT_TRUE(p.Next());
    EXPECT_EQ(p.Values, (QStringList{"1", "2"}));
    EXPECT_TRUE(p.Close());
    EXPECT_FALSE(p.Next());
    // Close returns true only the first time; after it, Next returns false.
    EXPECT_FALSE(p.Close());
}

TEST(MxCsv, FilesAreWindows1252AndMissingFilesRaise)
{
    QTemporaryDir dir;
    const QString nome = dir.filePath(QStringLiteral("ordini.csv"));
    QFile f(nome);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // "Città;Forlì €" in Windows-1252, then a UTF-8 byte-order mark kept as characters.
    f.write("Citt\xE0;Forl\xEC \x80\r\n\xEF\xBB\xBFx\r\n");
    f.close();
    // Opened by path with an empty separator string, the file still splits on ';' and decodes as
    // Windows-1252, so E0, EC and 80 give à, ì and €.
    TMxCsvParser p(QString(), nome, QStringLiteral("\""));
    ASSERT_TRUE(p.Next());
    EXPECT_EQ(p.Values, (QStringList{QStringLiteral("Città"), QStringLiteral("Forlì €")}));
    ASSERT_TRUE(p.Next());
    EXPECT_EQ(p.Values.front(), QStringLiteral("ï»¿x"));
    p.Close();

    // A missing file throws CvlIoError from the constructor itself.
    EXPECT_THROW(TMxCsvParser(QStringLiteral(";"), dir.filePath(QStringLiteral("manca.csv")), QString()), CvlIoError);
}
