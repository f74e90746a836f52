#include "platform/TImage.h"

#include "platform/ErrorBox.h"
#include "platform/TForm.h"

#include <QMouseEvent>
#include <QPainter>

TImage::TImage(QWidget* Parent) : QWidget(Parent) {
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
  resize(0, 0);
}

void TImage::SetPicture(const QImage& Picture) {
  FPicture = Picture;
  resize(FPicture.size());
  update();
}

void TImage::paintEvent(QPaintEvent*) {
  QPainter Painter(this);
  Painter.setCompositionMode(QPainter::CompositionMode_Source);
  Painter.drawImage(0, 0, FPicture);
}

void TImage::mouseMoveEvent(QMouseEvent* Event) {
  // Movement during a drag of the window belongs to the drag; with a
  // button held otherwise it is movement over the picture all the same.
  if (const auto* Form = qobject_cast<const TForm*>(window()); Form && Form->Dragging()) {
    Event->ignore();
    return;
  }
  if (OnMouseMove) CallHandler(OnMouseMove);
  Event->accept();
}
