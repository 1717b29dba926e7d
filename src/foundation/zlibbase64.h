#pragma once

#include "foundation/cvlstream.h"

#include <QByteArray>
#include <QString>

#include <memory>

// Base64 with the standard alphabet and "=" padding, in lines of 76 characters
// separated by CR LF. A line is closed only by a full group of three bytes, so
// the text ends with CR LF exactly when the byte count is a non-zero multiple of 57.
QByteArray base64EncodeLines(const QByteArray& bytes);
// The same written at `out`, which has room for base64EncodedLinesSize(n) characters.
qsizetype base64EncodedLinesSize(qsizetype n);
void base64EncodeLinesInto(const char* bytes, qsizetype n, char* out);
// Skips every character outside the alphabet (line breaks, blanks, "=").
QByteArray base64DecodeLenient(QByteArrayView text);
QByteArray base64DecodeLenient(QStringView text);

// zlib at level 9 (window 15, memory level 8), 32 KiB buffers each way.
QByteArray zlibCompress(const QByteArray& bytes);

// The same compression fed in pieces while they are produced, so that a large
// payload never sits whole in memory: finish() gives the bytes zlibCompress
// gives for all the pieces together. Raises std::runtime_error on a zlib error.
class ZlibCompressor {
public:
    ZlibCompressor();
    ~ZlibCompressor();
    ZlibCompressor(const ZlibCompressor&) = delete;
    ZlibCompressor& operator=(const ZlibCompressor&) = delete;

    void feed(const char* data, qsizetype size);
    QByteArray finish();

private:
    void run(int flush);

    std::unique_ptr<struct z_stream_s> m_zs;
    QByteArray m_out;
};
// The largest decompressed payload accepted by default (answers of the server).
inline constexpr qsizetype kMaxDecompressedBytes = qsizetype(512) << 20;
// Past this many output bytes, a stream that expands more than
// kMaxCompressionRatio times its input so far is taken for a compression bomb:
// real payloads (text and numbers, even long lists of near-identical records)
// stay far below it, and a bomb stops after one MiB of output.
inline constexpr qsizetype kRatioCheckFrom = qsizetype(1) << 20;
inline constexpr qsizetype kMaxCompressionRatio = 500;

// Raises CvlDecodeError when the data is not one complete zlib stream, when it
// expands beyond maxBytes or looks like a compression bomb; it stops inflating
// at that moment, so a bomb never costs more than the limit.
QByteArray zlibDecompress(QByteArrayView bytes, qsizetype maxBytes = kMaxDecompressedBytes);
// The same as a stream to read; a large payload is inflated into memory mapped
// for it (huge pages where the system has them) rather than into the heap.
CvlStream zlibDecompressToStream(QByteArrayView bytes, qsizetype maxBytes = kMaxDecompressedBytes);
// At most the first maxBytes of the decompressed data, for a look at a header:
// a stream that is cut short is no error; data that is not zlib is.
QByteArray zlibDecompressPrefix(QByteArrayView bytes, qsizetype maxBytes);

// Rewinds the stream and returns its compressed Base64 text; on a compressor
// error logs "Errore: …" and returns the empty text.
QString streamToZlibBase64(CvlStream& stream);
CvlStream zlibBase64ToStream(QStringView text);
// The same from the ASCII bytes of the text, with a limit on the decompressed size.
CvlStream zlibBase64ToStream(QByteArrayView text, qsizetype maxBytes);
QString jsonToZlibBase64(const QString& json);
QString zlibBase64ToJson(const QString& text);
