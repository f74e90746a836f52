#include "platform/x11/WarpWatch.h"

#include "platform/x11/XcbExtension.h"

#include <QSocketNotifier>
#include <X11/X.h>
#include <X11/Xproto.h>
#include <X11/extensions/XI2proto.h>
#include <X11/extensions/recordproto.h>

#include <cstdlib>

namespace {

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
  // One connection makes the context and then carries what it records; the
  // server frees the context when the connection closes.
  xcb_connection_t* Connection = xcb_connect(nullptr, nullptr);
  const xcb_query_extension_reply_t* Record =
      xcb_connection_has_error(Connection) ? nullptr
                                           : xcb_get_extension_data(Connection, &RecordExtension);
  const uint32_t Context = Record && Record->present ? CreateContext(Connection) : 0;
  if (!Context) {
    xcb_disconnect(Connection);
    return nullptr;
  }
  // Its replies carry the recorded requests for as long as it is enabled.
  xRecordEnableContextReq Enable = {};
  Enable.recordReqType = X_RecordEnableContext;
  Enable.context = Context;
  const unsigned Sequence =
      SendExtensionRequest(Connection, RecordExtension, &Enable, sizeof Enable, true);
  xcb_flush(Connection);
  std::unique_ptr<TWarpWatch> Watch(new TWarpWatch(Connection, Sequence, std::move(OnWarp)));
  Watch->Notifier =
      new QSocketNotifier(xcb_get_file_descriptor(Connection), QSocketNotifier::Read, Watch.get());
  connect(Watch->Notifier, &QSocketNotifier::activated, Watch.get(), &TWarpWatch::Drain);
  Watch->Drain();
  return Watch;
}

TWarpWatch::TWarpWatch(void* Connection, unsigned Sequence, std::function<void()> Handler)
    : Connection(Connection), Sequence(Sequence), OnWarp(std::move(Handler)) {}

TWarpWatch::~TWarpWatch() {
  delete Notifier;
  xcb_disconnect(static_cast<xcb_connection_t*>(Connection));
}

void TWarpWatch::Drain() {
  auto* Conn = static_cast<xcb_connection_t*>(Connection);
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
