#pragma once
// The description file of a skin folder, "Setting.ini", read into plain
// values. Every key defaults to the look in force, except the exit button,
// the bold flags and the colours, which fall back to hidden, regular and
// white whatever was shown before.
#include "app/PanelLayout.h"

#include <QColor>
#include <QString>

#include <cstdint>

// The look of one label as the skin sets it.
struct TSkinText {
  int32_t Size = 0;  // points
  QString Face;
  bool Bold = false;
  QColor Color = Qt::white;
};

struct TSkinDescription {
  bool ExitButton = false;
  TPanelLayout Layout;
  TSkinText Vol, VolVal, Mute;
  QString VolCaption;
  // Why the file that is there could not be read; empty when it was read
  // or is missing. The look in force is kept as for a missing file.
  QString ReadProblem;
};

// Colour text RRGGBB (hexadecimal, any case, no prefix) as a colour; any
// other text gives white.
QColor DecodeSkinColor(const QString& Text);

// Reads Path (a missing file, or anything but a regular file, reads as
// empty). Current is the look in force:
// its layout, sizes, faces and caption are the defaults; its ExitButton,
// Bold and Color fields are not used.
TSkinDescription ReadSkinDescription(const QString& Path, const TSkinDescription& Current);
