// The key condition, the indicator, the mute key, the caption, and what a
// tick costs and reports.
#include "hidemode/HideModeFixture.h"

namespace {

using HideModeKeys = HideModeFixture;

// Ctrl is required; Shift and Alt only when chosen, and then an unchosen one
// may be down or up alike.
TEST_F(HideModeKeys, TheKeyConditionFollowsUseShiftAndUseAlt) {
  Start(50);
  const struct {
    bool UseShift, UseAlt;
    std::initializer_list<int> Keys;
    bool Active;
  } Cases[] = {
      {false, false, {VK_CONTROL}, true},
      {false, false, {VK_CONTROL, VK_SHIFT, VK_MENU}, true},
      {false, false, {VK_SHIFT, VK_MENU}, false},
      {true, false, {VK_CONTROL}, false},
      {true, false, {VK_CONTROL, VK_SHIFT}, true},
      {true, false, {VK_CONTROL, VK_SHIFT, VK_MENU}, true},
      {false, true, {VK_CONTROL, VK_SHIFT}, false},
      {false, true, {VK_CONTROL, VK_MENU}, true},
      {true, true, {VK_CONTROL, VK_MENU}, false},
      {true, true, {VK_CONTROL, VK_SHIFT, VK_MENU}, true},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(testing::Message() << "UseShift " << Case.UseShift << ", UseAlt " << Case.UseAlt
                                    << ", " << Case.Keys.size() << " keys");
    Panel->Settings.UseShift = Case.UseShift;
    Panel->Settings.UseAlt = Case.UseAlt;
    for (int Key : Case.Keys) Desk.Press(Key);
    Tick();
    EXPECT_EQ(Panel->HiddenMode().HideActive(), Case.Active);
    EXPECT_EQ(IndicatorShown(), Case.Active);
    Desk.ReleaseAll();
    Tick();
    EXPECT_FALSE(IndicatorShown());
  }
}

// The activation begins when the condition first holds, at that moment's
// cursor and volume; the indicator's bottom edge lies on the cursor's row,
// centred on its column, and stays there while the cursor travels.
TEST_F(HideModeKeys, AnActivationStartsWhenTheLastKeyGoesDown) {
  Start(50, QStringLiteral("UseShift=1"));
  Desk.Press(VK_CONTROL);
  MoveBy(40, 0);
  EXPECT_EQ(Volume(), 50);
  EXPECT_FALSE(IndicatorShown());
  SetVolumeOutside(30);
  Desk.Press(VK_SHIFT);
  MoveTo({700, 300});
  EXPECT_TRUE(IndicatorShown());
  EXPECT_EQ(IndicatorPos(), QPoint(684, 282));
  EXPECT_EQ(View->size(), QSize(32, 18));
  MoveTo({725, 310});
  EXPECT_EQ(Volume(), 32);
  EXPECT_EQ(IndicatorPos(), QPoint(684, 282));
  Desk.Release(VK_SHIFT);
  Tick();
  EXPECT_FALSE(IndicatorShown());
  EXPECT_FALSE(Panel->HiddenMode().HideActive());
}

TEST_F(HideModeKeys, NearTheTopTheIndicatorStandsPartlyAboveTheScreen) {
  Start(50);
  MoveTo({5, 4});
  Activate();
  EXPECT_EQ(IndicatorPos(), QPoint(-11, -14));
  EXPECT_TRUE(IndicatorShown());
}

// The number is read after the arrows and before the cursor's adjustment.
TEST_F(HideModeKeys, TheIndicatorShowsTheVolume) {
  Start(7);
  Activate();
  EXPECT_EQ(Digits(), QStringLiteral("007"));
  Tap(VK_UP);
  EXPECT_EQ(Digits(), QStringLiteral("008"));
  MoveBy(30, 0);
  EXPECT_EQ(Digits(), QStringLiteral("008"));
  EXPECT_EQ(Volume(), 10);
  Tick();
  EXPECT_EQ(Digits(), QStringLiteral("010"));
  SetVolumeOutside(100);
  Tick();
  EXPECT_EQ(Digits(), QStringLiteral("100"));
}

TEST_F(HideModeKeys, TheMuteKeyTogglesOncePerPress) {
  Start(50);
  Activate();
  Desk.Press(VK_M);
  Tick(30);
  EXPECT_TRUE(Muted());
  EXPECT_EQ(View->Color(), QColor(Qt::red));
  Desk.Release(VK_M);
  Tick();
  EXPECT_TRUE(Muted());
  Tap(VK_SUBTRACT);
  EXPECT_FALSE(Muted());
  EXPECT_EQ(View->Color(), QColor(Qt::black));
  // Unmapped and mapped again, so that it is drawn anew in its colour.
  const int Ops = View->WindowOps();
  Tap(VK_M);
  EXPECT_TRUE(Muted());
  EXPECT_TRUE(IndicatorShown());
  EXPECT_EQ(View->WindowOps() - Ops, 2);
}

// A press seen at the first step of an activation counts, so Ctrl released
// and pressed again with M held toggles each time.
TEST_F(HideModeKeys, MHeldAcrossActivationsTogglesAtEachStart) {
  Start(50);
  Desk.Press(VK_M);
  Tick(5);
  EXPECT_FALSE(Muted());  // no Ctrl yet
  Activate();
  EXPECT_TRUE(Muted());
  Deactivate();
  Tick(3);
  Activate();
  EXPECT_FALSE(Muted());
  Tick(10);
  EXPECT_FALSE(Muted());
}

TEST_F(HideModeKeys, WithoutUseHotKeyMuteNeitherKeyActs) {
  Start(50, QStringLiteral("UseHotKeyMute=0"));
  Activate();
  Tap(VK_M);
  Tap(VK_SUBTRACT);
  EXPECT_FALSE(Muted());
  EXPECT_EQ(View->Color(), QColor(Qt::black));
}

// The colour follows only hidden mode's own toggles.
TEST_F(HideModeKeys, AMuteMadeElsewhereLeavesTheColour) {
  Start(50);
  Driver.OutsideChange(Driver.Devices[0], Driver.Devices[0].Mute(), {1});
  QCoreApplication::processEvents();
  ASSERT_TRUE(Muted());
  Activate();
  EXPECT_EQ(View->Color(), QColor(Qt::black));
  Tap(VK_M);
  EXPECT_FALSE(Muted());
  EXPECT_EQ(View->Color(), QColor(Qt::black));
}

TEST_F(HideModeKeys, WithoutShowValueTheIndicatorIsMovedAndDrawnButNeverShown) {
  Start(42, QStringLiteral("ShowValue=0"));
  MoveTo({300, 200});
  Activate();
  Tap(VK_M);
  Tap(VK_M);
  EXPECT_FALSE(IndicatorShown());
  EXPECT_EQ(IndicatorPos(), QPoint(284, 182));
  EXPECT_EQ(Digits(), QStringLiteral("042"));
  // Switched on in the dialog during an activation: it shows at the next toggle.
  Panel->Settings.ShowValue = true;
  Tap(VK_M);
  EXPECT_TRUE(IndicatorShown());
  EXPECT_EQ(View->Color(), QColor(Qt::red));
}

TEST_F(HideModeKeys, TheCaptionReadsTheVolumeAtEveryTick) {
  Start(35);
  EXPECT_EQ(Panel->windowTitle(), QStringLiteral("35"));
  SetVolumeOutside(64);
  Tick();
  EXPECT_EQ(Panel->windowTitle(), QStringLiteral("64"));
  Panel->Settings.HideMode = false;
  SetVolumeOutside(20);
  Tick(5);
  EXPECT_EQ(Panel->windowTitle(), QStringLiteral("64"));
  Desk.Press(VK_CONTROL);
  Tick(5);
  EXPECT_FALSE(IndicatorShown());
}

// No master line: the caption reads -1, the keys and the cursor change
// nothing, a mute toggle leaves the frame black, and nothing is reported.
TEST_F(HideModeKeys, WithoutAMasterLineNothingFails) {
  Start(-1);
  EXPECT_EQ(Panel->windowTitle(), QStringLiteral("-1"));
  Activate();
  EXPECT_TRUE(IndicatorShown());
  EXPECT_EQ(Digits(), QStringLiteral("???"));
  Desk.Press(VK_UP);
  MoveBy(50, 0);
  Desk.Release(VK_UP);
  Tap(VK_M);
  EXPECT_EQ(Volume(), -1);
  EXPECT_EQ(View->Color(), QColor(Qt::black));
  EXPECT_TRUE(Errors.isEmpty());
}

// The modifiers come with the pointer query; the key map is asked only
// while the condition holds and other keys matter.
TEST_F(HideModeKeys, AnIdleTickIsOnePointerQuery) {
  Start(50, QStringLiteral("UseShift=1\nUseAlt=1"));
  Desk.SetCursor(510, 500);
  const int Pointer = Desk.PointerQueries(), Keymap = Desk.KeymapQueries();
  for (int I = 0; I < 20; ++I) {
    Desk.SetCursor(510 + I, 500);
    Tick();
  }
  EXPECT_EQ(Desk.PointerQueries() - Pointer, 20);
  EXPECT_EQ(Desk.KeymapQueries() - Keymap, 0);
  // Ctrl alone does not meet the condition here.
  Desk.Press(VK_CONTROL);
  for (int I = 0; I < 10; ++I) MoveBy(I, 0);
  EXPECT_EQ(Desk.KeymapQueries() - Keymap, 0);
  Desk.Press(VK_SHIFT);
  Desk.Press(VK_MENU);
  for (int I = 0; I < 10; ++I) MoveBy(I, 1);
  EXPECT_GT(Desk.KeymapQueries() - Keymap, 0);
}

// A failing mixer call is reported once, however many ticks fail,
// and again only after the mixer has answered in between.
TEST_F(HideModeKeys, AFailingMixerIsReportedOnce) {
  Start(50);
  Activate();
  Driver.Fail[fmSetControlDetails] = MMSYSERR_ERROR;
  for (int I = 1; I <= 30; ++I) MoveBy(I * 3, 0);
  Tap(VK_M);
  ASSERT_EQ(Errors.size(), 1);
  Driver.Fail[fmGetControlDetails] = MMSYSERR_ERROR;
  Deactivate();
  Tick(30);
  EXPECT_EQ(Errors.size(), 1);
  Driver.Fail = {};
  SetVolumeOutside(60);
  Tick(5);
  EXPECT_EQ(Errors.size(), 1);
  Driver.Fail[fmGetControlDetails] = MMSYSERR_ERROR;
  for (int I = 1; I <= 5; ++I) MoveBy(0, I);
  EXPECT_EQ(Errors.size(), 2);
}

}  // namespace
