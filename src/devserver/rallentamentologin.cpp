/*
 * Keeps two failure tables, one by user name and one by peer address, behind one mutex. registra
 * adds a failure to both tables, or clears the user's entry on success. attesa asks each table for
 * its wait and takes the longer. An entry quiet for longer than kOblio is dropped or restarted
 * when it is next met.
 */
#include "devserver/rallentamentologin.h"

#include <algorithm>

// The table is taken by non-const reference because a stale entry is erased here. For example, 5
// failures wait 100 ms, 6 wait 200, 10 wait 3200, and 11 would wait 6400 but are capped at 5000;
// the shift stops at 10, so a large count cannot overflow.
std::chrono::milliseconds TRallentamentoLogin::attesaDi(Conti& conti, const std::string& chiave, Clock::time_point ora)
{
    auto it = conti.find(chiave);
    if (it == conti.end())
        return std::chrono::milliseconds(0);
    if (ora - it->second.ultimo > kOblio) {
        conti.erase(it);
        return std::chrono::milliseconds(0);
    }
    const int oltre = it->second.fallimenti - kTentativiLiberi;
    if (oltre < 0)
        return std::chrono::milliseconds(0);
    return std::chrono::milliseconds(std::min<int64_t>(kMaxAttesaMs, int64_t(kPrimaAttesaMs) << std::min(oltre, 10)));
}

void TRallentamentoLogin::fallimento(Conti& conti, const std::string& chiave, Clock::time_point ora)
{
    // Many names or addresses at once: the forgotten ones go first, and a
    // flood that leaves none to forget cannot grow the table without end.
    if (conti.size() >= 100000) {
        std::erase_if(conti, [ora](const auto& c) { return ora - c.second.ultimo > kOblio; });
        if (conti.size() >= 100000)
            conti.clear();
    }
    auto& c = conti[chiave];
    // A new entry holds a default time point, and an old one may be stale; in either case the
    // count restarts, so this failure counts as the first.
    if (ora - c.ultimo > kOblio)
        c.fallimenti = 0;
    ++c.fallimenti;
    c.ultimo = ora;
}

std::chrono::milliseconds TRallentamentoLogin::attesa(const std::string& utente, const std::string& peer,
                                                      Clock::time_point ora)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return std::max(attesaDi(m_perUtente, utente, ora), attesaDi(m_perIndirizzo, peer, ora));
}

void TRallentamentoLogin::registra(const std::string& utente, const std::string& peer, bool riuscito,
                                   Clock::time_point ora)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (riuscito) {
        // Only the user's entry is cleared; the address keeps its failures.
        m_perUtente.erase(utente);
        return;
    }
    fallimento(m_perUtente, utente, ora);
    fallimento(m_perIndirizzo, peer, ora);
}
