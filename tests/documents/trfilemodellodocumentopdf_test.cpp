/*
 * Tests TTrFileModelloDocumentoPdf, which reads tab-separated template rows from text or from a
 * file into righeList and writes them back out. Numeric columns are converted with a comma as the
 * decimal separator, and text that does not parse becomes zero. Quoted fields may hold doubled
 * quotes and tabs. Rows may end in LF, CR LF or a bare CR. A file's encoding is chosen by its byte
 * order mark, with a single-byte fallback. A missing file throws TMxErroreFile, and saved output
 * reloads to the same rows.
 */
#include "documents/trfilemodellodocumentopdf.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Every call writes to the same modello.txt, so each case in a loop overwrites the previous one;
// EXPECT_TRUE is used because gtest's ASSERT macros need a void function.
QString scrivi(const QTemporaryDir& dir, const QByteArray& bytes)
{
    const QString nome = dir.filePath("modello.txt");
    QFile f(nome);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return nome;
}

} // namespace

TEST(TrFileModelloTest, ColumnsQuotesAndNumbers)
{
    TTrFileModelloDocumentoPdf file;
    // Six rows: the header, a T row with one field beyond the last column, an empty line, an L row
    // ended by CR LF, a DM row ended by a bare CR, and a B row whose quote never closes.
    file.LoadFromText(QStringLiteral(
        "Tipo Campo\tCodice Campo\tx\ty\n"
        "T\tcodice\t1,5\t2.5\t-3\t1e2\t\"Via \"\"Roma\"\"\tnumero 1\"x\tc\t9,75\t5\tV\t#FF0000\t12\textra\n"
        "\n"
        "L\t\t  7,25  \r\n"
        "DM\r"
        "B\t\"non chiusa\tancora"));
    ASSERT_EQ(file.righeList.size(), 6u);
    // The header line is not skipped; it becomes an ordinary row.
    EXPECT_EQ(file.righeList[0]->c000_TipoCampo, "Tipo Campo");
    const auto& t = *file.righeList[1];
    EXPECT_EQ(t.c001_CodiceCampo, "codice");
    EXPECT_EQ(t.c002_x, "1,5");
    EXPECT_DOUBLE_EQ(t.c002_x_asDouble, 1.5);
    EXPECT_EQ(t.c003_y, "2.5");
    EXPECT_DOUBLE_EQ(t.c003_y_asDouble, 0); // a point is not the decimal separator
    EXPECT_DOUBLE_EQ(t.c004_dx_asDouble, -3);
    // 1e2 reads as 100, so exponent notation is accepted even though "2.5" is not.
    EXPECT_DOUBLE_EQ(t.c005_dy_asDouble, 100);
    // Doubled quotes collapse to one, the quoted tab stays in the field, and the x after the
    // closing quote is dropped.
    EXPECT_EQ(t.c006_testo, "Via \"Roma\"\tnumero 1");
    EXPECT_EQ(t.c007_allineamento, "c");
    EXPECT_DOUBLE_EQ(t.c008_size_asDouble, 9.75);
    EXPECT_EQ(t.c009_font_asInteger, 5);
    EXPECT_EQ(t.c010_orientamento, "V");
    EXPECT_EQ(t.c011_colore, "#FF0000");
    EXPECT_EQ(t.c012_symbolSize_asInteger, 12);
    EXPECT_TRUE(file.righeList[2]->c000_TipoCampo.isEmpty());
    // "  7,25  " is trimmed before conversion, and the columns the row never reaches stay empty.
    EXPECT_DOUBLE_EQ(file.righeList[3]->c002_x_asDouble, 7.25);
    EXPECT_TRUE(file.righeList[3]->c011_colore.isEmpty());
    EXPECT_EQ(file.righeList[4]->c000_TipoCampo, "DM");
    // An unclosed quote runs to the end of the input and keeps the tab it contains.
    EXPECT_EQ(file.righeList[5]->c001_CodiceCampo, "non chiusa\tancora");
}

