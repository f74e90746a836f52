/*
 * Holds one connection to the Wayland compositor and turns its events into calls on the layer
 * surfaces registered with it. libwayland calls the static functions of TWaylandListeners, which
 * hand over to the connection; it finds the surface with Ours, keeps it in Over or KeyFocus,
 * passes the event on and then calls the input listeners. The constructor binds the globals in two
 * blocking roundtrips, and from then on a socket notifier drives Read. Surfaces are raw pointers
 * that are not deleted here, so they have to be taken out with RemoveSurface before they die. Once
 * the connection is lost, Read and Flush do nothing.
 */
#include "platform/wayland/WaylandConnection.h"
#include "platform/wayland/WaylandRead.h"

#include "platform/wayland/KWinCorners.h"
#include "platform/wayland/LayerShellProtocol.h"
#include "platform/wayland/LayerSurface.h"
#include "support/Log.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFile>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <wayland-cursor.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

// The C callbacks of libwayland, each handing over to the connection.
struct TWaylandListeners {
  // Data is the this pointer given to each add_listener call, so the cast gets back exactly the
  // type that went in.
  static TWaylandConnection* Of(void* Data) { return static_cast<TWaylandConnection*>(Data); }

  static void Global(void* Data, wl_registry* Registry, uint32_t Name, const char* Interface,
                     uint32_t Version) {
    Of(Data)->BindGlobal(Registry, Name, Interface, Version);
  }
  static void GlobalRemove(void* Data, wl_registry*, uint32_t Name) {
    Of(Data)->RemoveGlobal(Name);
  }
  // libwayland picks the function by the event's number, so the entries must stand in the
  // protocol's order.
  static constexpr wl_registry_listener Registry{Global, GlobalRemove};

  static void Capabilities(void* Data, wl_seat*, uint32_t Caps) {
    Of(Data)->SeatCapabilities(Caps);
  }
  // Has to exist though it does nothing: libwayland aborts when an event arrives whose entry is
  // null.
  static void SeatName(void*, wl_seat*, const char*) {}
  static constexpr wl_seat_listener Seat{Capabilities, SeatName};

  // The keymap, and the keys while a menu of ours has the keyboard.
  static void Keymap(void* Data, wl_keyboard*, uint32_t Format, int32_t Fd, uint32_t Size) {
    Of(Data)->KeymapArrived(Format, Fd, Size);
  }
  // The array of keys already held is ignored: a key pressed before the focus came gives no press
  // here, though its release is still passed on.
  static void KeyEnter(void* Data, wl_keyboard*, uint32_t, wl_surface* Surface, wl_array*) {
    Of(Data)->KeyboardEnter(Surface);
  }
  static void KeyLeave(void* Data, wl_keyboard*, uint32_t, wl_surface*) {
    Of(Data)->KeyboardLeave();
  }
  static void Key(void* Data, wl_keyboard*, uint32_t, uint32_t, uint32_t Key, uint32_t State) {
    Of(Data)->KeyEvent(Key, State == WL_KEYBOARD_KEY_STATE_PRESSED);
  }
  static void Modifiers(void* Data, wl_keyboard*, uint32_t, uint32_t Depressed, uint32_t Latched,
                        uint32_t Locked, uint32_t Group) {
    Of(Data)->KeyModifiers(Depressed, Latched, Locked, Group);
  }
  // The compositor leaves repeating to the client, and the rate is dropped here, so a held key
  // arrives as a single press.
  static void RepeatInfo(void*, wl_keyboard*, int32_t, int32_t) {}
  static constexpr wl_keyboard_listener Keyboard{Keymap, KeyEnter,  KeyLeave,
                                                 Key,    Modifiers, RepeatInfo};

  static void OutputGeometry(void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t,
                             const char*, const char*, int32_t) {}
  static void OutputMode(void*, wl_output*, uint32_t, int32_t, int32_t, int32_t) {}
  static void OutputDone(void*, wl_output*) {}
  // Takes effect at once, without waiting for OutputDone. The floor of 1 matters because SetCursor
  // divides by this value.
  static void OutputScale(void* Data, wl_output*, int32_t Factor) {
    Of(Data)->FOutputScale = std::max(1, Factor);
  }
  static void OutputText(void*, wl_output*, const char*) {}
  static constexpr wl_output_listener Output{OutputGeometry, OutputMode, OutputDone,
                                             OutputScale,    OutputText, OutputText};

