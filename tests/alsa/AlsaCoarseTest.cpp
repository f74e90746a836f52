// The ALSA driver on a coarse control device (0..31, the murel_coarse test
// plugin beside this file), and that device itself. A second control handle
// in the same process stands for another program.
#include "common/EventLoop.h"
#include "common/NotifyTable.h"
#include "mixer/Mixers.h"
#include "sound/alsa/AlsaMixerDriver.h"

#include <alsa/asoundlib.h>
#include <gtest/gtest.h>
#include <poll.h>

#include <cmath>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The name is looked up in the ALSA configuration, so ALSA_CONFIG_PATH has to lead to one that
// defines it before any handle can open.
constexpr const char* Device = "murel_coarse";
constexpr const char* Volume = "Master Playback Volume";
constexpr const char* Switch = "Master Playback Switch";

// A control handle of its own on the device: another program.
class TOutside {
 public:
  // A constructor cannot hold ASSERT_*, so a failed open is only recorded here; the tests check
  // Ctl() for null before they use the handle.
  TOutside() {
    EXPECT_EQ(snd_ctl_open(&FCtl, Device, SND_CTL_NONBLOCK), 0) << "is ALSA_CONFIG_PATH set?";
  }
  ~TOutside() {
    if (FCtl) snd_ctl_close(FCtl);
  }
  // A copy would close the same handle twice.
  TOutside(const TOutside&) = delete;
  TOutside& operator=(const TOutside&) = delete;

  // Returns two values whatever the element. The switch has one channel, so its second value means
  // nothing and callers use the first or overwrite the second.
  std::vector<long> Read(const char* Name) {
    auto V = Value(Name);
    EXPECT_EQ(snd_ctl_elem_read(FCtl, V.get()), 0) << Name;
    return {snd_ctl_elem_value_get_integer(V.get(), 0), snd_ctl_elem_value_get_integer(V.get(), 1)};
  }
  // The result of the write: 1 when it changed the value, 0 when not.
  int Write(const char* Name, long Left, long Right) {
    // Both integers are filled in even for the one-channel switch, which looks at the first alone.
    // A refused write returns a negative error code, such as -EINVAL for a volume of 32.
    auto V = Value(Name);
    snd_ctl_elem_value_set_integer(V.get(), 0, Left);
    snd_ctl_elem_value_set_integer(V.get(), 1, Right);
    return snd_ctl_elem_write(FCtl, V.get());
  }
  // The device queues reports for handles already subscribed, so starting values written before
  // this call leave no events behind. The ASSERT ends this function only, not the calling test.
  void Subscribe() { ASSERT_EQ(snd_ctl_subscribe_events(FCtl, 1), 0); }
  // The names of the elements whose values were reported changed.
  std::vector<std::string> Events() {
    std::vector<std::string> Names;
    pollfd P{};
    EXPECT_EQ(snd_ctl_poll_descriptors(FCtl, &P, 1), 1);
    // The zero timeout drains what is queued without waiting. That is enough because the device
    // queues its reports inside the write call itself, before the write returns.
    while (poll(&P, 1, 0) == 1) {
      snd_ctl_event_t* E;
      snd_ctl_event_alloca(&E);
      if (snd_ctl_read(FCtl, E) != 1) break;
      EXPECT_EQ(snd_ctl_event_elem_get_mask(E), SND_CTL_EVENT_MASK_VALUE);
      Names.push_back(snd_ctl_event_elem_get_name(E));
    }
    return Names;
  }
  snd_ctl_t* Ctl() const { return FCtl; }

 private:
  struct TFree {
    void operator()(snd_ctl_elem_value_t* V) const { snd_ctl_elem_value_free(V); }
  };
  // Addresses the element by interface and name, and leaves the index at 0, the one index the
  // device's lookup accepts. The caller owns the result, and TFree hands it back to alsa-lib.
  std::unique_ptr<snd_ctl_elem_value_t, TFree> Value(const char* Name) {
    snd_ctl_elem_value_t* V = nullptr;
    snd_ctl_elem_value_malloc(&V);
    snd_ctl_elem_value_set_interface(V, SND_CTL_ELEM_IFACE_MIXER);
    snd_ctl_elem_value_set_name(V, Name);
    return std::unique_ptr<snd_ctl_elem_value_t, TFree>(V);
  }
  snd_ctl_t* FCtl = nullptr;
};

