#include "platform/input/RecordedInput.h"

#include "support/Log.h"
#include "support/RegularFile.h"

#include <QFile>
#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Minutes of a mouse moved at 1000 Hz with every line commented: more than
// a report's recording holds. The file is refused rather than read whole.
constexpr qint64 MaxRecordingSize = 64 << 20;

// No event is that long: a longer line is no recording's.
constexpr qsizetype MaxLine = 4096;

void Refuse(const QString& Path, const QString& Why) {
  qCWarning(lcInput).noquote() << QStringLiteral("cannot replay input from %1: %2").arg(Path, Why);
}

}  // namespace

std::unique_ptr<TRecordedInput> TRecordedInput::Open(const QString& Path) {
  std::unique_ptr<TRecordedInput> Input(new TRecordedInput);
  const bool Stdin = Path == QLatin1String("-");
  struct stat St {};
  if (Stdin) {
    Input->Fd = STDIN_FILENO;
  } else {
    // The type first: a FIFO opens without waiting for its writer, a
    // device is not opened at all.
    const QByteArray Name = QFile::encodeName(Path);
    if (::stat(Name.constData(), &St) != 0) {
      Refuse(Path, QString::fromLocal8Bit(std::strerror(errno)));
      return nullptr;
    }
    if (S_ISREG(St.st_mode) || S_ISFIFO(St.st_mode)) {
      Input->Fd = ::open(Name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
      if (Input->Fd < 0) {
        Refuse(Path, QString::fromLocal8Bit(std::strerror(errno)));
        return nullptr;
      }
      Input->OwnsFd = true;
    }
  }
  if (Input->Fd >= 0 && ::fstat(Input->Fd, &St) != 0) {
    Refuse(Path, QString::fromLocal8Bit(std::strerror(errno)));
    return nullptr;
  }
  const bool Pipe = S_ISFIFO(St.st_mode) || (Stdin && S_ISSOCK(St.st_mode));
  if (Input->Fd < 0 || (!Pipe && !S_ISREG(St.st_mode))) {
    Refuse(Path,
           NotRegularReason(St.st_mode)
               .replace(QStringLiteral("a regular file"), QStringLiteral("a file or a pipe")));
    return nullptr;
  }
  Input->Next.setSingleShot(true);
  Input->Next.setTimerType(Qt::PreciseTimer);
  QObject::connect(&Input->Next, &QTimer::timeout, Input.get(),
                   [Raw = Input.get()] { Raw->Play(); });
  Input->Clock.start();
  if (Pipe) {
    // A pipe: events are played as they arrive, in the order they come.
    Input->Notifier =
        std::make_unique<QSocketNotifier>(static_cast<qintptr>(Input->Fd), QSocketNotifier::Read);
    QObject::connect(Input->Notifier.get(), &QSocketNotifier::activated, Input.get(),
                     [Raw = Input.get()] { Raw->ReadPipe(); });
    if (!Stdin)
      qCWarning(lcInput).noquote()
          << QStringLiteral("replaying input from %1, a pipe: its events play as they arrive")
                 .arg(Path);
  } else {
    // A file lists each device's events in turn: play them in time order.
    // Read in pieces: only the events are kept.
    if (St.st_size > MaxRecordingSize) {
      Refuse(Path, QStringLiteral("it is larger than %1 bytes, more than a recording holds")
                       .arg(MaxRecordingSize));
      return nullptr;
    }
    qint64 Total = 0;
    char Chunk[65536];
    for (;;) {
      const ssize_t Got = ::read(Input->Fd, Chunk, sizeof Chunk);
      if (Got < 0 && errno == EINTR) continue;
      if (Got < 0) {
        Refuse(Path, QString::fromLocal8Bit(std::strerror(errno)));
        return nullptr;
      }
      if (Got == 0) break;
      Total += Got;
      // The size said may be wrong (a file still growing).
      if (Total > MaxRecordingSize) {
        Refuse(Path, QStringLiteral("it is larger than %1 bytes, more than a recording holds")
                         .arg(MaxRecordingSize));
        return nullptr;
      }
      Input->Partial.append(Chunk, Got);
      Input->Parse();
    }
    Input->Partial.append('\n');
    Input->Parse();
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

TRecordedInput::~TRecordedInput() {
  Notifier.reset();
  if (OwnsFd) ::close(Fd);
}

void TRecordedInput::Parse() {
  qsizetype Start = 0;
  for (qsizetype End; (End = Partial.indexOf('\n', Start)) >= 0; Start = End + 1) {
    const std::optional<TRecordedEvent> Event = ParseRecordedEvent(
        std::string_view(Partial.constData() + Start, static_cast<size_t>(End - Start)));
    // Only what playing uses is kept.
    if (Event && IsPlayedEvent(*Event)) Pending.push_back(*Event);
  }
  Partial.remove(0, Start);
  if (Partial.size() > MaxLine) Partial.clear();
}

void TRecordedInput::ReadPipe() {
  // What the pipe holds now, without waiting for more.
  char Chunk[4096];
  const ssize_t Got = ::read(Fd, Chunk, sizeof Chunk);
  if (Got < 0 && (errno == EINTR || errno == EAGAIN)) return;
  if (Got <= 0) {
    // The writer has gone: what was played stays, keys included.
    WriterGone = true;
    Notifier->setEnabled(false);
    return;
  }
  Partial.append(Chunk, Got);
  Parse();
  // A writer far ahead of the recorded times waits until they have come.
  if (Pending.size() >= MaxPending) Notifier->setEnabled(false);
  Play();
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
  if (Notifier && !WriterGone && !Notifier->isEnabled() && Pending.size() < MaxPending / 2)
    Notifier->setEnabled(true);
  Report(Changed);
}
