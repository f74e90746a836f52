#pragma once
// A real panel on a scripted desktop and a scripted mixer. The timers do not
// run by themselves: Tick() advances the clock by 10 ms and fires the timers
// in the order the real ones would (Timer1 first; a timer only when it was
// already running before that round, once per interval), then lets the event
// loop deliver the mixer's notifications.
#include "app/Unit_Main.h"
#include "fakes/FakeMixerDriver.h"
#include "fakes/FakePlatform.h"
#include "forms/ErrorBox.h"
#include "forms/TTimer.h"
#include "mixer/Mixers.h"
#include "support/ProgramPath.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <memory>

class PanelFixture : public ::testing::Test {
 protected:
  PanelFixture() {
    TTimer::SetManualDrive(true);
    SetProgramPath(Dir.path() + QStringLiteral("/murel"));
    SetErrorBoxHandler([this](const QString& Text) { Errors << Text; });
    SetQuietReportHandler([this](const QString& Text) { Quiet << Text; });
  }
  ~PanelFixture() override {
    Panel.reset();
    QCoreApplication::processEvents();
    SetErrorBoxHandler({});
    SetQuietReportHandler({});
    SetProgramPath({});
    TTimer::SetManualDrive(false);
  }

  QString IniPath() const { return Dir.path() + QStringLiteral("/murel.ini"); }
  void WriteIni(const QString& Keys) {
    QFile File(IniPath());
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    File.write(("[Setting]\n" + Keys + "\n").toUtf8());
  }

  TForm_murelMain& Create() {
    Panel = std::make_unique<TForm_murelMain>(&Driver);
    Panel->Show();
    QCoreApplication::processEvents();
    return *Panel;
  }

  void Tick(int Count = 1) {
    for (int I = 0; I < Count; ++I) {
      Desk.Advance(10);
      // A timer fires once per interval since it was enabled; one enabled
      // during this round first fires an interval later.
      TTimer* const Timers[] = {Panel->Timer1, Panel->Timer_Hide, Panel->Dock().Timer_Show,
                                Panel->Timer_Wake, Panel->Recovery().Timer_Recover};
      constexpr int Count = std::size(Timers);
      bool Running[Count];
      for (int T = 0; T < Count; ++T) {
        Running[T] = Timers[T]->Enabled();
        if (!Running[T]) Elapsed[T] = 0;
      }
      for (int T = 0; T < Count; ++T) {
        if (!Running[T] || !Timers[T]->Enabled()) continue;
        Elapsed[T] += 10;
        if (Elapsed[T] < Timers[T]->Interval()) continue;
        Elapsed[T] = 0;
        Timers[T]->Fire();
      }
      // Notifications posted while handling notifications come within the
      // same interval too.
      for (int Pass = 0; Pass < 3; ++Pass) QCoreApplication::processEvents();
    }
  }
  // Ticks for Milliseconds of fake time.
  void Wait(int Milliseconds) { Tick(Milliseconds / 10); }

  // The channel value of a volume in percent, as the mixer writes it.
  static uint32_t ValueOf(int Percent) {
    return static_cast<uint32_t>(std::nearbyint(Percent / 100.0L * 65535));
  }
  bool Mapped() const { return Panel->isVisible(); }

  QTemporaryDir Dir;
  TFakePlatform Desk;
  TFakeMixerDriver Driver;
  std::unique_ptr<TForm_murelMain> Panel;
  QStringList Errors;  // boxes
  QStringList Quiet;   // reports that no box shows
  int Elapsed[5] = {};
};