TEST(CoarseDevice, ReportsToEverySubscriberOnlyTheWritesThatChangeAValue) {
  TOutside A, B;
  ASSERT_TRUE(A.Ctl() && B.Ctl());
  // The device's values outlive a handle and are shared by the whole process, so an earlier test
  // may have left others. 0 (already so) and 1 (changed) are both fine here.
  ASSERT_GE(A.Write(Volume, 31, 31), 0);
  ASSERT_GE(A.Write(Switch, 1, 0), 0);
  A.Subscribe();
  B.Subscribe();

  snd_ctl_elem_info_t* Info;
  snd_ctl_elem_info_alloca(&Info);
  snd_ctl_elem_info_set_interface(Info, SND_CTL_ELEM_IFACE_MIXER);
  snd_ctl_elem_info_set_name(Info, Volume);
  ASSERT_EQ(snd_ctl_elem_info(A.Ctl(), Info), 0);
  EXPECT_EQ(snd_ctl_elem_info_get_min(Info), 0);
  EXPECT_EQ(snd_ctl_elem_info_get_max(Info), 31);
  EXPECT_EQ(snd_ctl_elem_info_get_count(Info), 2u);

  struct TCase {
    const char* Elem;
    long Left, Right;
    int Result;             // of the write
    bool Reported;          // to both handles
    std::vector<long> Now;  // read back
  };
  // The order matters: each case starts from the values the one before left. After {12, 31} the
  // refused write of 32, 0 must still read back as {12, 31}, which shows that the valid 0 was not
  // stored on its own.
  const TCase Cases[] = {
      {Volume, 31, 31, 0, false, {31, 31}},       // no change
      {Volume, 12, 31, 1, true, {12, 31}},        // one channel
      {Volume, 32, 0, -EINVAL, false, {12, 31}},  // out of range leaves both channels
      {Volume, -1, 5, -EINVAL, false, {12, 31}}, {Volume, 0, 0, 1, true, {0, 0}},
      {Switch, 0, 0, 1, true, {0, 0}},  // one channel: the second value is ignored
      {Switch, 0, 1, 0, false, {0, 0}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(std::string(C.Elem) + " " + std::to_string(C.Left) + " " +
                 std::to_string(C.Right));
    EXPECT_EQ(A.Write(C.Elem, C.Left, C.Right), C.Result);
    // One report at most for each write, and the same for both handles: the writer hears of its
    // own change too.
    const std::vector<std::string> Expected =
        C.Reported ? std::vector<std::string>{C.Elem} : std::vector<std::string>{};
    EXPECT_EQ(A.Events(), Expected);
    EXPECT_EQ(B.Events(), Expected);
    std::vector<long> Now = B.Read(C.Elem);
    if (std::string_view(C.Elem) == Switch) Now[1] = 0;  // it has no second channel
    EXPECT_EQ(Now, C.Now);
  }
}

// The mixer holds a pointer to the driver, so Alsa is declared first: it is built before Mixer and
// destroyed after it.
class AlsaCoarse : public ::testing::Test {
 protected:
  TOutside Outside;
  TAlsaMixerDriver Alsa{{Device}};
  TMixer Mixer{&Alsa};
  std::vector<TMixerCtrl*> Events;

  void SetUp() override {
    ASSERT_TRUE(Outside.Ctl());
    // Every test starts from full volume and switch on, whatever the previous one left in the
    // shared device.
    Outside.Write(Volume, 31, 31);
    Outside.Write(Switch, 1, 0);
    Mixer.Target->LineType = TMixerLineTypes{dtSpeakers};
    Mixer.OnControlChange = [this](TMixer*, TMixerDev*, TMixerItem*, TMixerCtrl* Ctrl) {
      Events.push_back(Ctrl);
    };
    Mixer.Loaded();
    // Reports still on their way from the setup are delivered and then dropped, so that Events
    // holds only what the test itself causes.
    Spin(20);
    Events.clear();
  }
  TMixerItem* Master() { return Mixer.MasterItem(); }
};

TEST_F(AlsaCoarse, TheNamedDeviceIsTheOnlyOneAndHasAStereoMaster) {
  ASSERT_EQ(Mixer.DevCount(), 1);
  EXPECT_EQ(Mixer.CurrentDev()->Name, "Murel Coarse");
  ASSERT_NE(Master(), nullptr);
  EXPECT_EQ(Master()->Name, "Master");
  EXPECT_EQ(Master()->Channels, 2);
  EXPECT_TRUE(Master()->HasVolume());
  EXPECT_TRUE(Master()->HasMute());
  EXPECT_EQ(Mixer.GetMasterVolume(), 100);
  EXPECT_FALSE(Mixer.GetMasterMute());
}

// 101 percents fall on 32 raw steps, so some percents must share one. The mixer still has to
// answer with the percent last set, not with one worked out from the raw value, both at once and
// after the device has reported the write.
TEST_F(AlsaCoarse, EveryPercentReadsBackOnThirtyTwoSteps) {
  ASSERT_NE(Master(), nullptr);
  long Last = -1;
  for (int P = 0; P <= 100; ++P) {
    Mixer.SetMasterVolume(P);
    ASSERT_EQ(Mixer.GetMasterVolume(), P);
    Spin(5);  // the device's report of the write comes back
    ASSERT_EQ(Mixer.GetMasterVolume(), P);
    const std::vector<long> Raw = Outside.Read(Volume);
    // Both channels must agree, and a higher percent must never give a lower step. 0 percent has
    // to reach raw 0, and 100 percent raw 31.
    ASSERT_EQ(Raw[0], Raw[1]) << P;
    ASSERT_GE(Raw[0], Last) << P;
    Last = Raw[0];
    if (P == 0) {
      ASSERT_EQ(Raw[0], 0);
    }
  }
  EXPECT_EQ(Last, 31);
}

TEST_F(AlsaCoarse, OutsideChangesArriveForTheRightControl) {
  ASSERT_NE(Master(), nullptr);
  ASSERT_EQ(Outside.Write(Volume, 10, 10), 1);
  ASSERT_TRUE(WaitFor([&] { return !Events.empty(); }));
  // Goes on listening after the first event, so that a duplicate or an event for another control
  // would show up in the comparison.
  Spin(50);
  EXPECT_EQ(Events, std::vector<TMixerCtrl*>{Master()->VolumeCtrl()});
  EXPECT_EQ(Mixer.GetMasterVolume(), 32);  // 10 of 31

  Events.clear();
  ASSERT_EQ(Outside.Write(Switch, 0, 0), 1);
  ASSERT_TRUE(WaitFor([&] { return !Events.empty(); }));
  Spin(50);
  EXPECT_EQ(Events, std::vector<TMixerCtrl*>{Master()->MuteCtrl()});
  EXPECT_TRUE(Mixer.GetMasterMute());

  // The switch is the inverse of mute: 0 on the device reads as muted, and unmuting writes 1.
  Mixer.SetMasterMute(false);
  EXPECT_EQ(Outside.Read(Switch)[0], 1);
}

}  // namespace

namespace {

// The notification cases on a device whose steps are coarser than a percent.
class TCoarseNotifyHarness : public TNotifyHarness {
 public:
  TOutside Outside;
  TAlsaMixerDriver Alsa{{Device}};
  TMixerDriver& Driver() override { return Alsa; }
  // 50 percent is 15.5 of 31 and rounds to 16, which OutsideReadsAs turns into 51.6, so 52. The
  // table has to expect that figure, not the 50 it asked for.
  static long Raw(int Percent) { return std::lround(Percent * 31 / 100.0); }
  void SetOutside(int Percent) override { Outside.Write(Volume, Raw(Percent), Raw(Percent)); }
  int OutsideReadsAs(int Percent) const override {
    return static_cast<int>(std::lround(Raw(Percent) * 100 / 31.0));
  }
  int SettleMs() const override { return 20; }
};

TEST(AlsaCoarseNotifyTable, ThirtyTwoSteps) {
  TCoarseNotifyHarness Harness;
  // Without a handle SetOutside could change nothing, so the table is not started.
  ASSERT_TRUE(Harness.Outside.Ctl());
  RunNotifyTable(Harness);
}

}  // namespace
