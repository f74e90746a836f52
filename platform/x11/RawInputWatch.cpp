/*
 * Wakes a callback when raw input arrives anywhere on the display. Create checks for the extension
 * and announces the version, then builds the watch, whose constructor registers the listener, and
 * only then selects the events. The listener's first callback notes that something came, and its
 * second passes that on.
 */
#include "platform/x11/RawInputWatch.h"

#include "platform/x11/X11Connection.h"

#include <xcb/xinput.h>

#include <utility>

namespace {
// The server requires the client's X Input version before any other X
// Input 2 request; false without X Input 2.
bool AnnounceVersion(TX11Connection& Connection) {
  const auto Reply = Connection.Ask(xcb_input_xi_query_version_reply,
                                    xcb_input_xi_query_version(Connection.Get(), 2, 0));
  return Reply && Reply->major_version >= 2;
}
}  // namespace

std::unique_ptr<TRawInputWatch> TRawInputWatch::Create(TX11Connection& Connection,
                                                       std::function<void()> OnInput) {
  const xcb_query_extension_reply_t* Extension =
      xcb_get_extension_data(Connection.Get(), &xcb_input_id);
  Connection.Waited();
  // The order matters: the version request may be sent only once the extension is known to be
  // present.
  if (!Extension || !Extension->present || !AnnounceVersion(Connection)) return nullptr;
  std::unique_ptr<TRawInputWatch> Watch(
      new TRawInputWatch(Connection, Extension->major_opcode, std::move(OnInput)));
  Watch->Select(true);
  return Watch;
}

TRawInputWatch::TRawInputWatch(TX11Connection& Connection, uint8_t Opcode,
                               std::function<void()> Handler)
    : Connection(Connection), Opcode(Opcode), OnInput(std::move(Handler)) {
  Listener = Connection.Listen(
      [this](const xcb_generic_event_t& Event) {
        // Extension events share one generic type, so the opcode tells X Input's from others;
        // which X Input event it is makes no difference.
        if ((Event.response_type & 0x7F) == XCB_GE_GENERIC &&
            reinterpret_cast<const xcb_ge_generic_event_t&>(Event).extension == this->Opcode)
          Came = true;
      },
      [this] {
        // One call however many events came: the caller only needs to wake.
        if (std::exchange(Came, false) && OnInput) OnInput();
      });
}

TRawInputWatch::~TRawInputWatch() {
  Connection.Unlisten(Listener);
  // The connection stays: the server stops sending them.
  Select(false);
}

void TRawInputWatch::Select(bool On) {
  // The request expects the mask words directly after the header, whose 1 counts the 32-bit words
  // that follow. Bits left at 0 deselects everything, which is how the destructor ends the flow.
  struct {
    xcb_input_event_mask_t Head;
    uint32_t Bits;
  } Mask = {{XCB_INPUT_DEVICE_ALL_MASTER, 1}, 0};
  if (On)
    Mask.Bits = XCB_INPUT_XI_EVENT_MASK_RAW_MOTION | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS |
                XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS |
                XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE;
  xcb_input_xi_select_events(Connection.Get(), Connection.Root(), 1, &Mask.Head);
  xcb_flush(Connection.Get());
}
