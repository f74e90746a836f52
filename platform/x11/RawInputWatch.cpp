/*
 * Turns raw input anywhere on the display into a bare wake-up call. Create opens a private
 * connection, announces the X Input version, selects the events on the root window and hands the
 * connection to the object, which closes it in its destructor. A socket notifier then runs Drain
 * from the Qt event loop. Drain throws the events away unread, so the callback learns that
 * something happened, not what.
 */
#include "platform/x11/RawInputWatch.h"

#include "platform/x11/XcbExtension.h"

#include <QSocketNotifier>
#include <X11/extensions/XI2.h>
#include <X11/extensions/XI2proto.h>

#include <cstdlib>
#include <cstring>

namespace {
// Announces the client's X Input version, which the server requires before
// any other X Input 2 request; false without X Input 2.
bool AnnounceVersion(xcb_connection_t* Connection) {
  const xcb_query_extension_reply_t* Extension =
      xcb_get_extension_data(Connection, &XInputExtension);
  if (!Extension || !Extension->present) return false;
  xXIQueryVersionReq Request = {};
  Request.ReqType = X_XIQueryVersion;
  Request.major_version = 2;
  Request.minor_version = 0;
  const unsigned Sequence =
      SendExtensionRequest(Connection, XInputExtension, &Request, sizeof Request, true);
  auto* Reply =
      static_cast<xXIQueryVersionReply*>(xcb_wait_for_reply(Connection, Sequence, nullptr));
  const bool Ok = Reply && Reply->major_version >= 2;
  free(Reply);
  return Ok;
}
}  // namespace

std::unique_ptr<TRawInputWatch> TRawInputWatch::Create(std::function<void()> OnInput) {
  const std::optional<TXcbConnection> Own = ConnectToDisplay();
  if (!Own) return nullptr;
  xcb_connection_t* Connection = Own->Connection;
  if (!AnnounceVersion(Connection)) {
    xcb_disconnect(Connection);
    return nullptr;
  }

  // The mask of raw events, one word long (they are numbered below 32).
  struct {
    // Goes to the server as raw bytes, so the members must follow each other without padding: 12 +
    // 4 + 4 bytes.
    xXISelectEventsReq Header;
    xXIEventMask Mask;
    uint32_t Bits;
  } Request = {};
  static_assert(XI_RawMotion < 32 && XI_RawKeyPress < 32 && XI_RawButtonRelease < 32);
  Request.Header.ReqType = X_XISelectEvents;
  Request.Header.win = Own->Root;
  Request.Header.num_masks = 1;
  Request.Mask.deviceid = XIAllMasterDevices;
  Request.Mask.mask_len = 1;
  // The protocol counts mask bits byte by byte, so they are set through a byte pointer, whatever
  // the machine's byte order. XI_RawMotion is 17: byte 2, bit 1.
  for (int Event :
       {XI_RawMotion, XI_RawKeyPress, XI_RawKeyRelease, XI_RawButtonPress, XI_RawButtonRelease})
    reinterpret_cast<unsigned char*>(&Request.Bits)[Event >> 3] |= 1 << (Event & 7);
  SendExtensionRequest(Connection, XInputExtension, &Request, sizeof Request, false);
  xcb_flush(Connection);
  return std::unique_ptr<TRawInputWatch>(new TRawInputWatch(Connection, std::move(OnInput)));
}

TRawInputWatch::TRawInputWatch(void* Connection, std::function<void()> Handler)
    : Connection(Connection), OnInput(std::move(Handler)) {
  Notifier =
      new QSocketNotifier(xcb_get_file_descriptor(static_cast<xcb_connection_t*>(Connection)),
                          QSocketNotifier::Read, this);
  connect(Notifier, &QSocketNotifier::activated, this, &TRawInputWatch::Drain);
}

TRawInputWatch::~TRawInputWatch() {
  // Goes before the disconnect closes the descriptor it watches; left to QObject's child cleanup,
  // it would outlive it.
  delete Notifier;
  xcb_disconnect(static_cast<xcb_connection_t*>(Connection));
}

void TRawInputWatch::Drain() {
  auto* Conn = static_cast<xcb_connection_t*>(Connection);
  bool Any = false;
  // Empties the queue: events libxcb has already read no longer make the socket readable, so
  // leftovers would raise no new activation.
  while (xcb_generic_event_t* Event = xcb_poll_for_event(Conn)) {
    free(Event);
    Any = true;
  }
  // A connection the server has closed stays readable for ever.
  if (xcb_connection_has_error(Conn)) Notifier->setEnabled(false);
  // One call however many events came: the caller only needs to wake.
  if (Any && OnInput) OnInput();
}
