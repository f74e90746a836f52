#pragma once
// Reading the compositor's events when its socket looks readable. A
// notifier may fire with nothing there (a spurious wake-up, or events that
// another read took already); wl_display_dispatch would then block the GUI
// thread until the compositor next says something.
#include <poll.h>
#include <wayland-client-core.h>

// Dispatches what is queued and what the socket holds now, without waiting;
// false when the connection is lost.
inline bool ReadWaylandEvents(wl_display* Display) {
  while (wl_display_prepare_read(Display) != 0)
    if (wl_display_dispatch_pending(Display) < 0) return false;
  pollfd Socket{wl_display_get_fd(Display), POLLIN, 0};
  if (poll(&Socket, 1, 0) > 0) {
    if (wl_display_read_events(Display) < 0) return false;
  } else {
    wl_display_cancel_read(Display);
  }
  return wl_display_dispatch_pending(Display) >= 0;
}
