#include "platform/OffscreenForm.h"

#include <QApplication>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>

TOffscreenForm::TOffscreenForm(QWidget* Form, std::function<QPoint()> Origin,
                               std::function<void()> Repaint)
    : FForm(Form), Origin(std::move(Origin)), Repaint(std::move(Repaint)) {
  // The form is shown to Qt but never on screen, so that its widgets repaint
  // and say so with an update request on the form.
  FForm->setAttribute(Qt::WA_DontShowOnScreen);
  FForm->installEventFilter(this);
}

TOffscreenForm::~TOffscreenForm() { FForm->removeEventFilter(this); }

bool TOffscreenForm::eventFilter(QObject* Watched, QEvent* Event) {
  // After Qt has handled the update request, so the widgets have settled.
  if (Watched == FForm && Event->type() == QEvent::UpdateRequest) RepaintSoon();
  return false;
}

void TOffscreenForm::RepaintSoon() {
  if (RepaintQueued) return;
  RepaintQueued = true;
  QTimer::singleShot(0, this, [this] {
    RepaintQueued = false;
    Repaint();
  });
}

bool TOffscreenForm::Pressed() const { return Buttons || Grab; }

bool TOffscreenForm::Engaged() const { return Grab || Hovered; }

void TOffscreenForm::Render(QImage& Image) const {
  Image.fill(Qt::transparent);
  QPainter Painter(&Image);
  FForm->render(&Painter, QPoint(), QRegion(),
                QWidget::DrawWindowBackground | QWidget::DrawChildren);
}

QWidget* TOffscreenForm::Target(QPointF Pos) const {
  if (Grab) return Grab;
  QWidget* Child = FForm->childAt(Pos.toPoint());
  return Child ? Child : FForm;
}

void TOffscreenForm::SendMouse(QWidget* Receiver, int Type, QPointF Pos, Qt::MouseButton Button) {
  const QPointF Local = Receiver->mapFrom(FForm, Pos);
  const QPointF Global = Pos + Origin();
  QMouseEvent Event(static_cast<QEvent::Type>(Type), Local, Pos, Global, Button, Buttons,
                    QGuiApplication::keyboardModifiers());
  QApplication::sendEvent(Receiver, &Event);
}

void TOffscreenForm::Hover(QWidget* Widget, QPointF Pos) {
  if (Widget == Hovered) return;
  if (Hovered) {
    QEvent Leave(QEvent::Leave);
    QApplication::sendEvent(Hovered, &Leave);
  }
  Hovered = Widget;
  if (Widget) {
    const QPointF Local = Widget->mapFrom(FForm, Pos);
    QEnterEvent Enter(Local, Pos, Pos + Origin());
    QApplication::sendEvent(Widget, &Enter);
  }
}

void TOffscreenForm::PointerEnter(QPointF Pos) {
  LastPos = Pos;
  Hover(Target(Pos), Pos);
  SendMouse(Target(Pos), QEvent::MouseMove, Pos, Qt::NoButton);
}

void TOffscreenForm::PointerMotion(QPointF Pos) {
  LastPos = Pos;
  if (!Grab) Hover(Target(Pos), Pos);
  SendMouse(Target(Pos), QEvent::MouseMove, Pos, Qt::NoButton);
}

void TOffscreenForm::PointerButton(Qt::MouseButton Button, bool Pressed) {
  QWidget* Receiver = Target(LastPos);
  if (Pressed) {
    Buttons |= Button;
    if (!Grab) Grab = Receiver;
    SendMouse(Receiver, QEvent::MouseButtonPress, LastPos, Button);
  } else {
    // A release without its press (the press came before the surface had
    // the pointer) is nobody's.
    if (!(Buttons & Button)) return;
    Buttons &= ~Button;
    SendMouse(Receiver, QEvent::MouseButtonRelease, LastPos, Button);
    if (!Buttons) Grab = nullptr;
  }
}

void TOffscreenForm::PointerWheel(QPoint AngleDelta) {
  const QPointF Global = LastPos + Origin();
  // Qt passes a wheel event it did not receive from the window system to no
  // parent, so the way up to the form is walked here.
  for (QWidget* Receiver = Target(LastPos); Receiver; Receiver = Receiver->parentWidget()) {
    QWheelEvent Event(Receiver->mapFrom(FForm, LastPos), Global, QPoint(), AngleDelta, Buttons,
                      QGuiApplication::keyboardModifiers(), Qt::NoScrollPhase, false);
    QApplication::sendEvent(Receiver, &Event);
    if (Event.isAccepted() || Receiver == FForm) break;
  }
}

void TOffscreenForm::Key(QEvent::Type Type, int Key, Qt::KeyboardModifiers Modifiers,
                         const QString& Text) {
  QWidget* Receiver = FForm->focusWidget() ? FForm->focusWidget() : FForm;
  QKeyEvent Event(Type, Key, Modifiers, Text);
  QApplication::sendEvent(Receiver, &Event);
}

void TOffscreenForm::PointerLeave() {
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
