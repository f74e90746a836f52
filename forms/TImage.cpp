/*
 * Holds pictures that may be drawn late and the widget that shows them. Copies of a TPicture share
 * one drawing, so pixels drawn or dropped through one copy are drawn or dropped for the others.
 */
#include "forms/TImage.h"

#include "forms/ErrorBox.h"
#include "forms/TForm.h"

#include <QMouseEvent>
#include <QPainter>

TPicture::TPicture(const QImage& Image)
    : D(std::make_shared<TDrawing>(TDrawing{Image.size(), nullptr, Image})) {}

TPicture::TPicture(QSize Size, std::function<QImage()> Draw)
    : D(std::make_shared<TDrawing>(TDrawing{Size, std::move(Draw), {}})) {}

QSize TPicture::Size() const { return D ? D->Size : QSize(); }

const QImage& TPicture::Image() const {
  static const QImage None;
  if (!D) return None;
  // A Draw that returns a null image is called again at the next request.
  if (D->Draw && D->Image.isNull()) D->Image = D->Draw();
  return D->Image;
}

void TPicture::Forget() const {
  // References obtained earlier from Image() read a null image after this.
  if (D && D->Draw) D->Image = QImage();
}

TImage::TImage(QWidget* Parent) : QWidget(Parent) {
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
  resize(0, 0);
}

void TImage::SetPicture(const TPicture& Picture) {
  FPicture = Picture;
  resize(FPicture.Size());
  update();
}

void TImage::paintEvent(QPaintEvent*) {
  QPainter Painter(this);
  Painter.setCompositionMode(QPainter::CompositionMode_Source);
  Painter.drawImage(0, 0, Picture());
}

void TImage::mouseMoveEvent(QMouseEvent* Event) {
  // Movement during a drag of the window belongs to the drag; with a
  // button held otherwise it is movement over the picture all the same.
  if (const auto* Form = qobject_cast<const TForm*>(window()); Form && Form->Dragging()) {
    // An ignored mouse event passes on to the parent widget, which lets the form continue its
    // drag.
    Event->ignore();
    return;
  }
  if (OnMouseMove) CallHandler(OnMouseMove);
  Event->accept();
}
