#include "devserver/codificarisposta.h"

#include "foundation/zlibbase64.h"

#include <zlib.h>

#include <algorithm>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace codificarisposta {

namespace {

// Coders kept for the next answers: more than the answers usually written at
// once only wastes memory, since a busy pool just makes a new one.
constexpr size_t kMaxInAttesa = 4;
// A coder that held a larger answer than this gives its memory back.
constexpr qsizetype kMaxCapacita = qsizetype(64) << 20;
// Past this much binary stream the rest of the answer is compressed at zlib's
// default level: the client reads any level, and on a list of 20,000 orders
// (35 MB of stream) level 9 costs about five times the CPU for 6 % fewer bytes.
// Every answer below it keeps the payload codec's bytes exactly.
constexpr qsizetype kSogliaLivello = qsizetype(1) << 20;
constexpr int kLivelloGrandi = 6;

std::mutex g_mutex;
std::vector<std::unique_ptr<Codificatore>> g_inAttesa;

} // namespace

struct Codificatore::Stato {
    z_stream zs{};
};

Codificatore::Codificatore() : m_z(std::make_unique<Stato>())
{
    // The parameters of the payload codec: level 9, window 15, memory level 8.
    if (deflateInit2(&m_z->zs, 9, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("compressione: inizializzazione non riuscita");
}

Codificatore::~Codificatore()
{
    deflateEnd(&m_z->zs);
}

void Codificatore::inizia()
{
    deflateReset(&m_z->zs);
    deflateParams(&m_z->zs, 9, Z_DEFAULT_STRATEGY);
    m_letti = 0;
    QByteArray riga = m_riga.takeBytes();
    riga.resize(0); // keeps the capacity
    m_riga = CvlStream(std::move(riga));
    m_compressi.resize(0);
}

void Codificatore::svuota()
{
    comprimi(m_riga.bytes().constData(), m_riga.size(), false);
    QByteArray riga = m_riga.takeBytes();
    riga.resize(0);
    m_riga = CvlStream(std::move(riga));
}

std::string Codificatore::termina()
{
    comprimi(m_riga.bytes().constData(), m_riga.size(), true);
    const QByteArray testo = base64EncodeLines(m_compressi);
    std::string out;
    out.reserve(size_t(testo.size()) + 2);
    out += "3_";
    out.append(testo.constData(), size_t(testo.size()));
    return out;
}

qsizetype Codificatore::capacita() const
{
    return m_riga.bytes().capacity() + m_compressi.capacity();
}

void Codificatore::comprimi(const char* dati, qsizetype n, bool fine)
{
    z_stream& zs = m_z->zs;
    if (m_letti < kSogliaLivello && m_letti + n >= kSogliaLivello) {
        // Levels 6 and 9 share zlib's lazy matcher: the change takes effect
        // at once, with nothing to flush.
        if (deflateParams(&zs, kLivelloGrandi, Z_DEFAULT_STRATEGY) != Z_OK)
            throw std::runtime_error("compressione: cambio di livello non riuscito");
    }
    m_letti += n;
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(dati));
    zs.avail_in = uInt(n);
    const int flush = fine ? Z_FINISH : Z_NO_FLUSH;
    int rc = Z_OK;
    do {
        // Deflate straight into the kept output buffer, growing it when full.
        qsizetype usati = m_compressi.size();
        const qsizetype liberi = std::max<qsizetype>(qsizetype(deflateBound(&zs, zs.avail_in)) + 64, 32 * 1024);
        if (m_compressi.capacity() < usati + liberi)
            m_compressi.reserve(std::max(m_compressi.capacity() * 2, usati + liberi));
        m_compressi.resize(usati + liberi);
        zs.next_out = reinterpret_cast<Bytef*>(m_compressi.data() + usati);
        zs.avail_out = uInt(liberi);
        rc = deflate(&zs, flush);
        m_compressi.resize(usati + liberi - qsizetype(zs.avail_out));
        if (rc == Z_STREAM_ERROR)
            throw std::runtime_error("compressione: errore di zlib");
    } while (fine ? rc != Z_STREAM_END : (zs.avail_in > 0 || zs.avail_out == 0));
}

Prestito::Prestito()
{
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (!g_inAttesa.empty()) {
            m_c = std::move(g_inAttesa.back());
            g_inAttesa.pop_back();
        }
    }
    if (!m_c)
        m_c = std::make_unique<Codificatore>();
}

Prestito::~Prestito()
{
    if (m_c->capacita() > kMaxCapacita)
        return;
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_inAttesa.size() < kMaxInAttesa)
        g_inAttesa.push_back(std::move(m_c));
}

} // namespace codificarisposta
