#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

// The slow-down of password guessing: failed logins are counted per user
// name and per peer address, and past a few free attempts each further try
// on either waits, twice as long at each failure. A successful login clears
// only the count of its own user: a valid login slipped in between guesses
// (the attacker's own account, or a demo one) lifts nothing from the user
// under attack nor from the address guessing.
class TRallentamentoLogin {
public:
    using Clock = std::chrono::steady_clock;

    // Failures before each further attempt waits, the first wait, the longest
    // one, and the quiet time after which a count is forgotten.
    static constexpr int kTentativiLiberi = 5;
    static constexpr int kPrimaAttesaMs = 100;
    static constexpr int kMaxAttesaMs = 5000;
    static constexpr std::chrono::minutes kOblio{15};

    // How long the next attempt of `utente` from `peer` waits.
    std::chrono::milliseconds attesa(const std::string& utente, const std::string& peer, Clock::time_point ora = Clock::now());
    // The outcome of an attempt.
    void registra(const std::string& utente, const std::string& peer, bool riuscito, Clock::time_point ora = Clock::now());

private:
    struct Conto {
        int fallimenti = 0;
        Clock::time_point ultimo;
    };
    using Conti = std::unordered_map<std::string, Conto>;
    static std::chrono::milliseconds attesaDi(Conti& conti, const std::string& chiave, Clock::time_point ora);
    static void fallimento(Conti& conti, const std::string& chiave, Clock::time_point ora);

    std::mutex m_mutex;
    Conti m_perUtente;
    Conti m_perIndirizzo;
};
