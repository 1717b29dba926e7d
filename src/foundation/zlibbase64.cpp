/*
 * Encodes bytes as Base64 in CR LF lines and decodes Base64 leniently. It also wraps zlib for
 * one-shot and piecewise compression and for size-limited inflation. The public text helpers chain
 * these steps: compress then encode on the way out, decode then inflate under the size and ratio
 * limits on the way in. inflaTutto holds the shared inflate loop. zlibDecompress gives it a
 * growing heap buffer, and zlibDecompressToStream gives it a mapped region when the input is
 * large. zlib errors raise std::runtime_error when compressing and CvlDecodeError when
 * decompressing.
 */
#include "foundation/zlibbase64.h"

#include "foundation/cvllogger.h"
#include "platform/memoriamappata.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <type_traits>

namespace {

// The index 0-63 of each character is its Base64 digit value, and the decode table is built from
// this string.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// 32 KiB is the zlib buffer size each way, the slice fed per deflate call and the heap growth step
// when inflating.
constexpr int kChunk = 32768;

// The table is built at compile time. Each alphabet byte maps to its digit value, and -1 marks
// every other byte, which the decoder skips.
constexpr std::array<int8_t, 256> makeDecodeTable()
{
    std::array<int8_t, 256> t{};
    for (auto& v : t)
        v = -1;
    for (int i = 0; i < 64; ++i)
        t[static_cast<uint8_t>(kAlphabet[i])] = static_cast<int8_t>(i);
    return t;
}
constexpr auto kDecode = makeDecodeTable();

// Appends zlib's own message when the stream set one, otherwise the generic text for the return
// code.
std::string zlibMessage(const char* what, int code, const z_stream& zs)
{
    std::string msg = what;
    msg += zs.msg ? zs.msg : zError(code);
    return msg;
}

} // namespace

qsizetype base64EncodedLinesSize(qsizetype n)
{
    // Four characters per started group of three bytes, plus CR LF after every 57 bytes; e.g. n =
    // 58 gives 20 * 4 + 2 = 82.
    return (n + 2) / 3 * 4 + (n / 57) * 2;
}

void base64EncodeLinesInto(const char* bytes, qsizetype n, char* o)
{
    const auto* in = reinterpret_cast<const uint8_t*>(bytes);
    qsizetype i = 0;
    // Counts the groups on the current line; after 19 groups (76 characters) a CR LF follows.
    int lineGroups = 0;
    for (; i + 3 <= n; i += 3) {
        const uint32_t v = (uint32_t(in[i]) << 16) | (uint32_t(in[i + 1]) << 8) | in[i + 2];
        o[0] = kAlphabet[v >> 18];
        o[1] = kAlphabet[(v >> 12) & 63];
        o[2] = kAlphabet[(v >> 6) & 63];
        o[3] = kAlphabet[v & 63];
        o += 4;
        if (++lineGroups == 19) {
            *o++ = '\r';
            *o++ = '\n';
            lineGroups = 0;
        }
    }
    // With one leftover byte the last two characters are '='; with two, only the last one is.
    if (i < n) {
        const uint32_t v = (uint32_t(in[i]) << 16) | (i + 1 < n ? uint32_t(in[i + 1]) << 8 : 0);
        o[0] = kAlphabet[v >> 18];
        o[1] = kAlphabet[(v >> 12) & 63];
        o[2] = i + 1 < n ? kAlphabet[(v >> 6) & 63] : '=';
        o[3] = '=';
    }
}

QByteArray base64EncodeLines(const QByteArray& bytes)
{
    QByteArray out(base64EncodedLinesSize(bytes.size()), Qt::Uninitialized);
    base64EncodeLinesInto(bytes.constData(), bytes.size(), out.data());
    return out;
}

