#pragma once

// Beans describe their members once, in wire order, through a visit(v)
// template: v.field(name, value) for scalars, v.bean / v.presentBean for
// nested beans that always exist, v.parent for nested rows that may be absent,
// v.childList / v.list for lists of beans and v.intList for lists of integers.
// The binary codec, the JSON mapping and the development server's storage are
// visitors over that one description. A bean whose binary order differs from
// its declaration order (the filters) adds visitWire(v).

#include "foundation/cvlcostanti.h"
#include "foundation/cvlstream.h"
#include "foundation/zlibbase64.h"
#include "model/beanarena.h"

#include <QString>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <type_traits>
#include <vector>

template <class B> using CvBeanList = std::vector<std::unique_ptr<B>>;

// Transport direction for members that a request only borrows from its caller
// while it is sent (the caller keeps ownership); received members are owned.
template <class T> class CvLendable {
public:
    CvLendable() : m_owned(std::make_unique<T>()), m_ptr(m_owned.get()) {}
    T& operator*() const { return *m_ptr; }
    T* operator->() const { return m_ptr; }
    T* get() const { return m_ptr; }
    void lend(T& borrowed) { m_ptr = &borrowed; }
    void reclaim() { m_ptr = m_owned.get(); }
    bool isLent() const { return m_ptr != m_owned.get(); }

private:
    std::unique_ptr<T> m_owned;
    T* m_ptr;
};

// A list member: owned when decoded; while it is sent, either the caller's
// own list or a span of beans that someone else owns (the orders a screen
// picked from the order manager's lists), lent without taking them over.
template <class B> class CvLendable<CvBeanList<B>> {
public:
    CvLendable() : m_owned(std::make_unique<CvBeanList<B>>()), m_ptr(m_owned.get()) {}
    // The owned or borrowed list; empty while a span is lent.
    CvBeanList<B>& operator*() const { return *m_ptr; }
    CvBeanList<B>* operator->() const { return m_ptr; }
    CvBeanList<B>* get() const { return m_ptr; }
    void lend(CvBeanList<B>& borrowed)
    {
        m_ptr = &borrowed;
        m_lentSpan.reset();
    }
    void lend(std::span<B* const> beans)
    {
        m_ptr = m_owned.get();
        m_lentSpan = beans;
    }
    void reclaim()
    {
        m_ptr = m_owned.get();
        m_lentSpan.reset();
    }
    bool isLent() const { return m_ptr != m_owned.get() || m_lentSpan; }
    // What a writer sends: the lent span, or null for the list itself.
    const std::span<B* const>* lentSpan() const { return m_lentSpan ? &*m_lentSpan : nullptr; }

private:
    std::unique_ptr<CvBeanList<B>> m_owned;
    CvBeanList<B>* m_ptr;
    std::optional<std::span<B* const>> m_lentSpan;
};

namespace cvbean {

// Constructor tag of the DB beans: a bean without its tree of empty parent
// rows, for a decoder that fills every member from the stream right away and
// creates only the parent rows that the stream says are present.
struct Unfilled {
    explicit Unfilled() = default;
};

template <class B> std::unique_ptr<B> makeForReading()
{
    if constexpr (std::is_constructible_v<B, Unfilled>)
        return std::unique_ptr<B>(new B(Unfilled{}));
    else
        return std::make_unique<B>();
}

// The texts of one decoded stream: a value met again (the sender of every
// order, the province, the country, the courier's name) shares the text
// already built, instead of a new allocation and conversion each time.
// Remembers the places in the stream, which must not change meanwhile.
class SharedTexts {
public:
    QString text(const char* bytes, int32_t size)
    {
        if (size > kLongest)
            return QString::fromUtf8(bytes, size);
        if (!m_slots)
            m_slots = std::make_unique<Slot[]>(kSlots);
        Slot& slot = m_slots[hash(bytes, size) & (kSlots - 1)];
        if (slot.size != size || std::memcmp(slot.bytes, bytes, size_t(size)) != 0) {
            slot.bytes = bytes;
            slot.size = size;
            slot.text = QString::fromUtf8(bytes, size);
        }
        return slot.text;
    }

private:
    static constexpr int32_t kLongest = 64;
    static constexpr uint32_t kSlots = 1024;
    struct Slot {
        const char* bytes = nullptr;
        int32_t size = 0;
        QString text;
    };
    // The first and last eight bytes and the length: cheap, and enough to
    // tell real column values apart (a collision only costs a conversion).
    static uint32_t hash(const char* bytes, int32_t size)
    {
        uint64_t head = 0;
        uint64_t tail = 0;
        const size_t n = size_t(size);
        std::memcpy(&head, bytes, n < 8 ? n : 8);
        std::memcpy(&tail, bytes + (n < 8 ? 0 : n - 8), n < 8 ? n : 8);
        const uint64_t h = (head * 0x9E3779B97F4A7C15ull) ^ (tail + n) * 0xC2B2AE3D27D4EB4Full;
        return uint32_t(h >> 32) ^ uint32_t(h);
    }

