#pragma once
// X window and widget positions are 16-bit. A place beyond that can only
// come from a hand-edited file; it is held at the range's edge, which keeps
// it off screen without letting geometry sums overflow near the int limits.
#include <algorithm>
#include <cstdint>

constexpr int32_t ClampToXRange(int32_t Position) { return std::clamp(Position, -32768, 32767); }
