#pragma once

#include <QString>

#include <vector>

// The small HTML subset that the document manager emits for formatted text:
// <p align="left|center|right|justified">, <font size="…pt" color="#RRGGBB">,
// <br> and the entities &nbsp; &amp; &lt; &gt; &quot;. Other tags are dropped,
// their text kept.
namespace HtmlTesto {

enum class Allineamento { Sinistra, Centro, Destra, Giustificato };

struct Pezzo {
    QString testo;
    double dimensione = 0; // 0: the caller's default size
    bool conColore = false;
    double r = 0, g = 0, b = 0;
};

struct Paragrafo {
    Allineamento allineamento = Allineamento::Sinistra;
    std::vector<Pezzo> pezzi;
};

// A <br> and every <p> start a new paragraph; white space collapses as in
// HTML, while &nbsp; stays a hard space.
std::vector<Paragrafo> analizza(QStringView html);

} // namespace HtmlTesto