    std::unique_ptr<Slot[]> m_slots;
};

template <class B, class V> void visitWire(B& bean, V& v)
{
    if constexpr (requires { bean.visitWire(v); })
        bean.visitWire(v);
    else
        bean.visit(v);
}

// Writes through a small buffer of its own and hands the stream large pieces:
// an update of a thousand orders is over a million small items. The buffer
// reaches the stream at the latest when the writer goes. Writing into a
// compressor instead compresses the bytes while they are produced.
class BinaryWriter {
public:
    explicit BinaryWriter(CvlStream& s) : m_s(&s) {}
    explicit BinaryWriter(ZlibCompressor& z) : m_z(&z) {}
    // The owner flushes when done; here only what an error left behind goes.
    ~BinaryWriter()
    {
        try {
            flush();
        } catch (...) {
        }
    }
    BinaryWriter(const BinaryWriter&) = delete;
    BinaryWriter& operator=(const BinaryWriter&) = delete;

    CV_HOT void field(const char*, int32_t v) { put(v); }
    CV_HOT void field(const char*, double v) { put(v); }
    CV_HOT void field(const char*, bool v) { putByte(v ? 1 : 0); }
    CV_HOT void field(const char*, const QString& v) { text(v); }
    void field(const char*, TTracciatoOrdini v) { putByte(static_cast<uint8_t>(v)); }

    template <class B> void bean(const char*, B& b) { visitWire(b, *this); }
    template <class B> void bean(const char* n, CvLendable<B>& b) { bean(n, *b); }
    template <class B> void presentBean(const char*, B& b)
    {
        putByte(1);
        visitWire(b, *this);
    }
    template <class B> void parent(const char*, std::unique_ptr<B>& p)
    {
        putByte(p ? 1 : 0);
        if (p)
            visitWire(*p, *this);
    }
    template <class B> void list(const char*, CvBeanList<B>& l) { elements(l); }
    template <class B> void list(const char* n, CvLendable<CvBeanList<B>>& l)
    {
        if (const auto* lent = l.lentSpan())
            elements(*lent);
        else
            list(n, *l);
    }
    template <class B> void childList(const char* n, CvBeanList<B>& l) { list(n, l); }
    void intList(const char*, const std::vector<int32_t>& l)
    {
        put(static_cast<int32_t>(l.size()));
        for (int32_t v : l)
            put(v);
    }
    void intList(const char* n, CvLendable<std::vector<int32_t>>& l) { intList(n, *l); }

    void flush()
    {
        if (m_used == 0)
            return;
        if (m_z)
            m_z->feed(m_buffer, qsizetype(m_used));
        else
            m_s->writeRaw(m_buffer, qsizetype(m_used));
        m_used = 0;
    }
    void raw(const char* data, size_t n)
    {
        while (n > 0) {
            if (m_used == kBuffer)
                flush();
            const size_t take = std::min(n, kBuffer - m_used);
            std::memcpy(m_buffer + m_used, data, take);
            m_used += take;
            data += take;
            n -= take;
        }
    }

private:
    // Owning or lent pointers alike.
    template <class R> void elements(const R& beans)
    {
        put(static_cast<int32_t>(beans.size()));
        for (const auto& e : beans)
            visitWire(*e, *this);
    }

    template <class T> CV_HOT void put(T v)
    {
        static_assert(std::endian::native == std::endian::little);
        if (m_used + sizeof v > kBuffer) [[unlikely]]
            flush();
        std::memcpy(m_buffer + m_used, &v, sizeof v);
        m_used += sizeof v;
    }
    CV_HOT void putByte(uint8_t v)
    {
        if (m_used == kBuffer) [[unlikely]]
            flush();
        m_buffer[m_used++] = static_cast<char>(v);
    }
    // A count of UTF-8 bytes, then the bytes; plain ASCII goes straight into
    // the buffer, anything else through a conversion.
    CV_HOT void text(const QString& v)
    {
        const size_t n = size_t(v.size());
        if (n == 0) {
            put(int32_t(0));
            return;
        }
        if (n <= kBuffer / 4) {
            if (m_used + 4 + n > kBuffer)
                flush();
            char* out = m_buffer + m_used + 4;
            const auto* in = v.utf16();
            size_t i = 0;
            while (i < n && in[i] < 0x80) {
                out[i] = static_cast<char>(in[i]);
                ++i;
            }
            if (i == n) {
                const int32_t count = static_cast<int32_t>(n);
                std::memcpy(m_buffer + m_used, &count, 4);
                m_used += 4 + n;
                return;
            }
        }
        const QByteArray utf8 = v.toUtf8();
        put(static_cast<int32_t>(utf8.size()));
        raw(utf8.constData(), size_t(utf8.size()));
    }

