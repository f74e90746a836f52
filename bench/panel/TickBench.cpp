// Cost of the program's own work in one 10 ms tick, against the scripted
// desktop and mixer: idle with the panel closed, and with the panel open and
// the cursor resting on the meter (which must write nothing).
#include "app/Unit_Main.h"
#include "fakes/FakeMixerDriver.h"
#include "fakes/FakePlatform.h"
#include "forms/TTimer.h"
#include "mixer/Mixers.h"
#include "support/ProgramPath.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

struct TBench {
  QTemporaryDir Dir;
  TFakePlatform Desk;
  TFakeMixerDriver Driver;
  std::unique_ptr<TForm_murelMain> Panel;

  explicit TBench(bool AlwaysShow) {
    TTimer::SetManualDrive(true);
    SetProgramPath(Dir.path() + QStringLiteral("/murel"));
    const auto Half = static_cast<uint32_t>(std::nearbyint(0.5L * 65535));
    Driver.AddUsualDevice(Half, Half);
    Panel = std::make_unique<TForm_murelMain>(&Driver);
    Panel->Show();
    if (AlwaysShow) Panel->PopUp_AlwaysShowClick();
  }
  void Tick() {
    Desk.Advance(10);
    Panel->Timer1->Fire();
  }
};

void BM_IdleTickPanelClosed(benchmark::State& State) {
  TBench Bench(false);
  Bench.Desk.SetCursor(800, 500);
  for (auto _ : State) Bench.Tick();
  State.counters["writes"] = Bench.Driver.Writes();
}
BENCHMARK(BM_IdleTickPanelClosed);

void BM_TickCursorRestingOnMeter(benchmark::State& State) {
  TBench Bench(true);
  Bench.Desk.SetCursor(152, 50);
  Bench.Tick();
  const int Writes = Bench.Driver.Writes();
  for (auto _ : State) Bench.Tick();
  State.counters["writes"] = Bench.Driver.Writes() - Writes;
  State.counters["reads_per_tick"] =
      benchmark::Counter(Bench.Driver.Reads(), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_TickCursorRestingOnMeter);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication App(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
