/*
 * Wraps a QTimer, passing timeouts to OnTimer through CallHandler; setters that would change
 * nothing return early.
 */
#include "platform/TTimer.h"

#include "platform/ErrorBox.h"

TTimer::TTimer(QObject* Owner, int Interval, bool Enabled) : QObject(Owner) {
  Timer.setInterval(Interval);
  Timer.setTimerType(Qt::PreciseTimer);
  connect(&Timer, &QTimer::timeout, this, [this] {
    if (OnTimer) CallHandler(OnTimer);
  });
  if (Enabled) Timer.start();
}

void TTimer::SetEnabled(bool Value) {
  if (Value == Timer.isActive()) return;
  if (Value)
    Timer.start();
  else
    Timer.stop();
}

void TTimer::SetInterval(int Value) {
  // Without this check, setting the same interval again would restart a running timer and delay
  // its next tick.
  if (Value == Timer.interval()) return;
  Timer.setInterval(Value);  // restarts a running timer, as a new interval must
}
