#pragma once

// Readable names for the cases of a parameterised GoogleTest: they show in
// --gtest_list_tests, in failures and as ctest's test names.

#include <string>
#include <string_view>

// The words of `testo` run together, each from a capital ("goccia veloce" ->
// "GocciaVeloce"); letters, digits and '_' stay, anything else parts words.
std::string nomeCaso(std::string_view testo);

// The name generator for a table whose rows carry their `nome`.
struct NomeDelCaso {
    template <class Info>
    std::string operator()(const Info& info) const
    {
        return nomeCaso(info.param.nome);
    }
};
