#pragma once

#include <QString>

#include <cstdint>

// The colours of the "Stato" cells of the tracking grids, as 32-bit ARGB
// values. Each lookup returns false, leaving both colours as they were, when
// its table has no row for the value: such a cell stays empty.
bool GetTrackingStatoSpedizioneGridCellColor(int32_t trackingStatoSpedizione, uint32_t& backgroundColor,
                                             uint32_t& foregroundColor);
bool GetTrackingStatoGridCellColor(const QString& tipoTrackingStato, uint32_t& backgroundColor,
                                   uint32_t& foregroundColor);

namespace ColoriTracking {
inline constexpr uint32_t kGrigioChiaro = 0xFFD3D3D3;
inline constexpr uint32_t kBlu = 0xFF0000FF;
inline constexpr uint32_t kVerdePrato = 0xFF7CFC00;
inline constexpr uint32_t kVerdeChiaro = 0xFF90EE90;
inline constexpr uint32_t kArancio = 0xFFFFA500;
inline constexpr uint32_t kRosso = 0xFFFF0000;
inline constexpr uint32_t kNero = 0xFF000000;
inline constexpr uint32_t kBianco = 0xFFFFFFFF;
} // namespace ColoriTracking
