/*
 * Tests the two first-line splitters and the text fitter, first against a fake width of 10 per
 * character and then against the PDF library's real widths. The word-aware splitter is always
 * checked beside the per-character one, case by case, and its result must never be past the
 * per-character one. A last test switches the library off through TMxPdf's simulation switch. It
 * then reads the log file to check that each fallback was logged, and it restores the switch
 * before checking.
 */
#include "documents/adattatestopdf.h"

#include "documents/mxpdf.h"
#include "foundation/cvllogger.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Every character 10 units wide.
bool dieci(QStringView testo, double& w, QString&)
{
    // Width is 10 per UTF-16 unit, so "abc" measures 30, and the call always succeeds, leaving the
    // error text untouched.
    w = 10.0 * testo.size();
    return true;
}

} // namespace

TEST(AdattaTestoTest, FirstLineWithEvenWidths)
{
    // carattere is the expected result of the per-character split and parola the expected result
    // of the word-aware split, for the same text and limit.
    struct Caso {
        QString testo;
        double limite;
        int carattere, parola;
    } casi[] = {
        {"abcdefghijkl", 100, 11, 11},
        {"abcdefghijkl", 120, 12, 12},
        {"abcdefghijkl", 500, 12, 12},
        {"abcdefghijkl", 0, 1, 1},
        {"abc defghijkl", 60, 7, 4},
        {"abcdefghijkl", 60, 7, 7},
        {"abc def", 70, 7, 7},        // fits: its length, no blank search
        {"abcdef ghi", 60, 7, 7},     // the overflowing character is the blank itself
        {" abcdefgh", 30, 4, 1},
        {"", 0, 0, 0},
        {"", 50, 0, 0},
    };
    // Traced with widths of 10: for "abcdefghijkl" at 100, ten characters measure exactly 100 and
    // the eleventh overflows, so 11 is expected. The result counts up to and including the
    // overflowing character, and a limit of 0 still gives 1. For "abc defghijkl" at 60 the word
    // split backs up to 4, just after the blank.
    for (const Caso& c : casi) {
        EXPECT_EQ(calcolaLunghezzaPrimaRiga(c.testo, c.limite, dieci), c.carattere)
            << c.testo.toStdString() << " " << c.limite;
        EXPECT_EQ(calcolaLunghezzaPrimaRigaAParola(c.testo, c.limite, dieci), c.parola)
            << c.testo.toStdString() << " " << c.limite;
    }
}

TEST(AdattaTestoTest, PdfWidthsMatchTheLibrary)
{
    // ASSERT stops the test here if the library could not be loaded, since every width below comes
    // from it.
    auto qp = TMxPdf::CreateAndLoadDLL();
    ASSERT_TRUE(qp);
    // The list covers the empty string, accented letters and the euro sign, so non-ASCII widths
    // must agree with the library too.
    const QString testi[] = {"", "Hello", "Mario Rossi S.r.l.", QString::fromUtf8("Forlì-Cesena è più €"), "WWWWW"};
    for (const QString& t : testi)
        EXPECT_DOUBLE_EQ(larghezzaTesto(t), qp->GetTextWidth(t)) << t.toStdString();
    // "Hello" is 27.336 points wide: the limit falls inside the "o".
    EXPECT_EQ(calcolaLunghezzaPrimaRiga("Hello", 27.3), 5);
    // A limit equal to the whole width still counts all five characters, the same as a limit that
    // falls inside the last one.
    EXPECT_EQ(calcolaLunghezzaPrimaRiga("Hello", 27.336), 5);
    EXPECT_EQ(adattaTestoALarghezza("Hello", 27.336), "Hello");
    // The overflowing character is kept, so "He" comes back even though it is wider than 15, and a
    // zero limit keeps one character.
    EXPECT_EQ(adattaTestoALarghezza("Hello", 15), "He"); // "He" = 15.336 > 15
    EXPECT_EQ(adattaTestoALarghezza("Hello", 0), "H");
    const QString lungo = "Spedizioni Corvane di Mario Rossi e figli";
    // n is the shortest prefix that is wider than 100, which the next two checks confirm from both
    // sides.
    const int n = calcolaLunghezzaPrimaRiga(lungo, 100);
    EXPECT_GT(larghezzaTesto(lungo.left(n)), 100);
    EXPECT_LE(larghezzaTesto(lungo.left(n - 1)), 100);
    // The word split ends just after a blank and never past the per-character split.
    const int p = calcolaLunghezzaPrimaRigaAParola(lungo, 100);
    EXPECT_EQ(lungo[p - 1], u' ');
    EXPECT_LE(p, n);
}

TEST(AdattaTestoTest, WithoutTheLibraryErrorsAreLogged)
{
    // The log goes into the temporary directory so that its text can be read back after logging
    // ends.
    QTemporaryDir dir;
    const QString log = dir.filePath("cv_client.log");
    CvlLogger::LogStart(QString(), log, dir.filePath("err.log"));
    // While the library is off, widths are 0 and the splitters fall back to the whole text, 6 and
    // 7 here, so the fitter returns its input unchanged.
    TMxPdf::SimulaLibreriaNonDisponibile(true);
    EXPECT_EQ(larghezzaTesto("abc"), 0);
    EXPECT_EQ(calcolaLunghezzaPrimaRiga("abcdef", 1), 6);
    EXPECT_EQ(calcolaLunghezzaPrimaRigaAParola("ab cdef", 1), 7);
    EXPECT_EQ(adattaTestoALarghezza("abcdef", 1), "abcdef");
    // The switch is restored before any check, so later tests in the process get the library back.
    TMxPdf::SimulaLibreriaNonDisponibile(false);
    CvlLogger::LogEnd();
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString testo = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(testo.contains("Errore GetTextWidth(): [abc]  Libreria PDF non disponibile")) << testo.toStdString();
    EXPECT_TRUE(testo.contains("Errore calcolaLunghezzaPrimaRiga(): [abcdef]  Libreria PDF non disponibile"));
    // The word-aware call logs under the per-character function's name, with its own text in
    // brackets.
    EXPECT_TRUE(testo.contains("Errore calcolaLunghezzaPrimaRiga(): [ab cdef]  Libreria PDF non disponibile"));
}
