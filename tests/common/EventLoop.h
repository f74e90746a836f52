#pragma once
// Waits that keep the Qt event loop turning, so that mixer change messages
// are delivered meanwhile.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

// Runs the event loop until Done or the timeout; true when Done. Only ever
// awaits something that must come: a long deadline costs nothing when it
// comes, and on a busy machine (a sound server switching outputs while
// another test's server starts) it can take seconds.
template <class F>
bool WaitFor(F&& Done, int TimeoutMs = 10000) {
  QElapsedTimer T;
  T.start();
  while (!Done()) {
    if (T.elapsed() > TimeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::msleep(1);
  }
  return true;
}

inline void Spin(int Ms) {
  WaitFor([] { return false; }, Ms);
}
