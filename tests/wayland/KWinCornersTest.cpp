/*
 * Runs two tables of cases through the reading of KWin's settings: what a screen corner triggers
 * and how far it pushes the pointer back, and which major release is meant. KWinCornerOf gets
 * whole config texts together with a corner and a release, since the defaults differ by release.
 * KWinMajorOf gets the support text that names the release. The two meet at 0, which the second
 * returns when no KWin version is found and the first takes as the newest defaults.
 */
#include "platform/wayland/KWinCorners.h"

#include <gtest/gtest.h>

namespace {

// Actions is compared as a list, so order counts too: the effects come first, then window
// switching, then KWin's own action.
struct TCase {
  const char* What;
  int KWinMajor;
  // Whole file texts, weakest first: a key in a later text replaces the same key in an earlier
  // one.
  QList<QByteArray> Configs;
  int Corner;
  int Pushback;
  QStringList Actions;
};

const QString PresentWindows =
    QStringLiteral("Present Windows ([Effect-windowview] BorderActivateAll)");
const QString Overview = QStringLiteral("Overview ([Effect-overview] BorderActivate)");

TEST(KWinCornersTest, EachReleasesDefaultsOverridesAndTheUsersFileWinning) {
  const TCase Cases[] = {
      {"5.27, no file: Present Windows", 5, {}, KWinTopLeft, 1, {PresentWindows}},
      {"6, no file: Overview", 6, {}, KWinTopLeft, 1, {Overview}},
      {"an unknown release: the newest defaults", 0, {}, KWinTopLeft, 1, {Overview}},
      {"no file, top right: nothing", 6, {}, KWinTopRight, 1, {}},
      {"5.27: Present Windows moved to the top right",
       5,
       {"[Effect-windowview]\nBorderActivateAll=1\n"},
       KWinTopLeft,
       1,
       {}},
      {"... and found there",
       5,
       {"[Effect-windowview]\nBorderActivateAll=1\n"},
       KWinTopRight,
       1,
       {PresentWindows}},
      {"6: Overview switched off (9, no corner)",
       6,
       {"[Effect-overview]\nBorderActivate=9\n"},
       KWinTopLeft,
       1,
       {}},
      {"6: Overview disabled, Present Windows put there",
       6,
       {"[Plugins]\noverviewEnabled=false\n[Effect-windowview]\nBorderActivateAll=7\n"},
       KWinTopLeft,
       1,
       {PresentWindows}},
      {"5.27: the effect disabled",
       5,
       {"[Plugins]\nwindowviewEnabled=false\n"},
       KWinTopLeft,
       1,
       {}},
      {"6: the desktop grid is Overview's Grid; 5.27's key is read by nothing",
       6,
       {"[Effect-overview]\nBorderActivate=9\nGridBorderActivate=7\n"
        "[Effect-desktopgrid]\nBorderActivate=7\n"},
       KWinTopLeft,
       1,
       {QStringLiteral("Grid ([Effect-overview] GridBorderActivate)")}},
      {"5.27: a list of corners, window switching and KWin's own action, a wider push",
       5,
       {"# comment\n[Windows]\nElectricBorderPushbackPixels=5\n\n[Effect-overview]\n"
        "BorderActivate=3,7\n[TabBox]\nBorderActivate=7\n[ElectricBorders]\nTopLeft=ShowDesktop\n"},
       KWinTopLeft,
       5,
       {PresentWindows, Overview, QStringLiteral("Window switching ([TabBox] BorderActivate)"),
        QStringLiteral("ShowDesktop ([ElectricBorders] TopLeft)")}},
      {"the user's file after the system's wins",
       6,
       {"[Windows]\nElectricBorderPushbackPixels=3\n[ElectricBorders]\nTopLeft=ShowDesktop\n",
        "[Windows]\nElectricBorderPushbackPixels[$i]=0\n[ElectricBorders]\nTopLeft=None\n"},
       KWinTopLeft,
       0,
       {Overview}},
      {"nonsense is ignored",
       6,
       {"[Windows]\nElectricBorderPushbackPixels=-4\nbroken line\n[x"},
       KWinTopLeft,
       1,
       {Overview}},
  };
  for (const TCase& C : Cases) {
    // In the case with a list of corners, BorderActivate=3,7 matches because 7 is the top left,
    // and Present Windows stays because its own key is unset and the 5.27 default holds. A
    // pushback of 0 is kept, while -4 falls back to 1.
    const TKWinCorner Got = KWinCornerOf(C.Configs, C.Corner, C.KWinMajor);
    EXPECT_EQ(Got.PushbackPixels, C.Pushback) << C.What;
    EXPECT_EQ(Got.Actions, C.Actions) << C.What;
  }
}

// The whole number before the first dot counts, so 10.0.1 gives 10, and the Qt version alone gives
// 0.
TEST(KWinCornersTest, TheReleaseFromKWinsSupportInformation) {
  const std::pair<const char*, int> Cases[] = {
      {"KWin Support Information:\n\nVersion\n=======\nKWin version: 6.3.6\nQt Version: 6.8.2\n",
       6},
      {"Version\n=======\nKWin version: 5.27.5\n", 5},
      {"KWin version: 10.0.1", 10},
      {"Qt Version: 6.8.2\n", 0},
      {"", 0},
  };
  for (const auto& [Text, Major] : Cases)
    EXPECT_EQ(KWinMajorOf(QString::fromUtf8(Text)), Major) << Text;
}

}  // namespace
