#include "platform/wayland/LayerSurface.h"

#include "platform/wayland/LayerShellProtocol.h"
#include "platform/wayland/WaylandConnection.h"
#include "support/Log.h"

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTimer>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

// One shared-memory buffer of the surface's size; the compositor holds it
// from commit until release.
struct TLayerSurface::TBuffer {
  wl_buffer* Buffer = nullptr;
  void* Data = MAP_FAILED;
  size_t Bytes = 0;
  QSize Pixels;
  bool Busy = false;

  ~TBuffer() {
    if (Buffer) wl_buffer_destroy(Buffer);
    if (Data != MAP_FAILED) munmap(Data, Bytes);
  }
};

struct TLayerListeners {
  static TLayerSurface* Of(void* Data) { return static_cast<TLayerSurface*>(Data); }
  static void Configure(void* Data, zwlr_layer_surface_v1*, uint32_t Serial, uint32_t, uint32_t) {
    Of(Data)->Configured(Serial);
  }
  static void Closed(void* Data, zwlr_layer_surface_v1*) { Of(Data)->Closed(); }
  static constexpr zwlr_layer_surface_v1_listener Layer{Configure, Closed};

  static void Release(void* Data, wl_buffer*) {
    static_cast<TLayerSurface::TBuffer*>(Data)->Busy = false;
  }
  static constexpr wl_buffer_listener Buffer{Release};

  static void Done(void* Data, wl_callback*, uint32_t) { Of(Data)->FrameDone(); }
  static constexpr wl_callback_listener Frame{Done};
};

TLayerSurface::TLayerSurface(TWaylandConnection& Connection, QWidget* Form, bool TakesKeyboard)
    : Connection(Connection),
      Form(Form),
      TakesKeyboard(TakesKeyboard),
      Offscreen(
          Form, [this] { return Origin(); },
          [this] {
            if (!Current.Content) return;
            Draw();
            this->Connection.Flush();
          }) {
  Connection.AddSurface(this);
}

TLayerSurface::~TLayerSurface() {
  Destroy();
  Connection.RemoveSurface(this);
  Connection.Flush();
}

QPoint TLayerSurface::Origin() const {
  // While a button is held, sway keeps reporting the pointer against the
  // place the surface had at the press, though the surface moves (a drag).
  if (Offscreen.Pressed()) return PressOrigin;
  return Current.Local.topLeft() + QGuiApplication::primaryScreen()->geometry().topLeft();
}

std::optional<QPoint> TLayerSurface::SensedHotSpot() const {
  if (!Layer || Current.Content) return std::nullopt;
  return HotSpot;
}

void TLayerSurface::Place(QRect NewBounds) {
  Bounds = NewBounds;
  Update();
}

void TLayerSurface::SetHotSpot(std::optional<QPoint> NewHotSpot) {
  if (HotSpot == NewHotSpot) return;
  HotSpot = NewHotSpot;
  if (HotSpot)
    Connection.CornerInUse(HotSpot->x() == QGuiApplication::primaryScreen()->geometry().x());
  Update();
}

std::optional<TLayerSurface::TShape> TLayerSurface::Wanted() const {
  // The surface is anchored to the first output, which Qt also calls its
  // primary screen; margins count from that output's corner.
  const QPoint Screen = QGuiApplication::primaryScreen()->geometry().topLeft();
  if (!Bounds.isEmpty()) return TShape{Bounds.translated(-Screen), true};
  if (HotSpot) {
    // Where the compositor pushes the pointer back off the corner, the
    // sensor reaches as far as the push, on the screen's side of the spot.
    const int Slack = Connection.CornerSlack();
    const QRect Sensor(*HotSpot - Screen - QPoint(Slack, Slack),
                       QSize(2 * Slack + 1, 2 * Slack + 1));
    const QRect Output(QPoint(0, 0), QGuiApplication::primaryScreen()->geometry().size());
    return TShape{Sensor.intersected(Output), false};
  }
  return std::nullopt;
}

