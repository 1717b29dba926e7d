#pragma once

#include "foundation/cvlstream.h"

#include <QByteArray>
#include <QString>

// Base64 with the standard alphabet and "=" padding, in lines of 76 characters
// separated by CR LF. A line is closed only by a full group of three bytes, so
// the text ends with CR LF exactly when the byte count is a non-zero multiple of 57.
QByteArray base64EncodeLines(const QByteArray& bytes);
// Skips every character outside the alphabet (line breaks, blanks, "=").
QByteArray base64DecodeLenient(QByteArrayView text);

// zlib at level 9 (window 15, memory level 8), 32 KiB buffers each way.
QByteArray zlibCompress(const QByteArray& bytes);
// Raises CvlDecodeError when the data is not one complete zlib stream.
QByteArray zlibDecompress(const QByteArray& bytes);

// Rewinds the stream and returns its compressed Base64 text; on a compressor
// error logs "Errore: …" and returns the empty text.
QString streamToZlibBase64(CvlStream& stream);
CvlStream zlibBase64ToStream(const QString& text);
QString jsonToZlibBase64(const QString& json);
QString zlibBase64ToJson(const QString& text);

// The largest decompressed payload accepted: guards against compression bombs.
inline constexpr qsizetype kMaxDecompressedBytes = qsizetype(1) << 30;
