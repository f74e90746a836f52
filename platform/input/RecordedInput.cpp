#include "platform/input/RecordedInput.h"

#include "support/Log.h"

#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <unistd.h>

std::unique_ptr<TRecordedInput> TRecordedInput::Open(const QString& Path) {
  std::unique_ptr<TRecordedInput> Input(new TRecordedInput);
  const bool Opened =
      Path == QLatin1String("-")
          ? Input->File.open(STDIN_FILENO, QIODevice::ReadOnly, QFileDevice::DontCloseHandle)
          : (Input->File.setFileName(Path), Input->File.open(QIODevice::ReadOnly));
  if (!Opened) {
    qCWarning(lcInput).noquote()
        << QStringLiteral("cannot replay input from %1: %2").arg(Path, Input->File.errorString());
    return nullptr;
  }
  Input->Next.setSingleShot(true);
  Input->Next.setTimerType(Qt::PreciseTimer);
  QObject::connect(&Input->Next, &QTimer::timeout, Input.get(),
                   [Raw = Input.get()] { Raw->Play(); });
  Input->Clock.start();
  if (Input->File.isSequential()) {
    // A pipe: events are played as they arrive, in the order they come.
    Input->Notifier = std::make_unique<QSocketNotifier>(static_cast<qintptr>(Input->File.handle()),
                                                        QSocketNotifier::Read);
    QObject::connect(Input->Notifier.get(), &QSocketNotifier::activated, Input.get(),
                     [Raw = Input.get()] { Raw->Read(); });
  } else {
    // A file lists each device's events in turn: play them in time order.
    Input->Read();
    std::stable_sort(Input->Pending.begin(), Input->Pending.end(),
                     [](const TRecordedEvent& A, const TRecordedEvent& B) {
                       return A.Microseconds < B.Microseconds;
                     });
    // From the event loop, once whoever listens has been told to.
    Input->Next.start(0);
  }
  qCInfo(lcInput).noquote() << "replaying input from" << Path;
  return Input;
}

TRecordedInput::~TRecordedInput() = default;

void TRecordedInput::Read() {
  if (!Notifier) {
    Partial = File.readAll() + '\n';
  } else {
    // What the pipe holds now, without waiting for more.
    char Chunk[4096];
    const ssize_t Got = ::read(File.handle(), Chunk, sizeof Chunk);
    if (Got < 0 && (errno == EINTR || errno == EAGAIN)) return;
    if (Got <= 0) {
      // The writer has gone: what was played stays, keys included.
      Notifier->setEnabled(false);
      return;
    }
    Partial.append(Chunk, Got);
  }
  qsizetype Start = 0;
  for (qsizetype End; (End = Partial.indexOf('\n', Start)) >= 0; Start = End + 1) {
    const QByteArray Line = Partial.mid(Start, End - Start);
    if (const std::optional<TRecordedEvent> Event = ParseRecordedEvent(
            std::string_view(Line.constData(), static_cast<size_t>(Line.size()))))
      Pending.push_back(*Event);
  }
  Partial.remove(0, Start);
  // No event is that long: this is not a recording.
  if (Partial.size() > 4096) Partial.clear();
  if (Notifier) Play();
}

void TRecordedInput::Play() {
  bool Changed = false;
  while (!Pending.empty()) {
    const TRecordedEvent& Event = Pending.front();
    if (FirstAt < 0) FirstAt = Event.Microseconds - Clock.elapsed() * 1000;
    const int64_t DueInMs = (Event.Microseconds - FirstAt) / 1000 - Clock.elapsed();
    if (DueInMs > 0) {
      Next.start(static_cast<int>(std::min<int64_t>(DueInMs, 24 * 3600 * 1000)));
      break;
    }
    Changed = ApplyRecordedEvent(FInput, Event) || Changed;
    Pending.pop_front();
  }
  Report(Changed);
}
