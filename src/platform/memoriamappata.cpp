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

MemoriaMappata::MemoriaMappata(std::size_t capacita)
{
    const std::size_t bytes = arrotonda(capacita == 0 ? 1 : capacita);
    // One huge page more than asked, so that the buffer can start on a huge
    // page boundary; the two ends left over are unmapped at once.
    void* grezzo = mmap(nullptr, bytes + kPaginaGrande, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (grezzo == MAP_FAILED)
        throw std::bad_alloc();
    const auto inizio = reinterpret_cast<std::uintptr_t>(grezzo);
    const std::uintptr_t allineato = (inizio + kPaginaGrande - 1) & ~std::uintptr_t(kPaginaGrande - 1);
    if (allineato > inizio)
        munmap(grezzo, allineato - inizio);
    if (const std::uintptr_t coda = inizio + bytes + kPaginaGrande - (allineato + bytes))
        munmap(reinterpret_cast<void*>(allineato + bytes), coda);
    m_dati = reinterpret_cast<char*>(allineato);
    m_capacita = bytes;
    madvise(m_dati, m_capacita, MADV_HUGEPAGE);
}

MemoriaMappata::~MemoriaMappata()
{
    if (m_dati)
        munmap(m_dati, m_capacita);
}

void MemoriaMappata::riduci(std::size_t usati)
{
    const std::size_t tenuti = arrotonda(usati == 0 ? 1 : usati);
    if (tenuti >= m_capacita)
        return;
    munmap(m_dati + tenuti, m_capacita - tenuti);
    m_capacita = tenuti;
}

} // namespace platform
