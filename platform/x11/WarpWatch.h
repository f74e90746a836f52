#pragma once
#include <QObject>
#include <functional>
#include <memory>

class QSocketNotifier;

// Pointer warps by any client of the X display (core WarpPointer and X Input
// 2 XIWarpPointer requests, and GrabPointer, which may confine the pointer
// and so move it; seen through the RECORD extension over a connection of its
// own). These move the pointer without a raw input event; this lets a
// sleeping tick hear of them without polling.
class TWarpWatch : public QObject {
  Q_OBJECT
 public:
  // Null when there is no X display or it lacks RECORD.
  static std::unique_ptr<TWarpWatch> Create(std::function<void()> OnWarp);
  ~TWarpWatch() override;

 private:
  TWarpWatch(void* Connection, unsigned Sequence, std::function<void()> OnWarp);
  void Drain();
  void* const Connection;  // xcb_connection_t*
  // The request whose replies carry the recorded requests.
  const unsigned Sequence;
  std::function<void()> OnWarp;
  bool Warped = false;
  QSocketNotifier* Notifier = nullptr;
};