namespace {

// Instantiated for 8-bit and UTF-16 units. Digits are accumulated six bits at a time and flushed
// as three bytes per four digits.
template <class Carattere> QByteArray decodificaBase64(const Carattere* testo, qsizetype n)
{
    QByteArray out;
    // Upper bound of three bytes per four characters, plus three for a partial group; the result
    // is trimmed to what was written at the end.
    out.resize(n / 4 * 3 + 3);
    char* o = out.data();
    uint32_t acc = 0;
    int have = 0;
    for (const Carattere* c = testo; c != testo + n; ++c) {
        // Made unsigned so a char above 0x7F indexes 128-255; a UTF-16 unit of 256 or more counts
        // as outside the alphabet.
        const auto u = std::make_unsigned_t<Carattere>(*c);
        const int8_t d = u < 256 ? kDecode[u] : int8_t(-1);
        if (d < 0)
            continue;
        acc = (acc << 6) | uint32_t(d);
        if (++have == 4) {
            *o++ = char(acc >> 16);
            *o++ = char(acc >> 8);
            *o++ = char(acc);
            acc = 0;
            have = 0;
        }
    }
    // Leftover digits after the last full group: two digits (12 bits) yield one byte and three
    // digits (18 bits) yield two. A single digit yields nothing. E.g. with have = 2, acc >> 4
    // drops the four padding bits.
    if (have == 2) {
        *o++ = char(acc >> 4);
    } else if (have == 3) {
        *o++ = char(acc >> 10);
        *o++ = char(acc >> 2);
    }
    out.resize(o - out.constData());
    return out;
}

} // namespace

QByteArray base64DecodeLenient(QByteArrayView text)
{
    return decodificaBase64(text.data(), text.size());
}

QByteArray base64DecodeLenient(QStringView text)
{
    return decodificaBase64(text.utf16(), text.size());
}

QByteArray zlibCompress(const QByteArray& bytes)
{
    z_stream zs{};
    // Level 9, 15-bit window with the zlib header, memory level 8.
    int rc = deflateInit2(&zs, 9, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY);
    if (rc != Z_OK)
        throw std::runtime_error(zlibMessage("compressione: ", rc, zs));
    // deflateEnd runs on every exit, including the throws below.
    std::unique_ptr<z_stream, int (*)(z_stream*)> guard(&zs, deflateEnd);

    QByteArray out;
    // deflateBound is the worst case, so the output normally needs no reallocation.
    out.reserve(qsizetype(deflateBound(&zs, uLong(bytes.size()))));
    std::array<unsigned char, kChunk> buffer;
    const auto* src = reinterpret_cast<const unsigned char*>(bytes.constData());
    qsizetype offset = 0;
    int flush = Z_NO_FLUSH;
    do {
        const qsizetype take = std::min<qsizetype>(kChunk, bytes.size() - offset);
        zs.next_in = const_cast<unsigned char*>(src + offset);
        zs.avail_in = uInt(take);
        offset += take;
        // Z_FINISH goes with the last slice. Empty input still gets one Z_FINISH pass and so
        // becomes a complete empty stream.
        flush = offset >= bytes.size() ? Z_FINISH : Z_NO_FLUSH;
        // Repeats while deflate fills the whole buffer, since it may have more to write for this
        // slice.
        do {
            zs.next_out = buffer.data();
            zs.avail_out = kChunk;
            rc = deflate(&zs, flush);
            if (rc == Z_STREAM_ERROR)
                throw std::runtime_error(zlibMessage("compressione: ", rc, zs));
            out.append(reinterpret_cast<const char*>(buffer.data()), kChunk - zs.avail_out);
        } while (zs.avail_out == 0);
    } while (flush != Z_FINISH);
    return out;
}

ZlibCompressor::ZlibCompressor() : m_zs(std::make_unique<z_stream>())
{
    // Uses the same parameters as zlibCompress, which is what makes finish() match its output.
    const int rc = deflateInit2(m_zs.get(), 9, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY);
    if (rc != Z_OK)
        throw std::runtime_error(zlibMessage("compressione: ", rc, *m_zs));
}

ZlibCompressor::~ZlibCompressor()
{
    deflateEnd(m_zs.get());
}

void ZlibCompressor::feed(const char* data, qsizetype size)
{
    while (size > 0) {
        const qsizetype take = std::min<qsizetype>(kChunk, size);
        // Slices of at most 32 KiB keep avail_in within uInt whatever the size.
        m_zs->next_in = reinterpret_cast<unsigned char*>(const_cast<char*>(data));
        m_zs->avail_in = uInt(take);
        data += take;
        size -= take;
        run(Z_NO_FLUSH);
    }
}

QByteArray ZlibCompressor::finish()
{
    m_zs->next_in = nullptr;
    m_zs->avail_in = 0;
    run(Z_FINISH);
    return std::move(m_out);
}

