// The mixer over the sound server's own protocol, inside the session's
// private server with its null sink (see CMakeLists.txt); outside changes
// by pactl, the way another program makes them.
#include "alsa/Pactl.h"
#include "common/DriverMixer.h"
#include "common/EventLoop.h"
#include "common/NotifyTable.h"
#include "common/SessionServer.h"
#include "mixer/Mixers.h"
#include "sound/pulse/PulseMixerDriver.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <memory>
#include <utility>

namespace {

// Percent per channel of a sink, as pactl shows it.
std::vector<int> Percents(const QString& Sink) {
  std::vector<int> R;
  auto It = QRegularExpression("/\\s*(\\d+)%")
                .globalMatch(Pactl({"get-sink-volume", Sink}).section('\n', 0, 0));
  while (It.hasNext()) R.push_back(It.next().captured(1).toInt());
  return R;
}

class TPactlOutside : public TNotifyHarness {
 public:
  TPulseMixerDriver Pulse;
  TMixerDriver& Driver() override { return Pulse; }
  void SetVolume(int Percent) override {
    Pactl({"set-sink-volume", "@DEFAULT_SINK@", QString::number(Percent) + "%"});
  }
  void SetMute(bool Muted) override {
    Pactl({"set-sink-mute", "@DEFAULT_SINK@", Muted ? "1" : "0"});
  }
};

class PulseMixer : public ::testing::Test {
 protected:
  void SetUp() override {
    Pactl({"set-default-sink", "murel_null"});
    ASSERT_TRUE(M.Start());
    ASSERT_TRUE(M.Reset(100, false));
  }
  TMixerItem* Master() { return M.Master(); }

  TPactlOutside Outside;
  TPulseMixerDriver& Pulse = Outside.Pulse;
  TDriverMixer M{Pulse, Outside};
  TMixer& Mixer = M.Mixer;
};

TEST(PulseMixerNotifyTable, TheSoundServerDriver) {
  TPactlOutside Harness;
  RunNotifyTable(Harness);
}

TEST_F(PulseMixer, TheDefaultOutputIsOneDeviceWithAStereoMasterLine) {
  ASSERT_EQ(Mixer.DevCount(), 1);
  EXPECT_EQ(Mixer.CurrentDev()->Name, "Murel_Null");
  EXPECT_EQ(Master()->Channels, 2);
  EXPECT_EQ(Mixer.GetMasterVolume(), 100);
  EXPECT_EQ(Pulse.SinkName(), "murel_null");
}

TEST_F(PulseMixer, AboveFullScaleReadsAbove100AndKeepsItsBalance) {
  Pactl({"set-sink-volume", "murel_null", "150%", "75%"});
  ASSERT_TRUE(M.AwaitVolume(150));
  EXPECT_EQ(M.Ctrls(M.Drain()), std::vector<TMixerCtrl*>{M.Volume()});
  EXPECT_NEAR(Master()->BalanceRatio, 0.5, 0.001);
  Mixer.SetMasterVolume(100);
  EXPECT_TRUE(WaitFor([] { return Percents("murel_null") == std::vector<int>{100, 50}; }));
  EXPECT_EQ(Mixer.GetMasterVolume(), 100);
}

TEST_F(PulseMixer, ASwitchedDefaultOutputIsFollowedWithoutANewScan) {
  // Always processed: PipeWire 1.4 ignores the volume of a sink that has
  // never run.
  const QString Module =
      Pactl({"load-module", "module-null-sink", "sink_name=murel_second",
             "sink_properties='device.description=Murel_Second node.always-process=true'"});
  Pactl({"set-sink-volume", "murel_second", "30%"});
  Pactl({"set-sink-mute", "murel_second", "1"});
  M.Drain();
  Pactl({"set-default-sink", "murel_second"});
  ASSERT_TRUE(M.AwaitMute(true));
  // The barrier's own mute changes are on the new output now.
  EXPECT_EQ(M.Ctrls(M.Drain()), (std::vector<TMixerCtrl*>{M.Volume(), M.Mute()}));
  EXPECT_EQ(Pulse.SinkName(), "murel_second");
  EXPECT_EQ(Mixer.GetMasterVolume(), 30);
  EXPECT_TRUE(Mixer.GetMasterMute());

  Mixer.SetMasterVolume(60);
  EXPECT_TRUE(WaitFor([] { return Percents("murel_second") == std::vector<int>{60, 60}; }));
  EXPECT_EQ(Percents("murel_null"), (std::vector<int>{100, 100}));

  // Removed: the server's fallback takes its place.
  Pactl({"unload-module", Module});
  ASSERT_TRUE(M.AwaitMute(false));
  EXPECT_EQ(Pulse.SinkName(), "murel_null");
  EXPECT_EQ(Mixer.GetMasterVolume(), 100);
}

// --- a server that does not answer; run in a session of their own ---

// A server on a socket of its own that takes every connection and says
// nothing, as a hung server does, until Answer(): from then on it passes
// the bytes of each connection to the session's real server and back.
class TSilentServer {
 public:
  explicit TSilentServer(const QString& Path) {
    FListen = Listen(Path);
    FAccept = std::make_unique<QSocketNotifier>(FListen, QSocketNotifier::Read);
    QObject::connect(FAccept.get(), &QSocketNotifier::activated, [this] { Accept(); });
  }
  ~TSilentServer() {
    FPipes.clear();
    FAccept.reset();
    if (FListen >= 0) close(FListen);
  }
  TSilentServer(const TSilentServer&) = delete;
  TSilentServer& operator=(const TSilentServer&) = delete;
  bool Listening() const { return FListen >= 0; }
  int Connections() const { return static_cast<int>(FPipes.size()); }
  void Answer() {
    FAnswering = true;
    for (auto& Pipe : FPipes) Relay(*Pipe);
  }

