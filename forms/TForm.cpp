/*
 * Keeps a form's logical bounds and its wish to be shown apart from the real window, and brings
 * the window into line in Apply. The bounds setters and a background drag all go through
 * SetBounds, so PositionChanging has its say in both. Show and Hide only flip the wish and call
 * Apply, which decides whether anything is mapped.
 */
#include "forms/TForm.h"
#include "forms/XRange.h"
#include "platform/Platform.h"

#include <QMouseEvent>

// A form has no size until one is assigned: the toolkit's default size of
// an unshown window (640 × 480) would otherwise count in the first snap.
TForm::TForm(QWidget* Parent, Qt::WindowFlags Flags) : QWidget(Parent, Flags) {}

TForm::~TForm() = default;

void TForm::UseDesktopSurface() {
  Surface = Platform().CreateFormSurface(this);
  // A form already shown with a size moves to the surface at once.
  Apply();
}

void TForm::SetHotSpot(std::optional<QPoint> HotSpot) {
  if (Surface) Surface->SetHotSpot(HotSpot);
}

void TForm::SetBounds(int NewLeft, int NewTop, int NewWidth, int NewHeight) {
  if (NewLeft == FLeft && NewTop == FTop && NewWidth == FWidth && NewHeight == FHeight) return;
  // Every change of bounds, a resize included, proposes a position.
  const QPoint Pos = PositionChanging(QPoint(NewLeft, NewTop));
  // Clamped after the hook, so an override's answer is bounded too: 40000 becomes 32767.
  NewLeft = ClampToXRange(Pos.x());
  NewTop = ClampToXRange(Pos.y());
  // The hook may lead back to the current place, say a proposed 3 returned as 0 for a form at 0;
  // nothing has changed then.
  if (NewLeft == FLeft && NewTop == FTop && NewWidth == FWidth && NewHeight == FHeight) return;
  FLeft = NewLeft;
  FTop = NewTop;
  FWidth = NewWidth;
  FHeight = NewHeight;
  Apply();
  BoundsChanged();
}

void TForm::Show() {
  if (FShown) return;
  FShown = true;
  Apply();
}

void TForm::Hide() {
  if (!FShown) return;
  FShown = false;
  Apply();
}

void TForm::Apply() {
  const bool Mapped = FShown && FWidth > 0 && FHeight > 0;
  if (Surface) {
    // The widget is shown offscreen only; the surface is what maps.
    if (Mapped && size() != QSize(FWidth, FHeight)) resize(FWidth, FHeight);
    if (Mapped != isVisible()) setVisible(Mapped);
    // An empty rectangle stands for unmapped. This branch counts one operation per call, even when
    // the rectangle is unchanged.
    Surface->Place(Mapped ? QRect(FLeft, FTop, FWidth, FHeight) : QRect());
    ++FWindowOps;
    return;
  }
  if (!Mapped) {
    if (isVisible()) {
      hide();
      ++FWindowOps;
    }
    return;
  }
  const QRect Wanted(FLeft, FTop, FWidth, FHeight);
  if (geometry() != Wanted) {
    setGeometry(Wanted);
    ++FWindowOps;
  }
  if (!isVisible()) {
    show();
    ++FWindowOps;
  }
}

void TForm::BringToTop() {
  raise();
  activateWindow();
}

void TForm::mousePressEvent(QMouseEvent* Event) {
  if (Event->button() == Qt::LeftButton && DragByBackground()) {
    FDragging = true;
    // The grip stays constant during the drag: a press at (105, 48) on a form at (100, 40) keeps
    // (5, 8), so a pointer at (125, 58) proposes (120, 50).
    DragOffset = Event->globalPosition().toPoint() - QPoint(FLeft, FTop);
    Event->accept();
    return;
  }
  QWidget::mousePressEvent(Event);
}

void TForm::mouseMoveEvent(QMouseEvent* Event) {
  if (FDragging && (Event->buttons() & Qt::LeftButton)) {
    const QPoint Pos = Event->globalPosition().toPoint() - DragOffset;
    SetBounds(Pos.x(), Pos.y(), FWidth, FHeight);
    Event->accept();
    return;
  }
  QWidget::mouseMoveEvent(Event);
}

void TForm::mouseReleaseEvent(QMouseEvent* Event) {
  if (FDragging && Event->button() == Qt::LeftButton) {
    FDragging = false;
    Event->accept();
    return;
  }
  QWidget::mouseReleaseEvent(Event);
}
