#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

// Frees objects on a thread of its own: an answer of 20,000 orders takes tens
// of milliseconds to free, which its caller need not wait for once the answer
// text is written. Whatever is still queued is freed before the destructor returns.
class TLiberazioneDifferita {
public:
    TLiberazioneDifferita();
    ~TLiberazioneDifferita();
    TLiberazioneDifferita(const TLiberazioneDifferita&) = delete;
    TLiberazioneDifferita& operator=(const TLiberazioneDifferita&) = delete;

    template <class T> void libera(std::unique_ptr<T> oggetto)
    {
        if (oggetto)
            accoda(std::shared_ptr<void>(std::move(oggetto)));
    }

private:
    void accoda(std::shared_ptr<void> oggetto);
    void esegui();

    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<std::shared_ptr<void>> m_coda;
    bool m_fine = false;
    std::thread m_thread;
};
