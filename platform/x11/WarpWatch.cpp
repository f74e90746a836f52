#include "platform/x11/WarpWatch.h"

#include "platform/x11/X11Connection.h"

#include <QSocketNotifier>
#include <xcb/record.h>
#include <xcb/xcbext.h>
#include <xcb/xinput.h>

#include <cstdlib>

namespace {

xcb_connection_t* Xcb(void* Connection) { return static_cast<xcb_connection_t*>(Connection); }

// The category of a recorded request of a client (the others: the start
// and end of the recording).
constexpr uint8_t FromClient = 1;

// Creates the recording context; 0 when the server refuses it (a server
// may restrict RECORD).
uint32_t CreateContext(TX11Connection& Control) {
  xcb_connection_t* C = Control.Get();
  const xcb_query_extension_reply_t* Record = xcb_get_extension_data(C, &xcb_record_id);
  const xcb_query_extension_reply_t* XInput = xcb_get_extension_data(C, &xcb_input_id);
  Control.Waited();
  if (!Record || !Record->present) return 0;
  // Warps, and grabs, which move the pointer into the window they confine
  // it to.
  xcb_record_range_t Ranges[2] = {};
  Ranges[0].core_requests = {XCB_WARP_POINTER, XCB_WARP_POINTER};
  Ranges[1].core_requests = {XCB_GRAB_POINTER, XCB_GRAB_POINTER};
  if (XInput && XInput->present) {
    Ranges[0].ext_requests.major = {XInput->major_opcode, XInput->major_opcode};
    Ranges[0].ext_requests.minor = {XCB_INPUT_XI_WARP_POINTER, XCB_INPUT_XI_WARP_POINTER};
  }
  const xcb_record_client_spec_t AllClients = XCB_RECORD_CS_ALL_CLIENTS;
  const uint32_t Context = xcb_generate_id(C);
  const xcb_void_cookie_t Cookie =
      xcb_record_create_context_checked(C, Context, 0, 1, 2, &AllClients, Ranges);
  xcb_generic_error_t* Refused = xcb_request_check(C, Cookie);
  Control.Waited();
  if (Refused) {
    free(Refused);
    return 0;
  }
  return Context;
}

}  // namespace

std::unique_ptr<TWarpWatch> TWarpWatch::Create(TX11Connection& Control,
                                               std::function<void()> OnWarp) {
  const uint32_t Context = CreateContext(Control);
  if (!Context) return nullptr;
  xcb_connection_t* Data = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(Data)) {
    xcb_disconnect(Data);
    xcb_record_free_context(Control.Get(), Context);
    xcb_flush(Control.Get());
    return nullptr;
  }
  // Its replies carry the recorded requests for as long as it is enabled.
  const unsigned Sequence = xcb_record_enable_context(Data, Context).sequence;
  xcb_flush(Data);
  std::unique_ptr<TWarpWatch> Watch(
      new TWarpWatch(Control, Context, Data, Sequence, std::move(OnWarp)));
  Watch->Drain();
  return Watch;
}

TWarpWatch::TWarpWatch(TX11Connection& Control, uint32_t Context, void* Data, unsigned Sequence,
                       std::function<void()> Handler)
    : Control(Control),
      Context(Context),
      Data(Data),
      Sequence(Sequence),
      OnWarp(std::move(Handler)) {
  Notifier = new QSocketNotifier(xcb_get_file_descriptor(Xcb(Data)), QSocketNotifier::Read, this);
  connect(Notifier, &QSocketNotifier::activated, this, &TWarpWatch::Notified);
}

TWarpWatch::~TWarpWatch() {
  delete Notifier;
  // Ends the recording too; the context was the backend connection's.
  xcb_record_free_context(Control.Get(), Context);
  xcb_flush(Control.Get());
  xcb_disconnect(Xcb(Data));
}

bool TWarpWatch::Drain() {
  xcb_connection_t* Conn = Xcb(Data);
  bool Warped = false;
  void* Reply = nullptr;
  while (xcb_poll_for_reply(Conn, Sequence, &Reply, nullptr) && Reply) {
    if (static_cast<xcb_record_enable_context_reply_t*>(Reply)->category == FromClient)
      Warped = true;
    free(Reply);
    Reply = nullptr;
  }
  // Nothing else comes on this connection but errors, which are dropped.
  while (xcb_generic_event_t* Event = xcb_poll_for_event(Conn)) free(Event);
  if (xcb_connection_has_error(Conn)) Notifier->setEnabled(false);
  return Warped;
}

void TWarpWatch::Notified() {
  // One call however many warps came: the caller only needs to wake.
  if (Drain() && OnWarp) OnWarp();
}
