#pragma once
#include <QObject>

#include <functional>

// Turns SIGTERM, SIGINT and SIGHUP (a session's logout) into a call on the
// event loop, so that the program can end the orderly way and keep its
// settings. A signal handler may do almost nothing; it writes one byte into
// a pipe that a socket notifier watches.
//
// When the display goes away (the X server or the Wayland compositor ended:
// a logout, a crash), Qt says so and would end the process itself, with a
// status that differs between its versions; OnDisplayLost is called then,
// at once, on the GUI thread, and the process ends with DisplayLostStatus
// when it returns.
class TQuitSignals : public QObject {
  Q_OBJECT
 public:
  TQuitSignals(std::function<void()> OnQuit, QObject* Owner,
               std::function<void()> OnDisplayLost = nullptr);
  ~TQuitSignals() override;

  // The exit status once the display has gone away.
  static constexpr int DisplayLostStatus = 3;

  // Whether a message of Qt's says that the display's connection broke.
  static bool SaysDisplayLost(const QString& Message);

 private:
  static void MessageHandler(QtMsgType Type, const QMessageLogContext& Context,
                             const QString& Message);
  [[noreturn]] static void EndForLostDisplay();
  std::function<void()> OnQuit;
  std::function<void()> OnDisplayLost;
};