void TLayerSurface::Update() {
  const std::optional<TShape> Shape = Wanted();
  if (!Shape) {
    Destroy();
  } else if (!Layer) {
    Create(*Shape);
  } else if (!(*Shape == Current)) {
    Current = *Shape;
    zwlr_layer_surface_v1_set_size(Layer, Current.Local.width(), Current.Local.height());
    zwlr_layer_surface_v1_set_margin(Layer, Current.Local.y(), 0, 0, Current.Local.x());
    // The new size takes effect with the configure that answers this; a
    // buffer of it is drawn then.
    HaveConfigure = false;
    wl_surface_commit(FSurface);
  } else if (Current.Content) {
    Offscreen.RepaintSoon();
  }
  Connection.Flush();
}

void TLayerSurface::Create(const TShape& Shape) {
  Current = Shape;
  HaveConfigure = false;
  FSurface = wl_compositor_create_surface(Connection.Compositor());
  Layer = zwlr_layer_shell_v1_get_layer_surface(Connection.Shell(), FSurface, Connection.Output(),
                                                ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "murel");
  zwlr_layer_surface_v1_add_listener(Layer, &TLayerListeners::Layer, this);
  // Anchored top and left, placed by its margins; above every window and
  // bar, ignoring the room bars reserve, taking no keyboard input.
  zwlr_layer_surface_v1_set_anchor(
      Layer, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT);
  zwlr_layer_surface_v1_set_exclusive_zone(Layer, -1);
  zwlr_layer_surface_v1_set_keyboard_interactivity(
      Layer, TakesKeyboard ? ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE
                           : ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE);
  zwlr_layer_surface_v1_set_size(Layer, Shape.Local.width(), Shape.Local.height());
  zwlr_layer_surface_v1_set_margin(Layer, Shape.Local.y(), 0, 0, Shape.Local.x());
  wl_surface_commit(FSurface);
}

void TLayerSurface::Destroy() {
  if (Frame) wl_callback_destroy(Frame);
  Frame = nullptr;
  if (Layer) zwlr_layer_surface_v1_destroy(Layer);
  Layer = nullptr;
  if (FSurface) wl_surface_destroy(FSurface);
  FSurface = nullptr;
  Buffers.clear();
  Drawn = {};
  HaveConfigure = false;
  Dirty = false;
  Connection.SurfaceUnmapped(this);
  if (Offscreen.Engaged()) Offscreen.PointerLeave();
}

void TLayerSurface::Configured(uint32_t Serial) {
  zwlr_layer_surface_v1_ack_configure(Layer, Serial);
  HaveConfigure = true;
  if (!(Drawn == Current))
    qCDebug(lcInput).noquote() << (!Current.Content ? "corner pixel at"
                                   : TakesKeyboard  ? "menu surface at"
                                                    : "panel surface at")
                               << QStringLiteral("%1,%2 %3x%4")
                                      .arg(Current.Local.x())
                                      .arg(Current.Local.y())
                                      .arg(Current.Local.width())
                                      .arg(Current.Local.height());
  // The compositor answers our commits with configures of the same size:
  // only a new size, or a change that waited for one, needs a new buffer.
  if (Drawn == Current && !Dirty) return;
  if (Frame) {
    wl_callback_destroy(Frame);
    Frame = nullptr;
  }
  Draw();
}

void TLayerSurface::Closed() {
  // The compositor took the surface away (its output went, say): a new one
  // is made a moment later, on whatever output there is then.
  Destroy();
  Connection.Flush();
  QTimer::singleShot(1000, this, [this] {
    if (!Layer) Update();
  });
}

