#pragma once
// A connection of one's own to the X server, and requests of the two X
// extensions the watches use (X Input 2 and RECORD),
// written with their protocol headers and sent through libxcb's generic
// request interface: a handful of requests do not justify client libraries
// of their own (libXi, libXext and libXtst, mapped for nothing else).
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <cstddef>
#include <optional>
#include <sys/uio.h>

struct TXcbConnection {
  xcb_connection_t* Connection;  // the caller's to disconnect
  xcb_window_t Root;             // of the display's default screen
};

// Null when the server refuses the connection.
inline std::optional<TXcbConnection> ConnectToDisplay() {
  int ScreenNumber = 0;
  xcb_connection_t* Connection = xcb_connect(nullptr, &ScreenNumber);
  if (xcb_connection_has_error(Connection)) {
    xcb_disconnect(Connection);
    return std::nullopt;
  }
  xcb_screen_iterator_t Screen = xcb_setup_roots_iterator(xcb_get_setup(Connection));
  for (int I = 0; I < ScreenNumber && Screen.rem; ++I) xcb_screen_next(&Screen);
  return TXcbConnection{Connection, Screen.data->root};
}

inline xcb_extension_t XInputExtension = {"XInputExtension", 0};
inline xcb_extension_t RecordExtension = {"RECORD", 0};

// Sends Request (Size bytes, padded to four) of Extension, whose minor
// opcode is its second byte; libxcb fills in the major opcode and the
// length. Returns the sequence number for the reply, if any.
inline unsigned SendExtensionRequest(xcb_connection_t* Connection, xcb_extension_t& Extension,
                                     void* Request, size_t Size, bool HasReply, int Flags = 0) {
  char Pad[4] = {};
  iovec Parts[4];
  Parts[2] = {Request, Size};
  Parts[3] = {Pad, (4 - Size % 4) % 4};
  const xcb_protocol_request_t Info = {2, &Extension, static_cast<const uint8_t*>(Request)[1],
                                       static_cast<uint8_t>(!HasReply)};
  // The two parts before the request are libxcb's own.
  return xcb_send_request(Connection, Flags, Parts + 2, &Info);
}
