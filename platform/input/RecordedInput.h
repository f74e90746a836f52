#pragma once
// A recording of `libinput record` played back as if its devices were read:
// to reproduce a report, and to test hidden mode where no devices exist.
// Each event comes at its recorded time after the first; from a pipe, no
// earlier than it arrives.
#include "platform/input/InputDevices.h"

#include <QElapsedTimer>
#include <QTimer>

#include <deque>

class QSocketNotifier;

class TRecordedInput : public TInputDevices {
 public:
  // Null when the file cannot be played (missing, unreadable, neither a
  // regular file nor a pipe, larger than any recording); the reason has
  // been logged. A pipe is never waited for: its events play as they come.
  static std::unique_ptr<TRecordedInput> Open(const QString& Path);
  ~TRecordedInput() override;

  // Events read from a pipe and not yet played, at most: beyond, the pipe
  // is left unread until they have played.
  static constexpr size_t MaxPending = 1 << 16;

 private:
  TRecordedInput() = default;
  // Parses what Partial holds in whole lines; keeps the events played.
  void Parse();
  void ReadPipe();
  void Play();

  int Fd = -1;
  bool OwnsFd = false;
  std::unique_ptr<QSocketNotifier> Notifier;
  bool WriterGone = false;
  QByteArray Partial;
  std::deque<TRecordedEvent> Pending;
  QElapsedTimer Clock;
  int64_t FirstAt = -1;
  QTimer Next;
};
