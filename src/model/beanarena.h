#pragma once

// Storage for the beans of one decoded answer. Decoding a list of orders
// creates tens of thousands of small beans; while a BeanArena scope is open on
// a thread, the beans created there are carved out of a few large blocks whose
// pages are mapped in one go, instead of one heap allocation (and, on a heap
// that has just given its memory back, one page fault) each. Every bean stays
// individually owned (std::unique_ptr, plain delete), so decoded orders can
// outlive the answer and each other, on any thread: a block goes back to the
// system when the last bean carved from it is freed. Outside a scope, beans
// come from the ordinary heap.

#include <cstddef>
#include <cstdint>

namespace cvbean {

class BeanArena {
public:
    // Opens a scope on this thread; a scope opened inside another one adds
    // nothing (the outer one serves).
    BeanArena();
    ~BeanArena();
    BeanArena(const BeanArena&) = delete;
    BeanArena& operator=(const BeanArena&) = delete;

    static void* allocate(std::size_t size);
    static void deallocate(void* p, std::size_t size) noexcept;

    // Blocks mapped and not yet given back, in this process: for tests.
    static long blocksInUse();

private:
    struct Block;
    void retire() noexcept;
    void* carve(std::size_t need);

    Block* m_block = nullptr;
    char* m_next = nullptr;
    char* m_end = nullptr;
    int64_t m_carved = 0;
    bool m_active = false;
};

} // namespace cvbean

// Class-level allocation for the bean classes.
#define CV_BEAN_ARENA_ALLOCATION                                                                              \
    static void* operator new(std::size_t size) { return cvbean::BeanArena::allocate(size); }                 \
    static void operator delete(void* p, std::size_t size) noexcept { cvbean::BeanArena::deallocate(p, size); }
