/*
 * Holds the out-of-line parts of CvlStream: the cold error throws, which keep the inline read
 * helpers small, and the codec for length-prefixed UTF-8 strings with its list-count check. The
 * free functions only forward to the members.
 */
#include "foundation/cvlstream.h"

void CvlStream::throwTruncated(qsizetype n) const
{
    throw CvlDecodeError("dati troncati: attesi " + std::to_string(n) + " byte alla posizione " + std::to_string(m_pos)
                         + ", disponibili " + std::to_string(remaining()));
}

void CvlStream::throwTroppiElementi(int32_t n, const char* lista) const
{
    throw CvlLimiteSuperato("Troppi elementi in " + std::string(lista) + ": " + std::to_string(n) + " (massimo "
                            + std::to_string(m_maxPerLista) + ")");
}

void CvlStream::throwTroppiBean() const
{
    throw CvlLimiteSuperato("Richiesta troppo complessa: più di " + std::to_string(m_beanTotali) + " oggetti");
}

void CvlStream::writeStringUtf8(const QString& text)
{
    const qsizetype n = text.size();
    if (n == 0) {
        writeInt32(0);
        return;
    }
    // Most texts are plain ASCII: written in place, without a UTF-8 copy.
    const qsizetype at = m_data.size();
    // The buffer grows by 4 + n bytes, one byte per UTF-16 unit. The length prefix is written only
    // once every unit has proved to be ASCII.
    m_data.resize(at + 4 + n);
    char* out = m_data.data() + at;
    const auto* in = text.utf16();
    qsizetype i = 0;
    while (i < n && in[i] < 0x80) {
        out[4 + i] = char(in[i]);
        ++i;
    }
    if (i == n) {
        const int32_t count = static_cast<int32_t>(n);
        std::memcpy(out, &count, 4);
        return;
    }
    // At the first non-ASCII unit the partial write is dropped and the text is re-encoded, because
    // the UTF-8 length then differs from n: "città" has 5 units but 6 bytes.
    m_data.truncate(at);
    const QByteArray utf8 = text.toUtf8();
    writeInt32(static_cast<int32_t>(utf8.size()));
    writeRaw(utf8.constData(), utf8.size());
}

QString CvlStream::readStringUtf8()
{
    const int32_t n = readInt32();
    if (n < 0)
        throw CvlDecodeError("lunghezza di testo negativa (" + std::to_string(n) + ")");
    if (n == 0)
        return {};
    // need throws CvlDecodeError before any bytes are read. Invalid UTF-8 is not rejected;
    // fromUtf8 converts it with replacement characters.
    need(n);
    QString text = QString::fromUtf8(m_data.constData() + m_pos, n);
    m_pos += n;
    return text;
}

int32_t CvlStream::readCount()
{
    const int32_t n = readInt32();
    if (n < 0)
        throw CvlDecodeError("numero di elementi negativo (" + std::to_string(n) + ")");
    // Bounding the count by the bytes left lets callers reserve storage for n elements without a
    // huge allocation from a forged count.
    if (n > remaining())
        throw CvlDecodeError("numero di elementi eccessivo (" + std::to_string(n) + ")");
    return n;
}

void writeStringUtf8(const QString& text, CvlStream& stream)
{
    stream.writeStringUtf8(text);
}

QString readStringUtf8(CvlStream& stream)
{
    return stream.readStringUtf8();
}
