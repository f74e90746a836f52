/*
 * Checks how the mixer turns a driver's messages into calls of its handlers. A change, made by the
 * mixer or from outside, is queued for a window and arrives only when the event loop runs, here
 * through Deliver(). The mixer then looks up the handle and the control or line id among what its
 * last Scan() found, and calls the handler or drops the message. With CallbackWnd set, the
 * messages go to that window and the mixer's handlers stay silent. The closing test runs a shared
 * table of cases over the fake driver.
 */
#include "common/NotifyTable.h"
#include "fakes/FakeMixerDriver.h"
#include "mixer/Mixers.h"

#include <QCoreApplication>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// Ctrl is null for a line event, which concerns no single control.
struct TEvent {
  TMixerDev* Dev;
  TMixerItem* Item;
  TMixerCtrl* Ctrl;
};

class MixerNotify : public ::testing::Test {
 protected:
  // Order matters: Dev refers to a device inside Driver, and Mixer holds Driver's address, so
  // Driver is built first and destroyed last.
  TFakeMixerDriver Driver;
  TFakeDevice& Dev = Driver.AddUsualDevice();
  TMixer Mixer{&Driver};
  std::vector<TEvent> Controls;
  std::vector<TEvent> Lines;

  void SetUp() override {
    // Added before the scan, so the mixer has had the chance to see it and leave it out; it
    // becomes Controls[2] of the line.
    Dev.Dests[0].AddControl(MIXERCONTROL_CONTROLTYPE_BASS, "Bass", {0, 0});
    Mixer.OnControlChange = [this](TMixer* Sender, TMixerDev* D, TMixerItem* I, TMixerCtrl* C) {
      EXPECT_EQ(Sender, &Mixer);
      Controls.push_back({D, I, C});
    };
    Mixer.OnLineChange = [this](TMixer*, TMixerDev* D, TMixerItem* I) {
      Lines.push_back({D, I, nullptr});
    };
    Mixer.Scan();
  }
  static void Deliver() { QCoreApplication::processEvents(); }
};

// Writing 80 over 80 and clearing a mute that is already clear queue nothing, so the count stays
// at one until the mute really changes.
TEST_F(MixerNotify, OwnWriteIsReportedLaterOnceAndAnUnchangedOneNotAtAll) {
  Mixer.SetMasterVolume(80);
  EXPECT_TRUE(Controls.empty());  // never inside the setter
  Deliver();
  ASSERT_EQ(Controls.size(), 1u);
  EXPECT_EQ(Controls[0].Dev, Mixer.CurrentDev());
  EXPECT_EQ(Controls[0].Item, Mixer.MasterItem());
  EXPECT_EQ(Controls[0].Ctrl, Mixer.MasterItem()->VolumeCtrl());
  Mixer.SetMasterVolume(80);
  Mixer.SetMasterMute(false);
  Deliver();
  EXPECT_EQ(Controls.size(), 1u);
  Mixer.SetMasterMute(true);
  Deliver();
  ASSERT_EQ(Controls.size(), 2u);
  EXPECT_EQ(Controls[1].Ctrl, Mixer.MasterItem()->MuteCtrl());
}

// Two messages are queued and one call results: the bass control's id belongs to no control the
// scan kept.
TEST_F(MixerNotify, OutsideChangesOfKnownControlsOnly) {
  Driver.OutsideChange(Dev, Dev.Volume(), {100, 200});
  Driver.OutsideChange(Dev, Dev.Dests[0].Controls[2], {5, 5});  // bass, left out by Target
  Deliver();
  ASSERT_EQ(Controls.size(), 1u);
  EXPECT_EQ(Controls[0].Ctrl->ControlType, ctVolume);
}

TEST_F(MixerNotify, LineChanges) {
  Driver.PostLineChange(Dev, Dev.Dests[0].Info.dwLineID);
  // An id that belongs to no line, so of the two messages only the first reaches the handler.
  Driver.PostLineChange(Dev, 0xBAD);
  Deliver();
  ASSERT_EQ(Lines.size(), 1u);
  EXPECT_EQ(Lines[0].Item, Mixer.MasterItem());
  Mixer.OnLineChange = nullptr;
  Driver.PostLineChange(Dev, Dev.Dests[0].Info.dwLineID);
  Deliver();
  EXPECT_EQ(Lines.size(), 1u);
}

TEST_F(MixerNotify, MessagesFromBeforeARescanOrWithoutHandlerAreDropped) {
  Driver.OutsideChange(Dev, Dev.Volume(), {1, 2});
  Mixer.Scan();  // the queued message names a closed handle
  Deliver();
  EXPECT_TRUE(Controls.empty());
  // Each half of the lookup fails by itself: first an unknown handle with a real control id, then
  // the real handle with an unknown id.
  Mixer.WndProc(MM_MIXM_CONTROL_CHANGE, 0xDEAD, Dev.Volume().Info.dwControlID);
  Mixer.WndProc(MM_MIXM_CONTROL_CHANGE, Mixer.CurrentDev()->Handle, 0xDEAD);
  EXPECT_EQ(Mixer.WndProc(0x0001, 0, 0), 0);
  EXPECT_TRUE(Controls.empty());
  Mixer.OnControlChange = nullptr;
  Driver.OutsideChange(Dev, Dev.Volume(), {3, 4});
  Deliver();
  EXPECT_TRUE(Controls.empty());
}