  // wl_fixed_t counts in 1/256 of a pixel: 2688 becomes 10.5.
  static QPointF Pos(wl_fixed_t X, wl_fixed_t Y) {
    return {wl_fixed_to_double(X), wl_fixed_to_double(Y)};
  }
  static void Enter(void* Data, wl_pointer*, uint32_t Serial, wl_surface* Surface, wl_fixed_t X,
                    wl_fixed_t Y) {
    Of(Data)->PointerEnter(Serial, Surface, Pos(X, Y));
  }
  static void Leave(void* Data, wl_pointer*, uint32_t, wl_surface* Surface) {
    Of(Data)->PointerLeave(Surface);
  }
  static void Motion(void* Data, wl_pointer*, uint32_t, wl_fixed_t X, wl_fixed_t Y) {
    Of(Data)->PointerMotion(Pos(X, Y));
  }
  static void Button(void* Data, wl_pointer*, uint32_t, uint32_t, uint32_t Button, uint32_t State) {
    Of(Data)->PointerButton(Button, State == WL_POINTER_BUTTON_STATE_PRESSED);
  }
  // Only gathers: the wheel event is made in PointerFrame, once everything belonging to the same
  // movement has arrived.
  static void Axis(void* Data, wl_pointer*, uint32_t, uint32_t Axis, wl_fixed_t Value) {
    Of(Data)->PointerAxis(Axis, wl_fixed_to_double(Value));
  }
  static void Frame(void* Data, wl_pointer*) { Of(Data)->PointerFrame(); }
  static void AxisSource(void*, wl_pointer*, uint32_t) {}
  static void AxisStop(void*, wl_pointer*, uint32_t, uint32_t) {}
  static void AxisDiscrete(void* Data, wl_pointer*, uint32_t Axis, int32_t Steps) {
    Of(Data)->PointerAxisDiscrete(Axis, Steps);
  }
  // Filled in by name, because the listener grows with libwayland
  // (relative direction in 1.23) while the seat is bound at version 5,
  // which sends none of the newer events: those left out stay null.
  static constexpr wl_pointer_listener Pointer = [] {
    wl_pointer_listener L{};
    L.enter = Enter;
    L.leave = Leave;
    L.motion = Motion;
    L.button = Button;
    L.axis = Axis;
    L.frame = Frame;
    L.axis_source = AxisSource;
    L.axis_stop = AxisStop;
    L.axis_discrete = AxisDiscrete;
    return L;
  }();
};

namespace {
// The Qt key of a keysym, for the keys a menu answers: moving, choosing,
// closing, and the letters of its accelerators.
int QtKeyOf(xkb_keysym_t Sym, const QString& Text) {
  switch (Sym) {
    case XKB_KEY_Escape:
      return Qt::Key_Escape;
    case XKB_KEY_Return:
      return Qt::Key_Return;
    case XKB_KEY_KP_Enter:
      return Qt::Key_Enter;
    case XKB_KEY_space:
      return Qt::Key_Space;
    case XKB_KEY_Tab:
      return Qt::Key_Tab;
    case XKB_KEY_ISO_Left_Tab:
      return Qt::Key_Backtab;
    case XKB_KEY_Up:
    case XKB_KEY_KP_Up:
      return Qt::Key_Up;
    case XKB_KEY_Down:
    case XKB_KEY_KP_Down:
      return Qt::Key_Down;
    case XKB_KEY_Left:
    case XKB_KEY_KP_Left:
      return Qt::Key_Left;
    case XKB_KEY_Right:
    case XKB_KEY_KP_Right:
      return Qt::Key_Right;
    case XKB_KEY_Home:
      return Qt::Key_Home;
    case XKB_KEY_End:
      return Qt::Key_End;
    default:
      break;
  }
  // Qt's codes for Latin letters are those of the capitals, so "a" gives 0x41, Qt::Key_A. With
  // Ctrl held xkb yields a control character instead, which isn't printable and ends as
  // Key_unknown.
  if (Text.size() == 1 && Text.at(0).isPrint()) return Text.at(0).toUpper().unicode();
  return Qt::Key_unknown;
}

// The pointer has the version its seat was bound at. Release tells the compositor as well, while
// destroy only drops the client's side, which is all an older seat allows.
void ReleasePointer(wl_pointer* Pointer) {
  // Release came with version 3 of the seat.
  if (wl_proxy_get_version(reinterpret_cast<wl_proxy*>(Pointer)) >=
      WL_POINTER_RELEASE_SINCE_VERSION)
    wl_pointer_release(Pointer);
  else
    wl_pointer_destroy(Pointer);
}
void ReleaseKeyboard(wl_keyboard* Keyboard) {
  if (wl_proxy_get_version(reinterpret_cast<wl_proxy*>(Keyboard)) >=
      WL_KEYBOARD_RELEASE_SINCE_VERSION)
    wl_keyboard_release(Keyboard);
  else
    wl_keyboard_destroy(Keyboard);
}
}  // namespace

