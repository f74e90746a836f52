#pragma once
// Where a menu opened from a tray icon goes: beside the pointer, never under
// it, so that the second click of a double click or a press held a little
// longer cannot choose an item.
#include <QPoint>
#include <QRect>
#include <QSize>

#include <algorithm>

// The top-left of a menu of Size that has a corner at the pixel At and does
// not cover it: below and to the right where that fits on Output, each axis
// flipped to above or to the left where it does not. On an output too small
// on both sides of At the menu takes the side with more room, kept on the
// output. An At off the output counts from the nearest pixel on it.
inline QPoint MenuPlace(QPoint At, QSize Size, QRect Output) {
  const auto Axis = [](int Point, int Length, int First, int End) {
    Point = std::clamp(Point, First, End - 1);
    if (Point + 1 + Length <= End) return Point + 1;
    if (Point - Length >= First) return Point - Length;
    const int Start = End - Point - 1 >= Point - First ? Point + 1 : Point - Length;
    return std::max(First, std::min(Start, End - Length));
  };
  return {Axis(At.x(), Size.width(), Output.x(), Output.x() + Output.width()),
          Axis(At.y(), Size.height(), Output.y(), Output.y() + Output.height())};
}
