/*
 * Checks the arithmetic between the mixer's values, with full scale at 65535, and the sound
 * server's volumes, with full scale at PA_VOLUME_NORM, 65536. Single values go there and back
 * first; then left/right pairs are written over a current volume with PulseVolumeOf and read with
 * PulsePairOf. Everything is built in memory, so no server has to run.
 */
#include "sound/pulse/PulseVolume.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

pa_channel_map Map(pa_channel_map_def_t Def, unsigned Channels) {
  pa_channel_map M;
  pa_channel_map_init_auto(&M, Channels, Def);
  return M;
}

pa_cvolume Uniform(unsigned Channels, pa_volume_t V) {
  pa_cvolume C;
  pa_cvolume_set(&C, Channels, V);
  return C;
}

// Exact halves go to the even neighbour: 150 % is 98304 * 65535 / 65536 = 98302.5 and must read
// 98302, while 32767.5 in the mono test must read 32768.
TEST(PulseVolume, FullScaleIsTheServersHundredPercentAndEveryValueRoundTrips) {
  EXPECT_EQ(ValueToPulse(65535), PA_VOLUME_NORM);
  EXPECT_EQ(PulseToValue(PA_VOLUME_NORM), 65535u);
  // 150 % reads as 150 % of full scale, not clipped.
  EXPECT_EQ(PulseToValue(PA_VOLUME_NORM * 3 / 2), 98302u);
  for (uint32_t V = 0; V <= 200000; ++V) ASSERT_EQ(PulseToValue(ValueToPulse(V)), V) << V;
}

TEST(PulseVolume, PairsReadBackOnStereoWithTheLouderSideExact) {
  const pa_channel_map Stereo = Map(PA_CHANNEL_MAP_DEFAULT, 2);
  const TPulsePair Cases[] = {{32768, 32768}, {32768, 10923}, {10923, 32768}, {65535, 0},
                              {0, 65535},     {0, 0},         {98302, 49151}, {1, 0}};
  for (const TPulsePair& P : Cases) {
    const TPulsePair Back =
        PulsePairOf(PulseVolumeOf(P, Uniform(2, PA_VOLUME_NORM), Stereo), Stereo);
    EXPECT_EQ(std::max(Back.Left, Back.Right), std::max(P.Left, P.Right))
        << P.Left << "," << P.Right;
    // The quieter side may be one off. The casts keep the difference signed: 10922 - 10923 has to
    // give -1, not wrap.
    EXPECT_LE(std::abs(static_cast<int>(Back.Left) - static_cast<int>(P.Left)), 1)
        << P.Left << "," << P.Right;
    EXPECT_LE(std::abs(static_cast<int>(Back.Right) - static_cast<int>(P.Right)), 1)
        << P.Left << "," << P.Right;
  }
}

TEST(PulseVolume, MonoAndSurroundSinksKeepTheirShape) {
  // Mono: both sides read the one channel; a write sets its level.
  const pa_channel_map Mono = Map(PA_CHANNEL_MAP_DEFAULT, 1);
  EXPECT_EQ(PulsePairOf(Uniform(1, PA_VOLUME_NORM / 2), Mono), (TPulsePair{32768, 32768}));
  // The louder side counts: {40000, 0} must give 40000, not the average of 20000.
  EXPECT_EQ(PulseVolumeOf({40000, 0}, Uniform(1, PA_VOLUME_NORM), Mono).values[0],
            ValueToPulse(40000));

  // 5.1 with the rear at half the front: a new level keeps that ratio.
  const pa_channel_map Surround = Map(PA_CHANNEL_MAP_DEFAULT, 6);
  pa_cvolume Current = Uniform(6, PA_VOLUME_NORM);
  // The rear channels are found by position, since their index depends on the layout.
  for (unsigned I = 0; I < 6; ++I)
    if (Surround.map[I] == PA_CHANNEL_POSITION_REAR_LEFT ||
        Surround.map[I] == PA_CHANNEL_POSITION_REAR_RIGHT)
      Current.values[I] = PA_VOLUME_NORM / 2;
  const pa_cvolume Half = PulseVolumeOf({32768, 32768}, Current, Surround);
  for (unsigned I = 0; I < 6; ++I) {
    const bool Rear = Surround.map[I] == PA_CHANNEL_POSITION_REAR_LEFT ||
                      Surround.map[I] == PA_CHANNEL_POSITION_REAR_RIGHT;
    EXPECT_NEAR(Half.values[I], Rear ? PA_VOLUME_NORM / 4 : PA_VOLUME_NORM / 2, 1) << I;
  }
}

}  // namespace
