#include "platform/memoriamappata.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

namespace platform {

namespace {

std::size_t arrotonda(std::size_t n)
{
    return (n + MemoriaMappata::kPaginaGrande - 1) & ~(MemoriaMappata::kPaginaGrande - 1);
}

} // namespace

void* mappaAllineata(std::size_t bytes, bool popola)
{
    constexpr std::size_t kPagina = MemoriaMappata::kPaginaGrande;
    bytes = arrotonda(bytes == 0 ? 1 : bytes);
    // One huge page more than asked, so that the region can start on a huge
    // page boundary; the two ends left over are unmapped at once.
    void* grezzo = mmap(nullptr, bytes + kPagina, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                        -1, 0);
    if (grezzo == MAP_FAILED)
        return nullptr;
    const auto inizio = reinterpret_cast<std::uintptr_t>(grezzo);
    const std::uintptr_t allineato = (inizio + kPagina - 1) & ~std::uintptr_t(kPagina - 1);
    if (allineato > inizio)
        munmap(grezzo, allineato - inizio);
    if (const std::uintptr_t coda = inizio + bytes + kPagina - (allineato + bytes))
        munmap(reinterpret_cast<void*>(allineato + bytes), coda);
    void* p = reinterpret_cast<void*>(allineato);
    madvise(p, bytes, MADV_HUGEPAGE);
    // Where the kernel cannot populate in advance, the pages come at first use.
    if (popola)
        madvise(p, bytes, MADV_POPULATE_WRITE);
    return p;
}

void* mappa(std::size_t bytes)
{
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    return p == MAP_FAILED ? nullptr : p;
}

void smappa(void* p, std::size_t bytes)
{
    if (p)
        munmap(p, bytes);
}

MemoriaMappata::MemoriaMappata(std::size_t capacita)
{
    m_capacita = arrotonda(capacita == 0 ? 1 : capacita);
    m_dati = static_cast<char*>(mappaAllineata(m_capacita, false));
    if (!m_dati)
        throw std::bad_alloc();
}

MemoriaMappata::~MemoriaMappata()
{
    smappa(m_dati, m_capacita);
}

void MemoriaMappata::riduci(std::size_t usati)
{
    const std::size_t tenuti = arrotonda(usati == 0 ? 1 : usati);
    if (tenuti >= m_capacita)
        return;
    smappa(m_dati + tenuti, m_capacita - tenuti);
    m_capacita = tenuti;
}

} // namespace platform
