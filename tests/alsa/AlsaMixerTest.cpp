// The mixer over the real ALSA "default" device, inside a private sound
// server (PulseAudio or PipeWire's pulse server) with a null sink (see
// CMakeLists.txt); outside changes by pactl.
#include "alsa/Pactl.h"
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

// The mixer talks to the counting driver, which wraps the real one, so tests can tell whether a
// call led to a write. The members are declared in the order they point to each other, innermost
// first.
class AlsaMixer : public ::testing::Test {
 protected:
  TAlsaMixerDriver Alsa;
  TCountingMixerDriver Driver{&Alsa};
  TMixer Mixer{&Driver};
  std::vector<TMixerCtrl*> Events;

  void SetUp() override {
    // The sink belongs to the server and keeps its state between tests, so each one starts from
    // 100 percent and unmuted.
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
};

TEST_F(AlsaMixer, DefaultDeviceHasASpeakersLineWithVolumeAndMute) {
  ASSERT_GE(Mixer.DevCount(), 1);
  ASSERT_NE(Master(), nullptr);
  EXPECT_FALSE(Mixer.CurrentDev()->Name.empty());
  EXPECT_EQ(Master()->Name, "Master");
  EXPECT_EQ(Master()->Channels, 2);
  ASSERT_TRUE(Master()->HasVolume());
  ASSERT_TRUE(Master()->HasMute());
  EXPECT_FALSE(Master()->VolumeCtrl()->Flags.Contains(cfUniform));
  EXPECT_EQ(Mixer.GetMasterVolume(), 100);
  EXPECT_FALSE(Mixer.GetMasterMute());
}

TEST_F(AlsaMixer, EveryPercentReadsBackAndAnUnchangedWriteDoesNothing) {
  ASSERT_NE(Master(), nullptr);
  for (int P = 0; P <= 100; ++P) {
    Mixer.SetMasterVolume(P);
    ASSERT_EQ(Mixer.GetMasterVolume(), P);
    // Setup leaves the volume at 100, so even the first step, to 0, is a change and must bring an
    // event.
    ASSERT_TRUE(WaitFor([&] { return !Events.empty(); })) << P;
    Spin(20);  // let the server's echo of the write come back
    ASSERT_EQ(Mixer.GetMasterVolume(), P);
    // One event in all: the server's echo of the mixer's own write must not be announced as a
    // second change.
    ASSERT_EQ(Events, std::vector<TMixerCtrl*>{Master()->VolumeCtrl()}) << P;
    Events.clear();
    // Setting the values already in force must neither reach the driver nor raise an event.
    const int64_t Writes = Driver.Writes;
    Mixer.SetMasterVolume(P);
    Mixer.SetMasterMute(false);
    Spin(20);
    ASSERT_EQ(Driver.Writes, Writes) << P;
    ASSERT_TRUE(Events.empty()) << P;
  }
}

TEST_F(AlsaMixer, PactlChangesArriveAsOneEventForTheRightControl) {
  ASSERT_NE(Master(), nullptr);
  Pactl({"set-sink-volume", "murel_null", "30%"});
  ASSERT_TRUE(WaitFor([&] { return !Events.empty(); }));
  // The extra wait gives a second event for the same change time to arrive and fail the count.
  Spin(200);
  ASSERT_EQ(Events.size(), 1u);
  EXPECT_EQ(Events[0], Master()->VolumeCtrl());
  EXPECT_EQ(Mixer.GetMasterVolume(), 30);

  Events.clear();
  Pactl({"set-sink-mute", "murel_null", "1"});
  ASSERT_TRUE(WaitFor([&] { return !Events.empty(); }));
  Spin(200);
  ASSERT_EQ(Events.size(), 1u);
  EXPECT_EQ(Events[0], Master()->MuteCtrl());
  EXPECT_TRUE(Mixer.GetMasterMute());
  // Following outside changes is reading only: nothing has been written to the device since the
  // fixture was built.
  EXPECT_EQ(Driver.Writes, 0);
}

// The master volume is that of the louder channel, 60, and the ratio is 30 / 60 = 0.5. Setting 80
// must keep the ratio, which gives 80 on the left and 40 on the right.
TEST_F(AlsaMixer, BalanceSetOutsideSurvivesSetMasterVolume) {
  ASSERT_NE(Master(), nullptr);
  Pactl({"set-sink-volume", "murel_null", "60%", "30%"});
  ASSERT_TRUE(WaitFor([&] { return !Events.empty(); }));
  EXPECT_EQ(Mixer.GetMasterVolume(), 60);
  EXPECT_NEAR(Master()->BalanceRatio, 0.5, 0.001);
  Mixer.SetMasterVolume(80);
  Spin(100);
  const QString Out = Pactl({"get-sink-volume", "murel_null"});
  // Picks the percentage of each channel out of pactl's text and skips the raw number before it.
  const auto M =
      QRegularExpression("front-left: \\d+ / +(\\d+)% .*front-right: \\d+ / +(\\d+)%").match(Out);
  ASSERT_TRUE(M.hasMatch()) << Out.toStdString();
  EXPECT_EQ(M.captured(1).toInt(), 80);
  EXPECT_EQ(M.captured(2).toInt(), 40);
}

class TAlsaNotifyHarness : public TNotifyHarness {
 public:
  TAlsaMixerDriver Alsa;
  TMixerDriver& Driver() override { return Alsa; }
  void SetOutside(int Percent) override {
    Pactl({"set-sink-volume", "murel_null", QString::number(Percent) + "%"});
  }
  // A change travels through pactl and the sound server, so it needs longer to settle than on an
  // in-process device.
  int SettleMs() const override { return 200; }
};

TEST(AlsaMixerNotifyTable, TheDefaultDevice) {
  TAlsaNotifyHarness Harness;
  RunNotifyTable(Harness);
}

// CPU time, not elapsed time: a loop asleep in poll adds next to nothing, while one that spins
// adds all of it.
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
  // Adds 1 for the current device and 0 for another, so the final count also shows that the right
  // device was named.
  Mixer.OnDeviceGone = [&](TMixer*, TMixerDev* Dev) { Gone += Dev == Mixer.CurrentDev(); };
  Mixer.Loaded();
  ASSERT_NE(Mixer.MasterItem(), nullptr);
  Mixer.SetMasterVolume(40);

