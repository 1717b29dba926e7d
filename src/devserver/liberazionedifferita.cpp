/*
 * Releases queued objects on a thread of its own: accoda appends under the mutex and wakes it, and
 * the destructor raises the end flag and joins that thread.
 */
#include "devserver/liberazionedifferita.h"

TLiberazioneDifferita::TLiberazioneDifferita() : m_thread([this] { esegui(); }) {}

TLiberazioneDifferita::~TLiberazioneDifferita()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_fine = true;
    }
    m_cv.notify_one();
    m_thread.join();
}

void TLiberazioneDifferita::accoda(std::shared_ptr<void> oggetto)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_coda.push_back(std::move(oggetto));
    }
    m_cv.notify_one();
}

void TLiberazioneDifferita::esegui()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_cv.wait(lock, [this] { return m_fine || !m_coda.empty(); });
        if (m_coda.empty())
            return; // only when m_fine
        std::deque<std::shared_ptr<void>> daLiberare;
        // Swapping takes the whole batch at once, so the destructors run with the lock released
        // and callers of accoda never wait for them.
        daLiberare.swap(m_coda);
        lock.unlock();
        daLiberare.clear();
        lock.lock();
    }
}
