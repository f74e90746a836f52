// A lost master device: shown in the tray tip without a box, dropped,
// scanned for with back-off, and followed by the panel, hidden mode and the
// notifications when it comes back.
#include <QCheckBox>
#include <QLabel>
#include <utility>
#include <vector>

#include "forms/TImage.h"
#include "hidemode/HideModeFixture.h"
#include "tray/TaskTrayMini.h"

namespace {

class Recovery : public HideModeFixture {
 protected:
  // The device goes away and says so.
  void Lose() {
    Driver.RemoveDevice(Driver.Devices[0]);
    QCoreApplication::processEvents();
    Since(Desk.Tick);
  }
  void Since(uint32_t At) {
    LostAt = At;
    Scans.clear();
    ScanCalls = Driver.Calls[fmGetDevCaps];
  }

  // Ticks for Milliseconds of fake time and notes when any scan happened,
  // in milliseconds since the loss.
  void Run(int Milliseconds) {
    for (int T = 0; T < Milliseconds; T += 10) {
      Tick();
      if (Driver.Calls[fmGetDevCaps] != ScanCalls) Scans.push_back(Desk.Tick - LostAt);
      ScanCalls = Driver.Calls[fmGetDevCaps];
    }
  }
  // Gaps between the loss and the first scan and between later scans.
  std::vector<uint32_t> Gaps() const {
    std::vector<uint32_t> Result;
    uint32_t Last = 0;
    for (uint32_t At : Scans) Result.push_back(At - std::exchange(Last, At));
    return Result;
  }
  QString Shown() const { return Panel->Label_VolVal->text(); }
  QString Tip() const { return Panel->TaskTrayMini1->IconData().Tip; }

  uint32_t LostAt = 0;
  int ScanCalls = 0;
  std::vector<uint32_t> Scans;
};

// The gone device is opened again by every scan but never answers: it must
// cost no box, no handle between scans, and a sleeping tick.
TEST_F(Recovery, ADeviceThatNeverComesBackIsShownInTheTipAndScannedForEveryFiveSeconds) {
  Start(40);
  EXPECT_EQ(Tip(), "Murel");
  Lose();
  EXPECT_TRUE(Errors.isEmpty());
  EXPECT_EQ(Tip(), NoDeviceTrayTip());
  EXPECT_EQ(Driver.OpenHandles(), 0);
  EXPECT_EQ(Shown(), "-1");
  Run(40000);
  EXPECT_EQ(Gaps(),
            (std::vector<uint32_t>{500, 1000, 2000, 4000, 5000, 5000, 5000, 5000, 5000, 5000}));
  EXPECT_TRUE(Errors.isEmpty());
  EXPECT_EQ(Driver.OpenHandles(), 0);
  EXPECT_EQ(Shown(), "-1");
  EXPECT_EQ(Panel->windowTitle(), "-1");
  EXPECT_TRUE(Panel->Asleep());
}

TEST_F(Recovery, ASoundServerThatStartsAfterTheProgramIsFoundQuietly) {
  Start(-1);
  Since(Desk.Tick);
  EXPECT_EQ(Shown(), "-1");
  Run(3000);
  EXPECT_EQ(Gaps(), (std::vector<uint32_t>{}));  // nothing to open yet
  Driver.AddUsualDevice(ValueOf(70), ValueOf(70));
  Run(5000);
  EXPECT_EQ(Shown(), "70");
  EXPECT_TRUE(Errors.isEmpty());
  EXPECT_FALSE(Panel->Recovering());
}

TEST_F(Recovery, TheDeviceThatComesBackIsFollowedWithoutARestart) {
  Start(40);
  Since(Desk.Tick);
  Run(10000);
  EXPECT_TRUE(Scans.empty()) << "scanned while healthy";
  EXPECT_FALSE(Panel->Recovery().Timer_Recover->Enabled());
  Lose();
  Run(1600);
  ASSERT_EQ(Scans.size(), 2u);
  // Back, with a volume and mute of its own.
  TFakeDevice& Dev = Driver.Devices[0];
  Dev.Gone = false;
  Dev.Volume().Values = {ValueOf(70), ValueOf(70)};
  Dev.Mute().Values = {1};
  Run(2000);
  ASSERT_EQ(Scans.size(), 3u);
  EXPECT_FALSE(Panel->Recovering());
  EXPECT_FALSE(Panel->Recovery().Timer_Recover->Enabled());
  EXPECT_EQ(Tip(), "Murel");
  EXPECT_EQ(Shown(), "70");
  EXPECT_EQ(Panel->Image_VolBar->x(), 72 + 112 - 1);
  EXPECT_TRUE(Panel->CheckBox_Mute->isChecked());
  EXPECT_EQ(Panel->Label_Mute->text(), "Mute On");
  EXPECT_EQ(Panel->windowTitle(), "70");
  EXPECT_TRUE(Dev.Mute().Values == std::vector<uint32_t>{1}) << "the display wrote back";

  // Its notifications arrive, and hidden mode writes to it.
  SetVolumeOutside(55);
  EXPECT_EQ(Shown(), "55");
  Activate();
  Tap(VK_UP);
  EXPECT_EQ(Dev.Volume().Values, (std::vector<uint32_t>{ValueOf(56), ValueOf(56)}));
  Deactivate();
  EXPECT_EQ(Shown(), "56");
  EXPECT_TRUE(Errors.isEmpty());

  // A later loss starts over at the first delay.
  Lose();
  EXPECT_EQ(Tip(), NoDeviceTrayTip());
  Run(600);
  EXPECT_EQ(Gaps(), std::vector<uint32_t>{500});
}

// A value operation failing inside the tick starts a recovery, without a
// box, only when its code says the device is gone; any other failure keeps
// the device and is reported once.
TEST_F(Recovery, OnlyAFailureSayingTheDeviceIsGoneStartsARecovery) {
  for (const auto& [Code, Recovers] :
       {std::pair{MMSYSERR_NODRIVER, true}, {MMSYSERR_ERROR, false}}) {
    SCOPED_TRACE(testing::Message() << "code " << Code);
    View.reset();
    Panel.reset();
    Driver.Devices.clear();
    Errors.clear();
    Start(40);
    Driver.Fail[fmGetControlDetails] = Code;
    MoveBy(1, 0);
    Since(Desk.Tick);
    Run(6000);
    EXPECT_EQ(Errors.size(), Recovers ? 0 : 1);
    EXPECT_EQ(Panel->Recovering(), Recovers);
    EXPECT_EQ(Driver.OpenHandles(), Recovers ? 0 : 1);
    EXPECT_EQ(Gaps(),
              Recovers ? (std::vector<uint32_t>{500, 1000, 2000}) : std::vector<uint32_t>{});
    Driver.Fail[fmGetControlDetails] = MMSYSERR_NOERROR;
  }
}

TEST_F(Recovery, TheLossOfAnotherDeviceLeavesTheMasterAlone) {
  Driver.AddUsualDevice(ValueOf(40), ValueOf(40));
  Driver.AddUsualDevice();
  Start(-1);
  Driver.RemoveDevice(Driver.Devices[1]);
  Run(1000);
  EXPECT_TRUE(Errors.isEmpty());
  EXPECT_FALSE(Panel->Recovering());
  EXPECT_EQ(Shown(), "40");
}

}  // namespace
