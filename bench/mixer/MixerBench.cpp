// Cost of the master-volume shortcuts against the fake, the ALSA and the
// sound-server drivers, the delay from a pactl change to OnControlChange,
// and from a switch of the default output to the new output's volume. The
// real drivers need a sound server: run through run-mixer-bench.sh.
#include "fakes/CountingMixerDriver.h"
#include "fakes/FakeMixerDriver.h"
#include "mixer/Mixers.h"
#include "sound/alsa/AlsaMixerDriver.h"
#include "sound/pulse/PulseMixerDriver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Scans; a driver that connects in the background reports its device, and
// is scanned again then (for at most 5 s).
void ScanUntilFound(TMixer& Mixer) {
  bool Found = false;
  Mixer.OnDeviceFound = [&](TMixer*) { Found = true; };
  Mixer.Scan();
  QElapsedTimer Waited;
  Waited.start();
  while (!Mixer.MasterItem() && Waited.elapsed() < 5000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (std::exchange(Found, false)) Mixer.Scan();
  }
  Mixer.OnDeviceFound = nullptr;
}

template <class TDriver>
void GetMasterVolume(benchmark::State& State) {
  TDriver Real;
  if constexpr (std::is_same_v<TDriver, TFakeMixerDriver>) Real.AddUsualDevice();
  TMixer Mixer(&Real);
  Mixer.Target->LineType = TMixerLineTypes{dtSpeakers};
  ScanUntilFound(Mixer);
  if (!Mixer.MasterItem()) return State.SkipWithError("no master line");
  for (auto _ : State) benchmark::DoNotOptimize(Mixer.GetMasterVolume());
}

template <class TDriver>
void SetMasterVolumeUnchanged(benchmark::State& State) {
  TDriver Real;
  if constexpr (std::is_same_v<TDriver, TFakeMixerDriver>) Real.AddUsualDevice();
  TCountingMixerDriver Driver(&Real);
  TMixer Mixer(&Driver);
  Mixer.Target->LineType = TMixerLineTypes{dtSpeakers};
  ScanUntilFound(Mixer);
  if (!Mixer.MasterItem()) return State.SkipWithError("no master line");
  Mixer.SetMasterVolume(37);
  const int64_t Before = Driver.Writes;
  for (auto _ : State) Mixer.SetMasterVolume(37);
  State.counters["writes"] = static_cast<double>(Driver.Writes - Before);
}

BENCHMARK_TEMPLATE(GetMasterVolume, TFakeMixerDriver)->Name("Fake/GetMasterVolume");
BENCHMARK_TEMPLATE(SetMasterVolumeUnchanged, TFakeMixerDriver)
    ->Name("Fake/SetMasterVolumeUnchanged");
BENCHMARK_TEMPLATE(GetMasterVolume, TAlsaMixerDriver)->Name("Alsa/GetMasterVolume");
BENCHMARK_TEMPLATE(SetMasterVolumeUnchanged, TAlsaMixerDriver)
    ->Name("Alsa/SetMasterVolumeUnchanged");
BENCHMARK_TEMPLATE(GetMasterVolume, TPulseMixerDriver)->Name("Pulse/GetMasterVolume");
BENCHMARK_TEMPLATE(SetMasterVolumeUnchanged, TPulseMixerDriver)
    ->Name("Pulse/SetMasterVolumeUnchanged");

double Percentile(std::vector<double> V, double P) {
  std::sort(V.begin(), V.end());
  return V[static_cast<size_t>(P * static_cast<double>(V.size() - 1) + 0.5)];
}

void Report(benchmark::State& State, const char* Name, const std::vector<double>& Ms) {
  State.counters[std::string(Name) + "_median_ms"] = Percentile(Ms, 0.5);
  State.counters[std::string(Name) + "_p95_ms"] = Percentile(Ms, 0.95);
}

