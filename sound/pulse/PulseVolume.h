#pragma once
// A sound server sink's volume seen as the mixer's left/right pair. The
// server's 100 % (PA_VOLUME_NORM, 65536) is the mixer's full scale 65535;
// louder volumes read above it. Any channel map becomes a pair through the
// server's own balance: the louder side carries the level, the other is
// scaled, and channels keep their ratios to each other when the level
// changes. Rounding is to the nearest integer, halves to even.
#include <pulse/channelmap.h>
#include <pulse/volume.h>

#include <cstdint>

struct TPulsePair {
  uint32_t Left = 0;
  uint32_t Right = 0;
  bool operator==(const TPulsePair&) const = default;
};

uint32_t PulseToValue(pa_volume_t Volume);
pa_volume_t ValueToPulse(uint32_t Value);

TPulsePair PulsePairOf(const pa_cvolume& Volume, const pa_channel_map& Map);
// The sink volume that reads as Pair, starting from Current.
pa_cvolume PulseVolumeOf(const TPulsePair& Pair, const pa_cvolume& Current,
                         const pa_channel_map& Map);
