// The interval between the starts of consecutive ticks of the real panel
// (10 ms when nothing holds the GUI thread) over the sound-server driver,
// the panel always shown and the cursor sweeping its meter, so that every
// tick sets the volume:
//
//   answering  the session's server, as it should be (10 s);
//   silent     a socket that takes the connection and never answers, from
//              the start (30 s: the recovery's scans at 0.5, 1.5, 3.5,
//              7.5 s and every 5 s after);
//   stopped    the session's server, connected to, then stopped with
//              SIGSTOP (30 s: the writes go unanswered, the device is let
//              go, the scans find a connection that waits).
//
// Prints the median, 99th percentile and longest interval and how many
// were over 20 ms. Run inside a private sound session: hung-server-tick.sh.
#include "app/Unit_Main.h"
#include "common/SessionServer.h"
#include "fakes/FakePlatform.h"
#include "forms/TTimer.h"
#include "mixer/Mixers.h"
#include "sound/pulse/PulseMixerDriver.h"
#include "support/ProgramPath.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// A socket that the kernel connects clients to and nobody ever reads.
class TSilentSocket {
 public:
  explicit TSilentSocket(const QString& Path) {
    FFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un A{};
    A.sun_family = AF_UNIX;
    std::strncpy(A.sun_path, QFile::encodeName(Path).constData(), sizeof A.sun_path - 1);
    if (bind(FFd, reinterpret_cast<const sockaddr*>(&A), sizeof A) != 0 || listen(FFd, 16) != 0)
      std::perror("silent socket");
  }
  ~TSilentSocket() { close(FFd); }
  TSilentSocket(const TSilentSocket&) = delete;
  TSilentSocket& operator=(const TSilentSocket&) = delete;

 private:
  int FFd;
};

void Run(int Milliseconds) {
  QEventLoop Loop;
  QTimer::singleShot(Milliseconds, &Loop, &QEventLoop::quit);
  Loop.exec();
}

struct TCase {
  const char* Name;
  std::vector<double> Intervals;  // ms
  int Ticks = 0;
  int Volume = 0;  // the master volume at the end: -1 without a device
};

// The panel over Driver for Milliseconds, after Before(panel).
template <class F>
TCase Measure(const char* Name, TPulseMixerDriver& Driver, int Milliseconds, F&& Before) {
  TFakePlatform Desk;
  // No raw input: the tick never sleeps and runs every 10 ms.
  Desk.RawInputAvailable = false;
  auto Panel = std::make_unique<TForm_murelMain>(&Driver);
  Panel->Show();
  Panel->PopUp_AlwaysShowClick();
  Before(*Panel);
  TCase Case;
  Case.Name = Name;
  QElapsedTimer Clock;
  Clock.start();
  qint64 Last = -1;
  int Step = 0;
  auto Inner = Panel->Timer1->OnTimer;
  Panel->Timer1->OnTimer = [&] {
    const qint64 Now = Clock.nsecsElapsed();
    if (Last >= 0) Case.Intervals.push_back(static_cast<double>(Now - Last) / 1e6);
    Last = Now;
    Desk.SetTick(static_cast<uint32_t>(1000 + Now / 1000000));
    // Along the meter and back: a new volume on every tick.
    Step = (Step + 1) % 280;
    Desk.SetCursor(80 + (Step < 140 ? Step : 280 - Step), 50);
    Inner();
  };
  Run(Milliseconds);
  Case.Ticks = static_cast<int>(Case.Intervals.size()) + 1;
  try {
    Case.Volume = Panel->Mixer1->GetMasterVolume();
  } catch (const EMixerError&) {
    Case.Volume = -1;  // gone, the message on its way
  }
  Panel->Timer1->SetEnabled(false);
  return Case;
}

double Percentile(std::vector<double> V, double P) {
  if (V.empty()) return 0;
  std::sort(V.begin(), V.end());
  return V[static_cast<size_t>(P * static_cast<double>(V.size() - 1) + 0.5)];
}

void Print(const TCase& C) {
  const auto Over =
      std::count_if(C.Intervals.begin(), C.Intervals.end(), [](double I) { return I > 20; });
  std::printf("| %s | %d | %.1f | %.1f | %.1f | %ld |\n", C.Name, C.Ticks,
              Percentile(C.Intervals, 0.5), Percentile(C.Intervals, 0.99),
              C.Intervals.empty() ? 0.0 : *std::max_element(C.Intervals.begin(), C.Intervals.end()),
              static_cast<long>(Over));
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication App(argc, argv);
  QTemporaryDir Dir;
  SetProgramPath(Dir.path() + QStringLiteral("/murel"));
  const pid_t Server = SessionServerPid();
  if (Server <= 0) {
    std::fprintf(stderr, "no sound server in MUREL_SESSION_DIR: run hung-server-tick.sh\n");
    return 1;
  }
  std::vector<TCase> Cases;
  const auto Connected = [](TForm_murelMain& Panel) {
    QElapsedTimer T;
    T.start();
    while (!Panel.Mixer1->MasterItem() && T.elapsed() < 10000) Run(10);
  };
  {
    TPulseMixerDriver Driver;
    Cases.push_back(Measure("answering", Driver, 10000, Connected));
  }
  {
    const QString Path = Dir.path() + QStringLiteral("/silent");
    TSilentSocket Silent(Path);
    qputenv("PULSE_SERVER", ("unix:" + Path).toUtf8());
    TPulseMixerDriver Driver;
    Cases.push_back(Measure("silent", Driver, 30000, [](TForm_murelMain&) {}));
    qunsetenv("PULSE_SERVER");
  }
  {
    TPulseMixerDriver Driver;
    Cases.push_back(Measure("stopped", Driver, 30000, [&](TForm_murelMain& Panel) {
      Connected(Panel);
      kill(Server, SIGSTOP);
    }));
    kill(Server, SIGCONT);
  }
  std::printf("| server | ticks | median ms | p99 ms | longest ms | over 20 ms |\n");
  std::printf("|---|---:|---:|---:|---:|---:|\n");
  for (const TCase& C : Cases) Print(C);
  for (const TCase& C : Cases) std::printf("%s: master volume at the end %d\n", C.Name, C.Volume);
  return 0;
}
