#include "common/PanelFixture.h"
#include "forms/TImage.h"
#include "forms/TTimer.h"

#include <QAction>
#include <QFile>
#include <QMouseEvent>

namespace {

class CornerDock : public PanelFixture {
 protected:
  // Rests the cursor away from the corner long enough for any delay.
  void Away() {
    Desk.SetCursor(800, 500);
    Tick();
  }
  // Ticks until the panel is mapped at full size, at most Limit ms; returns
  // the milliseconds it took.
  int OpenWithin(int Limit) {
    for (int Elapsed = 10; Elapsed <= Limit; Elapsed += 10) {
      Tick();
      if (Mapped() && Panel->Width() == 256) return Elapsed;
    }
    return -1;
  }
};

TEST_F(CornerDock, RestingOnTheHotSpotOpensAfterShowCountAndNotBefore) {
  WriteIni("ShowCount=500\nHideCount=0");
  Create();
  Away();
  EXPECT_FALSE(Mapped());
  Desk.SetCursor(0, 0);
  // The wait is measured from the last tick off the hot spot, and the panel
  // takes its size at the corner step after the delay timer opened it.
  EXPECT_EQ(OpenWithin(2000), 520);
  EXPECT_EQ(Panel->geometry(), QRect(0, 0, 256, 78));
  EXPECT_TRUE(Panel->PanelOpen());
}

// A while after the panel closed, what it drew with goes: its built-in
// pictures are drawn again when it next opens.
TEST_F(CornerDock, AWhileAfterThePanelClosedItsPicturesAreLetGo) {
  WriteIni("HideCount=0");
  Create();
  Away();
  Desk.SetCursor(0, 0);
  ASSERT_GT(OpenWithin(100), 0);
  Panel->Image_BG->Picture();
  ASSERT_TRUE(Panel->Image_BG->Source().Drawn());
  Wait(100);
  EXPECT_FALSE(Panel->Timer_Release->Enabled()) << "released while open";
  Away();
  Wait(100);
  ASSERT_FALSE(Mapped());
  ASSERT_TRUE(Panel->Timer_Release->Enabled());
  Panel->Timer_Release->Fire();
  EXPECT_FALSE(Panel->Image_BG->Source().Drawn());
  EXPECT_FALSE(Panel->Timer_Release->Enabled());
}

TEST_F(CornerDock, NeighboursOfTheHotSpotNeverOpen) {
  WriteIni("ShowCount=0");
  Create();
  for (QPoint P : {QPoint(1, 0), QPoint(0, 1), QPoint(1, 1)}) {
    Desk.SetCursor(P);
    Wait(2000);
    EXPECT_FALSE(Mapped()) << P.x() << "," << P.y();
    EXPECT_FALSE(Panel->PanelOpen());
  }
}

TEST_F(CornerDock, ShowCountZeroOpensAtTheFirstTickThatAdvanced) {
  Create();
  Away();
  Desk.SetCursor(0, 0);
  EXPECT_EQ(OpenWithin(100), 30);
}

TEST_F(CornerDock, LeavingBeforeShowCountOpensNothingAndTheWaitStartsAfresh) {
  WriteIni("ShowCount=500");
  Create();
  Away();
  Desk.SetCursor(0, 0);
  Wait(400);
  Away();
  Desk.SetCursor(0, 0);
  Wait(400);
  EXPECT_FALSE(Mapped());
  EXPECT_EQ(OpenWithin(200), 120);
}

TEST_F(CornerDock, RegionBoundsOfTheBuiltInBackground) {
  WriteIni("HideCount=1000");
  Create();
  Desk.SetCursor(0, 0);
  ASSERT_GT(OpenWithin(100), 0);
  struct {
    QPoint P;
    bool Inside;
  } Cases[] = {{{256, 78}, true}, {{-50, -5}, true}, {{257, 10}, false}, {{10, 79}, false}};
  for (const auto& Case : Cases) {
    Desk.SetCursor(0, 0);
    Tick();
    Desk.SetCursor(Case.P);
    Tick();
    EXPECT_EQ(Panel->Timer_Hide->Enabled(), !Case.Inside) << Case.P.x() << "," << Case.P.y();
  }
}

TEST_F(CornerDock, TopRightCornerOnA1920PixelScreen) {
  WriteIni("WindowPos=0");
  Create();
  Tick();
  EXPECT_EQ(Panel->Left(), 1920 - 256);
  Desk.SetCursor(1918, 0);
  Wait(500);
  EXPECT_FALSE(Mapped());
  Desk.SetCursor(1919, 0);
  ASSERT_GT(OpenWithin(100), 0);
  EXPECT_EQ(Panel->geometry(), QRect(1664, 0, 256, 78));
  EXPECT_EQ(Panel->Dock().HotSpot(), QPoint(1919, 0));
  // The region's left bound on this side is R - PanelWidth, inclusive.
  Desk.SetCursor(1664, 78);
  Tick();
  EXPECT_FALSE(Panel->Timer_Hide->Enabled());
  Desk.SetCursor(1663, 10);
  Tick();
  EXPECT_TRUE(Panel->Timer_Hide->Enabled());
}

// Two monitors side by side; the primary is the right one. Its own corners
// open the panel, the desktop's (0, 0) does nothing, and the left and top
// edges snap to the primary's, the right and bottom to its work area.
TEST_F(CornerDock, PrimaryMonitorOnTheRightOwnsBothCornersAndTheSnapping) {
  Desk.SetScreen({1920, 0, 1920, 1080}, {1920, 0, 1920, 1040});
  struct {
    const char* Ini;
    QPoint HotSpot;
    QRect Open;
  } Corners[] = {{"WindowPos=1", {1920, 0}, {1920, 0, 256, 78}},
                 {"WindowPos=0", {3839, 0}, {3584, 0, 256, 78}}};
  for (const auto& Corner : Corners) {
    WriteIni(Corner.Ini);
    Create();
    Desk.SetCursor(0, 0);
    Wait(300);
    EXPECT_FALSE(Mapped()) << Corner.Ini;
    Desk.SetCursor(Corner.HotSpot);
    ASSERT_GT(OpenWithin(100), 0) << Corner.Ini;
    EXPECT_EQ(Panel->geometry(), Corner.Open) << Corner.Ini;
    // The region reaches PanelHeight below the primary's top and PanelWidth
    // in from its corner.
    Desk.SetCursor(Corner.Open.x() + (Corner.HotSpot.x() == 1920 ? 256 : 0), 78);
    Tick();
    EXPECT_FALSE(Panel->Timer_Hide->Enabled()) << Corner.Ini;
    Desk.SetCursor(Corner.Open.x() + (Corner.HotSpot.x() == 1920 ? 257 : -1), 10);
    Tick();
    EXPECT_TRUE(Panel->Timer_Hide->Enabled()) << Corner.Ini;
    Panel.reset();
  }
  WriteIni("AlwaysShow=1\nLeft=2500\nTop=500");
  Create();
  Tick();
  struct {
    QPoint Proposed, Taken;
  } Cases[] = {{{1939, 500}, {1920, 500}}, {{1901, 500}, {1920, 500}}, {{1940, 500}, {1940, 500}},
               {{19, 500}, {19, 500}},     {{3570, 500}, {3584, 500}}, {{2500, 950}, {2500, 962}}};
  for (const auto& Case : Cases) {
    Panel->SetBounds(2500, 400, 256, 78);
    Panel->SetBounds(Case.Proposed.x(), Case.Proposed.y(), 256, 78);
    EXPECT_EQ(QPoint(Panel->Left(), Panel->Top()), Case.Taken)
        << Case.Proposed.x() << "," << Case.Proposed.y();
  }
}

// The form's size before its first full size is none, not the toolkit's
// default window size: a saved place near the right or bottom edge is
// neither snapped against that size nor written back moved.
TEST_F(CornerDock, ASavedPlaceNearTheRightAndBottomEdgesIsKept) {
  WriteIni("AlwaysShow=1\nLeft=1270\nTop=586");
  Create();
  Tick();
  EXPECT_EQ(Panel->geometry(), QRect(1270, 586, 256, 78));
  Panel.reset();
  QFile File(IniPath());
  ASSERT_TRUE(File.open(QIODevice::ReadOnly));
  const QString Text = QString::fromUtf8(File.readAll());
  EXPECT_TRUE(Text.contains("Left=1270") && Text.contains("Top=586")) << Text.toStdString();
}

TEST_F(CornerDock, HideCountCountsFromTheLastTickInsideAndRestartsOnReturn) {
  WriteIni("HideCount=1000");
  Create();
  Desk.SetCursor(0, 0);
  ASSERT_GT(OpenWithin(100), 0);
  Desk.SetCursor(100, 200);
  Wait(800);
  EXPECT_TRUE(Mapped());
  Desk.SetCursor(100, 50);  // back inside: the count starts afresh
  Tick();
  Desk.SetCursor(100, 200);
  Wait(900);
  EXPECT_TRUE(Mapped());
  Wait(200);
  EXPECT_FALSE(Mapped());
  EXPECT_FALSE(Panel->PanelOpen());
  EXPECT_EQ(Panel->Width(), 0);
}

TEST_F(CornerDock, LeavingWithinOneTickOfOpeningNeverShowsThePanel) {
  WriteIni("HideCount=300");
  Create();
  Away();
  Desk.SetCursor(0, 0);
  while (!Panel->PanelOpen()) Tick();
  Desk.SetCursor(600, 600);
  int EverMapped = 0;
  for (int I = 0; I < 40; ++I) {
    Tick();
    EverMapped += Mapped();
  }
  EXPECT_EQ(EverMapped, 0);
  EXPECT_FALSE(Panel->PanelOpen());
}

TEST_F(CornerDock, AlwaysShowOnAndOff) {
  WriteIni("HideCount=0");
  Create();
  Desk.SetCursor(900, 900);
  Tick();
  Panel->PopUp_AlwaysShowClick();
  EXPECT_TRUE(Panel->PopUp_AlwaysShow->isChecked());
  Tick();
  EXPECT_EQ(Panel->geometry(), QRect(0, 0, 256, 78));
  // Dragged away, it stays where it is put: the corner logic is off.
  Panel->SetBounds(500, 300, 256, 78);
  Tick(5);
  EXPECT_EQ(Panel->geometry(), QRect(500, 300, 256, 78));
  // Off: shown at the saved place, then docked and closed by the hide delay.
  Panel->PopUp_AlwaysShowClick();
  EXPECT_EQ(Panel->geometry(), QRect(0, 0, 256, 78));
  EXPECT_TRUE(Panel->Timer_Hide->Enabled());
  Tick(2);
  EXPECT_FALSE(Mapped());
}

TEST_F(CornerDock, AlwaysShowFromTheFileShowsThePanelAtTheSavedPlace) {
  WriteIni("AlwaysShow=1\nLeft=300\nTop=200");
  Create();
  EXPECT_FALSE(Mapped());
  Tick();
  EXPECT_EQ(Panel->geometry(), QRect(300, 200, 256, 78));
}

// A hand-edited place past the X coordinate range is held at its edge (the
// window's and the tick's geometry sums near the int limits overflow), and
// the first tick brings it onto the screen; so does a smaller screen.
TEST_F(CornerDock, ASavedPlaceOffTheScreenComesWhollyOntoIt) {
  const struct {
    const char* Ini;
    QRect Screen, Shown;
  } Cases[] = {
      {"Left=2147483647\nTop=-2147483648", {0, 0, 1920, 1080}, {1664, 0, 256, 78}},
      {"Left=1800\nTop=1069", {0, 0, 1280, 720}, {1024, 642, 256, 78}},
      {"Left=1800\nTop=1069", {0, 0, 640, 360}, {384, 282, 256, 78}},  // 1280 x 720 at 2x
      {"Left=-300\nTop=500", {0, 0, 1280, 720}, {0, 500, 256, 78}},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Ini);
    Desk.SetScreen(Case.Screen, Case.Screen);
    WriteIni(QStringLiteral("AlwaysShow=1\n") + Case.Ini);
    Create();
    Tick(3);
    EXPECT_EQ(Panel->geometry(), Case.Shown);
    // What an orderly end writes is the place it was shown at.
    Panel->Button_ExitClick();
    Panel.reset();
    QFile File(IniPath());
    ASSERT_TRUE(File.open(QIODevice::ReadOnly));
    const QStringList Lines =
        QString::fromUtf8(File.readAll()).remove(QLatin1Char('\r')).split('\n');
    EXPECT_TRUE(Lines.contains(QStringLiteral("Left=%1").arg(Case.Shown.x())) &&
                Lines.contains(QStringLiteral("Top=%1").arg(Case.Shown.y())))
        << Lines.join(' ').toStdString();
  }
}

