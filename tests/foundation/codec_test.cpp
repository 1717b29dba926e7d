/*
 * Tests CvlStream's little-endian numbers and length-prefixed UTF-8 strings, whose malformed
 * counts raise CvlDecodeError. Also covers zlib compression with base64 text wrapped in CR LF
 * lines, and a lenient base64 decoder. Decompression limits refuse bombs by their ratio and
 * oversized output by a byte limit. A large payload takes a mapped-memory path that must behave
 * like the heap path. WinAnsi maps between text and single bytes, writing '?' for characters it
 * cannot represent.
 */
#include "foundation/cvlstream.h"
#include "foundation/winansi.h"
#include "foundation/zlibbase64.h"

#include <QList>

#include <gtest/gtest.h>

#include <random>

namespace {

// Builds expected byte sequences from readable hex text.
QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

// Returns only what writeStringUtf8 puts into a fresh stream.
QByteArray written(const QString& text)
{
    CvlStream s;
    writeStringUtf8(text, s);
    return s.bytes();
}

// mt19937 with a fixed seed gives the same bytes on every run, so a failing case reproduces;
// char() keeps the low 8 bits of each draw.
QByteArray randomBytes(int n, unsigned seed)
{
    std::mt19937 rng(seed);
    QByteArray b(n, Qt::Uninitialized);
    for (auto& c : b)
        c = char(rng());
    return b;
}

} // namespace

TEST(StringItem, CountIsOfUtf8Bytes)
{
    // The count is a 4-byte little-endian integer, so an empty string is just four zero bytes.
    EXPECT_EQ(written(QString()), hex("00000000"));
    // The count is of UTF-8 bytes: "è" is one character but two bytes (c3 a8), so the count is 2.
    EXPECT_EQ(written(QStringLiteral("è")), hex("02000000c3a8"));
    const QString ascii300(300, QLatin1Char('x'));
    // Worked: 300 is 0x12C, written low byte first as 2c 01 00 00.
    EXPECT_EQ(written(ascii300), hex("2c010000") + ascii300.toLatin1());

    CvlStream s(written(QStringLiteral("perché €")));
    EXPECT_EQ(readStringUtf8(s), QStringLiteral("perché €"));
    // Reading consumes exactly the counted bytes and nothing after them.
    EXPECT_EQ(s.remaining(), 0);
}

TEST(StringItem, MalformedCountsRaiseInsteadOfReadingPastTheEnd)
{
    const QByteArray cases[] = {
        hex("ffffffff"),     // negative
        hex("05000000616263"), // longer than what is left
        hex("0000"),         // truncated count
        hex("ffffff7f00"),   // huge
    };
    for (const QByteArray& bytes : cases) {
        CvlStream s(bytes);
        EXPECT_THROW(readStringUtf8(s), CvlDecodeError) << bytes.toHex().toStdString();
    }
}

TEST(Stream, NumbersAreLittleEndianAndReadsAreChecked)
{
    CvlStream s;
    s.writeInt32(7);
    s.writeDouble(1.5);
    s.writeBool(true);
    // 1.5 as an IEEE double is 0x3FF8000000000000, which is stored low byte first; the bool takes
    // a single byte.
    EXPECT_EQ(s.bytes(), hex("07000000" "000000000000f83f" "01"));
    s.rewind();
    EXPECT_EQ(s.readInt32(), 7);
    EXPECT_EQ(s.readDouble(), 1.5);
    EXPECT_TRUE(s.readBool());
    // Reading past the end throws instead of returning zero.
    EXPECT_THROW(s.readByte(), CvlDecodeError);

    CvlStream flags(hex("02"));
    EXPECT_TRUE(flags.readBool()) << "any non-zero byte is true";
}

TEST(ZlibBase64, EmptyStreamIsTheZlibStreamOfNoData)
{
    // Even with no data the output is a complete zlib stream, with header and trailer, and it
    // decodes back to zero bytes.
    EXPECT_EQ(zlibCompress(QByteArray()), hex("78da030000000001"));
    CvlStream empty;
    EXPECT_EQ(streamToZlibBase64(empty), QStringLiteral("eNoDAAAAAAE="));
    EXPECT_EQ(zlibBase64ToStream(QStringLiteral("eNoDAAAAAAE=")).size(), 0);
}

TEST(ZlibBase64, CompressedTextStartsWithTheLevelNineHeader)
{
    const QByteArray z = zlibCompress(QByteArray("abc"));
    EXPECT_EQ(z.left(2), hex("78da"));
}