TLayerSurface::TBuffer* TLayerSurface::FreeBuffer(QSize Pixels) {
  // Buffers of another size are dropped once the compositor is done with them.
  std::erase_if(Buffers, [&](const auto& B) { return B->Pixels != Pixels && !B->Busy; });
  for (const auto& B : Buffers)
    if (B->Pixels == Pixels && !B->Busy) return B.get();
  if (Buffers.size() >= 4) return nullptr;
  auto B = std::make_unique<TBuffer>();
  B->Pixels = Pixels;
  const int Stride = Pixels.width() * 4;
  B->Bytes = static_cast<size_t>(Stride) * static_cast<size_t>(Pixels.height());
  const int Fd = memfd_create("murel-surface", MFD_CLOEXEC);
  if (Fd < 0) return nullptr;
  if (ftruncate(Fd, static_cast<off_t>(B->Bytes)) == 0)
    B->Data = mmap(nullptr, B->Bytes, PROT_READ | PROT_WRITE, MAP_SHARED, Fd, 0);
  if (B->Data == MAP_FAILED) {
    close(Fd);
    return nullptr;
  }
  wl_shm_pool* Pool = wl_shm_create_pool(Connection.Shm(), Fd, static_cast<int32_t>(B->Bytes));
  B->Buffer = wl_shm_pool_create_buffer(Pool, 0, Pixels.width(), Pixels.height(), Stride,
                                        WL_SHM_FORMAT_ARGB8888);
  wl_shm_pool_destroy(Pool);
  close(Fd);
  wl_buffer_add_listener(B->Buffer, &TLayerListeners::Buffer, B.get());
  Buffers.push_back(std::move(B));
  return Buffers.back().get();
}

void TLayerSurface::Draw() {
  if (!Layer) return;
  if (!HaveConfigure) {
    Dirty = true;
    return;
  }
  if (Frame) {
    Dirty = true;
    return;
  }
  Dirty = false;
  // The sensor pixel needs no more than one pixel at any scale.
  const int Scale = Current.Content ? Connection.OutputScale() : 1;
  TBuffer* B = FreeBuffer(Current.Local.size() * Scale);
  if (!B) {
    Dirty = true;
    return;
  }
  QImage Image(static_cast<uchar*>(B->Data), B->Pixels.width(), B->Pixels.height(),
               B->Pixels.width() * 4, QImage::Format_ARGB32_Premultiplied);
  Image.setDevicePixelRatio(Scale);
  if (Current.Content)
    Offscreen.Render(Image);
  else
    Image.fill(Qt::transparent);
  wl_surface_set_buffer_scale(FSurface, Scale);
  wl_surface_attach(FSurface, B->Buffer, 0, 0);
  wl_surface_damage_buffer(FSurface, 0, 0, B->Pixels.width(), B->Pixels.height());
  B->Busy = true;
  Frame = wl_surface_frame(FSurface);
  wl_callback_add_listener(Frame, &TLayerListeners::Frame, this);
  wl_surface_commit(FSurface);
  Drawn = Current;
}

void TLayerSurface::FrameDone() {
  wl_callback_destroy(Frame);
  Frame = nullptr;
  if (Dirty) Draw();
  Connection.Flush();
}

void TLayerSurface::PointerEnter(QPointF Pos) {
  if (Current.Content)
    Offscreen.PointerEnter(Pos);
  else
    Offscreen.PointerAt(Pos);
}

void TLayerSurface::PointerMotion(QPointF Pos) {
  if (Current.Content)
    Offscreen.PointerMotion(Pos);
  else
    Offscreen.PointerAt(Pos);
}

void TLayerSurface::PointerButton(Qt::MouseButton Button, bool Pressed) {
  if (!Current.Content) return;
  // While a button is held, sway keeps reporting the pointer against the
  // place the surface had at the press.
  if (Pressed && !Offscreen.Pressed()) PressOrigin = Origin();
  Offscreen.PointerButton(Button, Pressed);
}

void TLayerSurface::PointerWheel(QPoint AngleDelta) {
  if (Current.Content) Offscreen.PointerWheel(AngleDelta);
}

void TLayerSurface::Key(QEvent::Type Type, int Key, Qt::KeyboardModifiers Modifiers,
                        const QString& Text) {
  if (Current.Content) Offscreen.Key(Type, Key, Modifiers, Text);
}

void TLayerSurface::PointerLeave() { Offscreen.PointerLeave(); }
