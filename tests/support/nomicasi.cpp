/*
 * Builds GoogleTest case names from free text, falling back to "Vuoto" when nothing usable
 * remains.
 */
#include "support/nomicasi.h"

#include <cctype>

std::string nomeCaso(std::string_view testo)
{
    std::string nome;
    bool maiuscola = true;
    for (const char c : testo) {
        const auto u = static_cast<unsigned char>(c);
        // Bytes 0x80 and up split words: "perché no" gives "PerchNo".
        if (u < 0x80 && (std::isalnum(u) || c == '_')) {
            nome += maiuscola ? char(std::toupper(u)) : c;
            maiuscola = false;
        } else {
            maiuscola = true;
        }
    }
    return nome.empty() ? std::string("Vuoto") : nome;
}
