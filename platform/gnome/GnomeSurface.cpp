#include "platform/gnome/GnomeSurface.h"

#include "platform/gnome/GnomePlatform.h"

#include <QDBusMessage>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <cmath>

namespace {
// Pixels of the picture per stage pixel: the extension scales the picture
// to the bounds, so a picture at the screen's scale stays sharp.
qreal PictureScale() {
  const QScreen* Screen = QGuiApplication::primaryScreen();
  return Screen ? std::max(1.0, std::ceil(Screen->devicePixelRatio())) : 1.0;
}
}  // namespace

TGnomeSurface::TGnomeSurface(TGnomePlatform& Platform, QWidget* Form, uint32_t Id, bool Reactive)
    : Platform(Platform),
      Form(Form),
      FId(Id),
      FReactive(Reactive),
      Offscreen(
          Form, [this] { return Applied.value_or(Bounds.topLeft()); },
          [this] {
            if (Mapped()) Draw();
          }) {
  Platform.AddSurface(this);
}

TGnomeSurface::~TGnomeSurface() {
  if (Platform.Connected() && !SentBounds.isEmpty())
    Platform.Call(QStringLiteral("Place"), {FId, 0, 0, 0, 0, FReactive});
  Platform.RemoveSurface(this);
}

void TGnomeSurface::Place(QRect NewBounds) {
  if (NewBounds == Bounds) {
    if (Mapped()) Offscreen.RepaintSoon();
    return;
  }
  Bounds = NewBounds;
  if (!Mapped()) {
    if (Offscreen.Engaged()) Offscreen.PointerLeave();
    // Hidden, the actor may lose its picture: the next showing sends one.
    Shown = QImage();
  }
  SendPlace();
  if (Mapped()) Offscreen.RepaintSoon();
  Platform.SurfaceChanged();
}

void TGnomeSurface::SetHotSpot(std::optional<QPoint> HotSpot) { Platform.SetHotSpot(HotSpot); }

void TGnomeSurface::SendPlace() {
  if (!Platform.Connected() || Bounds == SentBounds) return;
  SentBounds = Bounds;
  QPointer<TGnomeSurface> Self(this);
  Platform.Call(QStringLiteral("Place"),
                {FId, Bounds.x(), Bounds.y(), Bounds.width(), Bounds.height(), FReactive},
                [Self, At = Bounds.topLeft()](const QDBusMessage& Reply) {
                  // The shell answers in order, after the pointer events it
                  // sent from the place before.
                  if (Self && Reply.type() == QDBusMessage::ReplyMessage) Self->Applied = At;
                });
}

void TGnomeSurface::Resend() {
  SentBounds = QRect();
  Applied.reset();
  Shown = QImage();
  InFlight = Dirty = false;
  if (!Mapped()) return;
  SendPlace();
  Offscreen.RepaintSoon();
}

void TGnomeSurface::Lost() {
  SentBounds = QRect();
  Applied.reset();
  Shown = QImage();
  InFlight = Dirty = false;
}

void TGnomeSurface::Draw() {
  if (!Mapped() || !Platform.Connected()) return;
  // One picture at a time: a shell that is slow to take it is not sent a
  // queue of them, only the newest once it has taken the one before.
  if (InFlight) {
    Dirty = true;
    return;
  }
  Dirty = false;
  const qreal Scale = PictureScale();
  QImage Image(Bounds.size() * Scale, QImage::Format_ARGB32_Premultiplied);
  Image.setDevicePixelRatio(Scale);
  Offscreen.Render(Image);
  // A repaint that left the same picture (a caption set to its own text)
  // costs the shell nothing.
  if (Image == Shown) return;
  Shown = Image;
  InFlight = true;
  ++FDraws;
  const QByteArray Pixels(reinterpret_cast<const char*>(Image.constBits()),
                          static_cast<qsizetype>(Image.sizeInBytes()));
  QPointer<TGnomeSurface> Self(this);
  Platform.Call(
      QStringLiteral("Draw"),
      {FId, Image.width(), Image.height(), static_cast<int>(Image.bytesPerLine()), Pixels},
      [Self](const QDBusMessage& Reply) {
        if (!Self) return;
        Self->InFlight = false;
        // Not taken: the next repaint tries again.
        if (Reply.type() == QDBusMessage::ErrorMessage) Self->Shown = QImage();
        if (Self->Dirty) Self->Draw();
      });
}

void TGnomeSurface::PointerEnter(QPointF Pos) {
  if (Mapped())
    Offscreen.PointerEnter(Pos);
  else
    Offscreen.PointerAt(Pos);
}

void TGnomeSurface::PointerMotion(QPointF Pos) {
  if (Mapped())
    Offscreen.PointerMotion(Pos);
  else
    Offscreen.PointerAt(Pos);
}

void TGnomeSurface::PointerButton(Qt::MouseButton Button, bool Pressed) {
  if (Mapped()) Offscreen.PointerButton(Button, Pressed);
}

void TGnomeSurface::PointerWheel(QPoint AngleDelta) {
  if (Mapped()) Offscreen.PointerWheel(AngleDelta);
}

void TGnomeSurface::PointerLeave() { Offscreen.PointerLeave(); }
