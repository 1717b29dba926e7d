#pragma once

#include <QByteArray>
#include <QString>

#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>

#define CV_HOT [[gnu::always_inline]] inline

// Raised for a stream that does not hold what its reader expects: truncated,
// a negative or oversized count, nesting deeper than any real bean.
class CvlDecodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A sound stream that asks to build more than its reader allows.
class CvlLimiteSuperato : public CvlDecodeError {
public:
    using CvlDecodeError::CvlDecodeError;
};

// Growable in-memory byte stream with a read position. Writes append at the
// end; reads consume from the position and never go past the end.
class CvlStream {
public:
    CvlStream() = default;
    explicit CvlStream(QByteArray bytes) : m_data(std::move(bytes)) {}
    // Reads `n` bytes at `dati` in place, kept alive by `proprietario` for as
    // long as the stream (or a copy of it) lives. A write makes a copy first.
    CvlStream(const char* dati, qsizetype n, std::shared_ptr<const void> proprietario)
        : m_proprietario(std::move(proprietario)), m_data(QByteArray::fromRawData(dati, n))
    {
    }

    // For bytes read in place, valid only while this stream lives.
    const QByteArray& bytes() const { return m_data; }
    QByteArray takeBytes()
    {
        m_pos = 0;
        if (m_proprietario) {
            QByteArray copia(m_data.constData(), m_data.size());
            m_data = QByteArray();
            m_proprietario.reset();
            return copia;
        }
        return std::move(m_data);
    }
    qsizetype size() const { return m_data.size(); }
    qsizetype position() const { return m_pos; }
    qsizetype remaining() const { return m_data.size() - m_pos; }
    void rewind() { m_pos = 0; }
    void reserve(qsizetype n) { m_data.reserve(n); }

    void writeRaw(const void* data, qsizetype n) { m_data.append(static_cast<const char*>(data), n); }
    void writeByte(uint8_t v) { m_data.append(static_cast<char>(v)); }
    void writeBool(bool v) { writeByte(v ? 1 : 0); }
    void writeInt32(int32_t v) { writeLittle(v); }
    void writeDouble(double v) { writeLittle(v); }
    // 32-bit byte count, then the UTF-8 bytes.
    void writeStringUtf8(const QString& text);

    // The read helpers are forced inline: decoding a list of orders makes
    // hundreds of thousands of them.
    CV_HOT uint8_t readByte()
    {
        need(1);
        return static_cast<uint8_t>(m_data.constData()[m_pos++]);
    }
    CV_HOT bool readBool() { return readByte() != 0; }
    CV_HOT int32_t readInt32() { return readLittle<int32_t>(); }
    CV_HOT double readDouble() { return readLittle<double>(); }
    QString readStringUtf8();
    CV_HOT bool peekInt32IsZero() const
    {
        if (remaining() < 4)
            return false; // the full read reports the truncation
        int32_t v;
        std::memcpy(&v, m_data.constData() + m_pos, 4);
        return v == 0;
    }
    CV_HOT void skip(qsizetype n)
    {
        need(n);
        m_pos += n;
    }
    // A list count: never negative here, never more than the bytes left (every
    // element takes at least one byte).
    int32_t readCount();

    // Guards recursion through nested beans (a parcel holds a shipment that
    // holds parcels…): real data never nests this deep.
    class DepthGuard {
    public:
        explicit DepthGuard(CvlStream& s) : m_s(s)
        {
            if (++m_s.m_depth > kMaxDepth)
                throw CvlDecodeError("annidamento dei dati troppo profondo");
        }
        ~DepthGuard() { --m_s.m_depth; }
        DepthGuard(const DepthGuard&) = delete;
        DepthGuard& operator=(const DepthGuard&) = delete;

    private:
        CvlStream& m_s;
    };
    static constexpr int kMaxDepth = 64;

    // What one decoding of a stream from outside may build: the elements of
    // any one list, and beans in all (each element is one bean). Unlimited
    // unless set; counted before the elements are built.
    void limitaBean(int32_t perLista, qsizetype totali)
    {
        m_maxPerLista = perLista;
        m_beanRestanti = totali;
        m_beanTotali = totali;
    }
    void riservaBean(int32_t n, const char* lista)
    {
        if (n > m_maxPerLista) [[unlikely]]
            throwTroppiElementi(n, lista);
        m_beanRestanti -= n;
        if (m_beanRestanti < 0) [[unlikely]]
            throwTroppiBean();
    }

private:
    CV_HOT void need(qsizetype n) const
    {
        if (n > remaining()) [[unlikely]]
            throwTruncated(n);
    }
    [[noreturn, gnu::cold, gnu::noinline]] void throwTruncated(qsizetype n) const;
    [[noreturn, gnu::cold, gnu::noinline]] void throwTroppiElementi(int32_t n, const char* lista) const;
    [[noreturn, gnu::cold, gnu::noinline]] void throwTroppiBean() const;
    template <class T> void writeLittle(T v)
    {
        static_assert(std::endian::native == std::endian::little);
        writeRaw(&v, sizeof v);
    }
    template <class T> CV_HOT T readLittle()
    {
        need(sizeof(T));
        T v;
        std::memcpy(&v, m_data.constData() + m_pos, sizeof v);
        m_pos += sizeof v;
        return v;
    }

    std::shared_ptr<const void> m_proprietario;
    QByteArray m_data;
    qsizetype m_pos = 0;
    int m_depth = 0;
    int32_t m_maxPerLista = std::numeric_limits<int32_t>::max();
    qsizetype m_beanRestanti = std::numeric_limits<qsizetype>::max();
    qsizetype m_beanTotali = std::numeric_limits<qsizetype>::max();
};

void writeStringUtf8(const QString& text, CvlStream& stream);
QString readStringUtf8(CvlStream& stream);