// Which screen takes a window: the one it overlaps most, else the nearest.
TEST(KeepOnScreen, TheScreenItOverlapsMostElseTheNearest) {
  const std::vector<QRect> One{{0, 0, 1920, 1080}};
  // A 1920 x 1080 screen and a 1280 x 720 one on its right, tops aligned.
  const std::vector<QRect> Two{{0, 0, 1920, 1080}, {1920, 0, 1280, 720}};
  const QSize Panel(256, 78);
  const struct {
    const std::vector<QRect>& Screens;
    QPoint Pos, Taken;
  } Cases[] = {
      {One, {300, 200}, {300, 200}},     {One, {1664, 1002}, {1664, 1002}},
      {One, {1800, 500}, {1664, 500}},   {One, {-10, -10}, {0, 0}},
      {One, {5000, 5000}, {1664, 1002}}, {Two, {1800, 100}, {1920, 100}},
      {Two, {1700, 100}, {1664, 100}},   {Two, {3100, 700}, {2944, 642}},
      {Two, {2000, 900}, {1664, 900}},   {Two, {2500, 1500}, {1664, 1002}},
  };
  for (const auto& Case : Cases)
    EXPECT_EQ(KeepOnScreen(Case.Pos, Panel, Case.Screens), Case.Taken)
        << Case.Pos.x() << "," << Case.Pos.y() << " on " << Case.Screens.size();
  // Larger than its screen: the top-left corner on it. No screen: as it is.
  EXPECT_EQ(KeepOnScreen({50, 50}, Panel, {{0, 0, 200, 50}}), QPoint(0, 0));
  EXPECT_EQ(KeepOnScreen({-5000, 7}, Panel, {}), QPoint(-5000, 7));
}

