/*
 * Builds the default strip of digits, splits a value into the three cells that show it, and picks
 * a strip's two colours. The functions share only the layout rule that cell k starts at k times
 * the cell width.
 */
#include "indicator/DigitStrip.h"

#include <cstdlib>
#include <string>

namespace {

// A glyph leaves two blank columns on each side of its cell, two rows above it and three below.
constexpr int CellWidth = 10, CellHeight = 16;
constexpr int GlyphWidth = 6, GlyphHeight = 11;
constexpr int GlyphLeft = 2, GlyphTop = 2;

// Two-pixel strokes, one glyph per digit.
constexpr const char* Glyphs[10][GlyphHeight] = {
    {".XXXX.", "XX..XX", "XX..XX", "XX..XX", "XX..XX", "XX..XX", "XX..XX", "XX..XX", "XX..XX",
     "XX..XX", ".XXXX."},
    {"..XX..", ".XXX..", "XXXX..", "..XX..", "..XX..", "..XX..", "..XX..", "..XX..", "..XX..",
     "..XX..", "XXXXXX"},
    {".XXXX.", "XX..XX", "....XX", "....XX", "...XX.", "..XX..", ".XX...", "XX....", "XX....",
     "XX....", "XXXXXX"},
    {".XXXX.", "XX..XX", "....XX", "....XX", "..XXX.", "....XX", "....XX", "....XX", "....XX",
     "XX..XX", ".XXXX."},
    {"...XX.", "..XXX.", ".XXXX.", "XX.XX.", "XX.XX.", "XXXXXX", "...XX.", "...XX.", "...XX.",
     "...XX.", "...XX."},
    {"XXXXXX", "XX....", "XX....", "XX....", "XXXXX.", "....XX", "....XX", "....XX", "....XX",
     "XX..XX", ".XXXX."},
    {"..XXX.", ".XX...", "XX....", "XX....", "XXXXX.", "XX..XX", "XX..XX", "XX..XX", "XX..XX",
     "XX..XX", ".XXXX."},
    {"XXXXXX", "....XX", "....XX", "...XX.", "...XX.", "..XX..", "..XX..", "..XX..", "..XX..",
     "..XX..", "..XX.."},
    {".XXXX.", "XX..XX", "XX..XX", "XX..XX", ".XXXX.", "XX..XX", "XX..XX", "XX..XX", "XX..XX",
     "XX..XX", ".XXXX."},
    {".XXXX.", "XX..XX", "XX..XX", "XX..XX", "XX..XX", ".XXXXX", "....XX", "....XX", "....XX",
     "...XX.", ".XXX.."},
};

// Sum of the channel differences, from 0 for equal colours to 765 between black and white; alpha
// is ignored.
int Distance(QRgb A, QRgb B) {
  return std::abs(qRed(A) - qRed(B)) + std::abs(qGreen(A) - qGreen(B)) +
         std::abs(qBlue(A) - qBlue(B));
}

}  // namespace

QImage BuiltInDigitStrip() {
  QImage Strip(10 * CellWidth, CellHeight, QImage::Format_RGB32);
  Strip.fill(Qt::white);
  for (int Digit = 0; Digit < 10; ++Digit)
    for (int Y = 0; Y < GlyphHeight; ++Y)
      for (int X = 0; X < GlyphWidth; ++X)
        if (Glyphs[Digit][Y][X] == 'X')
          Strip.setPixel(Digit * CellWidth + GlyphLeft + X, GlyphTop + Y, qRgb(0, 0, 0));
  return Strip;
}

std::array<int, 3> DigitCells(int Value) {
  if (Value < 0) return {DashCell, DashCell, DashCell};
  std::string Text = std::to_string(Value);
  // Padding makes 7 into "007", giving cells 0, 0, 7; longer numbers lose their last digits in the
  // return below.
  if (Text.size() < 3) Text.insert(0, 3 - Text.size(), '0');
  return {Text[0] - '0', Text[1] - '0', Text[2] - '0'};
}

// The strip must be at least ten cells wide and DigitHeight high, with one pixel or more. Columns
// left over on the right are not searched: a width of 105 with cells of 10 ignores the last five.
TStripColours StripColours(const QImage& Strip, int DigitWidth, int DigitHeight) {
  const QRgb Paper = Strip.pixel(0, 0);
  // Starting from the paper means a strip of one colour returns that colour twice. Among equally
  // distant pixels the first in row order wins.
  QRgb Ink = Paper;
  for (int Y = 0; Y < DigitHeight; ++Y)
    for (int X = 0; X < 10 * DigitWidth; ++X)
      if (Distance(Strip.pixel(X, Y), Paper) > Distance(Ink, Paper)) Ink = Strip.pixel(X, Y);
  return {QColor::fromRgb(Paper), QColor::fromRgb(Ink)};
}
