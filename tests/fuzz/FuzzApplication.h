#pragma once
// The offscreen application of the targets that need images or widgets.
#include <QApplication>
#include <QImage>
#include <QImageReader>
#include <algorithm>
#include <bit>

#include "FuzzSupport.h"

// These warnings mean our code handed pixels or painting something out of
// range. Qt's readers complain about the input in other words ("QImage::
// setColor: Index out of bound" comes from inside the BMP reader): expected.
inline void FailOnMisuse(QtMsgType Type, const QMessageLogContext&, const QString& Message) {
  if (Type == QtDebugMsg || Type == QtInfoMsg) return;
  static const char* const Misuse[] = {"QImage::pixel", "QImage::setPixel",
                                       "QPainter::", "QWidget::", "QPixmap::"};
  for (const char* Prefix : Misuse)
    if (Message.startsWith(QLatin1String(Prefix))) {
      std::fprintf(stderr, "Qt warning: %s\n", qPrintable(Message));
      std::abort();
    }
}

// An application on the offscreen platform, made once and kept for the run.
inline void StartApplication() {
  static int Argc = 1;
  static char Name[] = "murel-fuzz";
  static char* Argv[] = {Name, nullptr};
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qInstallMessageHandler(FailOnMisuse);
  static QApplication* App = new QApplication(Argc, Argv);
  (void)App;
}

// Qt is not instrumented, so the fuzzer cannot see which way its reader went.
// These counters tell it what came out (format, size class, palette size,
// error), so that inputs which decode differently are kept and mutated.
__attribute__((used, section("__libfuzzer_extra_counters"))) static uint8_t ReaderOutcomes[512];

inline void NoteDecoded(const QString& Path, bool AutoDetect) {
  QImageReader Reader(Path, "bmp");
  Reader.setAutoDetectImageFormat(AutoDetect);
  const QImage Image = Reader.read();
  // Size classes stop at 1024 pixels: bigger is no new way through the
  // reader, only slower.
  const auto Class = [](int Value, unsigned Last) {
    return std::min(static_cast<unsigned>(std::bit_width(static_cast<unsigned>(Value))), Last);
  };
  const unsigned Format = static_cast<unsigned>(Image.format()) % 32;
  const unsigned Width = Class(Image.width(), 11), Height = Class(Image.height(), 11);
  const unsigned Colours = Class(Image.colorCount(), 9);
  const unsigned Error = qHash(Reader.errorString()) % 16;
  for (unsigned Slot : {Format * 12 + Width, 384 + Height * 10 + Colours, 496 + Error})
    ++ReaderOutcomes[Slot];
}

// Whether every pixel's index has an entry in the palette (true for a
// picture without one).
inline bool IndicesInPalette(const QImage& Image) {
  const int Colours = Image.colorCount();
  if (Colours == 0) return true;
  for (int Y = 0; Y < Image.height(); ++Y)
    for (int X = 0; X < Image.width(); ++X)
      if (Image.pixelIndex(X, Y) >= Colours) return false;
  return true;
}
