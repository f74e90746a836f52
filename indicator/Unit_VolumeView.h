#pragma once
// The small window of three digits that hidden mode shows above the cursor.
// The digits are cells copied out of a digit strip: the built-in one, or
// "Graphic123.bmp" in the program's folder when that file is present.
#include "forms/TForm.h"

#include <QColor>
#include <QImage>
#include <QPointer>

class TVolumeView : public TForm {
  Q_OBJECT
 public:
  // Owner is the panel: the indicator is its transient tool window, so it
  // stays above the panel. Owner does not own it: whoever creates the
  // indicator destroys it, before the panel.
  explicit TVolumeView(QWidget* Owner);

  // Draws Value as three digits ("%0.3d"; 1234 shows 123; a negative value,
  // which means "no volume", shows three dashes) and repaints.
  void DrawValue(int Value);

  // The colour of the one-pixel frame (black; red while hidden mode has muted).
  void SetColor(const QColor& Value);
  QColor Color() const { return FColor; }

  // One cell of the digit strip.
  int DigitWidth() const { return FDigitWidth; }
  int DigitHeight() const { return FDigitHeight; }

 protected:
  void paintEvent(QPaintEvent* Event) override;
  void showEvent(QShowEvent* Event) override;

 private:
  void FormCreate();

  QPointer<QWidget> Owner;

  QImage Image123;   // the digit strip, never shown
  QImage ImageDash;  // one cell of a dash in the strip's colours
  QImage Image1;     // what DrawValue drew; null until the first draw
  QColor FColor = Qt::black;
  int FDigitWidth = 0;
  int FDigitHeight = 0;
};