TEST_F(CornerDock, SnapsWithin19PixelsOfEachEdge) {
  // Work area 1920 × 1040: the right edge snaps at 1920 - 256, the bottom at
  // 1040 - 78; left and top snap to 0.
  WriteIni("AlwaysShow=1\nLeft=500\nTop=500");
  Create();
  Tick();
  struct {
    QPoint Proposed, Taken;
  } Cases[] = {
      {{19, 500}, {0, 500}},      {{20, 500}, {20, 500}},     {{-19, 500}, {0, 500}},
      {{500, 19}, {500, 0}},      {{500, 20}, {500, 20}},     {{1645, 500}, {1664, 500}},
      {{1644, 500}, {1644, 500}}, {{1683, 500}, {1664, 500}}, {{1684, 500}, {1684, 500}},
      {{500, 943}, {500, 962}},   {{500, 942}, {500, 942}},
  };
  for (const auto& Case : Cases) {
    Panel->SetBounds(700, 400, 256, 78);
    Panel->SetBounds(Case.Proposed.x(), Case.Proposed.y(), 256, 78);
    EXPECT_EQ(QPoint(Panel->Left(), Panel->Top()), Case.Taken)
        << Case.Proposed.x() << "," << Case.Proposed.y();
  }
}

TEST_F(CornerDock, TopSnapsToTheScreenEvenUnderATopTaskbar) {
  Desk.SetScreen({0, 0, 1920, 1080}, {0, 40, 1920, 1040});
  WriteIni("AlwaysShow=1\nLeft=500\nTop=500");
  Create();
  Tick();
  Panel->SetBounds(500, 15, 256, 78);
  EXPECT_EQ(Panel->Top(), 0);
}

