/*
 * Checks what KWinCornerOf makes of KWin configuration texts for one screen corner: the pushback
 * in pixels and the list of actions bound there. The rows pass file contents directly, so neither
 * KWin nor a file on disk is needed.
 */
#include "platform/wayland/KWinCorners.h"

#include <gtest/gtest.h>

namespace {

// Configs is ordered from the system's file to the user's, since a later text overrides an earlier
// one.
struct TCase {
  const char* What;
  QList<QByteArray> Configs;
  int Corner;
  int Pushback;
  QStringList Actions;
};

// An effect is reported by its name, followed by the group and key that bind it.
const QString PresentWindows =
    QStringLiteral("Present Windows ([Effect-windowview] BorderActivateAll)");

TEST(KWinCornersTest, DefaultsOverridesAndTheUsersFileWinning) {
  // In the row with two files the pushback goes from 3 to 0, the [$i] mark after the key does not
  // hide it, and TopLeft=None adds no action. A negative pushback leaves the default of 1.
  const TCase Cases[] = {
      {"no file: KWin's defaults", {}, KWinTopLeft, 1, {PresentWindows}},
      {"no file, top right: nothing", {}, KWinTopRight, 1, {}},
      {"Present Windows moved to the top right",
       {"[Effect-windowview]\nBorderActivateAll=1\n"},
       KWinTopLeft,
       1,
       {}},
      {"... and found there",
       {"[Effect-windowview]\nBorderActivateAll=1\n"},
       KWinTopRight,
       1,
       {PresentWindows}},
      {"switched off", {"[Effect-windowview]\nBorderActivateAll=9\n"}, KWinTopLeft, 1, {}},
      {"the effect disabled", {"[Plugins]\nwindowviewEnabled=false\n"}, KWinTopLeft, 1, {}},
      {"a list of corners and KWin's own action, a wider push",
       {"# comment\n[Windows]\nElectricBorderPushbackPixels=5\n\n[Effect-overview]\n"
        "BorderActivate=3,7\n[ElectricBorders]\nTopLeft=ShowDesktop\n"},
       KWinTopLeft,
       5,
       {PresentWindows, QStringLiteral("Overview ([Effect-overview] BorderActivate)"),
        QStringLiteral("ShowDesktop ([ElectricBorders] TopLeft)")}},
      {"the user's file after the system's wins",
       {"[Windows]\nElectricBorderPushbackPixels=3\n",
        "[Windows]\nElectricBorderPushbackPixels[$i]=0\n[ElectricBorders]\nTopLeft=None\n"},
       KWinTopLeft,
       0,
       {PresentWindows}},
      {"nonsense is ignored",
       {"[Windows]\nElectricBorderPushbackPixels=-4\nbroken line\n[x"},
       KWinTopLeft,
       1,
       {PresentWindows}},
  };
  for (const TCase& C : Cases) {
    const TKWinCorner Got = KWinCornerOf(C.Configs, C.Corner);
    EXPECT_EQ(Got.PushbackPixels, C.Pushback) << C.What;
    EXPECT_EQ(Got.Actions, C.Actions) << C.What;
  }
}

}  // namespace