  // The file holds one process a line, as a name and its number; the multiline option lets the
  // pattern match a whole line anywhere in it.
  QFile Pids(qEnvironmentVariable("MUREL_SESSION_DIR") + "/pids");
  ASSERT_TRUE(Pids.open(QIODevice::ReadOnly));
  // The process that ALSA's pulse plugin talks to.
  const auto Server = QRegularExpression("^(?:pulseaudio|pipewire-pulse) (\\d+)$",
                                         QRegularExpression::MultilineOption)
                          .match(QString::fromUtf8(Pids.readAll()));
  ASSERT_TRUE(Server.hasMatch());
  // SIGKILL cannot be caught, so the server gets no chance to shut down in order and the driver
  // has to notice the loss by itself.
  ASSERT_EQ(kill(Server.captured(1).toInt(), SIGKILL), 0);

  ASSERT_TRUE(WaitFor([&] { return Gone > 0; }, 5000));
  // Reads must fail as well as writes, rather than answer with the 40 set earlier. A call that
  // returns reaches ADD_FAILURE.
  for (auto Call : std::initializer_list<std::function<void()>>{[&] { Mixer.GetMasterVolume(); },
                                                                [&] { Mixer.SetMasterVolume(90); },
                                                                [&] { Mixer.GetMasterMute(); }}) {
    try {
      Call();
      ADD_FAILURE() << "no EMixerError";
    } catch (const EMixerError& E) {
      EXPECT_EQ(E.ErrorCode, 6u);
      // rfind from position 0 can match at the very start only, so this compares the beginning of
      // the message and leaves the rest open.
      EXPECT_EQ(std::string(E.what()).rfind("デバイスドライバがありません(Master ", 0), 0u)
          << E.what();
    }
  }
  const double Before = ProcessSeconds();
  Spin(1000);
  EXPECT_LT(ProcessSeconds() - Before,
            0.1);  // a readable descriptor left watched would burn a full second
  // Still one: neither the failed calls nor another second of the loop may report the loss again.
  EXPECT_EQ(Gone, 1);
}

}  // namespace
