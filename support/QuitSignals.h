#pragma once
#include <QObject>

#include <functional>

// Turns SIGTERM, SIGINT and SIGHUP (a session's logout) into a call on the
// event loop, so that the program can end the orderly way and keep its
// settings. A signal handler may do almost nothing; it writes one byte into
// a pipe that a socket notifier watches.
class TQuitSignals : public QObject {
  Q_OBJECT
 public:
  TQuitSignals(std::function<void()> OnQuit, QObject* Owner);
  ~TQuitSignals() override;

 private:
  std::function<void()> OnQuit;
};
