#include "indicator/Unit_VolumeView.h"

#include <QPainter>

TVolumeView::TVolumeView(QWidget* Owner)
    : TForm(Owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                       Qt::X11BypassWindowManagerHint) {
  FormCreate();
}

void TVolumeView::FormCreate() {}

void TVolumeView::DrawValue(int) {}

void TVolumeView::SetColor(const QColor& Value) {
  FColor = Value;
  update();
}

void TVolumeView::paintEvent(QPaintEvent*) {}