TEST(TrFileModelloTest, NumbersThatDoNotParseReadAsZero)
{
    struct Caso {
        QString testo;
        double atteso;
    } casi[] = {
        {"12", 12}, {"0,001", 0.001}, {"-0,5", -0.5}, {"1.000,5", 0}, {"abc", 0}, {"", 0},
        {"1e400", 0}, {"nan", 0}, {"inf", 0}, {"1,2,3", 0}, {" 4,5 ", 4.5}, {"0x10", 0},
    };
    // "1.000,5" gives 0 because a point is not accepted as a group separator, and 1e400 overflows
    // a double, so it too reads as 0.
    for (const Caso& c : casi)
        EXPECT_DOUBLE_EQ(TTrFileModelloDocumentoPdf::numeroConVirgola(c.testo), c.atteso) << c.testo.toStdString();
    // A value too large for intero, or one with a decimal part, reads as 0 rather than being
    // truncated.
    EXPECT_EQ(TTrFileModelloDocumentoPdf::intero("99999999999"), 0);
    EXPECT_EQ(TTrFileModelloDocumentoPdf::intero("-7"), -7);
    EXPECT_EQ(TTrFileModelloDocumentoPdf::intero("3,5"), 0);
}

TEST(TrFileModelloTest, EncodingsByByteOrderMark)
{
    QTemporaryDir dir;
    const QString riga = QString::fromUtf8("T\t\t1\t1\t1\t1\tPerché è così");
    QStringEncoder le(QStringConverter::Utf16LE);
    QStringEncoder be(QStringConverter::Utf16BE);
    struct Caso {
        const char* nome;
        QByteArray bytes;
    } casi[] = {
        {"UTF-8 con BOM", "\xEF\xBB\xBF" + riga.toUtf8()},
        {"UTF-8 senza BOM", riga.toUtf8()},
        {"UTF-16LE", QByteArray("\xFF\xFE") + QByteArray(le.encode(riga))},
        {"UTF-16BE", QByteArray("\xFE\xFF") + QByteArray(be.encode(riga))},
        {"ANSI", QByteArray("T\t\t1\t1\t1\t1\tPerch\xE9 \xE8 cos\xEC")},
    };
    // The BOM picks UTF-8, UTF-16LE or UTF-16BE. Without one, valid UTF-8 is read as UTF-8, and
    // the ANSI bytes, which are invalid UTF-8, fall back to the single-byte code page.
    for (const Caso& c : casi) {
        TTrFileModelloDocumentoPdf file;
        file.LoadFromFile(scrivi(dir, c.bytes));
        ASSERT_EQ(file.righeList.size(), 1u) << c.nome;
        EXPECT_EQ(file.righeList[0]->c006_testo, QString::fromUtf8("Perché è così")) << c.nome;
        // nomeFileImportato records the path that was passed to LoadFromFile.
        EXPECT_EQ(file.nomeFileImportato, dir.filePath("modello.txt"));
    }
}

TEST(TrFileModelloTest, MissingFileRaises)
{
    TTrFileModelloDocumentoPdf file;
    EXPECT_THROW(file.LoadFromFile("/non/esiste/modello.txt"), TMxErroreFile);
}

TEST(TrFileModelloTest, SavesTabSeparatedRows)
{
    QTemporaryDir dir;
    TTrFileModelloDocumentoPdf file;
    // Three rows: a T row whose quoted testo holds a tab, an empty row, and an L row with no final
    // newline.
    file.LoadFromText(QStringLiteral("T\tc\t1\t2\t3\t4\t\"a\tb\"\n\nL"));
    const QStringList tsv = file.SaveToStringList_TSV();
    ASSERT_EQ(tsv.size(), 4);
    // SaveToStringList_TSV puts a fixed header of 13 column names first, including the two
    // trailing spaces after "Symbol size".
    EXPECT_EQ(tsv[0], "Tipo Campo\tCodice Campo\tx\ty\tdx\tdy\ttesto\tallineamento\tsize\tfont\torientamento\t"
                      "colore\tSymbol size  ");
    // The tab inside testo is written as a space, so each row keeps exactly 12 separators.
    EXPECT_EQ(tsv[1], "T\tc\t1\t2\t3\t4\ta b\t\t\t\t\t\t");
    EXPECT_EQ(tsv[2], QString(12, u'\t'));
    // SaveToStringList is the TSV form without its header row.
    EXPECT_EQ(file.SaveToStringList(), tsv.mid(1));
    const QString nome = dir.filePath("salvato.txt");
    ASSERT_TRUE(file.SaveToFile(nome));
    TTrFileModelloDocumentoPdf riletto;
    riletto.LoadFromFile(nome);
    // Saving and reloading gives back the same rows as the in-memory document.
    EXPECT_EQ(riletto.SaveToStringList(), file.SaveToStringList());
}
