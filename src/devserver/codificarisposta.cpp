#include "devserver/codificarisposta.h"

#include "foundation/zlibbase64.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <thread>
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
// level 9 costs about five times the CPU for 6 % fewer bytes. Every answer
// below it keeps the payload codec's bytes exactly.
constexpr qsizetype kSogliaLivello = qsizetype(1) << 20;
constexpr int kLivelloGrandi = 6;
// The longest answer stream: what the client accepts.
constexpr qsizetype kMaxResto = kMaxDecompressedBytes;
// A rest at least this long is compressed in two halves at once.
constexpr qsizetype kMinParallelo = qsizetype(512) << 10;
// zlib's window: the second half may refer back this far into the first.
constexpr qsizetype kFinestra = qsizetype(1) << 15;

// `n` bytes as raw deflate data ending the zlib stream, with the `nd` bytes
// before them as the window; returns their Adler-32.
uLong comprimiFine(const char* dati, qsizetype n, qsizetype nd, QByteArray& out)
{
    z_stream zs{};
    if (deflateInit2(&zs, kLivelloGrandi, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("compressione: inizializzazione non riuscita");
    std::unique_ptr<z_stream, int (*)(z_stream*)> guard(&zs, deflateEnd);
    if (nd > 0 && deflateSetDictionary(&zs, reinterpret_cast<const Bytef*>(dati - nd), uInt(nd)) != Z_OK)
        throw std::runtime_error("compressione: finestra non accettata");
    out.resize(qsizetype(deflateBound(&zs, uLong(n))) + 64);
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(dati));
    zs.avail_in = uInt(n);
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = uInt(out.size());
    if (deflate(&zs, Z_FINISH) != Z_STREAM_END)
        throw std::runtime_error("compressione: errore di zlib");
    out.resize(out.size() - qsizetype(zs.avail_out));
    return adler32_z(adler32_z(0, nullptr, 0), reinterpret_cast<const Bytef*>(dati), size_t(n));
}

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
    m_nResto = 0;
    QByteArray riga = m_riga.takeBytes();
    riga.resize(0); // keeps the capacity
    m_riga = CvlStream(std::move(riga));
    m_compressi.resize(0);
}

void Codificatore::svuota()
{
    if (m_letti < kSogliaLivello) {
        comprimi(m_riga.bytes().constData(), m_riga.size(), Z_NO_FLUSH);
    } else {
        // Past the first MiB the rows wait for termina(), which compresses
        // them all at once.
        const qsizetype n = m_riga.size();
        if (m_nResto + n > kMaxResto)
            throw std::runtime_error("risposta troppo grande (oltre " + std::to_string(kMaxResto >> 20) + " MiB)");
        if (!m_resto)
            m_resto = std::make_unique<platform::MemoriaMappata>(size_t(kMaxResto));
        std::memcpy(m_resto->data() + m_nResto, m_riga.bytes().constData(), size_t(n));
        m_nResto += n;
        m_maxResto = std::max(m_maxResto, m_nResto);
    }
    QByteArray riga = m_riga.takeBytes();
    riga.resize(0);
    m_riga = CvlStream(std::move(riga));
}

std::string Codificatore::termina()
{
    if (m_letti >= kSogliaLivello) {
        svuota();
        // Levels 6 and 9 share zlib's lazy matcher: the change takes effect
        // at once, with nothing to flush.
        if (deflateParams(&m_z->zs, kLivelloGrandi, Z_DEFAULT_STRATEGY) != Z_OK)
            throw std::runtime_error("compressione: cambio di livello non riuscito");
        if (m_nResto >= kMinParallelo)
            comprimiInParallelo(m_resto->data(), m_nResto);
        else
            comprimi(m_resto->data(), m_nResto, Z_FINISH);
    } else {
        comprimi(m_riga.bytes().constData(), m_riga.size(), Z_FINISH);
    }
    std::string out(size_t(2 + base64EncodedLinesSize(m_compressi.size())), '\0');
    out[0] = '3';
    out[1] = '_';
    base64EncodeLinesInto(m_compressi.constData(), m_compressi.size(), out.data() + 2);
    return out;
}

qsizetype Codificatore::capacita() const
{
    return m_riga.bytes().capacity() + m_compressi.capacity() + m_secondaMeta.capacity() + m_maxResto;
}

void Codificatore::comprimi(const char* dati, qsizetype n, int flush)
{
    z_stream& zs = m_z->zs;
    m_letti += n;
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(dati));
    zs.avail_in = uInt(n);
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
    } while (flush == Z_FINISH ? rc != Z_STREAM_END : (zs.avail_in > 0 || zs.avail_out == 0));
}

// The first half goes on through the answer's own zlib stream, ended on a
// byte boundary (Z_SYNC_FLUSH); the second half, with the end of the first as
// its window, is compressed meanwhile on another thread as the stream's final
// raw deflate blocks. The trailer is the Adler-32 of the whole stream,
// combined from the two halves'.
void Codificatore::comprimiInParallelo(const char* dati, qsizetype n)
{
    const qsizetype meta = n / 2;
    uLong adlerSeconda = 0;
    std::exception_ptr errore;
    std::thread seconda([&] {
        try {
            adlerSeconda = comprimiFine(dati + meta, n - meta, std::min(meta, kFinestra), m_secondaMeta);
        } catch (...) {
            errore = std::current_exception();
        }
    });
    try {
        comprimi(dati, meta, Z_SYNC_FLUSH);
    } catch (...) {
        seconda.join();
        throw;
    }
    seconda.join();
    if (errore)
        std::rethrow_exception(errore);
    m_letti += n - meta;
    const uLong adler = adler32_combine(m_z->zs.adler, adlerSeconda, z_off_t(n - meta));
    m_compressi.append(m_secondaMeta);
    const char coda[4] = {char(adler >> 24), char(adler >> 16), char(adler >> 8), char(adler)};
    m_compressi.append(coda, 4);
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
