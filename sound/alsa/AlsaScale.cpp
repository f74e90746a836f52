/*
 * Converts volumes between raw steps and 0..65535 in 64-bit integers, clamping input that lies
 * outside the range.
 */
#include "sound/alsa/AlsaScale.h"

#include <algorithm>

namespace {
// Num / Den, Num >= 0, Den > 0, to the nearest integer, halves to even.
int64_t DivideRoundHalfEven(int64_t Num, int64_t Den) {
  int64_t Q = Num / Den;
  const int64_t R2 = 2 * (Num % Den);
  // An exact half rounds up only an odd Q: raw 1 of 0..2 gives 32767.5, hence 32768.
  if (R2 > Den || (R2 == Den && (Q & 1))) ++Q;
  return Q;
}
}  // namespace

uint32_t AlsaRawToValue(long Raw, long Min, long Max) {
  if (Max <= Min) return 0;
  const int64_t Offset = std::clamp<int64_t>(int64_t{Raw} - Min, 0, int64_t{Max} - Min);
  return static_cast<uint32_t>(DivideRoundHalfEven(Offset * 65535, int64_t{Max} - Min));
}

long AlsaValueToRaw(uint32_t Value, long Min, long Max) {
  if (Max <= Min) return Min;
  const int64_t V = std::min<uint32_t>(Value, 65535);
  int64_t Offset = DivideRoundHalfEven(V * (int64_t{Max} - Min), 65535);
  // On a range of 0..31, 655 gives about 0.31 and would round to 0.
  if (V > 0 && Offset == 0) Offset = 1;
  return static_cast<long>(Min + Offset);
}
