// The CSV reader: splitting by the quoting rules, line ends, separator
// detection and the Windows-1252 decoding of the shop files.

#include "import/mxcsv.h"
#include "support/nomicasi.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

struct CasoRiga {
    const char* nome;
    const char* riga;
    QChar quote;
    QStringList attesi;
};

class DividiRiga : public ::testing::TestWithParam<CasoRiga> {};

TEST_P(DividiRiga, Fields)
{
    const CasoRiga& c = GetParam();
    EXPECT_EQ(TMxCsvParser::dividiRiga(QString::fromUtf8(c.riga), QLatin1Char(';'), c.quote), c.attesi) << c.nome;
}

const QChar kApice = QLatin1Char('\'');
const QChar kVirgolette = QLatin1Char('"');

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
    EXPECT_EQ(leggiTutto(p, &valori), (QStringList{"a;b", "", "c;d"}));
    EXPECT_EQ(valori, (QList<QStringList>{{"a", "b"}, {}, {"c", "d"}}));
    EXPECT_FALSE(p.Next());

    TMxCsvParser lf(QStringLiteral(";"), QByteArray("x\ny\n\n"), QStringLiteral("\""));
    EXPECT_EQ(leggiTutto(lf), (QStringList{"x", "y"})) << "an empty last line gives false";

    TMxCsvParser ultima(QStringLiteral(";"), QByteArray("x\nsenza fine"), QString());
    EXPECT_EQ(leggiTutto(ultima), (QStringList{"x", "senza fine"}));
}

TEST(MxCsv, QuotedLineBreakIsTwoRecords)
{
    TMxCsvParser p(QStringLiteral(";"), QByteArray("\"a\nb\";c\n"), QStringLiteral("\""));
    QList<QStringList> valori;
    leggiTutto(p, &valori);
    EXPECT_EQ(valori, (QList<QStringList>{{"a"}, {"b\"", "c"}}));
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
        TMxCsvParser p(QStringLiteral("  "), c.testo, QString());
        EXPECT_EQ(p.separatore(), c.atteso) << c.testo.constData();
        // Reading starts again from the first line.
        if (!c.testo.isEmpty()) {
            ASSERT_TRUE(p.Next());
            EXPECT_EQ(p.Values.size(), 2) << c.testo.constData();
        }
    }
    TMxCsvParser tab(QStringLiteral("\t"), QByteArray("a;b\tc\n"), QString());
    EXPECT_EQ(tab.separatore(), QLatin1Char('\t'));
}

TEST(MxCsv, FirstRewindsAndCloseEnds)
{
    TMxCsvParser p(QStringLiteral(";"), QByteArray("1;2\n3;4\n"), QString());
    ASSERT_TRUE(p.Next());
    ASSERT_TRUE(p.Next());
    EXPECT_EQ(p.Values, (QStringList{"3", "4"}));
    ASSERT_TRUE(p.First());
    ASSERT_TRUE(p.Next());
    EXPECT_EQ(p.Values, (QStringList{"1", "2"}));
    EXPECT_TRUE(p.Close());
    EXPECT_FALSE(p.Next());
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
    TMxCsvParser p(QString(), nome, QStringLiteral("\""));
    ASSERT_TRUE(p.Next());
    EXPECT_EQ(p.Values, (QStringList{QStringLiteral("Città"), QStringLiteral("Forlì €")}));
    ASSERT_TRUE(p.Next());
    EXPECT_EQ(p.Values.front(), QStringLiteral("ï»¿x"));
    p.Close();

    EXPECT_THROW(TMxCsvParser(QStringLiteral(";"), dir.filePath(QStringLiteral("manca.csv")), QString()), CvlIoError);
}