TEST_F(MixerNotify, CallbackWndTakesTheMessagesAndReleasesTheOwnWindow) {
  ASSERT_NE(Mixer.HiddenWindow(), nullptr);
  TMixerWindow User;
  std::vector<std::pair<uint32_t, uintptr_t>> Received;
  User.OnMessage = [&](uint32_t Msg, uintptr_t, uintptr_t LParam) {
    Received.emplace_back(Msg, LParam);
  };
  Mixer.CallbackWnd = &User;
  // The test scans after each change of CallbackWnd, and it is after the scan that the mixer's own
  // window is gone or back.
  Mixer.Scan();
  EXPECT_EQ(Mixer.HiddenWindow(), nullptr);
  Mixer.SetMasterVolume(10);
  Deliver();
  ASSERT_EQ(Received.size(), 1u);
  // The message carries the control's id in LParam, so the user's window can tell which control
  // changed.
  EXPECT_EQ(Received[0], (std::pair<uint32_t, uintptr_t>{MM_MIXM_CONTROL_CHANGE,
                                                         Dev.Volume().Info.dwControlID}));
  EXPECT_TRUE(Controls.empty());
  // User is a local and dies before the fixture's mixer, so the mixer is turned away from it
  // first.
  Mixer.CallbackWnd = nullptr;
  Mixer.Scan();
  EXPECT_NE(Mixer.HiddenWindow(), nullptr);
}

TEST_F(MixerNotify, DeviceGoneIsReportedAndValueOperationsFail) {
  std::vector<TMixerDev*> Gone;
  Mixer.OnDeviceGone = [&](TMixer*, TMixerDev* D) { Gone.push_back(D); };
  Driver.RemoveDevice(Dev);
  EXPECT_TRUE(Gone.empty());
  Deliver();
  ASSERT_EQ(Gone.size(), 1u);
  // The lost device is still the current one, so its pointer can be compared; from then on reading
  // a value throws.
  EXPECT_EQ(Gone[0], Mixer.CurrentDev());
  // Caught by hand, because both the code and the text of the exception are checked; FAIL() is
  // reached only if nothing was thrown.
  try {
    Mixer.GetMasterVolume();
    FAIL();
  } catch (const EMixerError& E) {
    EXPECT_EQ(E.ErrorCode, 6u);
    EXPECT_STREQ(E.what(), "デバイスドライバがありません(Master Volume)");
  }
}

// The driver's news of a device reaches the mixer's own window, or the
// user's; the driver never keeps a window that has gone.
TEST_F(MixerNotify, DeviceFoundReachesTheWatchingWindowOnly) {
  int Found = 0;
  // Adds 1 only when the sender is this mixer, so a call with a wrong sender would show as a
  // missing count.
  Mixer.OnDeviceFound = [&](TMixer* Sender) { Found += Sender == &Mixer; };
  ASSERT_EQ(Driver.Watching(), Mixer.HiddenWindow());
  Driver.ReportFound();
  EXPECT_EQ(Found, 0);
  Deliver();
  EXPECT_EQ(Found, 1);

  TMixerWindow User;
  std::vector<uint32_t> Received;
  User.OnMessage = [&](uint32_t Msg, uintptr_t, uintptr_t) { Received.push_back(Msg); };
  Mixer.CallbackWnd = &User;
  Mixer.Scan();
  EXPECT_EQ(Driver.Watching(), &User);
  Driver.ReportFound();
  Deliver();
  EXPECT_EQ(Received, std::vector<uint32_t>{MM_MIXM_DEVICE_FOUND});
  // Still 1: the second report went to User alone.
  EXPECT_EQ(Found, 1);
  Mixer.CallbackWnd = nullptr;
  Mixer.Scan();
  {
    // A second mixer on the same driver takes over the watch by scanning. When it goes, the watch
    // ends and does not fall back to the first mixer, so Watching() is null.
    TMixer Other(&Driver);
    Other.Scan();
  }
  EXPECT_EQ(Driver.Watching(), nullptr);
}

// The change is still queued when the block ends and destroys the mixer. Driver and Events stand
// outside the block, so they are still there when the event loop runs.
TEST(MixerNotifyLifetime, QueuedMessagesDieWithTheMixer) {
  TFakeMixerDriver Driver;
  TFakeDevice& Dev = Driver.AddUsualDevice();
  int Events = 0;
  {
    TMixer Mixer(&Driver);
    Mixer.OnControlChange = [&](TMixer*, TMixerDev*, TMixerItem*, TMixerCtrl*) { ++Events; };
    Mixer.Scan();
    Driver.OutsideChange(Dev, Dev.Volume(), {1, 1});
  }
  QCoreApplication::processEvents();
  EXPECT_EQ(Events, 0);
}

// Lets the shared table drive the fake. Changes are made as from outside, not through a mixer's
// setters.
class TFakeNotifyHarness : public TNotifyHarness {
 public:
  TFakeMixerDriver Fake;
  TFakeDevice& Dev = Fake.AddUsualDevice();
  TMixerDriver& Driver() override { return Fake; }
  void SetVolume(int Percent) override {
    // 100 gives 65535. 50 gives 32767.5, which nearbyint in the default rounding mode takes to the
    // even neighbour, 32768. Both channels get the same value.
    const auto Value = static_cast<uint32_t>(std::nearbyint(Percent / 100.0L * 65535));
    Fake.OutsideChange(Dev, Dev.Volume(), {Value, Value});
  }
  void SetMute(bool Muted) override { Fake.OutsideChange(Dev, Dev.Mute(), {Muted ? 1u : 0u}); }
};

TEST(MixerNotifyTable, TheFakeDriver) {
  TFakeNotifyHarness Harness;
  RunNotifyTable(Harness);
}

}  // namespace
