/*
 * Composes the three-digit image that the indicator paints inside its frame.
 */
#include "indicator/DigitStrip.h"
#include "indicator/Unit_VolumeView.h"

#include <QPainter>

void TVolumeView::DrawValue(int Value) {
  // Allocated once and reused, as the three cells below cover it fully.
  if (Image1.isNull()) Image1 = QImage(3 * FDigitWidth, FDigitHeight, QImage::Format_RGB32);
  const std::array<int, 3> Cells = DigitCells(Value);
  QPainter Painter(&Image1);
  Painter.setCompositionMode(QPainter::CompositionMode_Source);
  for (int I = 0; I < 3; ++I) {
    // With cells 10 wide, a 7 in the last place is copied from x = 70 to x = 20.
    const QPoint Target(I * FDigitWidth, 0);
    if (Cells[I] == DashCell)
      Painter.drawImage(Target, ImageDash);
    else
      Painter.drawImage(Target, Image123,
                        QRect(Cells[I] * FDigitWidth, 0, FDigitWidth, FDigitHeight));
  }
  Painter.end();
  update();
}