TEST_F(CornerDock, DragsByItsSurfaceOnlyInAlwaysShowAndSnaps) {
  const auto Drag = [this](QPoint From, QPoint To) {
    const QPoint Local = From - QPoint(Panel->Left(), Panel->Top());
    Desk.SetLeftButton(true);
    QMouseEvent Press(QEvent::MouseButtonPress, Local, From, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(Panel.get(), &Press);
    QMouseEvent Move(QEvent::MouseMove, Local + (To - From), To, Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(Panel.get(), &Move);
    QMouseEvent Release(QEvent::MouseButtonRelease, Local + (To - From), To, Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(Panel.get(), &Release);
    Desk.SetLeftButton(false);
  };
  WriteIni("HideCount=5000");
  Create();
  Desk.SetCursor(0, 0);
  ASSERT_GT(OpenWithin(100), 0);
  Drag({100, 60}, {400, 300});
  EXPECT_EQ(QPoint(Panel->Left(), Panel->Top()), QPoint(0, 0));
  Panel->PopUp_AlwaysShowClick();
  Drag({100, 60}, {400, 300});
  EXPECT_EQ(QPoint(Panel->Left(), Panel->Top()), QPoint(300, 240));
  Drag({400, 300}, {400 + 1664 - 300 - 10, 300});  // 10 short of the right edge
  EXPECT_EQ(Panel->Left(), 1664);
  // Dragged half past the right edge, it follows the pointer; the drag's end
  // brings it back onto the screen, and so does a smaller screen.
  Drag({1700, 300}, {1700 + 200, 300});
  EXPECT_EQ(Panel->Left(), 1864);
  Tick();
  EXPECT_EQ(Panel->geometry(), QRect(1664, 240, 256, 78));
  Desk.SetScreen({0, 0, 1280, 200}, {0, 0, 1280, 200});
  Tick();
  EXPECT_EQ(Panel->geometry(), QRect(1024, 122, 256, 78));
}

TEST_F(CornerDock, APressRightAfterATickStartsADrag) {
  WriteIni("AlwaysShow=1");
  Create();
  Tick();
  const QPoint At(Panel->Left() + 100, Panel->Top() + 60);
  // The tick's snapshot says the button is up; the press comes after it.
  Tick();
  Desk.SetLeftButtonUnseen(true);
  QMouseEvent Press(QEvent::MouseButtonPress, QPoint(100, 60), At, Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(Panel.get(), &Press);
  EXPECT_TRUE(Panel->Dragging());
  QMouseEvent Release(QEvent::MouseButtonRelease, QPoint(100, 60), At, Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QCoreApplication::sendEvent(Panel.get(), &Release);
  Desk.SetLeftButton(false);
}

TEST_F(CornerDock, TheTickCountWrapIsHarmless) {
  WriteIni("ShowCount=500");
  Desk.SetTick(0xFFFFFF00u);
  Create();
  Away();
  Desk.SetCursor(0, 0);
  EXPECT_EQ(OpenWithin(2000), 520);
}

TEST_F(CornerDock, ChangingTheCornerMovesTheDockedPanelAtTheNextTick) {
  Create();
  Tick();
  EXPECT_EQ(Panel->Left(), 0);
  Panel->Settings.WindowPos = false;
  Tick();
  EXPECT_EQ(Panel->Left(), 1664);
}

TEST_F(CornerDock, ARestingPanelCausesNoWindowOperation) {
  Create();
  Desk.SetCursor(0, 0);
  ASSERT_GT(OpenWithin(100), 0);
  Desk.SetCursor(100, 50);
  Tick();
  const int Before = Panel->WindowOps();
  Tick(100);
  EXPECT_EQ(Panel->WindowOps(), Before);
  Desk.SetCursor(900, 900);
  Tick(100);
  const int Closed = Panel->WindowOps();
  Tick(100);
  EXPECT_EQ(Panel->WindowOps(), Closed);
}

}  // namespace