    static constexpr size_t kBuffer = 16384;
    CvlStream* m_s = nullptr;
    ZlibCompressor* m_z = nullptr;
    size_t m_used = 0;
    char m_buffer[kBuffer];
};

// Reads into existing objects; every read is bounds-checked and raises
// CvlDecodeError on a malformed stream.
class BinaryReader {
public:
    explicit BinaryReader(CvlStream& s) : m_s(s) {}

    CV_HOT void field(const char*, int32_t& v) { v = m_s.readInt32(); }
    CV_HOT void field(const char*, double& v) { v = m_s.readDouble(); }
    CV_HOT void field(const char*, bool& v) { v = m_s.readBool(); }
    CV_HOT void field(const char*, QString& v)
    {
        // Most columns travel empty: no text to build for them.
        const int32_t n = m_s.readInt32();
        if (n == 0) {
            v.clear();
            return;
        }
        if (n < 0) [[unlikely]]
            throw CvlDecodeError("lunghezza di testo negativa (" + std::to_string(n) + ")");
        const char* bytes = m_s.bytes().constData() + m_s.position();
        m_s.skip(n);
        v = m_texts.text(bytes, n);
    }
    void field(const char*, TTracciatoOrdini& v) { v = static_cast<TTracciatoOrdini>(m_s.readByte()); }

    template <class B> void bean(const char*, B& b) { read(b); }
    template <class B> void bean(const char* n, CvLendable<B>& b) { bean(n, *b); }
    // Presence byte 0 leaves the member as it was.
    template <class B> void presentBean(const char*, B& b)
    {
        if (m_s.readByte() != 0)
            read(b);
    }
    // Presence byte 0 makes the member absent.
    template <class B>
    void parent(const char* nome, std::unique_ptr<B>& p)
    {
        if (m_s.readByte() == 0) {
            p.reset();
            return;
        }
        m_s.riservaBean(1, nome);
        if (!p)
            p = makeForReading<B>();
        read(*p);
    }
    // A negative count keeps the list the bean already has.
    template <class B>
    void childList(const char* nome, CvBeanList<B>& l)
    {
        const int32_t n = m_s.readInt32();
        if (n < 0)
            return;
        readElements(l, n, nome);
    }
    // A count of 0 or less gives an empty list.
    template <class B>
    void list(const char* nome, CvBeanList<B>& l)
    {
        const int32_t n = m_s.readInt32();
        readElements(l, n < 0 ? 0 : n, nome);
    }
    template <class B> void list(const char* n, CvLendable<CvBeanList<B>>& l) { list(n, *l); }
    void intList(const char*, std::vector<int32_t>& l)
    {
        int32_t n = m_s.readInt32();
        if (n < 0)
            n = 0;
        if (qsizetype(n) * 4 > m_s.remaining())
            throw CvlDecodeError("numero di elementi eccessivo (" + std::to_string(n) + ")");
        std::vector<int32_t> fresh(static_cast<size_t>(n));
        for (auto& v : fresh)
            v = m_s.readInt32();
        l = std::move(fresh);
    }
    void intList(const char* n, CvLendable<std::vector<int32_t>>& l) { intList(n, *l); }

private:
    template <class B> void read(B& b)
    {
        CvlStream::DepthGuard guard(m_s);
        visitWire(b, *this);
    }
    template <class B>
    void readElements(CvBeanList<B>& l, int32_t n, const char* nome)
    {
        if (n > m_s.remaining())
            throw CvlDecodeError("numero di elementi eccessivo (" + std::to_string(n) + ")");
        m_s.riservaBean(n, nome);
        CvBeanList<B> fresh;
        fresh.reserve(static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i) {
            auto e = makeForReading<B>();
            read(*e);
            fresh.push_back(std::move(e));
        }
        l = std::move(fresh);
    }

    CvlStream& m_s;
    SharedTexts m_texts;
};

// The bean's own binary form: what its serializza(stream) writes.
template <class B> void writeBinary(const B& bean, CvlStream& s)
{
    BinaryWriter w(s);
    visitWire(const_cast<B&>(bean), w);
    w.flush();
}

// The beans that one decoding creates share a few large blocks (BeanArena).
template <class B> void readBinary(B& bean, CvlStream& s)
{
    BeanArena arena;
    BinaryReader r(s);
    CvlStream::DepthGuard guard(s);
    visitWire(bean, r);
}

} // namespace cvbean
