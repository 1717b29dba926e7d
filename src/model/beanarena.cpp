#include "model/beanarena.h"

#include "platform/memoriamappata.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define CV_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define CV_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/asan_interface.h>
#define CV_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define CV_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#endif
#endif
#ifndef CV_POISON
#define CV_POISON(p, n) ((void)(p), (void)(n))
#define CV_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace cvbean {

namespace {

// Every allocation starts with a header naming its block (null: ordinary
// heap), padded so that the bean keeps the heap's alignment.
constexpr std::size_t kHeader = alignof(std::max_align_t);
// The first block of a scope is small (most answers are); each further one is
// twice the previous, up to the largest.
constexpr std::size_t kFirstBlock = std::size_t(64) << 10;
constexpr std::size_t kLargestBlock = std::size_t(2) << 20;
// Beans larger than this go to the ordinary heap.
constexpr std::size_t kMaxCarved = std::size_t(16) << 10;
// While an arena carves from a block, the block's count holds this bias, so
// that beans freed during the decoding never bring it to zero; the arena
// settles the count when it leaves the block.
constexpr int64_t kBias = int64_t(1) << 40;

thread_local BeanArena* t_current = nullptr;
std::atomic<long> g_blocks{0};

constexpr std::size_t roundUp(std::size_t n)
{
    return (n + kHeader - 1) & ~(kHeader - 1);
}

// A block of `bytes`, its pages mapped at once. The largest blocks are aligned
// on their size and asked for as huge pages: one fault and one page-table
// entry instead of five hundred.
void* mapBlock(std::size_t bytes)
{
    return bytes < kLargestBlock ? platform::mappa(bytes) : platform::mappaAllineata(bytes, true);
}

} // namespace

struct BeanArena::Block {
    std::atomic<int64_t> live{kBias};
    std::size_t size;

    explicit Block(std::size_t bytes) : size(bytes) {}
    void drop(int64_t n) noexcept
    {
        if (live.fetch_sub(n, std::memory_order_acq_rel) == n) {
            // The pages may be mapped again for something else.
            CV_UNPOISON(this, size);
            platform::smappa(this, size);
            g_blocks.fetch_sub(1, std::memory_order_relaxed);
        }
    }
};

BeanArena::BeanArena()
{
    if (t_current)
        return;
    m_active = true;
    t_current = this;
}

BeanArena::~BeanArena()
{
    if (!m_active)
        return;
    t_current = nullptr;
    retire();
}

long BeanArena::blocksInUse()
{
    return g_blocks.load(std::memory_order_relaxed);
}

// Leaves the current block: from now on only its beans keep it alive.
void BeanArena::retire() noexcept
{
    if (m_block) {
        CV_POISON(m_next, std::size_t(m_end - m_next));
        m_block->drop(kBias - m_carved);
    }
    m_block = nullptr;
    m_next = m_end = nullptr;
    m_carved = 0;
}

void* BeanArena::carve(std::size_t need)
{
    if (std::size_t(m_end - m_next) < need) {
        // A fresh block, its pages mapped in one go rather than one fault at
        // a time.
        const std::size_t bytes = m_block ? std::min(m_block->size * 2, kLargestBlock) : kFirstBlock;
        void* mem = mapBlock(bytes);
        if (!mem)
            return nullptr;
        g_blocks.fetch_add(1, std::memory_order_relaxed);
        retire();
        m_block = new (mem) Block(bytes);
        m_next = static_cast<char*>(mem) + roundUp(sizeof(Block));
        m_end = static_cast<char*>(mem) + bytes;
        CV_POISON(m_next, std::size_t(m_end - m_next));
    }
    char* p = m_next;
    m_next += need;
    ++m_carved;
    CV_UNPOISON(p, need);
    *reinterpret_cast<Block**>(p) = m_block;
    return p + kHeader;
}

void* BeanArena::allocate(std::size_t size)
{
    const std::size_t need = kHeader + roundUp(size);
    if (BeanArena* a = t_current; a && need <= kMaxCarved) {
        if (void* p = a->carve(need))
            return p;
    }
    char* p = static_cast<char*>(::operator new(need));
    *reinterpret_cast<Block**>(p) = nullptr;
    return p + kHeader;
}

void BeanArena::deallocate(void* p, std::size_t size) noexcept
{
    if (!p)
        return;
    char* base = static_cast<char*>(p) - kHeader;
    Block* block = *reinterpret_cast<Block**>(base);
    if (!block) {
        ::operator delete(base);
        return;
    }
    // A bean used after it was freed is caught by the address sanitizer.
    CV_POISON(base, kHeader + roundUp(size));
    block->drop(1);
}

} // namespace cvbean