 private:
  struct TPipe {
    int Client = -1;
    int Real = -1;
    std::unique_ptr<QSocketNotifier> FromClient, FromReal;
    ~TPipe() {
      FromClient.reset();
      FromReal.reset();
      for (int Fd : {Client, Real})
        if (Fd >= 0) close(Fd);
    }
  };
  static sockaddr_un Address(const QString& Path) {
    sockaddr_un A{};
    A.sun_family = AF_UNIX;
    std::strncpy(A.sun_path, QFile::encodeName(Path).constData(), sizeof A.sun_path - 1);
    return A;
  }
  static int Listen(const QString& Path) {
    const int Fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_un A = Address(Path);
    if (bind(Fd, reinterpret_cast<const sockaddr*>(&A), sizeof A) != 0 || listen(Fd, 8) != 0) {
      close(Fd);
      return -1;
    }
    return Fd;
  }
  void Accept() {
    auto Pipe = std::make_unique<TPipe>();
    Pipe->Client = accept4(FListen, nullptr, nullptr, SOCK_CLOEXEC);
    if (Pipe->Client < 0) return;
    if (FAnswering) Relay(*Pipe);
    FPipes.push_back(std::move(Pipe));
  }
  void Relay(TPipe& Pipe) {
    Pipe.Real = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_un A =
        Address(qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/pulse/native"));
    EXPECT_EQ(connect(Pipe.Real, reinterpret_cast<const sockaddr*>(&A), sizeof A), 0);
    Pipe.FromClient = std::make_unique<QSocketNotifier>(Pipe.Client, QSocketNotifier::Read);
    Pipe.FromReal = std::make_unique<QSocketNotifier>(Pipe.Real, QSocketNotifier::Read);
    const auto Pass = [&Pipe](int From, int To) {
      char Buffer[65536];
      const ssize_t N = read(From, Buffer, sizeof Buffer);
      if (N <= 0) {
        Pipe.FromClient->setEnabled(false);
        Pipe.FromReal->setEnabled(false);
        shutdown(To, SHUT_RDWR);
        return;
      }
      for (ssize_t Done = 0; Done < N;) {
        const ssize_t W = write(To, Buffer + Done, static_cast<size_t>(N - Done));
        if (W <= 0) return;
        Done += W;
      }
    };
    QObject::connect(Pipe.FromClient.get(), &QSocketNotifier::activated,
                     [&Pipe, Pass] { Pass(Pipe.Client, Pipe.Real); });
    QObject::connect(Pipe.FromReal.get(), &QSocketNotifier::activated,
                     [&Pipe, Pass] { Pass(Pipe.Real, Pipe.Client); });
  }

  int FListen = -1;
  bool FAnswering = false;
  std::unique_ptr<QSocketNotifier> FAccept;
  std::vector<std::unique_ptr<TPipe>> FPipes;
};

// PULSE_SERVER for the driver made meanwhile.
class TServerVariable {
 public:
  explicit TServerVariable(const QString& Value) : FSaved(qgetenv("PULSE_SERVER")) {
    qputenv("PULSE_SERVER", Value.toUtf8());
  }
  ~TServerVariable() {
    if (FSaved.isNull())
      qunsetenv("PULSE_SERVER");
    else
      qputenv("PULSE_SERVER", FSaved);
  }
  TServerVariable(const TServerVariable&) = delete;
  TServerVariable& operator=(const TServerVariable&) = delete;

