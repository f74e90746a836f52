#include "app/BuiltinLook.h"

#include <QPainter>
#include <QPainterPath>

#include <array>

namespace {

QImage Blank(int Width, int Height, QColor Fill) {
  QImage Image(Width, Height, QImage::Format_RGB32);
  Image.fill(Fill);
  return Image;
}

int Mix(int From, int To, int Step, int Steps) { return From + (To - From) * Step / Steps; }

}  // namespace

QImage BuiltinBackground() {
  constexpr int Width = BuiltinBackgroundSize.width(), Height = BuiltinBackgroundSize.height();
  constexpr int Band = 30;
  QImage Image = Blank(Width, Height, Qt::black);
  for (int Y = Band; Y < Height; ++Y) {
    const int Grey = Mix(0x30, 0x9C, Y - Band, Height - Band - 1);
    for (int X = 0; X < Width; ++X) Image.setPixel(X, Y, qRgb(Grey, Grey, Grey));
  }
  QPainter Painter(&Image);
  Painter.setPen(QColor(0x60, 0x60, 0x60));
  Painter.drawRect(0, 0, Width - 1, Height - 1);
  Painter.setPen(QColor(0x20, 0x20, 0x20));
  Painter.drawRect(1, 1, Width - 3, Height - 3);
  return Image;
}

QImage BuiltinMeterMin() {
  constexpr int Width = BuiltinMeterEndSize.width(), Height = BuiltinMeterEndSize.height();
  QImage Image = Blank(Width, Height, Qt::black);
  for (int X = 0; X < Width; ++X) {
    const int Blue = Mix(0xFF, 0x00, X, Width - 1);
    const int Green = Mix(0x60, 0x00, X, Width - 1);
    for (int Y = 0; Y < Height; ++Y) Image.setPixel(X, Y, qRgb(0, Green, Blue));
  }
  return Image;
}

QImage BuiltinMeterMax() { return BuiltinMeterMin().mirrored(true, false); }

QImage BuiltinMeter() {
  constexpr int Width = BuiltinMeterSize.width(), Height = BuiltinMeterSize.height();
  QImage Image = Blank(Width, Height, Qt::black);
  for (int X = 3; X < Width; X += 8)
    for (int Y = 8; Y <= 23; ++Y) Image.setPixel(X, Y, qRgb(0, 0, 0xFF));
  return Image;
}

QImage BuiltinBar() {
  QImage Image = Blank(BuiltinBarSize.width(), BuiltinBarSize.height(), Qt::white);
  for (int Y = 0; Y < Image.height(); ++Y) Image.setPixel(1, Y, qRgb(0xC0, 0xC0, 0xC0));
  return Image;
}

// The path an arc of the painter is made of, without its sines and cosines:
// those pull a quarter megabyte of the maths library's tables into memory,
// for three arcs of one fixed angle. The quarter circles above and below the
// horizontal are the usual Bézier curves, halved where they cross 45 degrees.
QPainterPath IconWave(double Radius) {
  constexpr double Kappa = 0.5522847498;
  constexpr double C = 16;
  // The first half of the quarter circle from (C + Radius, C) towards the
  // vertical on the side Side (1 below, -1 above).
  const auto Half = [Radius](double Side) {
    const QPointF P0(C + Radius, C), P1(C + Radius, C + Side * Radius * Kappa),
        P2(C + Radius * Kappa, C + Side * Radius), P3(C, C + Side * Radius);
    return std::array<QPointF, 3>{(P0 + P1) / 2, (P0 + 2 * P1 + P2) / 4,
                                  (P0 + 3 * P1 + 3 * P2 + P3) / 8};
  };
  const auto Below = Half(1), Above = Half(-1);
  QPainterPath Path(Below[2]);
  Path.cubicTo(Below[1], Below[0], QPointF(C + Radius, C));
  Path.cubicTo(Above[0], Above[1], Above[2]);
  return Path;
}

namespace {

// The speaker with Waves of its three waves, or with a red cross for none
// heard (Muted).
QIcon SpeakerIcon(int Waves, bool Muted) {
  QIcon Icon;
  for (int Size : {16, 22, 24, 32, 48, 64}) {
    QImage Image(Size, Size, QImage::Format_ARGB32_Premultiplied);
    Image.fill(Qt::transparent);
    QPainter Painter(&Image);
    Painter.setRenderHint(QPainter::Antialiasing);
    Painter.scale(Size / 32.0, Size / 32.0);
    // A speaker with blue waves, the meter's own colour.
    QPainterPath Speaker;
    Speaker.moveTo(3, 12);
    Speaker.lineTo(9, 12);
    Speaker.lineTo(16, 5);
    Speaker.lineTo(16, 27);
    Speaker.lineTo(9, 20);
    Speaker.lineTo(3, 20);
    Speaker.closeSubpath();
    Painter.setPen(QPen(QColor(0x20, 0x20, 0x20), 1.5));
    Painter.setBrush(QColor(0xE8, 0xE8, 0xE8));
    Painter.drawPath(Speaker);
    Painter.setBrush(Qt::NoBrush);
    if (Muted) {
      Painter.setPen(QPen(QColor(0xE0, 0x20, 0x20), 3, Qt::SolidLine, Qt::RoundCap));
      Painter.drawLine(QPointF(20, 11), QPointF(29, 21));
      Painter.drawLine(QPointF(29, 11), QPointF(20, 21));
    } else {
      Painter.setPen(QPen(QColor(0x30, 0x70, 0xFF), 2.5, Qt::SolidLine, Qt::RoundCap));
      for (int Wave = 0; Wave < Waves; ++Wave)
        Painter.strokePath(IconWave(5 + Wave * 4.5), Painter.pen());
    }
    Painter.end();
    Icon.addPixmap(QPixmap::fromImage(Image));
  }
  return Icon;
}

}  // namespace

QIcon ProgramIcon() { return SpeakerIcon(3, false); }

QIcon VolumeIcon(TVolumeLook Look) {
  switch (Look) {
    case vlMuted:
      return SpeakerIcon(0, true);
    case vlLow:
      return SpeakerIcon(1, false);
    case vlMedium:
      return SpeakerIcon(2, false);
    case vlHigh:
      break;
  }
  return SpeakerIcon(3, false);
}

TVolumeLook VolumeLook(int Volume, bool Muted) {
  if (Muted || Volume <= 0) return vlMuted;
  if (Volume <= 33) return vlLow;
  if (Volume <= 66) return vlMedium;
  return vlHigh;
}