TEST(Base64Lines, LineBreaksFollowOnlyFullGroups)
{
    // Lengths are measured by splitting on LF and discarding the CR that ends every piece except
    // the last.
    struct Case {
        int bytes;
        QList<int> lineLengths; // lengths of the CR LF separated pieces
        bool endsWithCrLf;
    } cases[] = {
        {0, {0}, false},
        {56, {76}, false},
        {57, {76, 0}, true},
        {58, {76, 4}, false},
        {114, {76, 76, 0}, true},
        {115, {76, 76, 4}, false},
    };
    for (const auto& c : cases) {
        const QByteArray text = base64EncodeLines(randomBytes(c.bytes, c.bytes));
        const QList<QByteArray> pieces = text.split('\n');
        QList<int> lengths;
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            const bool last = i + 1 == pieces.size();
            // Every piece but the last ends in CR, so every break is CR LF and never a bare LF.
            EXPECT_EQ(pieces[i].endsWith('\r'), !last) << c.bytes;
            lengths.append(int(pieces[i].size() - (last ? 0 : 1)));
        }
        EXPECT_EQ(lengths, c.lineLengths) << c.bytes;
        EXPECT_EQ(text.endsWith("\r\n"), c.endsWithCrLf) << c.bytes;
    }
    // 56 is 18 groups of 3 plus 2 bytes, and the 2-byte tail encodes with a single '='.
    EXPECT_TRUE(base64EncodeLines(randomBytes(56, 1)).endsWith("=")) << "56 bytes end with one pad";
}

TEST(Base64Lines, DecodingSkipsEverythingOutsideTheAlphabet)
{
    const QByteArray data = randomBytes(1000, 7);
    const QByteArray text = base64EncodeLines(data);
    QByteArray joined = text;
    joined.replace("\r\n", "");
    QByteArray rewrapped;
    for (qsizetype i = 0; i < joined.size(); i += 64)
        rewrapped += joined.mid(i, 64) + "\n";
    // The noise goes in at offset 10, which is not a multiple of 4, so the decoder must skip
    // foreign characters in the middle of a group.
    QByteArray noisy = joined;
    noisy.insert(10, " \t*!?");
    noisy.insert(500, "\x01\xff");
    // The original CR LF wrapping, one unbroken line, 64-character LF lines and the noisy copy
    // must all decode to the same data.
    for (const QByteArray& variant : {text, joined, rewrapped, noisy})
        EXPECT_EQ(base64DecodeLenient(variant), data);
}

TEST(ZlibBase64, RoundTripAcrossChunkBoundaries)
{
    // The sizes sit on either side of 32768 and well beyond it, so data crosses the boundaries
    // named in the test.
    for (int n : {1, 57, 32767, 32768, 32769, 200000}) {
        CvlStream s(randomBytes(n, unsigned(n)));
        const QString text = streamToZlibBase64(s);
        EXPECT_EQ(zlibBase64ToStream(text).bytes(), s.bytes()) << n;
    }
    const QString json = QStringLiteral(R"({"a":"città"})");
    // The JSON helpers round-trip text that contains a non-ASCII letter.
    EXPECT_EQ(zlibBase64ToJson(jsonToZlibBase64(json)), json);
}

TEST(ZlibBase64, BrokenCompressedTextRaises)
{
    const QByteArray whole = zlibCompress(randomBytes(5000, 3));
    const QString cases[] = {
        QString(),                                                        // empty: not a zlib stream
        QString::fromLatin1(base64EncodeLines(whole.left(whole.size() / 2))), // ends before its end marker
        QString::fromLatin1(base64EncodeLines("not zlib at all")),
        QStringLiteral("!!!!"),
    };
    // Each input must raise rather than return partial or empty data.
    for (const QString& text : cases)
        EXPECT_THROW(zlibBase64ToStream(text), CvlDecodeError) << text.left(30).toStdString();
}

// A payload that inflates more than kMaxCompressionRatio times is refused as
// a bomb once it passes a MiB of output, however small the bomb; real data of
// many MiB, even records that repeat almost unchanged, inflates whole.
TEST(ZlibBase64, CompressionBombsAreRefusedByTheirRatio)
{
    const struct {
        const char* nome;
        QByteArray dati;
        bool bomba;
    } casi[] = {
        {"2 MiB di zeri", QByteArray(2 << 20, '\0'), true},
        {"1 MiB e un blocco di zeri", QByteArray((1 << 20) + (64 << 10), '\0'), true},
        {"64 MiB di 'A'", QByteArray(64 << 20, 'A'), true},
        {"1 MiB di zeri", QByteArray(1 << 20, '\0'), false},
        {"20.000 righe quasi uguali", [] {
             QByteArray righe;
             for (int i = 0; i < 20000; ++i)
                 righe += QStringLiteral("SDA%1;Società Agricola Forlì & Figli S.r.l.;Via Giovanni Battista "
                                         "Pergolesi, 12;47121;Forlì;FC;IT;12345,67\r\n")
                              .arg(i, 10, 10, QLatin1Char('0'))
                              .toUtf8();
             return righe;
         }(),
         false},
    };
    for (const auto& c : casi) {
        const QByteArray compressi = zlibCompress(c.dati);
        if (c.bomba) {
            try {
                zlibDecompress(compressi);
                ADD_FAILURE() << c.nome << ": accettata";
            } catch (const CvlDecodeError& e) {
                // Matching the message text checks that the reason was the ratio, not some other
                // decode error.
                EXPECT_NE(std::string(e.what()).find("rapporto di compressione"), std::string::npos) << c.nome;
            }
        } else {
            EXPECT_EQ(zlibDecompress(compressi), c.dati) << c.nome;
        }
    }
}

