// Cost of the master-volume shortcuts against the fake and the real ALSA
// driver, and the delay from a pactl change to OnControlChange. The ALSA
// cases need a sound server: run through run-mixer-bench.sh.
#include "fakes/FakeMixerDriver.h"
#include "fakes/CountingMixerDriver.h"
#include "mixer/Mixers.h"
#include "platform/AlsaMixerDriver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

template <class TDriver>
void GetMasterVolume(benchmark::State& State) {
  TDriver Real;
  if constexpr (std::is_same_v<TDriver, TFakeMixerDriver>) Real.AddUsualDevice();
  TMixer Mixer(&Real);
  Mixer.Target->LineType = TMixerLineTypes{dtSpeakers};
  Mixer.Scan();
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
  Mixer.Scan();
  if (!Mixer.MasterItem()) return State.SkipWithError("no master line");
  Mixer.SetMasterVolume(37);
  const int64_t Before = Driver.Writes;
  for (auto _ : State) Mixer.SetMasterVolume(37);
  State.counters["writes"] = static_cast<double>(Driver.Writes - Before);
}

BENCHMARK_TEMPLATE(GetMasterVolume, TFakeMixerDriver)->Name("Fake/GetMasterVolume");
BENCHMARK_TEMPLATE(SetMasterVolumeUnchanged, TFakeMixerDriver)->Name("Fake/SetMasterVolumeUnchanged");
BENCHMARK_TEMPLATE(GetMasterVolume, TAlsaMixerDriver)->Name("Alsa/GetMasterVolume");
BENCHMARK_TEMPLATE(SetMasterVolumeUnchanged, TAlsaMixerDriver)->Name("Alsa/SetMasterVolumeUnchanged");

double Percentile(std::vector<double> V, double P) {
  std::sort(V.begin(), V.end());
  return V[static_cast<size_t>(P * static_cast<double>(V.size() - 1) + 0.5)];
}

// 200 volume changes by pactl; per change the time from starting pactl to
// OnControlChange (an upper bound: it includes pactl's own start), and from
// pactl's end to the event (negative when the event came first).
void PactlToControlChange(benchmark::State& State) {
  TAlsaMixerDriver Driver;
  TMixer Mixer(&Driver);
  Mixer.Target->LineType = TMixerLineTypes{dtSpeakers};
  int Events = 0;
  Mixer.OnControlChange = [&](TMixer*, TMixerDev*, TMixerItem*, TMixerCtrl*) { ++Events; };
  Mixer.Scan();
  if (!Mixer.MasterItem()) return State.SkipWithError("no master line");
  std::vector<double> FromStart, FromExit;
  for (auto _ : State) {
    for (int I = 0; I < 200; ++I) {
      const int Seen = Events;
      QElapsedTimer T;
      QProcess Pactl;
      qint64 Exit = -1, Event = -1;
      bool TimedOut = false;
      QObject::connect(&Pactl, &QProcess::finished, [&] { Exit = T.nsecsElapsed(); });
      QTimer::singleShot(5000, &Pactl, [&] { TimedOut = true; });
      T.start();
      Pactl.start("pactl", {"set-sink-volume", "@DEFAULT_SINK@", QString::number(20 + I % 2 * 10 + I % 7) + "%"});
      // Sleep in the event loop as the program does; wake on the mixer's
      // descriptor or pactl's end.
      while ((Event < 0 || Exit < 0) && !TimedOut) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (Event < 0 && Events > Seen) Event = T.nsecsElapsed();
      }
      if (Event < 0) return State.SkipWithError("no OnControlChange within 5 s");
      FromStart.push_back(static_cast<double>(Event) / 1e6);
      FromExit.push_back(static_cast<double>(Event - Exit) / 1e6);
    }
  }
  State.counters["start_to_event_median_ms"] = Percentile(FromStart, 0.5);
  State.counters["start_to_event_p95_ms"] = Percentile(FromStart, 0.95);
  State.counters["exit_to_event_median_ms"] = Percentile(FromExit, 0.5);
  State.counters["exit_to_event_p95_ms"] = Percentile(FromExit, 0.95);
}
BENCHMARK(PactlToControlChange)->Name("Alsa/PactlToControlChange")->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication App(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
