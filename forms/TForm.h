#pragma once
// A top-level window with the bounds semantics the panel relies on: a size
// of 0 × 0 (either side 0) unmaps it, since X11 has no empty window; the
// logical Left/Top/Width/Height still read what was assigned; assigning the
// current bounds again does no window operation; every change of bounds
// passes through PositionChanging (the panel snaps to the screen edges there).
#include <QWidget>

#include <memory>
#include <optional>

class TFormSurface;

class TForm : public QWidget {
  Q_OBJECT
 public:
  explicit TForm(QWidget* Parent = nullptr, Qt::WindowFlags Flags = {});
  ~TForm() override;

  // Shows the form on a surface of the desktop's shell where the toolkit
  // cannot place it (a Wayland session); elsewhere a window as usual.
  void UseDesktopSurface();
  // Where the unmapped form waits for the cursor; only a desktop surface
  // needs to be told (an X11 client sees the pointer everywhere).
  void SetHotSpot(std::optional<QPoint> HotSpot);

  int Left() const { return FLeft; }
  int Top() const { return FTop; }
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  void SetLeft(int Value) { SetBounds(Value, FTop, FWidth, FHeight); }
  void SetTop(int Value) { SetBounds(FLeft, Value, FWidth, FHeight); }
  void SetWidth(int Value) { SetBounds(FLeft, FTop, Value, FHeight); }
  void SetHeight(int Value) { SetBounds(FLeft, FTop, FWidth, Value); }
  void SetBounds(int NewLeft, int NewTop, int NewWidth, int NewHeight);

  // Raise above the other windows and ask for the input focus.
  void BringToTop();
  // The form is meant to be shown (Show/Hide); it is mapped only while it
  // also has a size.
  void Show();
  void Hide();
  bool Shown() const { return FShown; }

  // A drag of the form by its surface is in progress.
  bool Dragging() const { return FDragging; }

  // Window operations carried out so far (map, unmap, move, resize).
  int WindowOps() const { return FWindowOps; }

 protected:
  // The position the window takes instead of the proposed one; the width
  // and height are still the current ones when it is called.
  virtual QPoint PositionChanging(QPoint Proposed) { return Proposed; }
  // Called after the bounds have changed.
  virtual void BoundsChanged() {}
  // True when a left-button press on the form's own surface starts a drag.
  virtual bool DragByBackground() { return false; }

  void mousePressEvent(QMouseEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;

 private:
  void Apply();
  int FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
  bool FShown = false;
  int FWindowOps = 0;
  bool FDragging = false;
  QPoint DragOffset;
  std::unique_ptr<TFormSurface> Surface;
};