// A large payload is inflated into memory mapped for it rather than the heap:
// the same bytes, the same limits and the same errors as the heap path, and a
// stream that stays readable (and writable, as a copy) however it is passed on.
TEST(ZlibBase64, LargePayloadsInflateIntoTheirOwnMapping)
{
    QByteArray righe;
    // At least 3 MiB of varied rows, so the data compresses well but is not a bomb.
    for (int i = 0; righe.size() < (3 << 20); ++i)
        righe += QStringLiteral("%1;Trinità d'Agultu e Vignola;Società Agricola Dell'Acqua %2;%3\r\n")
                     .arg(i, 8, 10, QLatin1Char('0'))
                     .arg(i * 7919 % 100003)
                     .arg(double(i) * 1.37, 0, 'f', 2)
                     .toUtf8();
    const QByteArray compressi = zlibCompress(righe);
    ASSERT_GT(compressi.size(), 64 << 10) << "large enough for the mapped path";

    CvlStream copia;
    {
        CvlStream letto = zlibBase64ToStream(QString::fromLatin1(base64EncodeLines(compressi)));
        EXPECT_EQ(letto.bytes(), righe);
        // letto is destroyed at the end of the block, so copia must keep its own access to the
        // inflated bytes.
        copia = letto;
    }
    EXPECT_EQ(copia.bytes(), righe) << "a copy keeps the mapping alive";
    // Writing to the copy appends after the inflated bytes, which stay unchanged.
    copia.writeByte('x');
    EXPECT_EQ(copia.size(), righe.size() + 1);
    EXPECT_TRUE(copia.bytes().startsWith(righe));

    // 100 KB of noise, then zeros: past the mapping threshold, and a bomb by
    // its ratio once the zeros outweigh the noise five hundred times.
    QByteArray bomba = randomBytes(100 << 10, 11);
    bomba.append(QByteArray(qsizetype(200) << 20, '\0'));
    const QByteArray bombaCompressa = zlibCompress(bomba);
    // Frees the 200 MiB input before the cases are decompressed.
    bomba.clear();
    const struct {
        const char* nome;
        QByteArray dati;
        // The output byte limit passed to zlibDecompressToStream.
        qsizetype limite;
        const char* errore;
    } casi[] = {
        {"bomba", bombaCompressa, kMaxDecompressedBytes, "rapporto di compressione"},
        {"oltre il limite", compressi, qsizetype(1) << 20, "troppo grandi"},
        {"troncato", compressi.left(compressi.size() - 100), kMaxDecompressedBytes, "incompleti"},
    };
    for (const auto& c : casi) {
        try {
            zlibDecompressToStream(c.dati, c.limite);
            ADD_FAILURE() << c.nome << ": accettato";
        } catch (const CvlDecodeError& e) {
            EXPECT_NE(std::string(e.what()).find(c.errore), std::string::npos) << c.nome << ": " << e.what();
        }
    }
}

TEST(WinAnsiTest, ItalianLettersAndTheHighRange)
{
    // Accented letters become single bytes, and the euro sign and the curly apostrophe fall in the
    // 0x80–0x9F range.
    EXPECT_EQ(WinAnsi::daTesto(u"àèéìòù€’"), QByteArray("\xE0\xE8\xE9\xEC\xF2\xF9\x80\x92"));
    // Tab and newline become spaces, and a character outside the code page becomes '?'.
    EXPECT_EQ(WinAnsi::daTesto(u"a\tb\nc\u4E2D"), QByteArray("a b c?"));
    // A surrogate pair is one character, so it becomes a single '?' rather than two.
    EXPECT_EQ(WinAnsi::daTesto(QString::fromUtf8("x\xF0\x9F\x98\x80y")), QByteArray("x?y"));
    // 0x81 has no character of its own and comes back as U+0081.
    EXPECT_EQ(WinAnsi::aTesto("\xE8\x80\x81"), QString::fromUtf8("è€\xC2\x81"));
}
