#pragma once
// A form shown by the shell's extension: an actor in top chrome, above the
// top bar, the overview and every window, at the bounds Murel gives. The
// form is drawn offscreen; its picture is handed over only when it changed,
// one at a time, and the pointer events the extension reports over the
// actor come back as the form's Qt events.
#include "platform/OffscreenForm.h"
#include "platform/Platform.h"

#include <QImage>
#include <QObject>
#include <QRect>

#include <cstdint>
#include <optional>

class TGnomePlatform;

class TGnomeSurface : public QObject, public TFormSurface {
 public:
  // Reactive false: the pointer passes through (the indicator).
  TGnomeSurface(TGnomePlatform& Platform, QWidget* Form, uint32_t Id, bool Reactive);
  ~TGnomeSurface() override;
  TGnomeSurface(const TGnomeSurface&) = delete;
  TGnomeSurface& operator=(const TGnomeSurface&) = delete;

  void Place(QRect Bounds) override;
  void SetHotSpot(std::optional<QPoint> HotSpot) override;

  uint32_t Id() const { return FId; }
  bool Reactive() const { return FReactive; }
  // The form is shown.
  bool Mapped() const { return !Bounds.isEmpty(); }
  // The extension is new: it is told the place and given the picture again.
  void Resend();
  // The extension went: nothing sent is in flight any more.
  void Lost();

  // The pointer over the actor, in its own pixels.
  void PointerEnter(QPointF Pos);
  void PointerMotion(QPointF Pos);
  void PointerButton(Qt::MouseButton Button, bool Pressed);
  void PointerWheel(QPoint AngleDelta);
  void PointerLeave();

  // Draw calls sent so far.
  int Draws() const { return FDraws; }

 private:
  void SendPlace();
  void Draw();

  TGnomePlatform& Platform;
  QWidget* const Form;
  const uint32_t FId;
  const bool FReactive;
  QRect Bounds;
  QRect SentBounds;
  // Where the shell has the actor, as its last answer to Place says: the
  // pointer's positions it reports count from there, not from where Murel
  // has just sent it (a drag moves it at every motion).
  std::optional<QPoint> Applied;
  bool PlaceSent = false;
  // The picture the extension has, or is being sent.
  QImage Shown;
  bool InFlight = false;
  // A repaint came while a picture was in flight.
  bool Dirty = false;
  int FDraws = 0;
  TOffscreenForm Offscreen;
};
