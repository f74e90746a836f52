// The mixer over the real ALSA "default" device, inside a private sound
// server (PulseAudio or PipeWire's pulse server) with a null sink (see
// CMakeLists.txt); outside changes by pactl.
#include "alsa/Pactl.h"
#include "common/DriverMixer.h"
#include "common/EventLoop.h"
#include "common/NotifyTable.h"
#include "fakes/CountingMixerDriver.h"
#include "mixer/Mixers.h"
#include "sound/alsa/AlsaMixerDriver.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <csignal>
#include <ctime>

namespace {

class TPactlOutside : public TNotifyHarness {
 public:
  TAlsaMixerDriver Alsa;
  TMixerDriver& Driver() override { return Alsa; }
  void SetVolume(int Percent) override {
    Pactl({"set-sink-volume", "murel_null", QString::number(Percent) + "%"});
  }
  void SetMute(bool Muted) override { Pactl({"set-sink-mute", "murel_null", Muted ? "1" : "0"}); }
};

class AlsaMixer : public ::testing::Test {
 protected:
  TPactlOutside Outside;
  TCountingMixerDriver Driver{&Outside.Alsa};
  TDriverMixer M{Driver, Outside};
  TMixer& Mixer = M.Mixer;

  void SetUp() override {
    ASSERT_TRUE(M.Start());
    ASSERT_TRUE(M.Reset(100, false));
  }
  TMixerItem* Master() { return M.Master(); }
};

TEST_F(AlsaMixer, DefaultDeviceHasASpeakersLineWithVolumeAndMute) {
  ASSERT_GE(Mixer.DevCount(), 1);
  EXPECT_FALSE(Mixer.CurrentDev()->Name.empty());
  EXPECT_EQ(Master()->Name, "Master");
  EXPECT_EQ(Master()->Channels, 2);
  EXPECT_FALSE(Master()->VolumeCtrl()->Flags.Contains(cfUniform));
  EXPECT_EQ(Mixer.GetMasterVolume(), 100);
  EXPECT_FALSE(Mixer.GetMasterMute());
}

// Each write reads back at once and is reported once; the server's echo of
// it adds no event, and a write that changes nothing reaches no device.
TEST_F(AlsaMixer, EveryPercentReadsBackAndAnUnchangedWriteDoesNothing) {
  std::vector<TMixerEvent> Expected;
  for (int P = 0; P <= 100; ++P) {
    Mixer.SetMasterVolume(P);
    ASSERT_EQ(Mixer.GetMasterVolume(), P);
    ASSERT_TRUE(M.AwaitVolume(P)) << P;
    Expected.push_back({M.Volume(), P});
    const int64_t Writes = Driver.Writes;
    Mixer.SetMasterVolume(P);
    Mixer.SetMasterMute(false);
    ASSERT_EQ(Driver.Writes, Writes) << P;
  }
  EXPECT_EQ(M.Drain(), Expected);
  EXPECT_EQ(Mixer.GetMasterVolume(), 100);
}

TEST_F(AlsaMixer, PactlChangesArriveAsOneEventForTheRightControl) {
  Outside.SetVolume(30);
  ASSERT_TRUE(M.AwaitVolume(30));
  EXPECT_EQ(M.Ctrls(M.Drain()), std::vector<TMixerCtrl*>{M.Volume()});
  Outside.SetMute(true);
  ASSERT_TRUE(M.AwaitMute(true));
  EXPECT_EQ(M.Ctrls(M.Drain()), std::vector<TMixerCtrl*>{M.Mute()});
  EXPECT_EQ(Driver.Writes, 0);
}

TEST_F(AlsaMixer, BalanceSetOutsideSurvivesSetMasterVolume) {
  Pactl({"set-sink-volume", "murel_null", "60%", "30%"});
  ASSERT_TRUE(M.AwaitVolume(60));
  EXPECT_NEAR(Master()->BalanceRatio, 0.5, 0.001);
  Mixer.SetMasterVolume(80);
  const auto Channels =
      QRegularExpression("front-left: \\d+ / +(\\d+)% .*front-right: \\d+ / +(\\d+)%");
  QString Out;
  EXPECT_TRUE(WaitFor([&] {
    Out = Pactl({"get-sink-volume", "murel_null"});
    const auto Found = Channels.match(Out);
    return Found.hasMatch() && Found.captured(1).toInt() == 80 && Found.captured(2).toInt() == 40;
  })) << Out.toStdString();
}

TEST(AlsaMixerNotifyTable, TheDefaultDevice) {
  TPactlOutside Harness;
  RunNotifyTable(Harness);
}

double ProcessSeconds() {
  timespec T{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &T);
  return static_cast<double>(T.tv_sec) + static_cast<double>(T.tv_nsec) / 1e9;
}

// Ends the sound server of the session; runs in a session of its own.
TEST(AlsaGone, ServerDeathFailsValueOperationsAndLeavesTheLoopIdle) {
  TAlsaMixerDriver Driver;
  TMixer Mixer(&Driver);
  Mixer.Target->LineType = TMixerLineTypes{dtSpeakers};
  int Gone = 0;
  Mixer.OnDeviceGone = [&](TMixer*, TMixerDev* Dev) { Gone += Dev == Mixer.CurrentDev(); };
  Mixer.Loaded();
  ASSERT_NE(Mixer.MasterItem(), nullptr);
  Mixer.SetMasterVolume(40);

  QFile Pids(qEnvironmentVariable("MUREL_SESSION_DIR") + "/pids");
  ASSERT_TRUE(Pids.open(QIODevice::ReadOnly));
  // The process that ALSA's pulse plugin talks to.
  const auto Server = QRegularExpression("^(?:pulseaudio|pipewire-pulse) (\\d+)$",
                                         QRegularExpression::MultilineOption)
                          .match(QString::fromUtf8(Pids.readAll()));
  ASSERT_TRUE(Server.hasMatch());
  ASSERT_EQ(kill(Server.captured(1).toInt(), SIGKILL), 0);

  ASSERT_TRUE(WaitFor([&] { return Gone > 0; }, 5000));
  for (auto Call : std::initializer_list<std::function<void()>>{[&] { Mixer.GetMasterVolume(); },
                                                                [&] { Mixer.SetMasterVolume(90); },
                                                                [&] { Mixer.GetMasterMute(); }}) {
    try {
      Call();
      ADD_FAILURE() << "no EMixerError";
    } catch (const EMixerError& E) {
      EXPECT_EQ(E.ErrorCode, 6u);
      EXPECT_EQ(std::string(E.what()).rfind("デバイスドライバがありません(Master ", 0), 0u)
          << E.what();
    }
  }
  const double Before = ProcessSeconds();
  Spin(1000);
  EXPECT_LT(ProcessSeconds() - Before,
            0.1);  // a readable descriptor left watched would burn a full second
  EXPECT_EQ(Gone, 1);
}

}  // namespace
