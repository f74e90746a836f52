#include "platform/WarpWatch.h"

#include "platform/XcbExtension.h"

#include <QSocketNotifier>
#include <X11/X.h>
#include <X11/Xproto.h>
#include <X11/extensions/XI2proto.h>
#include <X11/extensions/recordproto.h>

#include <cstdlib>

namespace {

// A request of RECORD that names only the context.
void SendContextRequest(xcb_connection_t* Connection, uint8_t Minor, uint32_t Context) {
  xRecordEnableContextReq Request = {};
  Request.recordReqType = Minor;
  Request.context = Context;
  SendExtensionRequest(Connection, RecordExtension, &Request, sizeof Request, false);
}

// Creates the recording context; 0 when the server refuses it (a server
// may restrict RECORD).
uint32_t CreateContext(xcb_connection_t* Connection) {
  struct {
    xRecordCreateContextReq Header;
    uint32_t Clients;
    xRecordRange Ranges[2];
  } Request = {};
  static_assert(sizeof Request == sz_xRecordCreateContextReq + 4 + 2 * sz_xRecordRange);
  const uint32_t Context = xcb_generate_id(Connection);
  Request.Header.recordReqType = X_RecordCreateContext;
  Request.Header.context = Context;
  Request.Header.nClients = 1;
  Request.Header.nRanges = 2;
  Request.Clients = XRecordAllClients;
  // Warps, and grabs, which move the pointer into the window they confine
  // it to.
  Request.Ranges[0].coreRequestsFirst = Request.Ranges[0].coreRequestsLast = X_WarpPointer;
  Request.Ranges[1].coreRequestsFirst = Request.Ranges[1].coreRequestsLast = X_GrabPointer;
  const xcb_query_extension_reply_t* XInput = xcb_get_extension_data(Connection, &XInputExtension);
  if (XInput && XInput->present) {
    xRecordRange& Range = Request.Ranges[0];
    Range.extRequestsMajorFirst = Range.extRequestsMajorLast = XInput->major_opcode;
    Range.extRequestsMinorFirst = Range.extRequestsMinorLast = X_XIWarpPointer;
  }
  const xcb_void_cookie_t Cookie = {SendExtensionRequest(
      Connection, RecordExtension, &Request, sizeof Request, false, XCB_REQUEST_CHECKED)};
  if (xcb_generic_error_t* Refused = xcb_request_check(Connection, Cookie)) {
    free(Refused);
    return 0;
  }
  return Context;
}

}  // namespace

std::unique_ptr<TWarpWatch> TWarpWatch::Create(std::function<void()> OnWarp) {
  xcb_connection_t* Control = xcb_connect(nullptr, nullptr);
  const xcb_query_extension_reply_t* Record =
      xcb_connection_has_error(Control) ? nullptr
                                        : xcb_get_extension_data(Control, &RecordExtension);
  const uint32_t Context = Record && Record->present ? CreateContext(Control) : 0;
  xcb_connection_t* Data = Context ? xcb_connect(nullptr, nullptr) : nullptr;
  if (!Data || xcb_connection_has_error(Data)) {
    // The server frees the context with the connection that made it.
    if (Data) xcb_disconnect(Data);
    xcb_disconnect(Control);
    return nullptr;
  }
  // Its replies carry the recorded requests for as long as it is enabled.
  xRecordEnableContextReq Enable = {};
  Enable.recordReqType = X_RecordEnableContext;
  Enable.context = Context;
  const unsigned Sequence =
      SendExtensionRequest(Data, RecordExtension, &Enable, sizeof Enable, true);
  xcb_flush(Data);
  std::unique_ptr<TWarpWatch> Watch(new TWarpWatch(Control, Data, Context, std::move(OnWarp)));
  Watch->Sequence = Sequence;
  Watch->Notifier =
      new QSocketNotifier(xcb_get_file_descriptor(Data), QSocketNotifier::Read, Watch.get());
  connect(Watch->Notifier, &QSocketNotifier::activated, Watch.get(), &TWarpWatch::Drain);
  Watch->Drain();
  return Watch;
}

TWarpWatch::TWarpWatch(void* ControlConnection, void* DataConnection, unsigned long RecordContext,
                       std::function<void()> Handler)
    : Control(ControlConnection),
      Data(DataConnection),
      Context(RecordContext),
      OnWarp(std::move(Handler)) {}

TWarpWatch::~TWarpWatch() {
  delete Notifier;
  auto* Conn = static_cast<xcb_connection_t*>(Control);
  SendContextRequest(Conn, X_RecordDisableContext, static_cast<uint32_t>(Context));
  SendContextRequest(Conn, X_RecordFreeContext, static_cast<uint32_t>(Context));
  // A round trip: both are done before the connections close.
  free(xcb_get_input_focus_reply(Conn, xcb_get_input_focus(Conn), nullptr));
  xcb_disconnect(static_cast<xcb_connection_t*>(Data));
  xcb_disconnect(Conn);
}

void TWarpWatch::Drain() {
  auto* Conn = static_cast<xcb_connection_t*>(Data);
  void* Reply = nullptr;
  while (xcb_poll_for_reply(Conn, Sequence, &Reply, nullptr) && Reply) {
    if (static_cast<xRecordEnableContextReply*>(Reply)->category == XRecordFromClient)
      Warped = true;
    free(Reply);
    Reply = nullptr;
  }
  // Nothing else comes on this connection but errors, which are dropped.
  while (xcb_generic_event_t* Event = xcb_poll_for_event(Conn)) free(Event);
  if (xcb_connection_has_error(Conn)) Notifier->setEnabled(false);
  // One call however many warps came: the caller only needs to wake.
  if (Warped && OnWarp) {
    Warped = false;
    OnWarp();
  }
}
