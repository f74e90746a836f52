#pragma once
// What the tick compares to decide that the next one could change nothing.
#include "platform/Platform.h"

#include <QColor>
#include <QRect>
#include <QString>

#include <cstdint>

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

struct TQuiescence {
  bool Asleep = false;
  bool HaveLast = false;
  TTickInput LastInput;
  TTickOutput LastOutput;
  // Tick count at the start of the last tick that ran.
  uint32_t LastTickAt = 0;
  // Whether that tick's corner step refreshed LastAwayTick / LastInsideTick.
  bool RefreshedAway = false;
  bool RefreshedInside = false;
};