std::unique_ptr<TWaylandConnection> TWaylandConnection::Connect() {
  // Null means the name in WAYLAND_DISPLAY. On failure errno holds the reason and is read straight
  // away, before another call can change it.
  wl_display* Display = wl_display_connect(nullptr);
  if (!Display) {
    qCWarning(lcInput) << "cannot reach the Wayland compositor:" << std::strerror(errno);
    return nullptr;
  }
  // The constructor is private, which std::make_unique could not reach.
  return std::unique_ptr<TWaylandConnection>(new TWaylandConnection(Display));
}

TWaylandConnection::TWaylandConnection(wl_display* Display) : Display(Display) {
  Registry = wl_display_get_registry(Display);
  wl_registry_add_listener(Registry, &TWaylandListeners::Registry, this);
  // The globals, then what binding them announced (the seat's pointer, the
  // output's scale).
  wl_display_roundtrip(Display);
  // The bind requests go out only while the first roundtrip is handled, so the answers to them
  // need this second one.
  wl_display_roundtrip(Display);
  // The cursor's images live in shared memory, so without wl_shm there is no cursor surface and
  // SetCursor returns at once.
  if (FShm && FCompositor) {
    CursorSurface = wl_compositor_create_surface(FCompositor);
  }
  if (FIsKWin) ReadKWinCorners();
  // Made after the roundtrips, which read and dispatch the socket themselves. From here on events
  // come through Qt's event loop.
  Notifier = std::make_unique<QSocketNotifier>(wl_display_get_fd(Display), QSocketNotifier::Read);
  connect(Notifier.get(), &QSocketNotifier::activated, this, [this] { Read(); });
  // Handlers run by the last roundtrip may have queued requests, such as the one for the pointer;
  // without this they would sit unsent while the notifier waits for replies.
  Flush();
}

TWaylandConnection::~TWaylandConnection() {
  // Goes first, so that nothing reads from the display while it is being taken down.
  Notifier.reset();
  if (CursorSurface) wl_surface_destroy(CursorSurface);
  if (CursorTheme) wl_cursor_theme_destroy(CursorTheme);
  if (Pointer) ReleasePointer(Pointer);
  if (Keyboard) ReleaseKeyboard(Keyboard);
  if (XkbState) xkb_state_unref(XkbState);
  if (XkbMap) xkb_keymap_unref(XkbMap);
  if (Xkb) xkb_context_unref(Xkb);
  if (Seat) wl_seat_destroy(Seat);
  if (FOutput) wl_output_destroy(FOutput);
  if (LayerShell) zwlr_layer_shell_v1_destroy(LayerShell);
  if (FShm) wl_shm_destroy(FShm);
  if (FCompositor) wl_compositor_destroy(FCompositor);
  wl_registry_destroy(Registry);
  // Sends the queued release and destroy requests before the socket closes. All proxies have to be
  // gone before the disconnect, since they belong to the display.
  wl_display_flush(Display);
  wl_display_disconnect(Display);
}

