#pragma once
// A picture control: paints its image unscaled and opaque at its top-left
// corner and sizes itself to it. It keeps its position when the picture
// changes. Mouse movement over it (no button needed) reaches OnMouseMove.
#include <QImage>
#include <QWidget>

#include <functional>

class TImage : public QWidget {
  Q_OBJECT
 public:
  explicit TImage(QWidget* Parent);
  const QImage& Picture() const { return FPicture; }
  void SetPicture(const QImage& Picture);
  std::function<void()> OnMouseMove;

 protected:
  void paintEvent(QPaintEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;

 private:
  QImage FPicture;
};
