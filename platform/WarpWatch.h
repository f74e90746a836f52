#pragma once
#include <QObject>
#include <functional>
#include <memory>

class QSocketNotifier;

// Pointer warps by any client of the X display (core WarpPointer and X Input
// 2 XIWarpPointer requests, and GrabPointer, which may confine the pointer
// and so move it; seen through the RECORD extension over two connections of
// its own). These move the pointer without a raw input event; this lets a
// sleeping tick hear of them without polling.
class TWarpWatch : public QObject {
  Q_OBJECT
 public:
  // Null when there is no X display or it lacks RECORD.
  static std::unique_ptr<TWarpWatch> Create(std::function<void()> OnWarp);
  ~TWarpWatch() override;

 private:
  TWarpWatch(void* Control, void* Data, unsigned long Context, std::function<void()> OnWarp);
  void Drain();
  void* Control;  // xcb_connection_t*: creates and ends the recording
  void* Data;     // xcb_connection_t*: carries the recorded requests
  unsigned long Context;
  unsigned Sequence = 0;  // of the request whose replies carry them
  std::function<void()> OnWarp;
  bool Warped = false;
  QSocketNotifier* Notifier = nullptr;
};
