/*
 * Carries signals from their handler to the Qt event loop through one non-blocking pipe shared by
 * the whole process. The notifier empties the pipe before it calls OnQuit, so signals that pile up
 * meanwhile become a single call.
 */
#include "support/QuitSignals.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {
int Pipe[2] = {-1, -1};

void OnSignal(int) {
  const char Byte = 1;
  [[maybe_unused]] const auto Written = ::write(Pipe[1], &Byte, 1);
}

constexpr int Signals[] = {SIGTERM, SIGINT, SIGHUP};
}  // namespace

TQuitSignals::TQuitSignals(std::function<void()> Handler, QObject* Owner)
    : QObject(Owner), OnQuit(std::move(Handler)) {
  // An existing pipe is reused. If none can be made, no handler is installed and the signals keep
  // their previous effect.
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
}