// Deflates what is pending straight into the output, 32 KiB at a time.
void ZlibCompressor::run(int flush)
{
    // Repeats while deflate filled the chunk or, without flushing, still has input left to take.
    do {
        const qsizetype at = m_out.size();
        // Grows the output by one chunk so deflate writes straight into it; the unused tail is cut
        // right after.
        m_out.resize(at + kChunk);
        m_zs->next_out = reinterpret_cast<unsigned char*>(m_out.data() + at);
        m_zs->avail_out = kChunk;
        const int rc = deflate(m_zs.get(), flush);
        // The output is trimmed before the error check, so m_out holds only bytes deflate wrote.
        m_out.resize(at + kChunk - qsizetype(m_zs->avail_out));
        if (rc == Z_STREAM_ERROR)
            throw std::runtime_error(zlibMessage("compressione: ", rc, *m_zs));
    } while (m_zs->avail_out == 0 || (flush == Z_NO_FLUSH && m_zs->avail_in != 0));
}

namespace {

// Inflates `bytes`, `passo` output bytes at a time at `uscita(prodotti)`, which
// must have room for them; returns the bytes produced. The limits are checked
// after each step, so a bomb stops within one step of them.
template <class Uscita> qsizetype inflaTutto(QByteArrayView bytes, qsizetype maxBytes, qsizetype passo, Uscita uscita)
{
    z_stream zs{};
    int rc = inflateInit(&zs);
    if (rc != Z_OK)
        throw CvlDecodeError(zlibMessage("decompressione: ", rc, zs));
    std::unique_ptr<z_stream, int (*)(z_stream*)> guard(&zs, inflateEnd);

    qsizetype prodotti = 0;
    const auto* src = reinterpret_cast<const unsigned char*>(bytes.constData());
    qsizetype offset = 0;
    rc = Z_OK;
    while (rc != Z_STREAM_END) {
        // Input goes in slices of at most the uInt maximum, the most one z_stream call can take.
        if (zs.avail_in == 0) {
            // All the input is consumed without the stream's end, so the data is truncated.
            if (offset >= bytes.size())
                throw CvlDecodeError("decompressione: dati compressi incompleti");
            const qsizetype take = std::min<qsizetype>(std::numeric_limits<uInt>::max(), bytes.size() - offset);
            zs.next_in = const_cast<unsigned char*>(src + offset);
            zs.avail_in = uInt(take);
            offset += take;
        }
        zs.next_out = reinterpret_cast<unsigned char*>(uscita(prodotti));
        zs.avail_out = uInt(passo);
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR)
            throw CvlDecodeError(zlibMessage("decompressione: ", rc, zs));
        // Z_BUF_ERROR with both input and room left means no progress was possible. With no input
        // left, the loop instead refills or reports truncation.
        if (rc == Z_BUF_ERROR && zs.avail_in != 0 && zs.avail_out != 0)
            throw CvlDecodeError("decompressione: dati compressi non validi");
        prodotti += passo - qsizetype(zs.avail_out);
        if (prodotti > maxBytes)
            throw CvlDecodeError("decompressione: dati decompressi troppo grandi (oltre "
                                 + std::to_string(maxBytes >> 20) + " MiB)");
        // Counts the compressed bytes zlib has taken so far; e.g. 2 MiB out of 4 KiB in is 512 per
        // byte, over 500, and stops.
        const qsizetype consumed = offset - qsizetype(zs.avail_in);
        if (prodotti > kRatioCheckFrom && prodotti / std::max<qsizetype>(consumed, 1) > kMaxCompressionRatio)
            throw CvlDecodeError("decompressione: rapporto di compressione anomalo (possibile bomba di compressione)");
    }
    return prodotti;
}

// Past this much compressed input, the output goes to memory mapped for it
// (platform::MemoriaMappata): inflating into fresh heap pages costs one page
// fault per 4 KiB, three times the inflating itself on a list of 20,000 orders.
constexpr qsizetype kInputMappato = qsizetype(64) << 10;
constexpr qsizetype kPassoMappato = qsizetype(1) << 20;

} // namespace

