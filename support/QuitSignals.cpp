#include "support/QuitSignals.h"

#include <QCoreApplication>
#include <QMutex>
#include <QSemaphore>
#include <QSocketNotifier>
#include <QThread>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace {
int Pipe[2] = {-1, -1};

void OnSignal(int) {
  // The code the signal interrupted may be about to read errno.
  const int Saved = errno;
  const char Byte = 1;
  [[maybe_unused]] const auto Written = ::write(Pipe[1], &Byte, 1);
  errno = Saved;
}

constexpr int Signals[] = {SIGTERM, SIGINT, SIGHUP};

// The handler that was there before ours, which every message still reaches.
QtMessageHandler Previous = nullptr;
bool HandlerInstalled = false;
// The watch that display loss reaches; the lock keeps it alive while a
// thread of Qt's hands it a call.
QMutex WatchingLock;
TQuitSignals* Watching = nullptr;
std::atomic<bool> DisplayLostCalled = false;
}  // namespace

TQuitSignals::TQuitSignals(std::function<void()> Handler, QObject* Owner,
                           std::function<void()> DisplayLost)
    : QObject(Owner), OnQuit(std::move(Handler)), OnDisplayLost(std::move(DisplayLost)) {
  if (OnDisplayLost) {
    const QMutexLocker Lock(&WatchingLock);
    Watching = this;
    if (!HandlerInstalled) {
      Previous = qInstallMessageHandler(MessageHandler);
      HandlerInstalled = true;
    }
  }
  if (Pipe[0] < 0 && ::pipe2(Pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  auto* Notifier = new QSocketNotifier(Pipe[0], QSocketNotifier::Read, this);
  connect(Notifier, &QSocketNotifier::activated, this, [this] {
    char Buffer[16];
    while (::read(Pipe[0], Buffer, sizeof Buffer) > 0) {
    }
    if (OnQuit) OnQuit();
  });
  struct sigaction Action {};
  Action.sa_handler = OnSignal;
  sigemptyset(&Action.sa_mask);
  Action.sa_flags = SA_RESTART;
  for (int Signal : Signals) ::sigaction(Signal, &Action, nullptr);
}

TQuitSignals::~TQuitSignals() {
  for (int Signal : Signals) std::signal(Signal, SIG_DFL);
  const QMutexLocker Lock(&WatchingLock);
  if (Watching == this) Watching = nullptr;
}

bool TQuitSignals::SaysDisplayLost(const QString& Message) {
  return Message.startsWith(QLatin1String("The X11 connection broke")) ||
         Message.startsWith(QLatin1String("The Wayland connection broke")) ||
         Message.startsWith(QLatin1String("The Wayland connection experienced a fatal error"));
}

// Stays installed for the program's life (a handler installed later may
// hand messages on to it); without a watch it only hands them on.
void TQuitSignals::MessageHandler(QtMsgType Type, const QMessageLogContext& Context,
                                  const QString& Message) {
  if (Previous) Previous(Type, Context, Message);
  if (!SaysDisplayLost(Message)) return;
  const QCoreApplication* App = QCoreApplication::instance();
  if (!App) return;
  QMutexLocker Lock(&WatchingLock);
  TQuitSignals* Watch = Watching;
  if (!Watch) return;
  if (QThread::currentThread() == App->thread()) {
    Lock.unlock();
    // Once, whichever thread of Qt's said so first.
    if (!DisplayLostCalled.exchange(true)) Watch->OnDisplayLost();
    EndForLostDisplay();
  }
  // Qt's Wayland reader says so from a thread of its own: the GUI thread
  // writes, this one waits for it (it waits for nothing this one holds), a
  // few seconds at most.
  const auto Done = std::make_shared<QSemaphore>();
  QMetaObject::invokeMethod(
      Watch,
      [Watch, Done] {
        if (!DisplayLostCalled.exchange(true)) Watch->OnDisplayLost();
        Done->release();
      },
      Qt::QueuedConnection);
  Lock.unlock();
  Done->tryAcquire(1, 3000);
  EndForLostDisplay();
}

// No destructors: the windows' connection is gone and other threads of
// Qt's still run. What was said is out of the buffers first.
void TQuitSignals::EndForLostDisplay() {
  std::fflush(nullptr);
  ::_exit(DisplayLostStatus);
}
