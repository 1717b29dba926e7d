#pragma once

#include "model/beanspedizione.h"

#include <QString>
#include <QStringView>

#include <algorithm>
#include <cstddef>
#include <numeric>
#include <vector>

// The header-click sort of the grids of orders (the order tabs, the tracking
// pages): the rows' new order, row i showing the old row result[i], by a
// three-way comparison of two rows. The sort is stable: the tolerant number
// comparison is not a strict weak order, which an introsort must never be handed.

template <class T>
int segno(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Three-way comparisons of the sort: texts ignore the case of a-z only,
// date-times compare to the millisecond, numbers within a relative 1e-12.
int confrontaTesto(const QString& a, const QString& b);
int confrontaDataOra(double a, double b);
int confrontaNumero(double a, double b);

template <class ConfrontoRighe>
std::vector<int> indiciOrdinatiPerRiga(size_t righe, bool crescente, ConfrontoRighe confronta)
{
    std::vector<int> indici(righe);
    std::iota(indici.begin(), indici.end(), 0);
    const int direzione = crescente ? 1 : -1;
    std::stable_sort(indici.begin(), indici.end(), [&](int a, int b) { return direzione * confronta(a, b) < 0; });
    return indici;
}

// The same by a comparison of two orders.
template <class ConfrontoOrdini>
std::vector<int> indiciOrdinati(const std::vector<TBeanSpedizione*>& righe, bool crescente, ConfrontoOrdini confronta)
{
    return indiciOrdinatiPerRiga(righe.size(), crescente,
                                 [&](int a, int b) { return confronta(*righe[size_t(a)], *righe[size_t(b)]); });
}

// The rows' texts as sort keys, each folded (a-z as A-Z) and written as
// big-endian UTF-16 into one buffer: comparing two keys byte by byte, then by
// length, gives the order of confrontaTesto, without going back to the rows or
// folding a character again during the sort.
class ChiaviTesto {
public:
    explicit ChiaviTesto(size_t righe) { m_chiavi.reserve(righe); }
    void aggiungi(QStringView testo);
    std::vector<int> indiciOrdinati(bool crescente) const;

private:
    struct Chiave {
        size_t inizio;
        size_t byte;
    };
    int confronta(int a, int b) const;

    std::vector<unsigned char> m_byte;
    std::vector<Chiave> m_chiavi;
};

// The sort by a text of each row, `testo(i)` giving row i's text.
template <class TestoRiga>
std::vector<int> indiciOrdinatiPerTesto(size_t righe, bool crescente, TestoRiga testo)
{
    ChiaviTesto chiavi(righe);
    for (size_t i = 0; i < righe; ++i)
        chiavi.aggiungi(testo(i));
    return chiavi.indiciOrdinati(crescente);
}

// `righe` in the order of `indici`.
inline std::vector<TBeanSpedizione*> inOrdine(const std::vector<TBeanSpedizione*>& righe,
                                              const std::vector<int>& indici)
{
    std::vector<TBeanSpedizione*> r;
    r.reserve(indici.size());
    for (int i : indici)
        r.push_back(righe[size_t(i)]);
    return r;
}
