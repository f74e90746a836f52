/*
 * Keeps an input-only window above other clients' input-only windows where those cover the hot
 * spot. A new spot is scanned at once; after that the first listener callback only sets flags, and
 * the second turns them into a queued rescan or a plain raise. Each rescan rebuilds the list of
 * covering windows, which decides both whether our window is mapped and which restacks are
 * answered with a raise.
 */
#include "platform/x11/CornerGuard.h"

#include "platform/ScreenScale.h"
#include "platform/x11/X11Connection.h"

#include <QTimer>
#include <xcb/xcb.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <utility>

namespace {

// The device pixels that make up the logical pixel P: more than one where
// Qt scales the screen.
QRect DevicePixels(QPoint P) {
  // The screen's origin is taken as the same in both units; only the offset from it is scaled. At
  // ratio 1.25 on a screen at 0,0, logical 1535,863 gives 1918.75 and 1078.75, floored to
  // 1918,1078; the side rounds up to 2, so the square reaches pixel 1919,1079.
  for (const TScreenScale& S : CurrentScreenScales()) {
    if (!S.Logical.contains(P)) continue;
    const int X = S.Logical.x() + static_cast<int>(std::floor((P.x() - S.Logical.x()) * S.Ratio));
    const int Y = S.Logical.y() + static_cast<int>(std::floor((P.y() - S.Logical.y()) * S.Ratio));
    const int Side = std::max(1, static_cast<int>(std::ceil(S.Ratio)));
    return {X, Y, Side, Side};
  }
  return {P, QSize(1, 1)};
}

}  // namespace

TCornerGuard::TCornerGuard(TX11Connection& Connection) : Connection(Connection) {
  xcb_connection_t* C = Connection.Get();
  // Windows mapped, unmapped and restacked anywhere on the screen.
  const uint32_t Mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  // A client has one core event mask per window, so this replaces whatever the connection had
  // selected on the root.
  xcb_change_window_attributes(C, Connection.Root(), XCB_CW_EVENT_MASK, &Mask);
  Window = xcb_generate_id(C);
  // Override-redirect: no window manager frames, moves or stacks it. No
  // events selected: a click on it reaches nobody, as on the window below.
  const uint32_t Override = 1;
  xcb_create_window(C, XCB_COPY_FROM_PARENT, Window, Connection.Root(), 0, 0, 1, 1, 0,
                    XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT,
                    &Override);
  static const char Name[] = "murel corner";
  xcb_change_property(C, XCB_PROP_MODE_REPLACE, Window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                      sizeof Name - 1, Name);
  xcb_flush(C);
  Listener = Connection.Listen(
      [this](const xcb_generic_event_t& Event) {
        switch (Event.response_type & 0x7F) {
          case XCB_CONFIGURE_NOTIFY: {
            // The window manager raises its edge windows whenever it restacks.
            const auto& E = reinterpret_cast<const xcb_configure_notify_event_t&>(Event);
            // Our own raise is reported here too, but Rescan keeps our window out of Covering, so
            // it sets off no further raise.
            if (std::find(Covering.begin(), Covering.end(), E.window) != Covering.end())
              Raised = true;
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
      },
      [this] {
        // A rescan raises the window itself if it holds the corner, so Changed goes first and
        // Raised is dropped with it.
        if (std::exchange(Changed, false))
          QueueRescan();
        else if (std::exchange(Raised, false) && Mapped)
          Raise();
        Raised = false;
      });
}

TCornerGuard::~TCornerGuard() {
  Connection.Unlisten(Listener);
  xcb_connection_t* C = Connection.Get();
  const uint32_t None = 0;
  xcb_change_window_attributes(C, Connection.Root(), XCB_CW_EVENT_MASK, &None);
  xcb_destroy_window(C, Window);
  xcb_flush(C);
}

void TCornerGuard::SetHotSpot(std::optional<QPoint> Logical) {
  std::optional<QRect> NewSpot;
  if (Logical) NewSpot = DevicePixels(*Logical);
  if (NewSpot == Spot) return;
  Spot = NewSpot;
  if (Spot) {
    const uint32_t Values[] = {static_cast<uint32_t>(Spot->x()), static_cast<uint32_t>(Spot->y()),
                               static_cast<uint32_t>(Spot->width()),
                               static_cast<uint32_t>(Spot->height())};
    xcb_configure_window(Connection.Get(), Window,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                             XCB_CONFIG_WINDOW_HEIGHT,
                         Values);
  }
  // Run now, not queued, so that Holding() is up to date on return; without a spot this unmaps the
  // window.
  Rescan();
}

// The timer is tied to the guard, so a pending call is dropped if the guard goes first.
void TCornerGuard::QueueRescan() {
  if (RescanQueued) return;
  RescanQueued = true;
  // A burst of window changes is looked at once.
  QTimer::singleShot(0, this, [this] {
    RescanQueued = false;
    Rescan();
  });
}

void TCornerGuard::Rescan() {
  xcb_connection_t* C = Connection.Get();
  // Emptied first: with no spot, or when the tree cannot be read, nothing counts as covering and
  // the window is unmapped.
  Covering.clear();
  if (Spot) {
    const auto Tree = Connection.Ask(xcb_query_tree_reply, xcb_query_tree(C, Connection.Root()));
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
        const auto A = Connection.Ask(xcb_get_window_attributes_reply, Attributes[I]);
        const auto G = Connection.Ask(xcb_get_geometry_reply, Geometries[I]);
        // A window may have gone since the tree was read, which leaves a null reply. Both replies
        // are fetched before any skip, so that none stays queued in xcb.
        if (Children[I] == Window || !A || !G) continue;
        if (A->_class != XCB_WINDOW_CLASS_INPUT_ONLY || A->map_state != XCB_MAP_STATE_VIEWABLE)
          continue;
        if (QRect(G->x, G->y, G->width, G->height).intersects(*Spot))
          Covering.push_back(Children[I]);
      }
    }
  }
  const bool Hold = !Covering.empty();
  if (Hold && !Mapped) {
    xcb_map_window(C, Window);
  } else if (!Hold && Mapped) {
    xcb_unmap_window(C, Window);
  }
  Mapped = Hold;
  // Needed even when already mapped, as a newly found window may lie above ours.
  if (Hold) Raise();
  xcb_flush(C);
}

void TCornerGuard::Raise() {
  const uint32_t Above = XCB_STACK_MODE_ABOVE;
  xcb_configure_window(Connection.Get(), Window, XCB_CONFIG_WINDOW_STACK_MODE, &Above);
  xcb_flush(Connection.Get());
}
