#include "platform/QuitSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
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
TQuitSignals* Watching = nullptr;
}  // namespace

TQuitSignals::TQuitSignals(std::function<void()> Handler, QObject* Owner,
                           std::function<void()> DisplayLost)
    : QObject(Owner), OnQuit(std::move(Handler)), OnDisplayLost(std::move(DisplayLost)) {
  if (OnDisplayLost) {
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
  // Once: what it does may log too.
  TQuitSignals* Watch = Watching;
  if (!Watch || !SaysDisplayLost(Message)) return;
  const QCoreApplication* App = QCoreApplication::instance();
  if (!App || QThread::currentThread() != App->thread()) return;
  Watching = nullptr;
  Watch->OnDisplayLost();
}
