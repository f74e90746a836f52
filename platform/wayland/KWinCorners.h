#pragma once
// What KWin does at a screen corner, read from its configuration (kwinrc)
// as text, never written: how far it pushes the pointer back off a corner
// that has an action, and which actions it has there with the settings
// that hold them, so that the user can be told how to free the corner.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// KWin's numbers of the two top corners.
constexpr int KWinTopLeft = 7;
constexpr int KWinTopRight = 1;

struct TKWinCorner {
  // [Windows] ElectricBorderPushbackPixels.
  int PushbackPixels = 1;
  // Each action at the corner, named with the setting that holds it, e.g.
  // "Present Windows ([Effect-windowview] BorderActivateAll)".
  QStringList Actions;
};

// Configs: the files' texts, the system's before the user's, the later
// winning. Corner: KWinTopLeft or KWinTopRight.
TKWinCorner KWinCornerOf(const QList<QByteArray>& Configs, int Corner);
