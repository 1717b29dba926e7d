/*
 * Maps tracking states to background and foreground colour pairs taken from ColoriTracking. The
 * numeric shipment states run from 1 to 8, with 2, 3, 7 and 8 sharing one pair; the text states
 * are the single letters C, E, S and W. On a match, each function writes both colours and returns
 * true. The letter comparison is exact, so "c" or "C " finds no row.
 */
#include "tracking/coloritracking.h"

using namespace ColoriTracking;

bool GetTrackingStatoSpedizioneGridCellColor(int32_t trackingStatoSpedizione, uint32_t& backgroundColor,
                                             uint32_t& foregroundColor)
{
    switch (trackingStatoSpedizione) {
    case 1: backgroundColor = kGrigioChiaro; foregroundColor = kNero; return true;
    case 2:
    case 3:
    case 7:
    case 8: backgroundColor = kBlu; foregroundColor = kBianco; return true;
    case 4: backgroundColor = kVerdePrato; foregroundColor = kNero; return true;
    case 5: backgroundColor = kArancio; foregroundColor = kBianco; return true;
    case 6: backgroundColor = kRosso; foregroundColor = kBianco; return true;
    // Zero, negative values and values above 8 all land here.
    default: return false;
    }
}

bool GetTrackingStatoGridCellColor(const QString& tipoTrackingStato, uint32_t& backgroundColor,
                                   uint32_t& foregroundColor)
{
    if (tipoTrackingStato == QLatin1String("C")) {
        backgroundColor = kVerdePrato;
        foregroundColor = kNero;
    } else if (tipoTrackingStato == QLatin1String("E")) {
        backgroundColor = kRosso;
        foregroundColor = kBianco;
    } else if (tipoTrackingStato == QLatin1String("S")) {
        backgroundColor = kBlu;
        foregroundColor = kBianco;
    } else if (tipoTrackingStato == QLatin1String("W")) {
        backgroundColor = kArancio;
        foregroundColor = kBianco;
    } else {
        return false;
    }
    return true;
}
