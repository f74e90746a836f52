// A skin bitmap on arbitrary content, through LoadSkin: the first byte picks
// the file ("BackGround.bmp", "PositionBar.bmp", "VolumeMeter.bmp",
// "VolumeMax.bmp", "VolumeMin.bmp"), the rest is its content. A file that
// decodes is shown at its size (as far as a widget can be that big), and never with a pixel whose
// index has no palette entry (painting it would read past the palette); one that does not decode is
// one error box and leaves the picture as it was; either way the panel paints and the built-in look
// comes back.
#include <QImageReader>

#include "FuzzPanel.h"
#include "forms/TImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size < 1) return -1;
  TFuzzPanel& Fuzz = TFuzzPanel::Get();
  TForm_murelMain& Panel = *Fuzz.Panel;
  const std::pair<const char*, TImage*> Files[] = {{"BackGround.bmp", Panel.Image_BG},
                                                   {"PositionBar.bmp", Panel.Image_VolBar},
                                                   {"VolumeMeter.bmp", Panel.Image_VolMeter},
                                                   {"VolumeMax.bmp", Panel.Image_Max},
                                                   {"VolumeMin.bmp", Panel.Image_Min}};
  const auto& [Name, Control] = Files[Data[0] % 5];
  const QString Path = TFuzzPanel::SkinDir() + QString::fromLatin1(Name);
  WriteInput(Path, Data + 1, Size - 1);
  NoteDecoded(Path, true);

  const QImage Before = Control->Picture();
  const int Errors = Fuzz.Apply();
  FUZZ_CHECK(Errors <= 1);
  if (Errors == 0) {
    FUZZ_CHECK(!Control->Picture().isNull());
    // A widget is at most QWIDGETSIZE_MAX (2^24 - 1) pixels either way.
    FUZZ_CHECK(Control->size() ==
               Control->Picture().size().boundedTo(QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX)));
    FUZZ_CHECK(IndicesInPalette(Control->Picture()));
  } else {
    FUZZ_CHECK(Control->Picture() == Before);
  }
  QFile::remove(Path);
  Fuzz.Restore();
  return 0;
}
