#pragma once
// A recording of `libinput record` played back as if its devices were read:
// to reproduce a report, and to test hidden mode where no devices exist.
// Each event comes at its recorded time after the first; from a pipe, no
// earlier than it arrives.
#include "platform/input/InputDevices.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <deque>

class QSocketNotifier;

class TRecordedInput : public TInputDevices {
 public:
  // Null when the file cannot be opened; the reason has been logged.
  static std::unique_ptr<TRecordedInput> Open(const QString& Path);
  ~TRecordedInput() override;

 private:
  TRecordedInput() = default;
  void Read();
  void Play();

  QFile File;
  std::unique_ptr<QSocketNotifier> Notifier;
  QByteArray Partial;
  std::deque<TRecordedEvent> Pending;
  QElapsedTimer Clock;
  int64_t FirstAt = -1;
  QTimer Next;
};