// Runs for each global announced, at the start and whenever one appears later. Binding above the
// announced version is a protocol error, and binding above Highest would bring events the
// listeners aren't written for: a seat offered at 8 is bound at 5, one offered at 3 stays at 3.
// The first seat and output win.
void TWaylandConnection::BindGlobal(wl_registry* Registry, uint32_t Name, const char* Interface,
                                    uint32_t Version) {
  const auto Bind = [&](const wl_interface* Type, uint32_t Highest) {
    return wl_registry_bind(Registry, Name, Type, std::min(Version, Highest));
  };
  if (!std::strcmp(Interface, wl_compositor_interface.name)) {
    FCompositor = static_cast<wl_compositor*>(Bind(&wl_compositor_interface, 4));
  } else if (!std::strcmp(Interface, wl_shm_interface.name)) {
    FShm = static_cast<wl_shm*>(Bind(&wl_shm_interface, 1));
  } else if (!std::strcmp(Interface, wl_seat_interface.name) && !Seat) {
    // Version 5 for discrete wheel steps, 3 for releasing the pointer.
    Seat = static_cast<wl_seat*>(Bind(&wl_seat_interface, 5));
    wl_seat_add_listener(Seat, &TWaylandListeners::Seat, this);
  } else if (!std::strcmp(Interface, wl_output_interface.name) && !FOutput) {
    // Wayland has no primary output; the first one announced is also the
    // screen Qt calls primary.
    FOutput = static_cast<wl_output*>(Bind(&wl_output_interface, 2));
    OutputName = Name;
    wl_output_add_listener(FOutput, &TWaylandListeners::Output, this);
  } else if (!std::strcmp(Interface, "org_kde_plasma_shell")) {
    // Only KWin offers Plasma's shell.
    FIsKWin = true;
  } else if (!std::strcmp(Interface, zwlr_layer_shell_v1_interface.name)) {
    LayerShell = static_cast<zwlr_layer_shell_v1*>(Bind(&zwlr_layer_shell_v1_interface, 4));
  }
}

void TWaylandConnection::RemoveGlobal(uint32_t Name) {
  // Our output unplugged: its surfaces are closed, and new ones go where
  // the compositor puts them.
  if (!FOutput || Name != OutputName) return;
  // With FOutput null again, BindGlobal takes the next output announced. The scale falls back to 1
  // until that one reports its own.
  wl_output_destroy(FOutput);
  FOutput = nullptr;
  FOutputScale = 1;
}

void TWaylandConnection::WatchKeymap(std::function<void(const QByteArray&)> Listener) {
  // There is room for one listener: a second call replaces the first.
  OnKeymap = std::move(Listener);
  SeatCapabilities(Capabilities);
  Flush();
}

// The descriptor belongs to the receiver, so it is closed on every path, also for a format that
// isn't read. A Size of 0 is skipped, as mmap refuses it and Size - 1 would be negative.
void TWaylandConnection::KeymapArrived(uint32_t Format, int Fd, uint32_t Size) {
  QByteArray Text;
  if (Format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 && Size > 0) {
    void* Mapped = mmap(nullptr, Size, PROT_READ, MAP_PRIVATE, Fd, 0);
    if (Mapped != MAP_FAILED) {
      // The text ends with its terminating zero.
      Text = QByteArray(static_cast<const char*>(Mapped), static_cast<qsizetype>(Size) - 1);
      // QByteArray has made its own copy, so the mapping can go.
      munmap(Mapped, Size);
    }
  }
  close(Fd);
  if (Text.isEmpty()) return;
  // The listener gets the text before it is compiled, so it hears of a keymap even if xkb then
  // rejects it.
  if (OnKeymap) OnKeymap(Text);
  if (!Xkb) Xkb = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  xkb_keymap* Map =
      Xkb ? xkb_keymap_new_from_buffer(Xkb, Text.constData(), Text.size(),
                                       XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS)
          : nullptr;
  // A keymap that doesn't compile leaves the previous map and state in use.
  if (!Map) return;
  if (XkbState) xkb_state_unref(XkbState);
  if (XkbMap) xkb_keymap_unref(XkbMap);
  XkbMap = Map;
  // A new state has no modifiers down; they come with the next KeyModifiers.
  XkbState = xkb_state_new(XkbMap);
}

// Becomes null for a surface that isn't registered, and KeyEvent then drops the keys.
void TWaylandConnection::KeyboardEnter(wl_surface* Surface) { KeyFocus = Ours(Surface); }

void TWaylandConnection::KeyboardLeave() { KeyFocus = nullptr; }

void TWaylandConnection::KeyModifiers(uint32_t Depressed, uint32_t Latched, uint32_t Locked,
                                      uint32_t Group) {
  // The compositor does the modifier bookkeeping and sends the result, so KeyEvent never updates
  // the state itself. Group is the active layout and goes in as the locked one; the two zeros are
  // the depressed and latched layouts.
  if (XkbState) xkb_state_update_mask(XkbState, Depressed, Latched, Locked, 0, 0, Group);
}

