#pragma once

// Writes an answer in encoding 3 ("3_" + zlib + Base64 in lines of 76) with
// the same bytes as TBeanSerializable::serializza up to 1 MiB of stream: each
// element of a list is written into a small buffer and handed to the
// compressor at once. Past 1 MiB the rest of the stream is gathered and then
// compressed at a faster zlib level, its two halves on two threads, as one
// zlib stream that any reader inflates alike. The compressor, its output
// buffers and the row buffer are kept between calls, so a large list costs no
// fresh multi-megabyte allocations (and their page faults) per answer.

#include "model/beanvisit.h"
#include "platform/memoriamappata.h"

#include <QByteArray>

#include <memory>
#include <string>

namespace codificarisposta {

// zlib's state and the buffers of one answer being written.
class Codificatore {
public:
    Codificatore();
    ~Codificatore();
    Codificatore(const Codificatore&) = delete;
    Codificatore& operator=(const Codificatore&) = delete;

    // Starts a new answer; the buffers keep their capacity.
    void inizia();
    CvlStream& riga() { return m_riga; }
    // Compresses what the row buffer holds and empties it.
    void svuota();
    // Compresses the rest, ends the zlib stream and returns the payload text.
    std::string termina();

    // Bytes the buffers hold on to between answers.
    qsizetype capacita() const;

private:
    void comprimi(const char* dati, qsizetype n, int flush);
    // The rest of a large answer, its halves compressed on two threads at once.
    void comprimiInParallelo(const char* dati, qsizetype n);

    struct Stato;
    std::unique_ptr<Stato> m_z;
    CvlStream m_riga;
    QByteArray m_compressi;
    QByteArray m_secondaMeta; // the second half's output, kept for the next answer
    // The stream past the first MiB, gathered for termina() in memory mapped
    // for it: huge pages, so a first large answer is not slowed by page faults.
    std::unique_ptr<platform::MemoriaMappata> m_resto;
    qsizetype m_nResto = 0;
    qsizetype m_maxResto = 0;
    qsizetype m_letti = 0; // stream bytes compressed so far
};

// Borrows a coder from a small shared pool (a new one when all are busy) and
// gives it back on destruction; a coder grown past a sane size is dropped.
class Prestito {
public:
    Prestito();
    ~Prestito();
    Prestito(const Prestito&) = delete;
    Prestito& operator=(const Prestito&) = delete;
    Codificatore& operator*() const { return *m_c; }
    Codificatore* operator->() const { return m_c.get(); }

private:
    std::unique_ptr<Codificatore> m_c;
};

// The binary writer, except that each element of a top-level list goes to
// the compressor as soon as it is written.
class ScrittoreARighe {
public:
    explicit ScrittoreARighe(Codificatore& c) : m_c(c), m_w(c.riga()) {}

    template <class... A> void field(A&&... a) { m_w.field(std::forward<A>(a)...); }
    template <class... A> void bean(A&&... a) { m_w.bean(std::forward<A>(a)...); }
    template <class... A> void presentBean(A&&... a) { m_w.presentBean(std::forward<A>(a)...); }
    template <class... A> void parent(A&&... a) { m_w.parent(std::forward<A>(a)...); }
    template <class... A> void intList(A&&... a) { m_w.intList(std::forward<A>(a)...); }
    template <class B> void childList(const char* n, CvBeanList<B>& l) { list(n, l); }
    template <class B> void list(const char* n, CvLendable<CvBeanList<B>>& l) { list(n, *l); }
    template <class B> void list(const char* n, CvBeanList<B>& l)
    {
        m_w.field(n, static_cast<int32_t>(l.size()));
        for (auto& e : l) {
            cvbean::visitWire(*e, m_w);
            if (m_c.riga().size() >= kSoglia) {
                m_w.flush();
                m_c.svuota();
            }
        }
    }
    // The writer keeps a small buffer of its own: it reaches the rows here.
    void flush() { m_w.flush(); }

private:
    // Rows are handed over in pieces of about this size.
    static constexpr qsizetype kSoglia = 64 * 1024;
    Codificatore& m_c;
    cvbean::BinaryWriter m_w;
};

// The payload text of `bean` in encoding 3.
template <class B> std::string codifica(const B& bean)
{
    Prestito c;
    c->inizia();
    ScrittoreARighe w(*c);
    cvbean::visitWire(const_cast<B&>(bean), w);
    w.flush();
    return c->termina();
}

} // namespace codificarisposta
