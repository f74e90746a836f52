#pragma once
// A form the toolkit never maps, for a surface that shows its picture
// instead (a layer surface, an actor of the shell): the form is laid out
// offscreen, rendered on request, and given the pointer events that arrive
// over the surface as the Qt events its widgets would have had from a window
// of their own, so every handler runs unchanged.
#include <QEvent>
#include <QObject>
#include <QPoint>
#include <QPointer>

#include <functional>

class QImage;
class QWidget;

class TOffscreenForm : public QObject {
 public:
  // Origin: where the surface's pixels count from, in screen pixels, asked
  // at every event. Repaint: the form has repainted; called once Qt has
  // handled its update request, once for a burst of them.
  TOffscreenForm(QWidget* Form, std::function<QPoint()> Origin, std::function<void()> Repaint);
  ~TOffscreenForm() override;
  TOffscreenForm(const TOffscreenForm&) = delete;
  TOffscreenForm& operator=(const TOffscreenForm&) = delete;

  QWidget* Form() const { return FForm; }
  // The Repaint call a repaint of the form brings, asked for by the surface
  // (placed anew, reconfigured); one for a burst, shared with the form's.
  void RepaintSoon();
  // Clears Image and draws the form into it at its device pixel ratio.
  void Render(QImage& Image) const;

  // Pointer events over the surface, in surface pixels.
  void PointerEnter(QPointF Pos);
  void PointerMotion(QPointF Pos);
  // Where the pointer is, without an event (over a surface that shows no
  // form yet).
  void PointerAt(QPointF Pos) { LastPos = Pos; }
  void PointerButton(Qt::MouseButton Button, bool Pressed);
  void PointerWheel(QPoint AngleDelta);
  void PointerLeave();
  // A key for the form's focus widget.
  void Key(QEvent::Type Type, int Key, Qt::KeyboardModifiers Modifiers, const QString& Text);
  // A button is held, or a widget holds the pointer since a press.
  bool Pressed() const;
  // A widget is hovered or holds the pointer: a leave has something to end.
  bool Engaged() const;

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  QWidget* Target(QPointF Pos) const;
  void SendMouse(QWidget* Receiver, int Type, QPointF Pos, Qt::MouseButton Button);
  void Hover(QWidget* Widget, QPointF Pos);

  QWidget* const FForm;
  const std::function<QPoint()> Origin;
  const std::function<void()> Repaint;
  bool RepaintQueued = false;
  Qt::MouseButtons Buttons;
  QPointer<QWidget> Grab;
  QPointer<QWidget> Hovered;
  QPointF LastPos;
};