void TWaylandConnection::KeyEvent(uint32_t Key, bool Pressed) {
  if (!KeyFocus || !XkbState) return;
  // Wayland counts keys as the kernel does, xkb eight higher.
  const xkb_keycode_t Code = Key + 8;
  // Stays empty for keys without text, such as the arrows; longer text is cut to fit and still
  // ends in a zero.
  char Utf8[16] = {};
  xkb_state_key_get_utf8(XkbState, Code, Utf8, sizeof Utf8);
  const QString Text = QString::fromUtf8(Utf8);
  Qt::KeyboardModifiers Modifiers;
  const auto Active = [this](const char* Name) {
    // The answer is -1 when the keymap has no modifier of that name, which must not count as held.
    return xkb_state_mod_name_is_active(XkbState, Name, XKB_STATE_MODS_EFFECTIVE) > 0;
  };
  if (Active(XKB_MOD_NAME_SHIFT)) Modifiers |= Qt::ShiftModifier;
  if (Active(XKB_MOD_NAME_CTRL)) Modifiers |= Qt::ControlModifier;
  if (Active(XKB_MOD_NAME_ALT)) Modifiers |= Qt::AltModifier;
  KeyFocus->Key(Pressed ? QEvent::KeyPress : QEvent::KeyRelease,
                QtKeyOf(xkb_state_key_get_one_sym(XkbState, Code), Text), Modifiers, Text);
  Notify();
}

void TWaylandConnection::SeatCapabilities(uint32_t NewCapabilities) {
  // The capabilities are the full set, not a change, and are compared with the objects held, so a
  // repeated call creates nothing twice. Before a seat has announced itself the set is 0, which
  // keeps the null Seat from being used below.
  Capabilities = NewCapabilities;
  const bool HasKeyboard = Capabilities & WL_SEAT_CAPABILITY_KEYBOARD;
  if (HasKeyboard && !Keyboard) {
    Keyboard = wl_seat_get_keyboard(Seat);
    wl_keyboard_add_listener(Keyboard, &TWaylandListeners::Keyboard, this);
  } else if (!HasKeyboard && Keyboard) {
    ReleaseKeyboard(Keyboard);
    Keyboard = nullptr;
  }
  const bool HasPointer = Capabilities & WL_SEAT_CAPABILITY_POINTER;
  if (HasPointer && !Pointer) {
    Pointer = wl_seat_get_pointer(Seat);
    wl_pointer_add_listener(Pointer, &TWaylandListeners::Pointer, this);
  } else if (!HasPointer && Pointer) {
    ReleasePointer(Pointer);
    Pointer = nullptr;
    // A pointer that is gone sends no leave and no button release, so its state is cleared here.
    Over = nullptr;
    FLeftDown = false;
  }
}

void TWaylandConnection::Read() {
  if (Lost) return;
  if (!ReadWaylandEvents(Display)) {
    // Final: nothing sets Lost back.
    Lost = true;
    // A closed socket stays readable, so the notifier would otherwise fire without end.
    Notifier->setEnabled(false);
    qCWarning(lcInput) << "the connection to the Wayland compositor was lost:"
                       << std::strerror(wl_display_get_error(Display));
    Over = nullptr;
    return;
  }
  // Sends what the surfaces and listeners queued while they handled the events.
  Flush();
}

void TWaylandConnection::Flush() {
  if (!Lost) wl_display_flush(Display);
}

TLayerSurface* TWaylandConnection::Ours(wl_surface* Surface) const {
  // A surface that isn't mapped has a null Surface(), so a null argument would otherwise match the
  // first of those.
  if (!Surface) return nullptr;
  for (TLayerSurface* S : Surfaces)
    if (S->Surface() == Surface) return S;
  return nullptr;
}

void TWaylandConnection::AddSurface(TLayerSurface* Surface) { Surfaces.push_back(Surface); }

