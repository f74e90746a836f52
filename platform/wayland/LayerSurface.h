#pragma once
// A form shown on a wlr layer surface: an overlay above every window, full
// screen ones included, anchored to the top-left of the first output and
// placed by its margins. The form itself is never mapped by Qt: it is laid
// out offscreen, drawn into shared-memory buffers whenever it repaints, and
// given the pointer events that arrive over the surface.
#include "platform/OffscreenForm.h"
#include "platform/Platform.h"

#include <QEvent>
#include <QRect>

#include <memory>
#include <optional>
#include <vector>

struct wl_buffer;
struct wl_callback;
struct wl_surface;
struct zwlr_layer_surface_v1;
class TWaylandConnection;

class TLayerSurface : public QObject, public TFormSurface {
  Q_OBJECT
 public:
  // TakesKeyboard: the surface takes the keyboard while it is mapped (a
  // menu), and the keys go to the form's focus widget.
  TLayerSurface(TWaylandConnection& Connection, QWidget* Form, bool TakesKeyboard = false);
  ~TLayerSurface() override;
  TLayerSurface(const TLayerSurface&) = delete;
  TLayerSurface& operator=(const TLayerSurface&) = delete;

  void Place(QRect Bounds) override;
  void SetHotSpot(std::optional<QPoint> HotSpot) override;

  // Where the pointer's surface coordinates count from, in screen pixels.
  QPoint Origin() const;
  // While the surface is the sensor at the hot spot, the hot spot: any place
  // on the sensor counts as the hot spot itself.
  std::optional<QPoint> SensedHotSpot() const;
  bool TakesKeyboardInput() const { return TakesKeyboard; }
  wl_surface* Surface() const { return FSurface; }

  // Pointer events over the surface, in surface pixels.
  void PointerEnter(QPointF Pos);
  void PointerMotion(QPointF Pos);
  void PointerButton(Qt::MouseButton Button, bool Pressed);
  void PointerWheel(QPoint AngleDelta);
  void PointerLeave();
  // A key pressed or released while the surface has the keyboard.
  void Key(QEvent::Type Type, int Key, Qt::KeyboardModifiers Modifiers, const QString& Text);

 private:
  struct TBuffer;
  // What the surface shows: the form at its bounds, or the sensor pixel.
  struct TShape {
    QRect Local;  // in the output's pixels
    bool Content = false;
    bool operator==(const TShape&) const = default;
  };
  std::optional<TShape> Wanted() const;
  void Update();
  void Create(const TShape& Shape);
  void Destroy();
  void Configured(uint32_t Serial);
  void Closed();
  void Draw();
  void FrameDone();
  TBuffer* FreeBuffer(QSize Pixels);

  TWaylandConnection& Connection;
  QWidget* const Form;
  const bool TakesKeyboard;
  QRect Bounds;
  std::optional<QPoint> HotSpot;

  wl_surface* FSurface = nullptr;
  zwlr_layer_surface_v1* Layer = nullptr;
  TShape Current;
  // What the last buffer committed shows.
  TShape Drawn;
  bool HaveConfigure = false;
  wl_callback* Frame = nullptr;
  bool Dirty = false;
  std::vector<std::unique_ptr<TBuffer>> Buffers;

  QPoint PressOrigin;
  TOffscreenForm Offscreen;

  friend struct TLayerListeners;
};
