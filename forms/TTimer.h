#pragma once
#include <QObject>
#include <QTimer>

#include <functional>

// A periodic timer that, unlike QTimer::start(), keeps its phase when it is
// enabled again while already running: the corner step enables its delay
// timers on every tick and relies on that.
class TTimer : public QObject {
  Q_OBJECT
 public:
  explicit TTimer(QObject* Owner, int Interval = 10, bool Enabled = false);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  int Interval() const { return Timer.interval(); }
  void SetInterval(int Value);
  std::function<void()> OnTimer;

  // Tests drive the timers themselves: while set, enabled timers keep their
  // state but never fire on their own; Fire runs the handler as a tick would.
  static void SetManualDrive(bool Value);
  void Fire();

 private:
  QTimer Timer;
  bool FEnabled = false;
};
