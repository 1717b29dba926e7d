/*
 * Declares the Writer and Reader that a bean's visit(v) drives, plus toJson and fromJson, which
 * start them. The bean calls field, bean, parent, list and intList on the visitor in its own
 * member order. The Writer appends each member as a key and value to one string. The Reader looks
 * each member up by name in a parsed object and descends into nested objects with a new Reader.
 * Both handle lent (CvLendable) members by working on what they wrap.
 */
#pragma once

// The JSON mapping of beans: one compact object whose members are the bean's
// members in declaration order. Strings are pure ASCII: '"', '\' and '/' are
// escaped, control characters use their short forms, and every other
// character below 32 or above 127 becomes \u with four upper-case hex digits.

#include "model/beanvisit.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

#include <string>

namespace cvjson {

void appendEscaped(std::string& out, const QString& text);
void appendNumber(std::string& out, double v);
// Parses text into an object; raises "Error parsing JSON string" otherwise.
QJsonObject parseObject(const QString& text);
// Days since 1899-12-30 for an ISO-8601 date or date-time text.
double isoToDayCount(const QString& text);

class Writer {
public:
    explicit Writer(std::string& out) : m_out(out) {}

    // Integers and the tracciato enum go out as decimal integers, while doubles, dates included,
    // go through appendNumber.
    void field(const char* n, int32_t v) { key(n); m_out += std::to_string(v); }
    void field(const char* n, double v) { key(n); appendNumber(m_out, v); }
    void field(const char* n, bool v) { key(n); m_out += v ? "true" : "false"; }
    void field(const char* n, const QString& v) { key(n); appendEscaped(m_out, v); }
    void field(const char* n, TTracciatoOrdini v) { key(n); m_out += std::to_string(int(v)); }

    template <class B> void bean(const char* n, B& b) { key(n); object(b); }
    template <class B> void bean(const char* n, CvLendable<B>& b) { bean(n, *b); }
    // The Writer treats presentBean the same as bean, so the member is always written as an
    // object.
    template <class B> void presentBean(const char* n, B& b) { bean(n, b); }
    // A null parent is written as null, which the Reader turns back into an empty pointer.
    template <class B> void parent(const char* n, std::unique_ptr<B>& p)
    {
        key(n);
        if (p)
            object(*p);
        else
            m_out += "null";
    }
    template <class B> void list(const char* n, CvBeanList<B>& l) { elements(n, l); }
    template <class B> void list(const char* n, CvLendable<CvBeanList<B>>& l)
    {
        // When a lent span exists, it is written in place of the owned list.
        if (const auto* lent = l.lentSpan())
            elements(n, *lent);
        else
            list(n, *l);
    }
    // Owning or lent pointers alike.
    template <class R> void elements(const char* n, const R& beans)
    {
        key(n);
        m_out += '[';
        bool first = true;
        for (const auto& e : beans) {
            if (!first)
                m_out += ',';
            first = false;
            object(*e);
        }
        m_out += ']';
    }
    template <class B> void childList(const char* n, CvBeanList<B>& l) { list(n, l); }
    void intList(const char* n, const std::vector<int32_t>& l)
    {
        key(n);
        m_out += '[';
        for (size_t i = 0; i < l.size(); ++i) {
            if (i)
                m_out += ',';
            m_out += std::to_string(l[i]);
        }
        m_out += ']';
    }
    void intList(const char* n, CvLendable<std::vector<int32_t>>& l) { intList(n, *l); }

    // Saving and restoring m_first lets a nested object start its own comma sequence and lets the
    // outer one continue after it, as in {"a":1,"b":{"c":2},"d":3}.
    template <class B> void object(B& b)
    {
        m_out += '{';
        const bool saved = m_first;
        m_first = true;
        b.visit(*this);
        m_first = saved;
        m_out += '}';
    }

private:
    // Every key except the first in the current object is preceded by a comma.
    void key(const char* n)
    {
        if (!m_first)
            m_out += ',';
        m_first = false;
        m_out += '"';
        m_out += n;
        m_out += "\":";
    }

    std::string& m_out;
    bool m_first = true;
};

// Fills a bean from an object; members missing from the object are left as
// they are, members of the wrong JSON type raise an error.
class Reader {
public:
    // depth counts the nested objects below the top level, and read refuses to go beyond
    // CvlStream::kMaxDepth.
    explicit Reader(const QJsonObject& o, int depth = 0) : m_o(o), m_depth(depth) {}

    void field(const char* n, int32_t& v);
    void field(const char* n, double& v);
    void field(const char* n, bool& v);
    void field(const char* n, QString& v);
    void field(const char* n, TTracciatoOrdini& v);

    template <class B> void bean(const char* n, B& b)
    {
        const QJsonValue j = m_o.value(QLatin1String(n));
        // A missing or null member leaves the bean as it is.
        if (j.isUndefined() || j.isNull())
            return;
        read(b, asObject(n, j));
    }
    template <class B> void bean(const char* n, CvLendable<B>& b) { bean(n, *b); }
    template <class B> void presentBean(const char* n, B& b) { bean(n, b); }
    template <class B> void parent(const char* n, std::unique_ptr<B>& p)
    {
        const QJsonValue j = m_o.value(QLatin1String(n));
        if (j.isUndefined())
            return;
        // Null clears the pointer. An object fills the existing bean, or a new one when there is
        // none.
        if (j.isNull()) {
            p.reset();
            return;
        }
        if (!p)
            p = std::make_unique<B>();
        read(*p, asObject(n, j));
    }
    template <class B> void list(const char* n, CvBeanList<B>& l)
    {
        const QJsonValue j = m_o.value(QLatin1String(n));
        if (j.isUndefined())
            return;
        const QJsonArray a = asArray(n, j);
        // Every element must be an object. Each is built new into a separate list, so a bad
        // element leaves the old list in place.
        CvBeanList<B> fresh;
        fresh.reserve(a.size());
        for (const QJsonValue& e : a) {
            auto b = std::make_unique<B>();
            read(*b, asObject(n, e));
            fresh.push_back(std::move(b));
        }
        l = std::move(fresh);
    }
    template <class B> void list(const char* n, CvLendable<CvBeanList<B>>& l) { list(n, *l); }
    template <class B> void childList(const char* n, CvBeanList<B>& l) { list(n, l); }
    void intList(const char* n, std::vector<int32_t>& l);
    void intList(const char* n, CvLendable<std::vector<int32_t>>& l) { intList(n, *l); }

    template <class B> void read(B& b, const QJsonObject& o)
    {
        // Each nesting level adds one, so data nested kMaxDepth levels deep is refused rather than
        // followed.
        if (m_depth >= CvlStream::kMaxDepth)
            throw CvlDecodeError("annidamento dei dati troppo profondo");
        Reader nested(o, m_depth + 1);
        b.visit(nested);
    }

private:
    static QJsonObject asObject(const char* n, const QJsonValue& j);
    static QJsonArray asArray(const char* n, const QJsonValue& j);

    QJsonObject m_o;
    int m_depth;
};

template <class B> std::string toJson(const B& bean)
{
    std::string out;
    Writer w(out);
    // visit is a non-const template, so the bean is cast. The Writer's own callbacks only read
    // from it.
    w.object(const_cast<B&>(bean));
    return out;
}

template <class B> void fromJson(B& bean, const QString& text)
{
    // The top object is visited at depth 0, and nested objects raise the depth through read.
    Reader r(parseObject(text));
    bean.visit(r);
}

} // namespace cvjson
