#pragma once
#include <QObject>

#include <functional>
#include <memory>

class QSocketNotifier;

// Raw input events of the whole X display (X Input 2 on the root window,
// over a connection of its own): pointer motion, keys and buttons, whatever
// window has the focus or the pointer. Pointer warps produce none.
class TRawInputWatch : public QObject {
  Q_OBJECT
 public:
  // Null when there is no X display or it lacks X Input 2.
  static std::unique_ptr<TRawInputWatch> Create(std::function<void()> OnInput);
  ~TRawInputWatch() override;

 private:
  TRawInputWatch(void* Connection, std::function<void()> OnInput);
  void Drain();
  void* Connection;  // xcb_connection_t*
  std::function<void()> OnInput;
  QSocketNotifier* Notifier = nullptr;
};
