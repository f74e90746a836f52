#include "common/PanelFixture.h"
#include "forms/TImage.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMouseEvent>
#include <QWheelEvent>
#include <limits>

namespace {

// Volume() asks the mixer while Shown() reads the caption, so a test can tell what was set from
// what is displayed. The two can differ: without a device the caption still takes a value.
class VolumeControl : public PanelFixture {
 protected:
  // An open panel at (0, 0) over the usual device at Percent.
  void OpenAt(int Percent, const QString& Keys = {}) {
    Driver.AddUsualDevice(ValueOf(Percent), ValueOf(Percent));
    WriteIni(QStringLiteral("AlwaysShow=1\n") + Keys);
    Create();
    // Far from the meter, so that this first tick leaves the volume at Percent.
    Desk.SetCursor(600, 600);
    Tick();
  }
  int Volume() { return Panel->Mixer1->GetMasterVolume(); }
  QString Shown() const { return Panel->Label_VolVal->text(); }
  void Wheel(int Delta) {
    // The delta goes in the vertical angle, where Qt counts 120 for one notch of an ordinary
    // wheel.
    QWheelEvent Event(QPointF(100, 50), QPointF(100, 50), QPoint(), QPoint(0, Delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(Panel.get(), &Event);
    QCoreApplication::processEvents();
  }
};

// The meter starts at column 72 and is 160 wide, so the volume is offset * 100 / 160 with halves
// rounded to even: column 76 gives 2.5 and so 2, column 84 gives 7.5 and so 8, column 231 gives
// 99.375 and so 99. Column 232 is offset 160 and must still count as inside, or 100 could not be
// reached.
TEST_F(VolumeControl, TheMeterMapsItsColumnsOntoZeroToHundred) {
  OpenAt(30);
  struct {
    int X, Volume;
  } Cases[] = {{72, 0}, {76, 2}, {84, 8}, {152, 50}, {231, 99}, {232, 100}};
  for (const auto& Case : Cases) {
    Desk.SetCursor(Case.X, 50);
    Tick();
    EXPECT_EQ(Volume(), Case.Volume) << "x = " << Case.X;
    EXPECT_EQ(Shown(), QString::number(Case.Volume));
  }
  // One column right of the meter, and one row below it, are outside.
  Desk.SetCursor(152, 50);
  Tick();
  for (QPoint Outside : {QPoint(233, 50), QPoint(152, 70)}) {
    // The volume alone could not tell here: (152, 70) is in the column that already set 50, so a
    // stray write would leave the same value.
    const int Writes = Driver.Writes();
    Desk.SetCursor(Outside);
    Tick();
    EXPECT_EQ(Driver.Writes(), Writes);
  }
  Desk.SetCursor(100, 69);  // the row T + H is still inside
  Tick();
  // Offset 28 of 160 is 17.5, whose even neighbour is 18.
  EXPECT_EQ(Volume(), 18);
}

// The cursor stays away from the panel, so only the notification can move the bar. Its left edge
// is 71 + Volume * 160 / 100, one column left of where the cursor would set that volume: 50 gives
// 71 + 80 = 151.
TEST_F(VolumeControl, TheBarFollowsTheNotificationOnly) {
  OpenAt(30);
  struct {
    int Volume, Left;
  } Cases[] = {{0, 71}, {50, 151}, {100, 231}};
  for (const auto& Case : Cases) {
    Driver.OutsideChange(Driver.Devices[0], Driver.Devices[0].Volume(),
                         {ValueOf(Case.Volume), ValueOf(Case.Volume)});
    QCoreApplication::processEvents();
    EXPECT_EQ(Panel->Image_VolBar->x(), Case.Left);
    EXPECT_EQ(Shown(), QString::number(Case.Volume));
  }
  EXPECT_EQ(Panel->Image_VolBar->y(), 36);
}

TEST_F(VolumeControl, OtherMeterWidthsRoundHalvesToEven) {
  OpenAt(30);
  struct {
    int Width, Offset, Volume;
  } Cases[] = {{100, 1, 1}, {200, 1, 0}, {200, 3, 2}, {200, 200, 100}};
  for (const auto& Case : Cases) {
    Panel->Image_VolMeter->SetPicture(QImage(Case.Width, 33, QImage::Format_RGB32));
    Desk.SetCursor(72 + Case.Offset, 50);
    Tick();
    EXPECT_EQ(Volume(), Case.Volume) << Case.Width << " px, offset " << Case.Offset;
  }
}

// The first tick sets 50. Later ticks find the cursor on the same value and must leave the driver
// alone.
TEST_F(VolumeControl, RestingOnTheMeterWritesNothingAfterTheFirstTick) {
  OpenAt(30);
  Desk.SetCursor(152, 50);
  Tick();
  const int Writes = Driver.Writes();
  Tick(100);
  EXPECT_EQ(Driver.Writes(), Writes);
}

// No events are processed between the handler and the check of the caption, so the caption has to
// be set together with the volume and not wait for the notification.
TEST_F(VolumeControl, EndPiecesSetZeroAndHundred) {
  OpenAt(30);
  Panel->Image_MinMouseMove();
  EXPECT_EQ(Volume(), 0);
  EXPECT_EQ(Shown(), "0");
  Panel->Image_MaxMouseMove();
  EXPECT_EQ(Volume(), 100);
  EXPECT_EQ(Shown(), "100");
}

// The step starts from what the mixer holds at that moment, even when SetMasterVolume changed it
// between two turns. 95 + 10 stops at 100, 3 - 10 stops at 0, and 240 is two notches, 50 + 20.
TEST_F(VolumeControl, WheelStepsTenFromTheCurrentVolumeClamped) {
  OpenAt(95);
  Wheel(120);
  EXPECT_EQ(Volume(), 100);
  Wheel(120);
  EXPECT_EQ(Volume(), 100);
  Panel->Mixer1->SetMasterVolume(3);
  Wheel(-60);  // half a notch waits for the other half
  EXPECT_EQ(Volume(), 3);
  Wheel(-60);
  EXPECT_EQ(Volume(), 0);
  Panel->Mixer1->SetMasterVolume(50);
  Wheel(240);
  EXPECT_EQ(Volume(), 70);
}

// Whatever axis value the compositor passes, one event is a few notches,
// and half a notch before it does not overflow the sum into the other sense.
TEST_F(VolumeControl, AHugeWheelDeltaCountsAsAFewNotches) {
  OpenAt(50);
  Wheel(60);
  Wheel(std::numeric_limits<int>::max());
  EXPECT_EQ(Volume(), 100);
  Wheel(std::numeric_limits<int>::min());  // ten notches less the half kept
  EXPECT_EQ(Volume(), 10);
  Wheel(std::numeric_limits<int>::min());
  EXPECT_EQ(Volume(), 0);
}

// Above 100 % (another program boosted it) a notch up leaves the volume
// where it is; a notch down steps from there.
TEST_F(VolumeControl, TheWheelNeverLowersAVolumeAbove100) {
  OpenAt(150);
  Wheel(120);
  EXPECT_EQ(Volume(), 150);
  EXPECT_EQ(Shown(), "150");
  Wheel(-120);
  EXPECT_EQ(Volume(), 140);
  Wheel(120);
  EXPECT_EQ(Volume(), 140);
  Wheel(-480);
  EXPECT_EQ(Volume(), 100);
  Wheel(-120);
  Wheel(120);
  EXPECT_EQ(Volume(), 100);
}

// Qt turns a vertical wheel into a horizontal one while Alt is held; the
// wheel steps all the same, whatever keys are held.
TEST_F(VolumeControl, WheelStepsWhateverModifiersAreHeld) {
  OpenAt(50);
  const auto WheelWith = [this](QPoint Delta, Qt::KeyboardModifiers Keys) {
    QWheelEvent Event(QPointF(100, 50), QPointF(100, 50), QPoint(), Delta, Qt::NoButton, Keys,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(Panel.get(), &Event);
    QCoreApplication::processEvents();
  };
  WheelWith({120, 0}, Qt::AltModifier);
  EXPECT_EQ(Volume(), 60);
  WheelWith({0, -120}, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(Volume(), 50);
  WheelWith({-120, 0}, Qt::AltModifier | Qt::ControlModifier);
  EXPECT_EQ(Volume(), 40);
}

// Moving with a button held still reaches the end pieces and the background
// (the button's owner gets the moves); only a drag of the always-shown panel
// takes them for itself.
TEST_F(VolumeControl, MovesWithAButtonHeldReachTheEndPiecesUnlessThePanelIsDragged) {
  // The event goes straight to the widget and not through the window system, so its screen
  // position is worked out here: the point within the form plus the form's own corner.
  const auto Send = [](QWidget* Target, QEvent::Type Type, Qt::MouseButton Button,
                       Qt::MouseButtons Held, QPoint Local = {5, 5}) {
    const QPointF Global = Target->mapTo(Target->window(), Local) +
                           QPoint(static_cast<TForm*>(Target->window())->Left(),
                                  static_cast<TForm*>(Target->window())->Top());
    QMouseEvent Event(Type, QPointF(Local), Global, Button, Held, Qt::NoModifier);
    QCoreApplication::sendEvent(Target, &Event);
    QCoreApplication::processEvents();
  };
  const auto MoveHeld = [&](QWidget* Target, Qt::MouseButton Button) {
    Send(Target, QEvent::MouseButtonPress, Button, Button);
    Send(Target, QEvent::MouseMove, Qt::NoButton, Button, {6, 6});
    Send(Target, QEvent::MouseButtonRelease, Button, Qt::NoButton, {6, 6});
  };
  OpenAt(30);
  MoveHeld(Panel->Image_Min, Qt::RightButton);
  EXPECT_EQ(Volume(), 0);
  MoveHeld(Panel->Image_Max, Qt::MiddleButton);
  EXPECT_EQ(Volume(), 100);
  MoveHeld(Panel->Image_BG, Qt::RightButton);
  EXPECT_TRUE(Panel->MuteArmed);
  // Outside the always-show mode the left button drags nothing.
  Panel->PopUp_AlwaysShow->setChecked(false);
  MoveHeld(Panel->Image_Min, Qt::LeftButton);
  EXPECT_EQ(Volume(), 0);
  // Always shown: the left button drags the panel and sets nothing.
  Panel->PopUp_AlwaysShow->setChecked(true);
  // The move from (5, 5) to (55, 45) is 50 right and 40 down, which takes the panel from (400,
  // 300) to (450, 340). The volume is 0 from the step before; had Image_Max taken the move, it
  // would be 100.
  Panel->SetBounds(400, 300, 256, 78);
  Desk.SetLeftButton(true);
  Send(Panel->Image_Max, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
  Send(Panel->Image_Max, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, {55, 45});
  Send(Panel->Image_Max, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {55, 45});
  Desk.SetLeftButton(false);
  EXPECT_EQ(QPoint(Panel->Left(), Panel->Top()), QPoint(450, 340));
  EXPECT_EQ(Volume(), 0);
}

TEST_F(VolumeControl, OnCtrlGatesTheCursorButNotWheelOrClick) {
  OpenAt(30, QStringLiteral("OnCtrl=1"));
  Desk.SetCursor(152, 50);
  Tick();
  // Without the gate these three calls would set 100, arm the mute and then toggle it.
  Panel->Image_MaxMouseMove();
  Panel->Image_BGMouseMove();
  Panel->CheckBox_MuteMouseMove();
  EXPECT_EQ(Volume(), 30);
  EXPECT_FALSE(Panel->Mixer1->GetMasterMute());
  Wheel(120);
  EXPECT_EQ(Volume(), 40);
  Panel->CheckBox_Mute->setChecked(true);  // a click
  EXPECT_TRUE(Panel->Mixer1->GetMasterMute());
  // The cursor has stayed on column 152 all along, so with Ctrl down the next tick takes it up and
  // goes from 40 to 50.
  Desk.Press(VK_CONTROL);
  Tick();
  EXPECT_EQ(Volume(), 50);
}

TEST_F(VolumeControl, HoverTogglesMuteOnceUntilTheBackgroundIsCrossedAgain) {
  OpenAt(30);
  Panel->CheckBox_MuteMouseMove();  // not armed at start
  EXPECT_FALSE(Panel->Mixer1->GetMasterMute());
  Panel->Image_BGMouseMove();
  for (int I = 0; I < 5; ++I) Panel->CheckBox_MuteMouseMove();
  QCoreApplication::processEvents();
  EXPECT_TRUE(Panel->Mixer1->GetMasterMute());
  EXPECT_EQ(Panel->Label_Mute->text(), "Mute On");
  // Crossing the background arms the toggle anew, so the next move over the box switches the mute
  // back off.
  Panel->Image_BGMouseMove();
  Panel->CheckBox_MuteMouseMove();
  QCoreApplication::processEvents();
  EXPECT_FALSE(Panel->Mixer1->GetMasterMute());
  EXPECT_EQ(Panel->Label_Mute->text(), "Mute Off");
}

// Checking the box by program must not be taken for a click, or the panel would send the driver
// the value it has just been told.
TEST_F(VolumeControl, AnOutsideMuteChangeIsFollowedWithoutWritingBack) {
  OpenAt(30);
  const int Writes = Driver.Writes();
  Driver.OutsideChange(Driver.Devices[0], Driver.Devices[0].Mute(), {1});
  QCoreApplication::processEvents();
  EXPECT_TRUE(Panel->CheckBox_Mute->isChecked());
  EXPECT_EQ(Panel->Label_Mute->text(), "Mute On");
  EXPECT_EQ(Driver.Writes(), Writes);
}

TEST_F(VolumeControl, WithoutAMasterLineTheCaptionStillTakesTheValue) {
  // OpenAt would add a device, so the panel is created here without one; the caption then starts
  // at -1.
  WriteIni("AlwaysShow=1");
  Create();
  Tick();
  EXPECT_EQ(Shown(), "-1");
  Desk.SetCursor(152, 50);
  Tick();
  EXPECT_EQ(Shown(), "50");
  EXPECT_TRUE(Errors.isEmpty());
}

TEST_F(VolumeControl, AFailingDeviceIsReportedOnceOverManyTicks) {
  OpenAt(30);
  // Not "no driver": a device that is gone is dropped and scanned for.
  Driver.Fail[fmGetControlDetails] = MMSYSERR_INVALHANDLE;
  Driver.Fail[fmSetControlDetails] = MMSYSERR_INVALHANDLE;
  Desk.SetCursor(152, 50);
  for (int I = 0; I < 50; ++I) {
    // The cursor keeps moving so that the ticks have something new to set: columns 150 and 151
    // both round to 49, column 152 gives 50.
    Desk.SetCursor(150 + I % 3, 50);
    Tick();
  }
  ASSERT_EQ(Errors.size(), 1);
  EXPECT_TRUE(Errors[0].startsWith(QStringLiteral("無効なハンドルです")));
  // Once the mixer answers again, a new failure is reported again.
  Driver.Fail = {};
  Driver.OutsideChange(Driver.Devices[0], Driver.Devices[0].Volume(), {ValueOf(60), ValueOf(60)});
  QCoreApplication::processEvents();
  Driver.Fail[fmGetControlDetails] = MMSYSERR_INVALHANDLE;
  Desk.SetCursor(100, 50);
  Tick(5);
  EXPECT_EQ(Errors.size(), 2);
}

// An empty picture has width 0. Column 72 would still lie between the meter's left edge and its
// inclusive right edge, and the volume would be 0 divided by 0, so the width has to be checked
// first.
TEST_F(VolumeControl, AZeroWidthMeterSkipsTheTracking) {
  OpenAt(30);
  Panel->Image_VolMeter->SetPicture(QImage());
  Desk.SetCursor(72, 50);
  Tick(20);
  EXPECT_EQ(Volume(), 30);
  EXPECT_TRUE(Errors.isEmpty());
}

}  // namespace
