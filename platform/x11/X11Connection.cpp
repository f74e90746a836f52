/*
 * Spreads the events of one xcb connection to its listeners on the GUI thread. Events enter Queued
 * through Take, either when the socket notifier fires (Drain) or after a caller has waited for a
 * reply (Waited), and leave it in order through HandOut. Drain hands them out at once; Waited
 * posts the hand-out, so that no handler runs inside the call that waited.
 */
#include "platform/x11/X11Connection.h"

#include <QSocketNotifier>

#include <algorithm>
#include <cstdlib>
#include <utility>

std::unique_ptr<TX11Connection> TX11Connection::Open() {
  int ScreenNumber = 0;
  xcb_connection_t* Connection = xcb_connect(nullptr, &ScreenNumber);
  // xcb_connect returns an object even when it fails, and that object too has to be released.
  if (xcb_connection_has_error(Connection)) {
    xcb_disconnect(Connection);
    return nullptr;
  }
  xcb_screen_iterator_t Screen = xcb_setup_roots_iterator(xcb_get_setup(Connection));
  // For the display ":0.1" ScreenNumber is 1, so one step leads from the first screen to the
  // second.
  for (int I = 0; I < ScreenNumber && Screen.rem; ++I) xcb_screen_next(&Screen);
  return std::unique_ptr<TX11Connection>(new TX11Connection(Connection, Screen.data->root));
}

TX11Connection::TX11Connection(xcb_connection_t* Connection, xcb_window_t Root)
    : Connection(Connection), FRoot(Root) {
  Notifier = new QSocketNotifier(xcb_get_file_descriptor(Connection), QSocketNotifier::Read, this);
  connect(Notifier, &QSocketNotifier::activated, this, &TX11Connection::Drain);
}

TX11Connection::~TX11Connection() {
  // Deleted by hand because the QObject destructor would do it only after the descriptor is
  // closed.
  delete Notifier;
  Queued.clear();
  xcb_disconnect(Connection);
}

int TX11Connection::Listen(TEventHandler OnEvent, std::function<void()> OnBatch) {
  Listeners.push_back({NextListener, std::move(OnEvent), std::move(OnBatch)});
  return NextListener++;
}

void TX11Connection::Unlisten(int Listener) {
  std::erase_if(Listeners, [Listener](const TListener& L) { return L.Id == Listener; });
}

bool TX11Connection::KeyboardMappingChanged() { return std::exchange(MappingChanged, false); }

// A keyboard mapping changed (setxkbmap, a new keyboard): the server tells
// every client without being asked. Everything else waits its turn.
void TX11Connection::Take(xcb_generic_event_t* Event) {
  // The top bit only marks an event sent by another client.
  if ((Event->response_type & 0x7F) == XCB_MAPPING_NOTIFY) {
    if (reinterpret_cast<xcb_mapping_notify_event_t*>(Event)->request != XCB_MAPPING_POINTER)
      MappingChanged = true;
    free(Event);
    return;
  }
  Queued.emplace_back(Event, free);
}

void TX11Connection::Waited() {
  while (xcb_generic_event_t* Event = xcb_poll_for_queued_event(Connection)) Take(Event);
  if (Queued.empty() || HandOutPosted) return;
  HandOutPosted = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        // Cleared first, so that a handler which waits for a reply can post again.
        HandOutPosted = false;
        HandOut();
      },
      Qt::QueuedConnection);
}

void TX11Connection::Drain() {
  while (xcb_generic_event_t* Event = xcb_poll_for_event(Connection)) Take(Event);
  HandOut();
  // A connection the server has closed stays readable for ever.
  if (xcb_connection_has_error(Connection)) Notifier->setEnabled(false);
}

void TX11Connection::HandOut() {
  if (Queued.empty()) return;
  // A handler may listen or stop listening: those listening when the batch
  // began are called while they still listen.
  const std::vector<TListener> Now = Listeners;
  const auto Listening = [this](int Id) {
    return std::any_of(Listeners.begin(), Listeners.end(),
                       [Id](const TListener& L) { return L.Id == Id; });
  };
  // Events that a handler's own Ask reads in join this queue and go out in the same batch.
  while (!Queued.empty()) {
    const auto Event = std::move(Queued.front());
    Queued.pop_front();
    for (const TListener& L : Now)
      if (L.OnEvent && Listening(L.Id)) L.OnEvent(*Event);
  }
  for (const TListener& L : Now)
    if (L.OnBatch && Listening(L.Id)) L.OnBatch();
}
