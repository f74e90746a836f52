#pragma once
#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>

class QSocketNotifier;
class TX11Connection;

// Pointer warps by any client of the X display (core WarpPointer and X Input
// 2 XIWarpPointer requests, and GrabPointer, which may confine the pointer
// and so move it), seen through the RECORD extension. These move the pointer
// without a raw input event; this lets a sleeping tick hear of them without
// polling.
//
// The recording is made over the backend's connection, which must outlive
// the watch, and comes over a connection of its own: the server takes no
// other request from a connection once it carries a recording, and gives
// each piece of the recording that connection's latest sequence number.
class TWarpWatch : public QObject {
  Q_OBJECT
 public:
  // Null when the server lacks RECORD or refuses a recording.
  static std::unique_ptr<TWarpWatch> Create(TX11Connection& Control, std::function<void()> OnWarp);
  ~TWarpWatch() override;

 private:
  TWarpWatch(TX11Connection& Control, uint32_t Context, void* Data, unsigned Sequence,
             std::function<void()> OnWarp);
  // Reads what has come without waiting; true when a warp was among it.
  bool Drain();
  void Notified();
  TX11Connection& Control;
  const uint32_t Context;
  void* const Data;  // xcb_connection_t*, the recording's
  // The request whose replies carry the recorded requests.
  const unsigned Sequence;
  std::function<void()> OnWarp;
  QSocketNotifier* Notifier = nullptr;
};