void TWaylandConnection::ReadKWinCorners() {
  // The system's files first, the user's last: the later one wins. Read,
  // never written.
  const QStringList Dirs = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
  // standardLocations puts the user's directory first, hence the walk from the back. Files that
  // don't open are skipped.
  for (auto Dir = Dirs.rbegin(); Dir != Dirs.rend(); ++Dir) {
    QFile File(*Dir + QStringLiteral("/kwinrc"));
    if (File.open(QIODevice::ReadOnly)) KWinConfigs << File.readAll();
  }
  // Taken with release 0, as KWin hasn't answered yet, and not read again when it does.
  FCornerSlack = KWinCornerOf(KWinConfigs, KWinTopLeft, 0).PushbackPixels;
  // Whose defaults apply KWin says in its support information; the corners
  // are told of once it has answered (or failed to).
  auto* Watcher = new QDBusPendingCallWatcher(
      QDBusConnection::sessionBus().asyncCall(QDBusMessage::createMethodCall(
          QStringLiteral("org.kde.KWin"), QStringLiteral("/KWin"), QStringLiteral("org.kde.KWin"),
          QStringLiteral("supportInformation"))),
      this);
  // A failed reply counts as release 0. KWinKnown is set before the corners asked about earlier
  // are gone through, or CornerInUse would only note them down again.
  connect(Watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* W) {
    W->deleteLater();
    const QDBusPendingReply<QString> Reply = *W;
    const int Major = Reply.isValid() ? KWinMajorOf(Reply.value()) : 0;
    KWinActions[0] = KWinCornerOf(KWinConfigs, KWinTopLeft, Major).Actions;
    KWinActions[1] = KWinCornerOf(KWinConfigs, KWinTopRight, Major).Actions;
    KWinKnown = true;
    for (const int Corner : {0, 1})
      if (CornerAsked[Corner]) CornerInUse(Corner == 0);
  });
}

// Index 0 is the top-left corner, 1 the top-right. Asked about the top-left before KWin's reply,
// it sets CornerAsked[0] and returns; the reply calls it again, and the warning is logged if KWin
// has actions there. CornerTold keeps it to one warning per corner.
void TWaylandConnection::CornerInUse(bool TopLeft) {
  const int Corner = TopLeft ? 0 : 1;
  if (!KWinKnown) {
    CornerAsked[Corner] = true;
    return;
  }
  if (CornerTold[Corner] || KWinActions[Corner].isEmpty()) return;
  CornerTold[Corner] = true;
  qCWarning(lcInput).noquote()
      << QStringLiteral(
             "KWin keeps the %1 corner of the screen for %2 as well: held still there, the "
             "pointer opens it over Murel's panel. Screen Edges in System Settings (Workspace "
             "Behavior), or that setting in kwinrc, frees the corner.")
             .arg(TopLeft ? QStringLiteral("top-left") : QStringLiteral("top-right"),
                  KWinActions[Corner].join(QStringLiteral(", ")));
}

// Only compares the pointer and never follows it, so a surface may call this while it is being
// destroyed.
void TWaylandConnection::RemoveSurface(TLayerSurface* Surface) {
  if (KeyFocus == Surface) KeyFocus = nullptr;
  std::erase(Surfaces, Surface);
  SurfaceUnmapped(Surface);
}

void TWaylandConnection::SurfaceUnmapped(TLayerSurface* Surface) {
  // No leave comes for a surface that is gone.
  if (KeyFocus == Surface) KeyFocus = nullptr;
  if (Over != Surface) return;
  Over = nullptr;
  // With Over null PointerButton drops the release, which would leave the button looking held.
  FLeftDown = false;
}

// Serial must be that of the enter event, or the compositor ignores the cursor. The theme is
// loaded on first use, when CursorScale is still 0, and again when the output's scale changes.
void TWaylandConnection::SetCursor(uint32_t Serial) {
  if (!CursorSurface) return;
  const int Scale = FOutputScale;
  if (!CursorTheme || CursorScale != Scale) {
    if (CursorTheme) wl_cursor_theme_destroy(CursorTheme);
    const char* Size = std::getenv("XCURSOR_SIZE");
    // XCURSOR_SIZE=32 at scale 2 loads 64 pixel images; unset or not a positive number, it counts
    // as 24 and loads 48.
    const int Pixels = (Size && std::atoi(Size) > 0 ? std::atoi(Size) : 24) * Scale;
    CursorTheme = wl_cursor_theme_load(std::getenv("XCURSOR_THEME"), Pixels, FShm);
    CursorScale = Scale;
  }
  wl_cursor* Cursor = nullptr;
  // The first name found wins; left_ptr is the traditional X name, for themes without default.
  for (const char* Name : {"default", "left_ptr"})
    if (!Cursor && CursorTheme) Cursor = wl_cursor_theme_get_cursor(CursorTheme, Name);
  if (!Cursor || Cursor->image_count == 0) return;
  // Just the first image is used, so an animated cursor stands still.
  wl_cursor_image* Image = Cursor->images[0];
  // The buffer belongs to the theme and must not be destroyed here.
  wl_surface_attach(CursorSurface, wl_cursor_image_get_buffer(Image), 0, 0);
  wl_surface_set_buffer_scale(CursorSurface, Scale);
  wl_surface_damage(CursorSurface, 0, 0, INT32_MAX, INT32_MAX);
  wl_surface_commit(CursorSurface);
  // The hot spot is wanted in surface units while the image counts in pixels: 8 at scale 2 becomes
  // 4.
  wl_pointer_set_cursor(Pointer, Serial, CursorSurface,
                        static_cast<int32_t>(Image->hotspot_x) / Scale,
                        static_cast<int32_t>(Image->hotspot_y) / Scale);
}

