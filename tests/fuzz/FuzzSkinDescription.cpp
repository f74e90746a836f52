// A skin description file on arbitrary content: read on its own against the
// built-in look, its colour texts decoded, and applied to the panel through
// LoadSkin, which then paints; no bitmaps, so no error box is expected.
#include <algorithm>
#include <cctype>

#include "FuzzPanel.h"
#include "app/SkinDescription.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TFuzzPanel& Fuzz = TFuzzPanel::Get();
  const QString Path = TFuzzPanel::SkinDir() + QStringLiteral("Setting.ini");
  WriteInput(Path, Data, Size);

  TSkinDescription Current;
  Current.Vol = {10, QStringLiteral("Sans"), false, Qt::white};
  Current.VolVal = Current.Mute = Current.Vol;
  Current.VolCaption = QStringLiteral("Volume");
  const TSkinDescription Skin = ReadSkinDescription(Path, Current);
  for (const TSkinText* Text : {&Skin.Vol, &Skin.VolVal, &Skin.Mute})
    FUZZ_CHECK(Text->Color.isValid() && Text->Color.alpha() == 255);

  // Every line's text as a colour: white unless it is hexadecimal that fits
  // 32 bits, and then its low 24 bits.
  const QString Text =
      QString::fromUtf8(reinterpret_cast<const char*>(Data), static_cast<qsizetype>(Size));
  for (const QString& Line : Text.split(QLatin1Char('\n'))) {
    bool Hex = !Line.isEmpty();
    for (QChar C : Line) Hex = Hex && C.unicode() < 128 && std::isxdigit(C.unicode());
    const QString Digits = Line.mid(std::max<qsizetype>(0, Line.size() - 8));
    const bool Fits = Hex && Line.left(Line.size() - Digits.size()).count(QLatin1Char('0')) ==
                                 Line.size() - Digits.size();
    const QRgb Expected = Fits ? (Digits.toUInt(nullptr, 16) & 0xFFFFFF) : 0xFFFFFF;
    FUZZ_CHECK(DecodeSkinColor(Line).rgb() == (Expected | 0xFF000000u));
  }

  FUZZ_CHECK(Fuzz.Apply() == 0);
  Fuzz.Restore();
  return 0;
}
