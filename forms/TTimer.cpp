/*
 * Wraps a QTimer so that its ticks reach OnTimer through CallHandler, which reports exceptions.
 */
#include "forms/TTimer.h"

#include "forms/ErrorBox.h"

namespace {
bool ManualDrive = false;
}

TTimer::TTimer(QObject* Owner, int Interval, bool Enabled) : QObject(Owner) {
  Timer.setInterval(Interval);
  Timer.setTimerType(Qt::PreciseTimer);
  connect(&Timer, &QTimer::timeout, this, &TTimer::Fire);
  SetEnabled(Enabled);
}

void TTimer::SetEnabled(bool Value) {
  if (Value == FEnabled) return;
  FEnabled = Value;
  // ManualDrive is consulted only when a timer is switched on; setting it later does not stop one
  // that is running.
  if (Value && !ManualDrive)
    Timer.start();
  else
    Timer.stop();
}

void TTimer::SetManualDrive(bool Value) { ManualDrive = Value; }

void TTimer::Fire() {
  if (OnTimer) CallHandler(OnTimer);
}

void TTimer::SetInterval(int Value) {
  if (Value == Timer.interval()) return;
  Timer.setInterval(Value);  // restarts a running timer, as a new interval must
}
