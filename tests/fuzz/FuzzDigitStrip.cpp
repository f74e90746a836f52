// "Graphic123.bmp" on arbitrary content, through the indicator's creation:
// whatever the file holds, the indicator has cells of at least one pixel,
// its outer size is three cells and the frame, and every value draws.
#include <QPainter>
#include <memory>

#include "FuzzApplication.h"
#include "forms/ErrorBox.h"
#include "indicator/Unit_VolumeView.h"
#include "support/ProgramPath.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  static int Errors = 0;
  static const bool Started = [] {
    StartApplication();
    SetProgramPath(ScratchDir() + QStringLiteral("murel"));
    SetErrorBoxHandler([](const QString&) { ++Errors; });
    return true;
  }();
  (void)Started;
  const QString Path = ProgramDir() + QStringLiteral("Graphic123.bmp");
  WriteInput(Path, Data, Size);
  NoteDecoded(Path, false);

  Errors = 0;
  auto View = std::make_unique<TVolumeView>(nullptr);
  FUZZ_CHECK(Errors <= 1);
  FUZZ_CHECK(View->DigitWidth() >= 1 && View->DigitHeight() >= 1);
  FUZZ_CHECK(View->Width() == 3 * View->DigitWidth() + 2);
  FUZZ_CHECK(View->Height() == View->DigitHeight() + 2);
  for (int Value : {-1, 0, 5, 42, 100, 999, 1234}) View->DrawValue(Value);
  QImage Canvas(View->Width(), View->Height(), QImage::Format_RGB32);
  View->resize(Canvas.size());
  View->render(&Canvas);
  View.reset();
  QCoreApplication::processEvents();
  return 0;
}
