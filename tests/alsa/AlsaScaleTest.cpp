/*
 * Checks the two conversions between a device's raw range and the mixer's 0..65535. Ranges coarser
 * than that scale must keep every raw step through a round trip, and the finer 0..65536 must keep
 * every value. Rounding, clamping and an empty range are pinned with single numbers.
 */
#include "sound/alsa/AlsaScale.h"

#include <gtest/gtest.h>

TEST(AlsaScale, EveryRawStepSurvivesTheRoundTripAndEndsMap) {
  const std::pair<long, long> Ranges[] = {{0, 31},    {0, 87},    {0, 255}, {-100, 0},
                                          {-6400, 0}, {0, 65535}, {0, 1}};
  for (auto [Min, Max] : Ranges) {
    SCOPED_TRACE(testing::Message() << Min << ".." << Max);
    EXPECT_EQ(AlsaRawToValue(Min, Min, Max), 0u);
    EXPECT_EQ(AlsaRawToValue(Max, Min, Max), 65535u);
    EXPECT_EQ(AlsaValueToRaw(0, Min, Max), Min);
    EXPECT_EQ(AlsaValueToRaw(65535, Min, Max), Max);
    // Even the smallest value above zero stays audible as one raw step; plain rounding on 0..31
    // would give 0.
    EXPECT_EQ(AlsaValueToRaw(1, Min, Max), Min + 1);  // non-zero is never the minimum
    uint32_t Previous = 0;
    for (long Raw = Min; Raw <= Max; ++Raw) {
      const uint32_t V = AlsaRawToValue(Raw, Min, Max);
      ASSERT_EQ(AlsaValueToRaw(V, Min, Max), Raw);
      if (Raw > Min) {
        ASSERT_GT(V, Previous);  // every step moves
      }
      Previous = V;
    }
  }
}

TEST(AlsaScale, FineRangeKeepsEveryValue) {
  // 0..65536 (the sound server's range) has more raw steps than values.
  for (uint32_t V = 0; V <= 65535; ++V)
    ASSERT_EQ(AlsaRawToValue(AlsaValueToRaw(V, 0, 65536), 0, 65536), V);
}

TEST(AlsaScale, HalvesGoToEvenAndOutOfRangeIsClamped) {
  // The two halves together settle the rule: always rounding up would give 19661 for the second,
  // always rounding down 32767 for the first.
  EXPECT_EQ(AlsaRawToValue(1, 0, 2), 32768u);         // 32767.5
  EXPECT_EQ(AlsaRawToValue(3, 0, 10), 19660u);        // 19660.5
  EXPECT_EQ(AlsaValueToRaw(98303, 0, 65536), 65536);  // 98303 is over full scale
  EXPECT_EQ(AlsaRawToValue(-5, 0, 31), 0u);
  EXPECT_EQ(AlsaRawToValue(40, 0, 31), 65535u);
  EXPECT_EQ(AlsaRawToValue(7, 7, 7), 0u);  // an empty range
  EXPECT_EQ(AlsaValueToRaw(500, 7, 7), 7);
}
