// The volume from cursor travel and from the arrow keys.
#include "hidemode/HideModeFixture.h"

namespace {

using HideModeCursor = HideModeFixture;

// Travel counts from where Ctrl went down, in whole steps truncated towards
// zero, on each of the four axis and sense choices.
TEST_F(HideModeCursor, TravelSetsStartVolumePlusWholeSteps) {
  Start(50);
  const struct {
    int Direction, DX, DY, Volume;
  } Cases[] = {
      {0, 9, 0, 50},   {0, 10, 0, 51}, {0, 25, 0, 52},  {0, -15, 0, 49},
      {0, -9, 0, 50},  {1, 25, 0, 48}, {1, -25, 0, 52}, {2, 0, 25, 52},
      {2, 0, -25, 48}, {3, 0, 25, 48}, {3, 0, -25, 52}, {3, 0, -10, 51},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(testing::Message()
                 << "direction " << Case.Direction << ", travel " << Case.DX << ", " << Case.DY);
    Deactivate();
    MoveTo(Home);
    SetVolumeOutside(50);
    Panel->Settings.MouseDirection = Case.Direction;
    Activate();
    MoveBy(Case.DX, Case.DY);
    EXPECT_EQ(Volume(), Case.Volume);
  }
}

TEST_F(HideModeCursor, MovementAcrossTheAxisWritesNothing) {
  Start(50);
  for (int Direction : {0, 1, 2, 3}) {
    SCOPED_TRACE(Direction);
    Deactivate();
    MoveTo(Home);
    Panel->Settings.MouseDirection = Direction;
    Activate();
    const int Writes = Driver.Writes();
    const bool AlongX = Direction < 2;
    for (int Step = 1; Step <= 5; ++Step) MoveBy(AlongX ? 0 : 40 * Step, AlongX ? 40 * Step : 0);
    EXPECT_EQ(Driver.Writes(), Writes);
    EXPECT_EQ(Volume(), 50);
  }
}

// The volume is computed afresh from the whole travel, so what the clamp cut
// off is not absorbed: coming back first lowers it 51 pixels from the top.
TEST_F(HideModeCursor, OvershootIsNotAbsorbed) {
  Start(95);
  Activate();
  const struct { int DX, Volume; } Path[] = {{100, 100}, {60, 100}, {50, 100}, {49, 99}, {0, 95}};
  for (const auto& Step : Path) {
    MoveBy(Step.DX, 0);
    EXPECT_EQ(Volume(), Step.Volume) << Step.DX << " px right";
  }
}

TEST_F(HideModeCursor, AnArrowStepsOncePerTickUntilTheCursorMovesAgain) {
  Start(50);
  Activate();
  MoveBy(20, 0);
  ASSERT_EQ(Volume(), 52);
  Desk.Press(VK_UP);
  Tick(20);
  EXPECT_EQ(Volume(), 72);
  Tick(40);
  EXPECT_EQ(Volume(), 100);
  Desk.Release(VK_UP);
  // Still only the start volume and the travel count.
  MoveBy(31, 0);
  EXPECT_EQ(Volume(), 53);
  Desk.Press(VK_DOWN);
  Tick(60);
  EXPECT_EQ(Volume(), 0);
  Desk.Release(VK_DOWN);
  // Both arrows: up, then down, in the same tick.
  SetVolumeOutside(40);
  Desk.Press(VK_UP);
  Desk.Press(VK_DOWN);
  Tick(5);
  EXPECT_EQ(Volume(), 40);
}

// Above 100 % (another program boosted it) neither Up nor travel towards
// higher values lowers the volume, not even the first pixel; Down and
// travel the other way step from where it is.
TEST_F(HideModeCursor, RaisingNeverLowersAVolumeAbove100) {
  Start(150);
  Activate();
  MoveBy(1, 0);
  EXPECT_EQ(Volume(), 150);
  MoveBy(35, 0);
  EXPECT_EQ(Volume(), 150);
  Tap(VK_UP);
  EXPECT_EQ(Volume(), 150);
  Tap(VK_DOWN);
  EXPECT_EQ(Volume(), 149);
  MoveBy(-100, 0);
  EXPECT_EQ(Volume(), 140);
  // Back towards the start: no higher than where it was taken to.
  MoveBy(0, 0);
  EXPECT_EQ(Volume(), 140);
  Deactivate();
  Panel->Settings.MouseDirection = 3;  // up raises
  SetVolumeOutside(150);
  Activate();
  MoveBy(0, -1);
  MoveBy(0, -40);
  EXPECT_EQ(Volume(), 150);
  MoveBy(0, 20);
  EXPECT_EQ(Volume(), 148);
}

TEST_F(HideModeCursor, ArrowsNeedCtrlAndUseHotKey) {
  Start(50, QStringLiteral("UseHotKey=0"));
  Desk.Press(VK_UP);
  Tick(5);
  EXPECT_EQ(Volume(), 50);  // Ctrl up
  Activate();
  Tick(5);
  EXPECT_EQ(Volume(), 50);  // UseHotKey off
  Panel->Settings.UseHotKey = true;
  Tick(5);
  EXPECT_EQ(Volume(), 55);
}

// Values that name no axis leave only the keys to act.
TEST_F(HideModeCursor, NoAxisLeavesTheKeysWorking) {
  Start(50, QStringLiteral("MouseDirection=4"));
  for (int Direction : {4, -1}) {
    SCOPED_TRACE(Direction);
    Panel->Settings.MouseDirection = Direction;
    SetVolumeOutside(50);
    Activate();
    const int Writes = Driver.Writes();
    MoveBy(100, 100);
    MoveBy(-100, -100);
    EXPECT_EQ(Driver.Writes(), Writes);
    Tap(VK_UP);
    EXPECT_EQ(Volume(), 51);
    const bool WasMuted = Muted();
    Tap(VK_M);
    EXPECT_NE(Muted(), WasMuted);
    Deactivate();
  }
}

// A distance below 1 (a hand-edited file) is taken as 1 pixel per step.
TEST_F(HideModeCursor, DistanceBelowOneCountsAsOne) {
  Start(50, QStringLiteral("VolumeDistance=0"));
  ASSERT_EQ(Panel->Settings.VolumeDistance, 0);
  for (int Distance : {0, -5}) {
    SCOPED_TRACE(Distance);
    Panel->Settings.VolumeDistance = Distance;
    Deactivate();
    MoveTo(Home);
    SetVolumeOutside(50);
    Activate();
    MoveBy(3, 0);
    EXPECT_EQ(Volume(), 53);
    MoveBy(-7, 0);
    EXPECT_EQ(Volume(), 43);
  }
  EXPECT_TRUE(Errors.isEmpty());
}

}  // namespace
