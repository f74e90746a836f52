#pragma once
#include <QFont>
#include <QFontMetrics>
#include <QString>

// The stretch that fits Text in Font into Room pixels: 0 (the face as it is)
// when it fits already or would need less than half its width, otherwise the
// widest from 100 down to 50 that fits, 50 when none does.
inline int FittingStretch(const QFont& Font, const QString& Text, int Room) {
  const int Width = QFontMetrics(Font).horizontalAdvance(Text);
  if (Width <= Room) return 0;
  QFont Narrowed = Font;
  int Stretch = 100 * Room / Width;
  if (Stretch < 50) return 0;
  for (; Stretch > 50; --Stretch) {
    Narrowed.setStretch(Stretch);
    if (QFontMetrics(Narrowed).horizontalAdvance(Text) <= Room) break;
  }
  return Stretch;
}
