#pragma once

// What the three files of TMxPdf share: mxpdf.cpp (the facade),
// mxpdftesto.cpp (text layout) and mxpdfcodici.cpp (barcodes). Nothing else
// includes it.

#include "documents/mxpdf.h"

#include <hpdf.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>

struct TMxPdf::Pagina {
    HPDF_Page page = nullptr;
    // Last values written to this page's content, so repeated settings are not
    // written again.
    std::array<double, 3> riempimento{-1, -1, -1};
    std::array<double, 3> linea{-1, -1, -1};
    double spessore = -1;
};

namespace mxpdf {

constexpr double kInterlinea = 1.15; // line pitch as a multiple of the text size

inline bool finiti(std::initializer_list<double> valori)
{
    return std::all_of(valori.begin(), valori.end(), [](double v) { return std::isfinite(v); });
}

} // namespace mxpdf
