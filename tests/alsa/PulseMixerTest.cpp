// The mixer over the sound server's own protocol, inside the session's
// private server with its null sink (see CMakeLists.txt); outside changes
// by pactl, the way another program makes them.
#include "alsa/Pactl.h"
#include "common/EventLoop.h"
#include "common/NotifyTable.h"
#include "mixer/Mixers.h"
#include "sound/pulse/PulseMixerDriver.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// Percent per channel of a sink, as pactl shows it.
std::vector<int> Percents(const QString& Sink) {
  std::vector<int> R;
  auto It = QRegularExpression("/\\s*(\\d+)%")
                .globalMatch(Pactl({"get-sink-volume", Sink}).section('\n', 0, 0));
  while (It.hasNext()) R.push_back(It.next().captured(1).toInt());
  return R;
}

class TPulseNotifyHarness : public TNotifyHarness {
 public:
  TPulseMixerDriver Pulse;
  TMixerDriver& Driver() override { return Pulse; }
  void SetOutside(int Percent) override {
    Pactl({"set-sink-volume", "@DEFAULT_SINK@", QString::number(Percent) + "%"});
  }
  int SettleMs() const override { return 200; }
};

class PulseMixer : public ::testing::Test {
 protected:
  void SetUp() override {
    Pactl({"set-default-sink", "murel_null"});
    Pactl({"set-sink-volume", "murel_null", "100%"});
    Pactl({"set-sink-mute", "murel_null", "0"});
    Mixer.Target->LineType = TMixerLineTypes{dtSpeakers};
    Mixer.OnControlChange = [this](TMixer*, TMixerDev*, TMixerItem*, TMixerCtrl* Ctrl) {
      Events.push_back(Ctrl);
    };
    Mixer.Loaded();
    Spin(100);
    Events.clear();
  }
  TMixerItem* Master() { return Mixer.MasterItem(); }
  // Waits for the first event, then for any that would follow it.
  bool AwaitEvents() {
    const bool Any = WaitFor([&] { return !Events.empty(); });
    Spin(200);
    return Any;
  }

  TPulseMixerDriver Pulse;
  TMixer Mixer{&Pulse};
  std::vector<TMixerCtrl*> Events;
};

TEST(PulseMixerNotifyTable, TheSoundServerDriver) {
  TPulseNotifyHarness Harness;
  RunNotifyTable(Harness);
}

TEST_F(PulseMixer, TheDefaultOutputIsOneDeviceWithAStereoMasterLine) {
  ASSERT_EQ(Mixer.DevCount(), 1);
  ASSERT_NE(Master(), nullptr);
  EXPECT_EQ(Mixer.CurrentDev()->Name, "Murel_Null");
  EXPECT_EQ(Master()->Channels, 2);
  ASSERT_TRUE(Master()->HasVolume());
  ASSERT_TRUE(Master()->HasMute());
  EXPECT_EQ(Mixer.GetMasterVolume(), 100);
  EXPECT_EQ(Pulse.SinkName(), "murel_null");
}

TEST_F(PulseMixer, AboveFullScaleReadsAbove100AndKeepsItsBalance) {
  ASSERT_NE(Master(), nullptr);
  Pactl({"set-sink-volume", "murel_null", "150%", "75%"});
  ASSERT_TRUE(AwaitEvents());
  EXPECT_EQ(Events, std::vector<TMixerCtrl*>{Master()->VolumeCtrl()});
  EXPECT_EQ(Mixer.GetMasterVolume(), 150);
  EXPECT_NEAR(Master()->BalanceRatio, 0.5, 0.001);
  Mixer.SetMasterVolume(100);
  Spin(200);
  EXPECT_EQ(Percents("murel_null"), (std::vector<int>{100, 50}));
  EXPECT_EQ(Mixer.GetMasterVolume(), 100);
}

TEST_F(PulseMixer, ASwitchedDefaultOutputIsFollowedWithoutANewScan) {
  ASSERT_NE(Master(), nullptr);
  const QString Module = Pactl({"load-module", "module-null-sink", "sink_name=murel_second",
                                "sink_properties=device.description=Murel_Second"});
  Pactl({"set-sink-volume", "murel_second", "30%"});
  Pactl({"set-sink-mute", "murel_second", "1"});
  Spin(200);
  Events.clear();
  Pactl({"set-default-sink", "murel_second"});
  ASSERT_TRUE(AwaitEvents());
  EXPECT_EQ(Pulse.SinkName(), "murel_second");
  EXPECT_EQ(Mixer.GetMasterVolume(), 30);
  EXPECT_TRUE(Mixer.GetMasterMute());
  EXPECT_EQ(Events, (std::vector<TMixerCtrl*>{Master()->VolumeCtrl(), Master()->MuteCtrl()}));

  Mixer.SetMasterVolume(60);
  Spin(200);
  EXPECT_EQ(Percents("murel_second"), (std::vector<int>{60, 60}));
  EXPECT_EQ(Percents("murel_null"), (std::vector<int>{100, 100}));

  // Removed: the server's fallback takes its place.
  Events.clear();
  Pactl({"unload-module", Module});
  ASSERT_TRUE(AwaitEvents());
  EXPECT_EQ(Pulse.SinkName(), "murel_null");
  EXPECT_EQ(Mixer.GetMasterVolume(), 100);
  EXPECT_FALSE(Mixer.GetMasterMute());
}

}  // namespace
