#pragma once
// Our own connection to the Wayland compositor, beside Qt's: Qt 6.4 gives a
// window no layer-shell role, and only layer surfaces can sit in a screen
// corner above every window. It is read on the GUI thread through a socket
// notifier, so every callback here runs between Qt's own events.
#include <QByteArray>
#include <QObject>
#include <QPointF>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

struct wl_buffer;
struct wl_callback;
struct wl_compositor;
struct wl_cursor;
struct wl_cursor_theme;
struct wl_display;
struct wl_keyboard;
struct wl_output;
struct wl_pointer;
struct wl_registry;
struct wl_seat;
struct wl_shm;
struct wl_surface;
struct zwlr_layer_shell_v1;
struct xkb_context;
struct xkb_keymap;
struct xkb_state;
class QSocketNotifier;
class TLayerSurface;

class TWaylandConnection : public QObject {
  Q_OBJECT
 public:
  // Null when no compositor answers at WAYLAND_DISPLAY.
  static std::unique_ptr<TWaylandConnection> Connect();
  ~TWaylandConnection() override;
  TWaylandConnection(const TWaylandConnection&) = delete;
  TWaylandConnection& operator=(const TWaylandConnection&) = delete;

  bool HasLayerShell() const { return LayerShell != nullptr; }
  // KWin: it pushes the pointer back off a screen corner that has an
  // action of its own, before any surface sees the pointer there.
  bool IsKWin() const { return FIsKWin; }
  // How far the compositor pushes the pointer back off a corner: the corner
  // sensor reaches that far. Said once, with the compositor's own actions
  // at the corner in use (TopLeft, else top-right), when it has any.
  int CornerSlack() const { return FCornerSlack; }
  void CornerInUse(bool TopLeft);
  // Sends what is queued; every change a caller makes ends with it.
  void Flush();

  // The surface under the pointer, if it is one of ours, and the pointer's
  // place on it in surface pixels.
  TLayerSurface* PointerSurface() const { return Over; }
  QPointF PointerPos() const { return OverPos; }
  bool LeftDown() const { return FLeftDown; }

  // Called after every pointer event over our surfaces, once the surface has
  // handled it. One listener per caller; removing it with the returned key.
  int AddInputListener(std::function<void()> Listener);
  void RemoveInputListener(int Key);
  // Hands the seat's keymap (xkb's text form) to Listener, now if the seat
  // has a keyboard and again whenever the keymap changes.
  void WatchKeymap(std::function<void(const QByteArray&)> Listener);

  // For the surfaces.
  wl_compositor* Compositor() const { return FCompositor; }
  wl_shm* Shm() const { return FShm; }
  zwlr_layer_shell_v1* Shell() const { return LayerShell; }
  // The output the surfaces go on; null once it is unplugged.
  wl_output* Output() const { return FOutput; }
  int OutputScale() const { return FOutputScale; }
  void AddSurface(TLayerSurface* Surface);
  void RemoveSurface(TLayerSurface* Surface);
  void SurfaceUnmapped(TLayerSurface* Surface);

 private:
  explicit TWaylandConnection(wl_display* Display);
  void Read();
  void BindGlobal(wl_registry* Registry, uint32_t Name, const char* Interface, uint32_t Version);
  void RemoveGlobal(uint32_t Name);
  void SeatCapabilities(uint32_t Capabilities);
  void KeymapArrived(uint32_t Format, int Fd, uint32_t Size);
  void KeyboardEnter(wl_surface* Surface);
  void KeyboardLeave();
  void KeyEvent(uint32_t Key, bool Pressed);
  void KeyModifiers(uint32_t Depressed, uint32_t Latched, uint32_t Locked, uint32_t Group);
  void ReadKWinCorners();
  void PointerEnter(uint32_t Serial, wl_surface* Surface, QPointF Pos);
  void PointerLeave(wl_surface* Surface);
  void PointerMotion(QPointF Pos);
  void PointerButton(uint32_t Button, bool Pressed);
  void PointerAxis(uint32_t Axis, double Value);
  void PointerAxisDiscrete(uint32_t Axis, int Steps);
  void PointerFrame();
  void Notify();
  TLayerSurface* Ours(wl_surface* Surface) const;
  void SetCursor(uint32_t Serial);

  wl_display* Display;
  wl_registry* Registry = nullptr;
  wl_compositor* FCompositor = nullptr;
  wl_shm* FShm = nullptr;
  wl_seat* Seat = nullptr;
  wl_pointer* Pointer = nullptr;
  wl_keyboard* Keyboard = nullptr;
  uint32_t Capabilities = 0;
  std::function<void(const QByteArray&)> OnKeymap;
  // The keyboard as our surfaces see it, once one of them takes it.
  xkb_context* Xkb = nullptr;
  xkb_keymap* XkbMap = nullptr;
  xkb_state* XkbState = nullptr;
  TLayerSurface* KeyFocus = nullptr;
  bool FIsKWin = false;
  int FCornerSlack = 0;
  // KWin's actions at the top-left and the top-right corner, said once,
  // when KWin has said which release's defaults apply (KWinKnown); a corner
  // used before is told of then (CornerAsked).
  QList<QByteArray> KWinConfigs;
  QStringList KWinActions[2];
  bool KWinKnown = false;
  bool CornerAsked[2] = {false, false};
  bool CornerTold[2] = {false, false};
  wl_output* FOutput = nullptr;
  zwlr_layer_shell_v1* LayerShell = nullptr;
  uint32_t OutputName = 0;
  int FOutputScale = 1;
  std::unique_ptr<QSocketNotifier> Notifier;
  bool Lost = false;

  std::vector<TLayerSurface*> Surfaces;
  TLayerSurface* Over = nullptr;
  QPointF OverPos;
  bool FLeftDown = false;
  // Wheel motion gathered within one pointer frame.
  double AxisValue = 0;
  int AxisSteps = 0;
  bool HaveAxis = false;

  wl_cursor_theme* CursorTheme = nullptr;
  wl_surface* CursorSurface = nullptr;
  int CursorScale = 0;

  std::vector<std::pair<int, std::function<void()>>> Listeners;
  int NextListener = 0;

  friend struct TWaylandListeners;
};
