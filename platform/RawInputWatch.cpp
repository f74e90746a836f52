/*
 * Opens a second X connection and selects raw motion, key and button events of the master devices
 * on the root window. A socket notifier then runs Drain, which discards the events and calls
 * OnInput as a bare wake-up. Create yields null without a display or a usable XInput 2.
 */
#include "platform/RawInputWatch.h"

#include <QSocketNotifier>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

std::unique_ptr<TRawInputWatch> TRawInputWatch::Create(std::function<void()> OnInput) {
  ::Display* Dpy = XOpenDisplay(nullptr);
  if (!Dpy) return nullptr;
  int Opcode = 0, Event = 0, Error = 0;
  int Major = 2, Minor = 0;
  if (!XQueryExtension(Dpy, "XInputExtension", &Opcode, &Event, &Error) ||
      XIQueryVersion(Dpy, &Major, &Minor) != Success) {
    XCloseDisplay(Dpy);
    return nullptr;
  }
  unsigned char Bits[XIMaskLen(XI_LASTEVENT)] = {};
  XISetMask(Bits, XI_RawMotion);
  XISetMask(Bits, XI_RawKeyPress);
  XISetMask(Bits, XI_RawKeyRelease);
  XISetMask(Bits, XI_RawButtonPress);
  XISetMask(Bits, XI_RawButtonRelease);
  XIEventMask Mask{XIAllMasterDevices, sizeof Bits, Bits};
  XISelectEvents(Dpy, DefaultRootWindow(Dpy), &Mask, 1);
  // Sends the selection now: Drain runs only once the socket has data, so nothing else would push
  // it out.
  XFlush(Dpy);
  return std::unique_ptr<TRawInputWatch>(new TRawInputWatch(Dpy, std::move(OnInput)));
}

TRawInputWatch::TRawInputWatch(void* Dpy, std::function<void()> Handler)
    : Display(Dpy), OnInput(std::move(Handler)) {
  Notifier = new QSocketNotifier(ConnectionNumber(static_cast<::Display*>(Display)),
                                 QSocketNotifier::Read, this);
  connect(Notifier, &QSocketNotifier::activated, this, &TRawInputWatch::Drain);
}

TRawInputWatch::~TRawInputWatch() {
  // Goes before the connection, or it would still watch a closed descriptor.
  delete Notifier;
  XCloseDisplay(static_cast<::Display*>(Display));
}

void TRawInputWatch::Drain() {
  auto* Dpy = static_cast<::Display*>(Display);
  bool Any = false;
  // Empties Xlib's own queue too: events already read from the socket would not trigger the
  // notifier again.
  while (XPending(Dpy) > 0) {
    XEvent Event;
    XNextEvent(Dpy, &Event);
    if (XGetEventData(Dpy, &Event.xcookie)) XFreeEventData(Dpy, &Event.xcookie);
    Any = true;
  }
  // One call however many events came: the caller only needs to wake.
  if (Any && OnInput) OnInput();
}
