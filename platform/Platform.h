#pragma once
// The window, input and kernel services the panel relies on, behind one
// interface: the real one asks X11 and Qt, tests install a scriptable fake.
//
// Input is read through snapshots: one pointer query answers the cursor, the
// left button and the three modifiers; the key map is queried only when a
// key other than a modifier is asked for. A snapshot stays valid until the
// implementation says it is stale (the real one: after a millisecond), so a
// 10 ms tick that reads the cursor three times costs one X round trip, and an
// idle tick with Ctrl up makes no key-map query at all.
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>

#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QMenu;
class QWidget;
class QWindow;

// Virtual-key codes, kept as our own key identifiers.
enum TVirtualKey : int {
  VK_LBUTTON = 0x01,
  VK_SHIFT = 0x10,
  VK_CONTROL = 0x11,
  VK_MENU = 0x12,
  VK_UP = 0x26,
  VK_DOWN = 0x28,
  VK_M = 0x4D,
  VK_SUBTRACT = 0x6D,
};

struct TPointerState {
  QPoint Pos;
  bool LeftDown = false;
  bool Ctrl = false;
  bool Shift = false;
  bool Alt = false;
};

using TKeySet = std::bitset<256>;

// The keys that start hidden mode, Ctrl and as configured these.
struct THiddenKeys {
  bool Shift = false;
  bool Alt = false;
  bool operator==(const THiddenKeys&) const = default;
};

// Shows a form where the toolkit cannot place a top-level window itself:
// on Wayland only a layer surface can sit in a screen corner above every
// window. The form draws into it and receives its pointer events.
class TFormSurface {
 public:
  virtual ~TFormSurface() = default;
  // The form's bounds in screen pixels; an empty rectangle unmaps it.
  virtual void Place(QRect Bounds) = 0;
  // While the form is unmapped, a transparent pixel at HotSpot lets the
  // pointer be seen there.
  virtual void SetHotSpot(std::optional<QPoint> HotSpot) = 0;
};

class TPlatform {
 public:
  virtual ~TPlatform() = default;
  // Cursor in screen pixels of the virtual desktop.
  QPoint GetCursorPos() { return Pointer().Pos; }
  // True while the key is held (the high-order bit of its key state).
  bool IsKeyDown(int VirtualKey);
  // True while the left mouse button is physically down.
  bool IsLeftButtonDown() { return Pointer().LeftDown; }
  // The same asked afresh: a press handled just after a snapshot was taken
  // would otherwise read as the button still up.
  bool IsLeftButtonDownNow() {
    Invalidate();
    return IsLeftButtonDown();
  }
  // The pointer is known to be State still (nothing that moves it has come
  // since it was read): the snapshot, unless a fresh one is held.
  void AssumePointer(const TPointerState& State);
  // Milliseconds of a monotonic clock; wraps after 2^32 like the original.
  virtual uint32_t GetTickCount() = 0;
  // The primary screen; x + width is the first column outside.
  virtual QRect ScreenRect() = 0;
  // The primary screen less the panels of the desktop.
  virtual QRect WorkArea() = 0;
  // Every screen a form can be placed on, in screen pixels.
  virtual std::vector<QRect> Screens();

  // Calls OnInput after raw pointer motion, a key or a button anywhere on
  // the desktop, whichever window has the focus, for as long as the caller
  // keeps the returned watch. Null when the desktop cannot tell; the caller
  // must then keep polling.
  virtual std::unique_ptr<QObject> WatchRawInput(std::function<void()> OnInput) {
    (void)OnInput;
    return nullptr;
  }
  // Calls OnWarp after any program warps the pointer, which raw input does
  // not report. Null when the desktop cannot tell; a caller that sleeps must
  // then poll the pointer now and then.
  virtual std::unique_ptr<QObject> WatchWarps(std::function<void()> OnWarp) {
    (void)OnWarp;
    return nullptr;
  }

