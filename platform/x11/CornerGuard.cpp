/*
 * Keeps an invisible window of its own above other programs' input-only windows wherever those
 * cover the hot spot, and unmaps it when none does. SetHotSpot moves the window and scans at once.
 * Afterwards the notifier on a private X connection runs Drain, which either raises the window
 * again or queues a fresh Rescan. Rescan alone decides whether the window is mapped, and records
 * the windows found in Covering, which Drain uses to tell the restackings that matter.
 */
#include "platform/x11/CornerGuard.h"

#include "platform/ScreenScale.h"
#include "platform/x11/XcbExtension.h"

#include <QSocketNotifier>
#include <QTimer>
#include <xcb/xcb.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

// xcb allocates replies with malloc, so they are released with free rather than delete.
template <typename T>
using TReply = std::unique_ptr<T, void (*)(void*)>;

xcb_connection_t* Xcb(void* Connection) { return static_cast<xcb_connection_t*>(Connection); }

// The device pixels that make up the logical pixel P: more than one where
// Qt scales the screen.
QRect DevicePixels(QPoint P) {
  for (const TScreenScale& S : CurrentScreenScales()) {
    if (!S.Logical.contains(P)) continue;
    // Only the offset within the screen is scaled, not the screen's origin. With an origin of 1920
    // and a ratio of 1.5, the logical 1923 gives 1920 + floor(4.5) = 1924, and a side of 2.
    const int X = S.Logical.x() + static_cast<int>(std::floor((P.x() - S.Logical.x()) * S.Ratio));
    const int Y = S.Logical.y() + static_cast<int>(std::floor((P.y() - S.Logical.y()) * S.Ratio));
    const int Side = std::max(1, static_cast<int>(std::ceil(S.Ratio)));
    return {X, Y, Side, Side};
  }
  // A point on no screen is taken as it is, one pixel in size.
  return {P, QSize(1, 1)};
}

}  // namespace

std::unique_ptr<TCornerGuard> TCornerGuard::Create() {
  const std::optional<TXcbConnection> Own = ConnectToDisplay();
  if (!Own) return nullptr;
  return std::unique_ptr<TCornerGuard>(new TCornerGuard(Own->Connection, Own->Root));
}

// The window starts unmapped in the root's corner; nothing shows or catches input until Rescan
// maps it.
TCornerGuard::TCornerGuard(void* Conn, uint32_t Root) : Connection(Conn), Root(Root) {
  xcb_connection_t* C = Xcb(Connection);
  // Windows mapped, unmapped and restacked anywhere on the screen.
  const uint32_t Mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(C, Root, XCB_CW_EVENT_MASK, &Mask);
  Window = xcb_generate_id(C);
  // Override-redirect: no window manager frames, moves or stacks it. No
  // events selected: a click on it reaches nobody, as on the window below.
  const uint32_t Override = 1;
  xcb_create_window(C, XCB_COPY_FROM_PARENT, Window, Root, 0, 0, 1, 1, 0,
                    XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT,
                    &Override);
  static const char Name[] = "murel corner";
  // The length leaves out the terminating zero: 12 bytes of 13.
  xcb_change_property(C, XCB_PROP_MODE_REPLACE, Window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                      sizeof Name - 1, Name);
  xcb_flush(C);
  Notifier = new QSocketNotifier(xcb_get_file_descriptor(C), QSocketNotifier::Read, this);
  connect(Notifier, &QSocketNotifier::activated, this, &TCornerGuard::Drain);
}

TCornerGuard::~TCornerGuard() {
  // The notifier watches the descriptor that disconnecting closes, so it goes first. The server
  // destroys the window along with the connection.
  delete Notifier;
  xcb_disconnect(Xcb(Connection));
}

void TCornerGuard::SetHotSpot(std::optional<QPoint> Logical) {
  std::optional<QRect> NewSpot;
  if (Logical) NewSpot = DevicePixels(*Logical);
  // Compared in device pixels, so a change of scale alone still moves the window, while an
  // unchanged spot costs no round trip.
  if (NewSpot == Spot) return;
  Spot = NewSpot;
  if (Spot) {
    const uint32_t Values[] = {static_cast<uint32_t>(Spot->x()), static_cast<uint32_t>(Spot->y()),
                               static_cast<uint32_t>(Spot->width()),
                               static_cast<uint32_t>(Spot->height())};
    xcb_configure_window(Xcb(Connection), Window,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                             XCB_CONFIG_WINDOW_HEIGHT,
                         Values);
  }
  // Comes after the move, so the window is never mapped at its old place. Without a spot the scan
  // finds nothing and unmaps it.
  Rescan();
}

