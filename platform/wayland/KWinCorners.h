#pragma once
// What KWin does at a screen corner, read from its configuration (kwinrc)
// as text, never written: how far it pushes the pointer back off a corner
// that has an action, and which actions it has there with the settings
// that hold them, so that the user can be told how to free the corner.
// KWin's own defaults, which apply where kwinrc is silent, differ between
// its releases.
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
  // "Overview ([Effect-overview] BorderActivate)".
  QStringList Actions;
};

// Configs: the files' texts, the system's before the user's, the later
// winning. Corner: KWinTopLeft or KWinTopRight. KWinMajor: the running
// KWin's major version, whose defaults apply (5 for 5.27; 0, unknown, is
// taken as the newest known).
TKWinCorner KWinCornerOf(const QList<QByteArray>& Configs, int Corner, int KWinMajor);

// The major version in KWin's support information ("KWin version: 6.3.6"),
// or 0.
int KWinMajorOf(const QString& SupportInformation);
