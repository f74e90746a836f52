/*
 * Converts between a sink's per-channel volume and a left/right pair. Reading takes the loudest
 * channel as the level and lowers one side by the balance. Writing first brings the channels to
 * the louder side's level, then sets the balance from the ratio of the two sides.
 */
#include "sound/pulse/PulseVolume.h"

#include <algorithm>
#include <cmath>

uint32_t PulseToValue(pa_volume_t Volume) {
  return static_cast<uint32_t>(
      std::nearbyint(static_cast<double>(Volume) * 65535.0 / PA_VOLUME_NORM));
}

pa_volume_t ValueToPulse(uint32_t Value) {
  const double Volume = std::nearbyint(static_cast<double>(Value) * PA_VOLUME_NORM / 65535.0);
  // Clamped before the cast, since a double too large for pa_volume_t has no defined conversion.
  return static_cast<pa_volume_t>(std::min(Volume, double{PA_VOLUME_MAX}));
}

TPulsePair PulsePairOf(const pa_cvolume& Volume, const pa_channel_map& Map) {
  const double Level = pa_cvolume_max(&Volume);
  const double Balance =
      pa_channel_map_can_balance(&Map) ? pa_cvolume_get_balance(&Volume, &Map) : 0.0;
  const double Left = Balance > 0 ? Level * (1.0 - Balance) : Level;
  const double Right = Balance < 0 ? Level * (1.0 + Balance) : Level;
  return {PulseToValue(static_cast<pa_volume_t>(std::nearbyint(Left))),
          PulseToValue(static_cast<pa_volume_t>(std::nearbyint(Right)))};
}

pa_cvolume PulseVolumeOf(const TPulsePair& Pair, const pa_cvolume& Current,
                         const pa_channel_map& Map) {
  const uint32_t Louder = std::max(Pair.Left, Pair.Right);
  const pa_volume_t Level = ValueToPulse(Louder);
  pa_cvolume Volume = Current;
  if (pa_cvolume_max(&Volume) == PA_VOLUME_MUTED)
    pa_cvolume_set(&Volume, Map.channels, Level);
  else
    pa_cvolume_scale(&Volume, Level);
  // With both sides at zero the ratio below would divide by zero.
  if (Louder == 0 || !pa_channel_map_can_balance(&Map)) return Volume;
  // Left 40000 and Right 10000 give 0.25 - 1 = -0.75, which PulsePairOf turns back into a right
  // side of 0.25 times the level.
  const double Balance = Pair.Left >= Pair.Right
                             ? static_cast<double>(Pair.Right) / Pair.Left - 1.0
                             : 1.0 - static_cast<double>(Pair.Left) / Pair.Right;
  pa_cvolume_set_balance(&Volume, &Map, static_cast<float>(Balance));
  return Volume;
}