void TCornerGuard::QueueRescan() {
  if (RescanQueued) return;
  RescanQueued = true;
  // A burst of window changes is looked at once.
  QTimer::singleShot(0, this, [this] {
    RescanQueued = false;
    Rescan();
  });
}

// Failed replies count as no window: if the tree cannot be read, Covering stays empty and the
// guard is unmapped.
void TCornerGuard::Rescan() {
  xcb_connection_t* C = Xcb(Connection);
  Covering.clear();
  if (Spot) {
    TReply<xcb_query_tree_reply_t> Tree(xcb_query_tree_reply(C, xcb_query_tree(C, Root), nullptr),
                                        free);
    if (Tree) {
      const xcb_window_t* Children = xcb_query_tree_children(Tree.get());
      const int Count = xcb_query_tree_children_length(Tree.get());
      // All requests first, then the replies: one round trip, not one per window.
      std::vector<xcb_get_window_attributes_cookie_t> Attributes;
      std::vector<xcb_get_geometry_cookie_t> Geometries;
      for (int I = 0; I < Count; ++I) {
        Attributes.push_back(xcb_get_window_attributes(C, Children[I]));
        Geometries.push_back(xcb_get_geometry(C, Children[I]));
      }
      for (int I = 0; I < Count; ++I) {
        TReply<xcb_get_window_attributes_reply_t> A(
            xcb_get_window_attributes_reply(C, Attributes[I], nullptr), free);
        // Both replies are fetched before any window is skipped, so none is left waiting in xcb. A
        // window destroyed since the tree was read gives null.
        TReply<xcb_get_geometry_reply_t> G(xcb_get_geometry_reply(C, Geometries[I], nullptr), free);
        // Our own window is input-only too; counted here, it would keep itself mapped for good.
        if (Children[I] == Window || !A || !G) continue;
        if (A->_class != XCB_WINDOW_CLASS_INPUT_ONLY || A->map_state != XCB_MAP_STATE_VIEWABLE)
          continue;
        // The children of the root have their geometry in root coordinates, the same as Spot.
        if (QRect(G->x, G->y, G->width, G->height).intersects(*Spot))
          Covering.push_back(Children[I]);
      }
    }
  }
  const bool Hold = !Covering.empty();
  // Mapping and unmapping come back as events and cause one more scan. That scan finds Mapped
  // already right, so the round ends there.
  if (Hold && !Mapped) {
    xcb_map_window(C, Window);
  } else if (!Hold && Mapped) {
    xcb_unmap_window(C, Window);
  }
  Mapped = Hold;
  // Also when already mapped, since a window that has just appeared may lie above ours.
  if (Hold) Raise();
  xcb_flush(C);
}

void TCornerGuard::Raise() {
  const uint32_t Above = XCB_STACK_MODE_ABOVE;
  xcb_configure_window(Xcb(Connection), Window, XCB_CONFIG_WINDOW_STACK_MODE, &Above);
  xcb_flush(Xcb(Connection));
}

void TCornerGuard::Drain() {
  xcb_connection_t* C = Xcb(Connection);
  bool Raised = false;
  bool Changed = false;
  // One read of the socket can bring in several events, and the notifier does not fire again for
  // those xcb already holds, so the queue is emptied.
  while (xcb_generic_event_t* Event = xcb_poll_for_event(C)) {
    // The high bit only marks events sent by another client.
    switch (Event->response_type & 0x7F) {
      case XCB_CONFIGURE_NOTIFY: {
        // The window manager raises its edge windows whenever it restacks.
        const auto* E = reinterpret_cast<xcb_configure_notify_event_t*>(Event);
        // Our own raise is reported here too, but our window is never in Covering, so raising
        // cannot feed itself.
        if (std::find(Covering.begin(), Covering.end(), E->window) != Covering.end()) Raised = true;
        break;
      }
      case XCB_MAP_NOTIFY:
      case XCB_UNMAP_NOTIFY:
      case XCB_DESTROY_NOTIFY:
        Changed = true;
        break;
      default:
        break;
    }
    free(Event);
  }
  if (xcb_connection_has_error(C)) {
    Notifier->setEnabled(false);
    return;
  }
  // A rescan raises the window itself when needed, so it takes the place of a plain raise.
  if (Changed)
    QueueRescan();
  else if (Raised && Mapped)
    Raise();
}