// Runs pactl with Args, sleeping in the event loop as the program does, until
// both pactl has ended and Arrived() holds; the times from pactl's start and
// from its end to the arrival (negative when the arrival came first), in ms.
template <class F>
bool TimePactl(const QStringList& Args, F&& Arrived, std::vector<double>& FromStart,
               std::vector<double>& FromExit) {
  QElapsedTimer T;
  QProcess Pactl;
  qint64 Exit = -1, Event = -1;
  bool TimedOut = false;
  QObject::connect(&Pactl, &QProcess::finished, [&] { Exit = T.nsecsElapsed(); });
  QTimer::singleShot(5000, &Pactl, [&] { TimedOut = true; });
  T.start();
  Pactl.start("pactl", Args);
  while ((Event < 0 || Exit < 0) && !TimedOut) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (Event < 0 && Arrived()) Event = T.nsecsElapsed();
  }
  if (Event < 0) return false;
  FromStart.push_back(static_cast<double>(Event) / 1e6);
  FromExit.push_back(static_cast<double>(Event - Exit) / 1e6);
  return true;
}

// 200 volume changes by pactl, each timed to its OnControlChange (from
// pactl's start, an upper bound that includes pactl's own start, and from
// its end).
template <class TDriver>
void PactlToControlChange(benchmark::State& State) {
  TDriver Driver;
  TMixer Mixer(&Driver);
  Mixer.Target->LineType = TMixerLineTypes{dtSpeakers};
  int Events = 0;
  Mixer.OnControlChange = [&](TMixer*, TMixerDev*, TMixerItem*, TMixerCtrl*) { ++Events; };
  ScanUntilFound(Mixer);
  if (!Mixer.MasterItem()) return State.SkipWithError("no master line");
  std::vector<double> FromStart, FromExit;
  for (auto _ : State) {
    for (int I = 0; I < 200; ++I) {
      const int Seen = Events;
      const QString Percent = QString::number(20 + I % 2 * 10 + I % 7) + "%";
      if (!TimePactl(
              {"set-sink-volume", "@DEFAULT_SINK@", Percent}, [&] { return Events > Seen; },
              FromStart, FromExit))
        return State.SkipWithError("no OnControlChange within 5 s");
    }
  }
  Report(State, "start_to_event", FromStart);
  Report(State, "exit_to_event", FromExit);
}
BENCHMARK_TEMPLATE(PactlToControlChange, TAlsaMixerDriver)
    ->Name("Alsa/PactlToControlChange")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(PactlToControlChange, TPulseMixerDriver)
    ->Name("Pulse/PactlToControlChange")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// 50 switches of the default output between two sinks at different
// volumes, each timed until the master volume reads the new output's.
void DefaultSwitchToNewVolume(benchmark::State& State) {
  QProcess Load;
  // Always processed: PipeWire 1.4 ignores the volume of a sink that has
  // never run.
  Load.start("pactl", {"load-module", "module-null-sink", "sink_name=murel_bench_other",
                       "sink_properties=node.always-process=true"});
  Load.waitForFinished();
  const QString Module = QString::fromUtf8(Load.readAllStandardOutput()).trimmed();
  QProcess::execute("pactl", {"set-sink-volume", "murel_bench_other", "20%"});
  QProcess::execute("pactl", {"set-sink-volume", "murel_null", "80%"});
  QProcess::execute("pactl", {"set-default-sink", "murel_null"});
  {
    TPulseMixerDriver Driver;
    TMixer Mixer(&Driver);
    Mixer.Target->LineType = TMixerLineTypes{dtSpeakers};
    Mixer.OnControlChange = [](TMixer*, TMixerDev*, TMixerItem*, TMixerCtrl*) {};
    ScanUntilFound(Mixer);
    std::vector<double> FromStart, FromExit;
    for (auto _ : State) {
      for (int I = 0; I < 50 && Mixer.MasterItem(); ++I) {
        const bool ToOther = I % 2 == 0;
        const int Want = ToOther ? 20 : 80;
        if (!TimePactl(
                {"set-default-sink", ToOther ? "murel_bench_other" : "murel_null"},
                [&] { return Mixer.GetMasterVolume() == Want; }, FromStart, FromExit)) {
          State.SkipWithError("the new output was not followed within 5 s");
          break;
        }
      }
    }
    if (!FromStart.empty()) {
      Report(State, "start_to_volume", FromStart);
      Report(State, "exit_to_volume", FromExit);
    }
  }
  QProcess::execute("pactl", {"set-default-sink", "murel_null"});
  QProcess::execute("pactl", {"unload-module", Module});
}
BENCHMARK(DefaultSwitchToNewVolume)
    ->Name("Pulse/DefaultSwitchToNewVolume")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication App(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
