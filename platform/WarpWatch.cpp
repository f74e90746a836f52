#include "platform/WarpWatch.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/extensions/XI2proto.h>
#include <X11/extensions/record.h>

#include <QSocketNotifier>

namespace {
bool Refused = false;
int NoteRefusal(::Display*, XErrorEvent*) {
  Refused = true;
  return 0;
}

// Creates the recording context; 0 when the server refuses it (a server
// may restrict RECORD), which Xlib would otherwise treat as fatal.
XRecordContext CreateContext(::Display* Dpy) {
  // Warps, and grabs, which move the pointer into the window they confine
  // it to.
  XRecordRange* Ranges[2] = {XRecordAllocRange(), XRecordAllocRange()};
  XRecordContext Context = 0;
  if (Ranges[0] && Ranges[1]) {
    Ranges[0]->core_requests.first = Ranges[0]->core_requests.last = X_WarpPointer;
    Ranges[1]->core_requests.first = Ranges[1]->core_requests.last = X_GrabPointer;
    int Opcode = 0, Event = 0, Error = 0;
    if (XQueryExtension(Dpy, "XInputExtension", &Opcode, &Event, &Error)) {
      auto& Ext = Ranges[0]->ext_requests;
      Ext.ext_major.first = Ext.ext_major.last = static_cast<unsigned char>(Opcode);
      Ext.ext_minor.first = Ext.ext_minor.last = X_XIWarpPointer;
    }
    XRecordClientSpec Clients = XRecordAllClients;
    XSync(Dpy, False);
    Refused = false;
    auto* Previous = XSetErrorHandler(NoteRefusal);
    Context = XRecordCreateContext(Dpy, 0, &Clients, 1, Ranges, 2);
    XSync(Dpy, False);
    XSetErrorHandler(Previous);
    if (Refused) Context = 0;
  }
  for (XRecordRange* Range : Ranges)
    if (Range) XFree(Range);
  return Context;
}
}  // namespace

std::unique_ptr<TWarpWatch> TWarpWatch::Create(std::function<void()> OnWarp) {
  ::Display* Control = XOpenDisplay(nullptr);
  if (!Control) return nullptr;
  int Major = 0, Minor = 0;
  XRecordContext Context =
      XRecordQueryVersion(Control, &Major, &Minor) ? CreateContext(Control) : 0;
  ::Display* Data = Context ? XOpenDisplay(nullptr) : nullptr;
  if (!Data) {
    if (Context) XRecordFreeContext(Control, Context);
    XCloseDisplay(Control);
    return nullptr;
  }
  std::unique_ptr<TWarpWatch> Watch(new TWarpWatch(Control, Data, Context, std::move(OnWarp)));
  if (!XRecordEnableContextAsync(
          Data, Context,
          [](XPointer Self, XRecordInterceptData* Seen) {
            if (Seen->category == XRecordFromClient)
              reinterpret_cast<TWarpWatch*>(Self)->Warped = true;
            XRecordFreeData(Seen);
          },
          reinterpret_cast<XPointer>(Watch.get())))
    return nullptr;
  Watch->Notifier = new QSocketNotifier(ConnectionNumber(Data), QSocketNotifier::Read, Watch.get());
  connect(Watch->Notifier, &QSocketNotifier::activated, Watch.get(), &TWarpWatch::Drain);
  Watch->Drain();
  return Watch;
}

TWarpWatch::TWarpWatch(void* ControlDisplay, void* DataDisplay, unsigned long RecordContext,
                       std::function<void()> Handler)
    : Control(ControlDisplay),
      Data(DataDisplay),
      Context(RecordContext),
      OnWarp(std::move(Handler)) {}

TWarpWatch::~TWarpWatch() {
  delete Notifier;
  auto* Dpy = static_cast<::Display*>(Control);
  XRecordDisableContext(Dpy, Context);
  XRecordFreeContext(Dpy, Context);
  XSync(Dpy, False);
  XCloseDisplay(static_cast<::Display*>(Data));
  XCloseDisplay(Dpy);
}

void TWarpWatch::Drain() {
  XRecordProcessReplies(static_cast<::Display*>(Data));
  // One call however many warps came: the caller only needs to wake.
  if (Warped && OnWarp) {
    Warped = false;
    OnWarp();
  }
}