void TWaylandConnection::PointerEnter(uint32_t Serial, wl_surface* Surface, QPointF Pos) {
  Over = Ours(Surface);
  if (!Over) return;
  // Set before the surface handles the event, so that code reading PointerPos() during the call
  // sees the new place.
  OverPos = Pos;
  SetCursor(Serial);
  Over->PointerEnter(Pos);
  Notify();
}

void TWaylandConnection::PointerLeave(wl_surface* Surface) {
  TLayerSurface* Left = Ours(Surface);
  // Cleared before the surface is told, so PointerSurface() is already null inside its handler.
  // Left is null when the surface was unmapped before the event arrived.
  if (Over == Left) Over = nullptr;
  // Buttons held are not reported while the pointer is elsewhere.
  FLeftDown = false;
  if (Left) Left->PointerLeave();
  Notify();
}

void TWaylandConnection::PointerMotion(QPointF Pos) {
  if (!Over) return;
  OverPos = Pos;
  Over->PointerMotion(Pos);
  Notify();
}

void TWaylandConnection::PointerButton(uint32_t Button, bool Pressed) {
  if (!Over) return;
  Qt::MouseButton Which = Qt::NoButton;
  switch (Button) {
    case BTN_LEFT:
      Which = Qt::LeftButton;
      // The left button alone is remembered, for LeftDown().
      FLeftDown = Pressed;
      break;
    case BTN_RIGHT:
      Which = Qt::RightButton;
      break;
    case BTN_MIDDLE:
      Which = Qt::MiddleButton;
      break;
    default:
      // Other buttons, such as the side ones, reach neither the surface nor the listeners.
      return;
  }
  Over->PointerButton(Which, Pressed);
  Notify();
}

// Horizontal scrolling is ignored, here and in PointerAxisDiscrete.
void TWaylandConnection::PointerAxis(uint32_t Axis, double Value) {
  if (Axis != WL_POINTER_AXIS_VERTICAL_SCROLL) return;
  AxisValue += Value;
  HaveAxis = true;
}

void TWaylandConnection::PointerAxisDiscrete(uint32_t Axis, int Steps) {
  if (Axis != WL_POINTER_AXIS_VERTICAL_SCROLL) return;
  AxisSteps += Steps;
  HaveAxis = true;
}

// A notch can come both as a distance and as a step; the steps win, so it isn't counted twice. Two
// notches down give -240, a touchpad distance of 10 gives -80. A distance that rounds to 0, such
// as 0.05, is dropped and not carried over.
void TWaylandConnection::PointerFrame() {
  if (!HaveAxis) return;
  // A wheel's notch is one step of 120; a touchpad's motion is scaled the
  // way Qt scales it. Down the screen is negative.
  const int Delta = AxisSteps ? -120 * AxisSteps : static_cast<int>(std::lround(-AxisValue * 8));
  // Reset before the check of Over, so that scrolling away from our surfaces doesn't add to a
  // later frame.
  AxisSteps = 0;
  AxisValue = 0;
  HaveAxis = false;
  if (!Over || !Delta) return;
  Over->PointerWheel(QPoint(0, Delta));
  Notify();
}

// Keys count up from 1 and aren't handed out again after a removal, so 0 can stand for no
// listener.
int TWaylandConnection::AddInputListener(std::function<void()> Listener) {
  Listeners.emplace_back(++NextListener, std::move(Listener));
  return NextListener;
}

void TWaylandConnection::RemoveInputListener(int Key) {
  std::erase_if(Listeners, [Key](const auto& L) { return L.first == Key; });
}

void TWaylandConnection::Notify() {
  // A listener may remove itself.
  const auto Copy = Listeners;
  // The copy also means that a listener removed by an earlier one in this round is still called
  // once, and one added now waits for the next event.
  for (const auto& L : Copy) L.second();
}
