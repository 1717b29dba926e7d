#pragma once

#include <cstddef>

namespace platform {

// Fresh anonymous memory straight from the system, for allocators that keep
// their own blocks. `mappaAllineata` gives `bytes` (rounded up to whole huge
// pages) starting on a huge-page boundary and advised for huge pages, with
// `popola` its pages mapped at once; `mappa` gives small regions, mapped at
// once. Both return null when the system refuses; `smappa` gives a region back.
void* mappaAllineata(std::size_t bytes, bool popola);
void* mappa(std::size_t bytes);
void smappa(void* p, std::size_t bytes);

// Address space reserved in one go for a large buffer that is written once
// from start to end (an answer being inflated). Nothing is committed until it
// is written; the pages then come as 2 MiB huge pages where the system allows,
// one page fault per 2 MiB instead of one per 4 KiB, and all of them go back
// to the system when the object dies.
class MemoriaMappata {
public:
    // Raises std::bad_alloc when the system refuses the reservation.
    explicit MemoriaMappata(std::size_t capacita);
    ~MemoriaMappata();
    MemoriaMappata(const MemoriaMappata&) = delete;
    MemoriaMappata& operator=(const MemoriaMappata&) = delete;

    char* data() const { return m_dati; }
    std::size_t capacita() const { return m_capacita; }
    // Gives back the address space past the first `usati` bytes.
    void riduci(std::size_t usati);

    static constexpr std::size_t kPaginaGrande = std::size_t(2) << 20;

private:
    char* m_dati = nullptr;
    std::size_t m_capacita = 0;
};

} // namespace platform
