#pragma once
// The backend's one connection to the X server, apart from Qt's (whose
// replies and events Qt's reader thread would have to hand over): the
// pointer and key queries, the raw-input watch's events, the corner guard's
// window and its events, and the requests that make the warp watch's
// recording. Its events are read on the GUI thread when the socket has some,
// never by polling.
#include <QObject>
#include <xcb/xcb.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

class QSocketNotifier;

class TX11Connection : public QObject {
 public:
  // Null when the server refuses it.
  static std::unique_ptr<TX11Connection> Open();
  ~TX11Connection() override;
  TX11Connection(const TX11Connection&) = delete;
  TX11Connection& operator=(const TX11Connection&) = delete;

  xcb_connection_t* Get() const { return Connection; }
  // Of the display's default screen.
  xcb_window_t Root() const { return FRoot; }

  // OnEvent is called with each event that comes, and OnBatch once after
  // the events read together, until Unlisten is called with the number
  // returned.
  using TEventHandler = std::function<void(const xcb_generic_event_t&)>;
  int Listen(TEventHandler OnEvent, std::function<void()> OnBatch = {});
  void Unlisten(int Listener);

  // To be called after waiting for a reply or a request's check: the events
  // read in with it are not in the socket any more, so they are handed out
  // from the event loop instead.
  void Waited();
  // Whether the keyboard mapping has changed since this was last asked.
  bool KeyboardMappingChanged();

  // The reply to Cookie, waited for; null when the server sent an error.
  template <class TReply, class TCookie>
  std::unique_ptr<TReply, void (*)(void*)> Ask(TReply* (*Reply)(xcb_connection_t*, TCookie,
                                                                xcb_generic_error_t**),
                                               TCookie Cookie) {
    std::unique_ptr<TReply, void (*)(void*)> Answer(Reply(Connection, Cookie, nullptr), free);
    Waited();
    return Answer;
  }

 private:
  TX11Connection(xcb_connection_t* Connection, xcb_window_t Root);
  void Drain();
  void Take(xcb_generic_event_t* Event);
  void HandOut();

  struct TListener {
    int Id;
    TEventHandler OnEvent;
    std::function<void()> OnBatch;
  };
  xcb_connection_t* const Connection;
  const xcb_window_t FRoot;
  QSocketNotifier* Notifier = nullptr;
  std::vector<TListener> Listeners;
  int NextListener = 1;
  std::deque<std::unique_ptr<xcb_generic_event_t, void (*)(void*)>> Queued;
  bool HandOutPosted = false;
  bool MappingChanged = false;
};
