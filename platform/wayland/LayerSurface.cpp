#include "platform/wayland/LayerSurface.h"

#include "platform/wayland/LayerShellProtocol.h"
#include "platform/wayland/WaylandConnection.h"
#include "support/Log.h"

#include <QApplication>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>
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

TLayerSurface::TLayerSurface(TWaylandConnection& Connection, QWidget* Form)
    : Connection(Connection), Form(Form) {
  Connection.AddSurface(this);
  // The form is shown to Qt but never on screen, so that its widgets repaint
  // and say so with an update request on the form.
  Form->setAttribute(Qt::WA_DontShowOnScreen);
  Form->installEventFilter(this);
}

TLayerSurface::~TLayerSurface() {
  Form->removeEventFilter(this);
  Destroy();
  Connection.RemoveSurface(this);
  Connection.Flush();
}

QPoint TLayerSurface::Origin() const {
  // While a button is held, sway keeps reporting the pointer against the
  // place the surface had at the press, though the surface moves (a drag).
  if (Buttons || Grab) return PressOrigin;
  return Current.Local.topLeft() + QGuiApplication::primaryScreen()->geometry().topLeft();
}

void TLayerSurface::Place(QRect NewBounds) {
  Bounds = NewBounds;
  Update();
}

void TLayerSurface::SetHotSpot(std::optional<QPoint> NewHotSpot) {
  if (HotSpot == NewHotSpot) return;
  HotSpot = NewHotSpot;
  Update();
}

std::optional<TLayerSurface::TShape> TLayerSurface::Wanted() const {
  // The surface is anchored to the first output, which Qt also calls its
  // primary screen; margins count from that output's corner.
  const QPoint Screen = QGuiApplication::primaryScreen()->geometry().topLeft();
  if (!Bounds.isEmpty()) return TShape{Bounds.translated(-Screen), true};
  if (HotSpot) return TShape{QRect(*HotSpot - Screen, QSize(1, 1)), false};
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
    ScheduleDraw();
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
      Layer, ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE);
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
  if (Grab || Hovered) PointerLeave();
}

void TLayerSurface::Configured(uint32_t Serial) {
  zwlr_layer_surface_v1_ack_configure(Layer, Serial);
  HaveConfigure = true;
  if (!(Drawn == Current))
    qCDebug(lcInput).noquote() << (Current.Content ? "panel surface at" : "corner pixel at")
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

bool TLayerSurface::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == Form && Event->type() == QEvent::UpdateRequest && Current.Content) ScheduleDraw();
  return false;
}

void TLayerSurface::ScheduleDraw() {
  if (DrawQueued) return;
  DrawQueued = true;
  // After Qt has handled the update request, so the widgets have settled.
  QTimer::singleShot(0, this, [this] {
    DrawQueued = false;
    Draw();
    Connection.Flush();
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
  Image.fill(Qt::transparent);
  if (Current.Content) {
    Image.setDevicePixelRatio(Scale);
    QPainter Painter(&Image);
    Form->render(&Painter, QPoint(), QRegion(),
                 QWidget::DrawWindowBackground | QWidget::DrawChildren);
  }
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

QWidget* TLayerSurface::Target(QPointF Pos) const {
  if (Grab) return Grab;
  QWidget* Child = Form->childAt(Pos.toPoint());
  return Child ? Child : Form;
}

void TLayerSurface::SendMouse(QWidget* Receiver, int Type, QPointF Pos, Qt::MouseButton Button) {
  const QPointF Local = Receiver->mapFrom(Form, Pos);
  const QPointF Global = Pos + Origin();
  QMouseEvent Event(static_cast<QEvent::Type>(Type), Local, Pos, Global, Button, Buttons,
                    QGuiApplication::keyboardModifiers());
  QApplication::sendEvent(Receiver, &Event);
}

void TLayerSurface::Hover(QWidget* Widget, QPointF Pos) {
  if (Widget == Hovered) return;
  if (Hovered) {
    QEvent Leave(QEvent::Leave);
    QApplication::sendEvent(Hovered, &Leave);
  }
  Hovered = Widget;
  if (Widget) {
    const QPointF Local = Widget->mapFrom(Form, Pos);
    QEnterEvent Enter(Local, Pos, Pos + Origin());
    QApplication::sendEvent(Widget, &Enter);
  }
}

void TLayerSurface::PointerEnter(QPointF Pos) {
  LastPos = Pos;
  if (!Current.Content) return;
  Hover(Target(Pos), Pos);
  SendMouse(Target(Pos), QEvent::MouseMove, Pos, Qt::NoButton);
}

void TLayerSurface::PointerMotion(QPointF Pos) {
  LastPos = Pos;
  if (!Current.Content) return;
  if (!Grab) Hover(Target(Pos), Pos);
  SendMouse(Target(Pos), QEvent::MouseMove, Pos, Qt::NoButton);
}

void TLayerSurface::PointerButton(Qt::MouseButton Button, bool Pressed) {
  if (!Current.Content) return;
  QWidget* Receiver = Target(LastPos);
  if (Pressed) {
    if (!Buttons) PressOrigin = Origin();
    Buttons |= Button;
    if (!Grab) Grab = Receiver;
    SendMouse(Receiver, QEvent::MouseButtonPress, LastPos, Button);
  } else {
    Buttons &= ~Button;
    SendMouse(Receiver, QEvent::MouseButtonRelease, LastPos, Button);
    if (!Buttons) Grab = nullptr;
  }
}

void TLayerSurface::PointerWheel(QPoint AngleDelta) {
  if (!Current.Content) return;
  const QPointF Global = LastPos + Origin();
  // Qt passes a wheel event it did not receive from the window system to no
  // parent, so the way up to the form is walked here.
  for (QWidget* Receiver = Target(LastPos); Receiver; Receiver = Receiver->parentWidget()) {
    QWheelEvent Event(Receiver->mapFrom(Form, LastPos), Global, QPoint(), AngleDelta, Buttons,
                      QGuiApplication::keyboardModifiers(), Qt::NoScrollPhase, false);
    QApplication::sendEvent(Receiver, &Event);
    if (Event.isAccepted() || Receiver == Form) break;
  }
}

void TLayerSurface::PointerLeave() {
  if (Grab && Buttons) {
    // The release happens elsewhere: end the press here.
    QWidget* Receiver = Grab;
    const Qt::MouseButtons Held = Buttons;
    Buttons = {};
    for (Qt::MouseButton B : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton})
      if (Held & B) SendMouse(Receiver, QEvent::MouseButtonRelease, LastPos, B);
  }
  Grab = nullptr;
  Buttons = {};
  Hover(nullptr, LastPos);
}
