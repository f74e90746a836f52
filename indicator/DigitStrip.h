#pragma once
// The digit strip: ten cells of equal width side by side, cell k showing the
// digit k. Pure image logic, no window.
#include <QColor>
#include <QImage>

#include <array>

// The strip used when no "Graphic123.bmp" is present: 100 × 16 pixels, black
// digits on white.
QImage BuiltInDigitStrip();

// The cell drawn at each of the three places for Value: the digits of "%0.3d"
// cut to three characters (1234 gives 1, 2, 3). A negative value has no
// digits to show and gives DashCell three times.
inline constexpr int DashCell = -1;
std::array<int, 3> DigitCells(int Value);

// Background and ink of a strip, so that a dash looks like its digits: the
// background is the top-left pixel, the ink the pixel of the shown cells
// farthest from it.
struct TStripColours {
  QColor Paper;
  QColor Ink;
};
TStripColours StripColours(const QImage& Strip, int DigitWidth, int DigitHeight);
