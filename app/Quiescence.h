#pragma once
// When the 10 ms tick may sleep: once a tick has read the same input and left
// the same output as the one before it, and nothing time-driven is pending,
// the next tick could change nothing. The tick's work is left as it is; only
// when it runs changes.
#include "platform/Platform.h"

#include <QColor>
#include <QRect>
#include <QString>

#include <cstdint>
#include <optional>

// The input a tick reads.
struct TTickInput {
  TPointerState Pointer;
  bool operator==(const TTickInput& Other) const {
    const TPointerState &A = Pointer, &B = Other.Pointer;
    return A.Pos == B.Pos && A.LeftDown == B.LeftDown && A.Ctrl == B.Ctrl && A.Shift == B.Shift &&
           A.Alt == B.Alt;
  }
};

// What a tick may change that is seen.
struct TTickOutput {
  QRect Bounds;
  bool PanelOpen = false;
  QString Value;
  QString Title;
  QRect ViewBounds;
  bool ViewShown = false;
  QColor ViewColor;
  bool operator==(const TTickOutput& Other) const = default;
};

class TQuiescence {
 public:
  bool Asleep() const { return FAsleep; }
  // A tick starts at tick count Now.
  void TickStarted(uint32_t Now) { LastTickAt = Now; }
  // After a tick: whether it saw what the one before saw. The tick may then
  // Sleep unless something pending (a delay running, a key that repeats)
  // needs the next.
  bool SameAsLast(const TTickInput& Input, const TTickOutput& Output);
  void Sleep() { FAsleep = true; }
  // Leaves sleep; false when awake already.
  bool Wake();
  // Leaves sleep for a change that was not the tick's: the next tick is
  // compared with the last one's input and with Output, as it is now.
  void Resume(const TTickOutput& Output) {
    FAsleep = false;
    LastOutput = Output;
  }
  // The tick count of the last tick that sleep skipped, a whole number of
  // intervals after the last that ran; none when no tick was skipped.
  std::optional<uint32_t> LastSkippedTick(uint32_t Now, uint32_t Interval) const;
  const TTickInput& LastInput() const { return FLastInput; }

 private:
  bool FAsleep = false;
  bool HaveLast = false;
  TTickInput FLastInput;
  TTickOutput LastOutput;
  // Tick count at the start of the last tick that ran.
  uint32_t LastTickAt = 0;
};
