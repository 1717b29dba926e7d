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

#include <QString>

#include <cstdint>
#include <memory>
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

namespace cvbean {

template <class B, class V> void visitWire(B& bean, V& v)
{
    if constexpr (requires { bean.visitWire(v); })
        bean.visitWire(v);
    else
        bean.visit(v);
}

class BinaryWriter {
public:
    explicit BinaryWriter(CvlStream& s) : m_s(s) {}

    CV_HOT void field(const char*, int32_t v) { m_s.writeInt32(v); }
    CV_HOT void field(const char*, double v) { m_s.writeDouble(v); }
    CV_HOT void field(const char*, bool v) { m_s.writeBool(v); }
    CV_HOT void field(const char*, const QString& v) { m_s.writeStringUtf8(v); }
    void field(const char*, TTracciatoOrdini v) { m_s.writeByte(static_cast<uint8_t>(v)); }

    template <class B> void bean(const char*, B& b) { visitWire(b, *this); }
    template <class B> void bean(const char* n, CvLendable<B>& b) { bean(n, *b); }
    template <class B> void presentBean(const char*, B& b)
    {
        m_s.writeByte(1);
        visitWire(b, *this);
    }
    template <class B> void parent(const char*, std::unique_ptr<B>& p)
    {
        m_s.writeByte(p ? 1 : 0);
        if (p)
            visitWire(*p, *this);
    }
    template <class B> void list(const char*, CvBeanList<B>& l)
    {
        m_s.writeInt32(static_cast<int32_t>(l.size()));
        for (auto& e : l)
            visitWire(*e, *this);
    }
    template <class B> void list(const char* n, CvLendable<CvBeanList<B>>& l) { list(n, *l); }
    template <class B> void childList(const char* n, CvBeanList<B>& l) { list(n, l); }
    void intList(const char*, const std::vector<int32_t>& l)
    {
        m_s.writeInt32(static_cast<int32_t>(l.size()));
        for (int32_t v : l)
            m_s.writeInt32(v);
    }
    void intList(const char* n, CvLendable<std::vector<int32_t>>& l) { intList(n, *l); }

private:
    CvlStream& m_s;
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
        // Most columns travel empty: skip building a string for them.
        if (m_s.peekInt32IsZero()) {
            m_s.skip(4);
            v.clear();
        } else {
            v = m_s.readStringUtf8();
        }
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
    template <class B> void parent(const char*, std::unique_ptr<B>& p)
    {
        if (m_s.readByte() == 0) {
            p.reset();
            return;
        }
        if (!p)
            p = std::make_unique<B>();
        read(*p);
    }
    // A negative count keeps the list the bean already has.
    template <class B> void childList(const char*, CvBeanList<B>& l)
    {
        const int32_t n = m_s.readInt32();
        if (n < 0)
            return;
        readElements(l, n);
    }
    // A count of 0 or less gives an empty list.
    template <class B> void list(const char*, CvBeanList<B>& l)
    {
        const int32_t n = m_s.readInt32();
        readElements(l, n < 0 ? 0 : n);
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
    template <class B> void readElements(CvBeanList<B>& l, int32_t n)
    {
        if (n > m_s.remaining())
            throw CvlDecodeError("numero di elementi eccessivo (" + std::to_string(n) + ")");
        CvBeanList<B> fresh;
        fresh.reserve(static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i) {
            auto e = std::make_unique<B>();
            read(*e);
            fresh.push_back(std::move(e));
        }
        l = std::move(fresh);
    }

    CvlStream& m_s;
};

// The bean's own binary form: what its serializza(stream) writes.
template <class B> void writeBinary(const B& bean, CvlStream& s)
{
    BinaryWriter w(s);
    visitWire(const_cast<B&>(bean), w);
}

template <class B> void readBinary(B& bean, CvlStream& s)
{
    BinaryReader r(s);
    CvlStream::DepthGuard guard(s);
    visitWire(bean, r);
}

} // namespace cvbean
