#pragma once
#include <QString>

// The program's single-instance guard: an advisory lock on a per-user file,
// held for the life of the process. The kernel drops it when the process
// ends, so a crash leaves no stale lock.
class TSingleInstanceLock {
 public:
  TSingleInstanceLock() = default;
  ~TSingleInstanceLock();
  TSingleInstanceLock(const TSingleInstanceLock&) = delete;
  TSingleInstanceLock& operator=(const TSingleInstanceLock&) = delete;
  // False when another process holds the lock of that name.
  bool Acquire(const QString& Name);
  // Where the lock file of that name lives.
  static QString LockPath(const QString& Name);

 private:
  int Fd = -1;
};