  // The surface that shows Form instead of a window of its own; null where
  // the toolkit's windows do.
  virtual std::unique_ptr<TFormSurface> CreateFormSurface(QWidget* Form) {
    (void)Form;
    return nullptr;
  }

  // False where a menu popped up at the cursor would become a window of its
  // own (Wayland places popups only beside a window of the program's); the
  // tray host then draws the menu itself, or asks the program to show it at
  // a place the host names, which PopupMenu then does.
  virtual bool PlacesPopupMenus() const { return true; }
  // Shows Menu's items at At (screen pixels) where PlacesPopupMenus is
  // false; the desktop may not allow it.
  virtual void PopupMenu(QMenu* Menu, QPoint At) {
    (void)Menu;
    (void)At;
  }

  // Keeps the corner pixel HotSpot the program's where the window manager
  // keeps one for itself; none lets it go.
  virtual void HoldCorner(std::optional<QPoint> HotSpot) { (void)HotSpot; }

  // Gives Window, a top-level window about to be mapped, no button in the
  // desktop's task bar, as none of the program's windows has one. Nothing
  // where the desktop leaves that to the compositor.
  virtual void KeepOffTaskbar(QWindow* Window) { (void)Window; }

  // Hidden mode is on with Keys, or off. Where the desktop reports the
  // pointer only when asked, it is asked to while those keys are held.
  virtual void WatchHiddenMode(std::optional<THiddenKeys> Keys) { (void)Keys; }

  // A few words the tray's tip adds where the desktop needs a step of the
  // user's first; empty elsewhere.
  const QString& TrayNote() const { return FTrayNote; }
  void SetTrayNote(const QString& Note) { FTrayNote = Note; }

  // Hidden mode's view of the pointer: where it has travelled to, and where
  // the indicator's bottom centre goes (none: above the start of the travel).
  // Where programs see the cursor, both are the cursor's place.
  virtual QPoint TravelPos() { return GetCursorPos(); }
  virtual std::optional<QPoint> IndicatorPlace() { return std::nullopt; }
  // False where keys and pointer stay unseen outside the program's own
  // surfaces (Wayland, unless the input devices are read).
  virtual bool SeesAllInput() const { return true; }
  // False where hidden mode's arrow keys and M stay unseen although the
  // modifiers and the pointer are seen (GNOME without the input devices).
  virtual bool SeesKeys() const { return SeesAllInput(); }
  // The desktop shows the tray icon's menu itself where no tray host is
  // (GNOME, through Murel's extension), so a missing host is no news.
  virtual bool ShowsTrayButton() const { return false; }
  // The user asked for the input devices to be read (ReadInputDevices),
  // whether or not that worked: a failure has said why already.
  virtual bool InputDevicesRequested() const { return false; }
  // Reads keys and pointer from the input devices themselves (or replays a
  // Recording of them) where the desktop hides them; elsewhere needless.
  virtual void ReadInputDevices(const QString& Recording);

  int PointerQueries() const { return FPointerQueries; }
  int KeymapQueries() const { return FKeymapQueries; }

 protected:
  virtual TPointerState QueryPointer() = 0;
  virtual TKeySet QueryKeys() = 0;
  // True when the snapshots taken so far may no longer hold.
  virtual bool SnapshotStale() = 0;
  // Drops both snapshots; the next read queries afresh.
  void Invalidate() { HavePointer = HaveKeys = false; }

 private:
  const TPointerState& Pointer();
  TPointerState PointerSnapshot;
  TKeySet KeySnapshot;
  QString FTrayNote;
  bool HavePointer = false;
  bool HaveKeys = false;
  int FPointerQueries = 0;
  int FKeymapQueries = 0;
};

// The services in force: the desktop's, once the program has chosen them,
// else Qt's own answers, made on first use.
TPlatform& Platform();
// The program's choice of the desktop's services, kept until the
// application ends.
void UseDesktopPlatform(std::unique_ptr<TPlatform> Services);
// Tests install their fake; nullptr returns to the real implementation.
void SetPlatform(TPlatform* Instance);
