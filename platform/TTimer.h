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
  bool Enabled() const { return Timer.isActive(); }
  void SetEnabled(bool Value);
  int Interval() const { return Timer.interval(); }
  void SetInterval(int Value);
  std::function<void()> OnTimer;

 private:
  QTimer Timer;
};
