/*
 * Compares each tick with the one before and works out which tick a sleep skipped last.
 */
#include "app/Quiescence.h"

bool TQuiescence::SameAsLast(const TTickInput& Input, const TTickOutput& Output) {
  const bool Same = HaveLast && Input == FLastInput && Output == LastOutput;
  FLastInput = Input;
  LastOutput = Output;
  HaveLast = true;
  return Same;
}

bool TQuiescence::Wake() {
  if (!FAsleep) return false;
  FAsleep = false;
  // Makes SameAsLast return false for the first tick after waking.
  HaveLast = false;
  return true;
}

std::optional<uint32_t> TQuiescence::LastSkippedTick(uint32_t Now, uint32_t Interval) const {
  // Unsigned subtraction survives counter wraparound; 37 elapsed at Interval 10 gives 30. Interval
  // must not be zero.
  const uint32_t Skipped = (Now - LastTickAt) / Interval * Interval;
  if (Skipped == 0) return std::nullopt;
  return LastTickAt + Skipped;
}
