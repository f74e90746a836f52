#pragma once
#include <QObject>

#include <functional>

// Turns SIGTERM, SIGINT and SIGHUP (a session's logout) into a call on the
// event loop, so that the program can end the orderly way and keep its
// settings. A signal handler may do almost nothing; it writes one byte into
// a pipe that a socket notifier watches.
//
// When the display goes away (the X server or the Wayland compositor ended:
// a logout, a crash), Qt ends the process itself right after saying so, from
// inside the event loop; OnDisplayLost is called then, at once, on the GUI
// thread, and the process ends when it returns.
class TQuitSignals : public QObject {
  Q_OBJECT
 public:
  TQuitSignals(std::function<void()> OnQuit, QObject* Owner,
               std::function<void()> OnDisplayLost = nullptr);
  ~TQuitSignals() override;

  // Whether a message of Qt's says that the display's connection broke.
  static bool SaysDisplayLost(const QString& Message);

 private:
  static void MessageHandler(QtMsgType Type, const QMessageLogContext& Context,
                             const QString& Message);
  std::function<void()> OnQuit;
  std::function<void()> OnDisplayLost;
};
