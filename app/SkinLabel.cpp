#include "app/SkinLabel.h"

#include <QLabel>

namespace {

// A size in points, as the skin keys give it; a font sized in pixels is
// converted at the label's resolution, rounded to the nearest point.
int32_t PointSize(const QFont& Font, int Dpi) {
  if (Font.pointSize() > 0) return Font.pointSize();
  const int Pixels = Font.pixelSize();
  if (Pixels <= 0 || Dpi <= 0) return 0;
  return (Pixels * 72 + Dpi / 2) / Dpi;
}

}  // namespace

TSkinText LabelLook(const QLabel* Label) {
  const QFont& Font = Label->font();
  return {PointSize(Font, Label->logicalDpiY()), Font.family(), Font.bold(),
          Label->palette().color(QPalette::WindowText)};
}

bool SetLabelLook(QLabel* Label, const TSkinText& Look) {
  QFont Font = Label->font();
  // A narrowed built-in caption fits its face and size only.
  const bool Resized = Look.Size > 0 && Look.Size != PointSize(Font, Label->logicalDpiY());
  const bool Refaced = Resized || Look.Face != Font.family();
  if (Refaced) Font.setStretch(QFont::AnyStretch);
  // Qt ignores a size below one point; so does the skin.
  if (Resized) Font.setPointSize(Look.Size);
  Font.setFamily(Look.Face);
  Font.setBold(Look.Bold);
  Font.setItalic(false);
  Font.setUnderline(false);
  Font.setStrikeOut(false);
  Label->setFont(Font);
  QPalette Palette = Label->palette();
  Palette.setColor(QPalette::WindowText, Look.Color);
  Label->setPalette(Palette);
  return !Refaced;
}