 private:
  const QByteArray FSaved;
};

// No call waits for the server: each returns in far less than the second
// the driver used to wait (a generous bound, for a loaded machine).
template <class F>
void ExpectQuick(F&& Call, const char* What) {
  QElapsedTimer T;
  T.start();
  Call();
  EXPECT_LT(T.elapsed(), 300) << What;
}

TEST(PulseHung, AServerThatNeverAnswersCostsNoWaitAndIsFoundOnceItAnswers) {
  // pactl, which would ask the silent server too, only before.
  Pactl({"set-sink-volume", "@DEFAULT_SINK@", "35%"});
  QTemporaryDir Dir;
  const QString Path = Dir.path() + QStringLiteral("/native");
  TSilentServer Server(Path);
  ASSERT_TRUE(Server.Listening());
  const TServerVariable Variable("unix:" + Path);
  {
    TPactlOutside Outside;
    TDriverMixer M(Outside.Pulse, Outside);
    int Found = 0;
    M.Mixer.OnDeviceFound = [&](TMixer*) { ++Found; };
    ExpectQuick([&] { M.Mixer.Loaded(); }, "the first scan");
    ASSERT_TRUE(WaitFor([&] { return Server.Connections() == 1; }));
    for (int I = 0; I < 5; ++I) {
      ExpectQuick([&] { M.Mixer.Scan(); }, "a scan while the server is silent");
      Spin(20);
    }
    EXPECT_EQ(M.Master(), nullptr);
    EXPECT_EQ(M.Mixer.GetMasterVolume(), -1);
    // One connection waits for its answer; the scans start no others.
    EXPECT_EQ(Server.Connections(), 1);
    EXPECT_EQ(Found, 0);

    Server.Answer();
    ASSERT_TRUE(WaitFor([&] { return Found == 1; }));
    M.Mixer.Scan();
    ASSERT_NE(M.Master(), nullptr);
    EXPECT_EQ(M.Mixer.GetMasterVolume(), 35);
  }
}

TEST(PulseHung, AStoppedServerIsGoneSoonAfterAWriteAndFollowedOnceItRunsAgain) {
  const pid_t Server = SessionServerPid();
  ASSERT_GT(Server, 0);
  TPactlOutside Outside;
  TDriverMixer M(Outside.Pulse, Outside);
  ASSERT_TRUE(M.Start());
  ASSERT_TRUE(M.Reset(50, false));
  int Gone = 0, Found = 0;
  M.Mixer.OnDeviceGone = [&](TMixer*, TMixerDev*) { ++Gone; };
  M.Mixer.OnDeviceFound = [&](TMixer*) { ++Found; };

  // A write's change message may already be queued when the server is
  // found stopped; it then reaches a device that has failed, as the program
  // expects (its handler turns the failure into recovery).
  auto Changes = std::exchange(M.Mixer.OnControlChange, nullptr);
  ASSERT_EQ(kill(Server, SIGSTOP), 0);
  struct TContinue {
    pid_t Pid;
    ~TContinue() { kill(Pid, SIGCONT); }
  } Continue{Server};
  // Hidden mode's pace for three seconds: writes never wait, and what waits
  // for the server's answer is dropped with the connection.
  for (int P = 0; P < 300 && Gone == 0; ++P) {
    try {
      ExpectQuick([&] { M.Mixer.SetMasterVolume(P % 100); }, "a write");
    } catch (const EMixerError&) {
      break;  // gone, and the message on its way
    }
    Spin(10);
  }
  ASSERT_TRUE(WaitFor([&] { return Gone == 1; }, 5000));
  try {
    M.Mixer.GetMasterVolume();
    ADD_FAILURE() << "no EMixerError";
  } catch (const EMixerError& E) {
    EXPECT_EQ(E.ErrorCode, uint32_t{MMSYSERR_NODRIVER});
  }
  // Scans while it is stopped: each one at once, none finds a device.
  for (int I = 0; I < 3; ++I) {
    ExpectQuick([&] { M.Mixer.Scan(); }, "a scan while the server is stopped");
    EXPECT_EQ(M.Master(), nullptr);
    Spin(200);
  }

  ASSERT_EQ(kill(Server, SIGCONT), 0);
  ASSERT_TRUE(WaitFor([&] { return Found > 0; }));
  M.Mixer.Scan();
  ASSERT_NE(M.Master(), nullptr);
  M.Mixer.OnControlChange = std::move(Changes);
  Pactl({"set-sink-volume", "@DEFAULT_SINK@", "65%"});
  EXPECT_TRUE(M.AwaitVolume(65));
}

}  // namespace