QByteArray zlibDecompress(QByteArrayView bytes, qsizetype maxBytes)
{
    // Inflate straight into the result, 32 KiB at a time.
    QByteArray out;
    // Doubles the buffer, capped at maxBytes plus one chunk (32 KiB, 64 KiB, 128 KiB...), so a
    // step always has a full chunk of room.
    const qsizetype prodotti = inflaTutto(bytes, maxBytes, kChunk, [&](qsizetype usati) {
        if (out.size() < usati + kChunk)
            out.resize(std::max<qsizetype>(usati + kChunk, std::min<qsizetype>(out.size() * 2, maxBytes + kChunk)));
        return out.data() + usati;
    });
    // Cuts the slack left by the last growth step.
    out.truncate(prodotti);
    return out;
}

CvlStream zlibDecompressToStream(QByteArrayView bytes, qsizetype maxBytes)
{
    // Below 64 KiB of input, the heap path is used.
    if (bytes.size() < kInputMappato)
        return CvlStream(zlibDecompress(bytes, maxBytes));
    // Room for everything the limits let through (past `limite` the ratio
    // check stops the inflating), and one step more: only address space,
    // until the pages are written.
    const qsizetype limite = std::min(maxBytes, std::max(kRatioCheckFrom, bytes.size() * kMaxCompressionRatio));
    auto memoria = std::make_shared<platform::MemoriaMappata>(std::size_t(limite + kPassoMappato));
    const qsizetype prodotti = inflaTutto(bytes, maxBytes, kPassoMappato, [&](qsizetype usati) { return memoria->data() + usati; });
    // Shrinks the mapping to what was written; the stream shares ownership of it, which keeps the
    // data alive while it is read.
    memoria->riduci(std::size_t(prodotti));
    const char* dati = memoria->data();
    return CvlStream(dati, prodotti, std::move(memoria));
}

QByteArray zlibDecompressPrefix(QByteArrayView bytes, qsizetype maxBytes)
{
    z_stream zs{};
    int rc = inflateInit(&zs);
    if (rc != Z_OK)
        throw CvlDecodeError(zlibMessage("decompressione: ", rc, zs));
    std::unique_ptr<z_stream, int (*)(z_stream*)> guard(&zs, inflateEnd);
    // The output is fixed at maxBytes, and inflation stops when it is full.
    QByteArray out(maxBytes, Qt::Uninitialized);
    zs.next_in = reinterpret_cast<unsigned char*>(const_cast<char*>(bytes.data()));
    // Input beyond the uInt maximum is not offered; a prefix rarely needs it.
    zs.avail_in = uInt(std::min<qsizetype>(bytes.size(), std::numeric_limits<uInt>::max()));
    zs.next_out = reinterpret_cast<unsigned char*>(out.data());
    zs.avail_out = uInt(maxBytes);
    // A single call: Z_BUF_ERROR (full output or truncated input) is accepted, so the prefix of a
    // cut or longer stream comes back without error.
    rc = inflate(&zs, Z_SYNC_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR)
        throw CvlDecodeError(zlibMessage("decompressione: ", rc, zs));
    out.truncate(maxBytes - qsizetype(zs.avail_out));
    return out;
}

QString streamToZlibBase64(CvlStream& stream)
{
    try {
        // Compresses from the start whatever the stream's current position is.
        stream.rewind();
        // The Base64 text is pure ASCII, so the Latin-1 conversion is exact.
        return QString::fromLatin1(base64EncodeLines(zlibCompress(stream.bytes())));
    } catch (const std::exception& e) {
        Log(QStringLiteral("Errore: ") + QString::fromStdString(e.what()));
        return {};
    }
}

CvlStream zlibBase64ToStream(QStringView text)
{
    // Uses the default limit, kMaxDecompressedBytes.
    return zlibDecompressToStream(base64DecodeLenient(text), kMaxDecompressedBytes);
}

CvlStream zlibBase64ToStream(QByteArrayView text, qsizetype maxBytes)
{
    return zlibDecompressToStream(base64DecodeLenient(text), maxBytes);
}

QString jsonToZlibBase64(const QString& json)
{
    // Compresses and encodes the UTF-8 bytes of the JSON; zlibBase64ToJson reverses these steps.
    return QString::fromLatin1(base64EncodeLines(zlibCompress(json.toUtf8())));
}

QString zlibBase64ToJson(const QString& text)
{
    // Decoding errors propagate to the caller; here no exception is caught.
    return QString::fromUtf8(zlibDecompress(base64DecodeLenient(QStringView(text))));
}
