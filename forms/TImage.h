#pragma once
// A picture control: paints its image unscaled and opaque at its top-left
// corner and sizes itself to it. It keeps its position when the picture
// changes. Mouse movement over it (no button needed) reaches OnMouseMove.
#include <QImage>
#include <QWidget>

#include <functional>
#include <memory>

// An image, or the size of one and what draws it when it is first painted or
// asked for: a panel that stays closed then holds none of its pictures.
// Copies share the drawing.
class TPicture {
 public:
  TPicture() = default;
  TPicture(const QImage& Image);  // implicit: an image is a picture drawn already
  TPicture(QSize Size, std::function<QImage()> Draw);
  QSize Size() const;
  const QImage& Image() const;
  bool Drawn() const { return D && !D->Image.isNull(); }
  // A picture drawn on demand gives its pixels back, to be drawn again when
  // next shown; one that was given as an image keeps it.
  void Forget() const;

 private:
  struct TDrawing {
    QSize Size;
    std::function<QImage()> Draw;
    QImage Image;
  };
  std::shared_ptr<TDrawing> D;
};

class TImage : public QWidget {
  Q_OBJECT
 public:
  explicit TImage(QWidget* Parent);
  const QImage& Picture() const { return FPicture.Image(); }
  const TPicture& Source() const { return FPicture; }
  void SetPicture(const TPicture& Picture);
  std::function<void()> OnMouseMove;

 protected:
  void paintEvent(QPaintEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;

 private:
  TPicture FPicture;
};
