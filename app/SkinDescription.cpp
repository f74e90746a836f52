/*
 * Turns the "Setting" section of a skin's ini file into plain values and touches no widget;
 * applying them is left to the caller. ReadSkinDescription walks a table of position keys, then
 * reads the three labels through ReadText, which passes each colour text to DecodeSkinColor. The
 * look in force travels along as the source of most defaults.
 */
#include "app/SkinDescription.h"
#include "forms/XRange.h"
#include "settings/IniFile.h"

#include <array>

namespace {

const QString Section = QStringLiteral("Setting");

// The position keys in the order they are read.
struct TLayoutKey {
  const char* Name;
  // A pointer to member, so one loop can take the default from the current layout and store the
  // result in the same field of the new one.
  int32_t TPanelLayout::*Field;
};
constexpr std::array<TLayoutKey, 16> LayoutKeys{{
    {"ExitButton_X", &TPanelLayout::ExitButton_X},
    {"ExitButton_Y", &TPanelLayout::ExitButton_Y},
    {"Meter_Min_X", &TPanelLayout::Meter_Min_X},
    {"Meter_Min_Y", &TPanelLayout::Meter_Min_Y},
    {"Meter_X", &TPanelLayout::Meter_X},
    {"Meter_Y", &TPanelLayout::Meter_Y},
    {"Meter_Max_X", &TPanelLayout::Meter_Max_X},
    {"Meter_Max_Y", &TPanelLayout::Meter_Max_Y},
    {"Str_Vol_X", &TPanelLayout::Str_Vol_X},
    {"Str_Vol_Y", &TPanelLayout::Str_Vol_Y},
    {"Str_VolVal_X", &TPanelLayout::Str_VolVal_X},
    {"Str_VolVal_Y", &TPanelLayout::Str_VolVal_Y},
    {"Str_Mute_X", &TPanelLayout::Str_Mute_X},
    {"Str_Mute_Y", &TPanelLayout::Str_Mute_Y},
    {"Check_Mute_X", &TPanelLayout::Check_Mute_X},
    {"Check_Mute_Y", &TPanelLayout::Check_Mute_Y},
}};

// One label's keys in the file's order: size, face, bold, the caption (only
// Label_Vol has one), colour.
TSkinText ReadText(const TIniFile& Ini, const QString& Prefix, const TSkinText& Current,
                   QString* Caption) {
  TSkinText Text;
  Text.Size = Ini.ReadInteger(Section, Prefix + QStringLiteral("_Size"), Current.Size);
  Text.Face = Ini.ReadString(Section, Prefix + QStringLiteral("_Font"), Current.Face);
  Text.Bold = Ini.ReadBool(Section, Prefix + QStringLiteral("_Font_Bold"), false);
  // Caption is read as well as written: on entry it must hold the default.
  if (Caption) *Caption = Ini.ReadString(Section, Prefix + QStringLiteral("_Caption"), *Caption);
  Text.Color = DecodeSkinColor(
      Ini.ReadString(Section, Prefix + QStringLiteral("_Color"), QStringLiteral("FFFFFF")));
  return Text;
}

}  // namespace

QColor DecodeSkinColor(const QString& Text) {
  // One or more hexadecimal digits whose value fits 32 bits (leading zeros
  // allowed); bits above the 24 of RRGGBB are dropped.
  uint32_t Value = 0;
  bool Valid = !Text.isEmpty();
  for (QChar C : Text) {
    const int Digit = HexDigit(C);
    // Tested before the shift: 0x0FFFFFFF is the largest value that takes four more bits within
    // 32. "FFFFFFFF" passes, a ninth F is refused, and leading zeros keep Value at 0.
    if (Digit < 0 || Value > 0x0FFFFFFFu) {
      Valid = false;
      break;
    }
    Value = Value << 4 | static_cast<uint32_t>(Digit);
  }
  if (!Valid) Value = 0xFFFFFF;
  // Short text is not padded on the right: "FF" is 0x0000FF, blue, and "12FF8000" loses its 12 and
  // gives FF8000.
  return QColor::fromRgb((Value >> 16) & 0xFF, (Value >> 8) & 0xFF, Value & 0xFF);
}

TSkinDescription ReadSkinDescription(const QString& Path, const TSkinDescription& Current) {
  const TIniFile Ini(Path);
  TSkinDescription Skin;
  Skin.ExitButton = Ini.ReadBool(Section, QStringLiteral("ExitButton"), false);
  // The clamp covers the default too, not just a number from the file.
  for (const TLayoutKey& Key : LayoutKeys)
    Skin.Layout.*Key.Field = ClampToXRange(
        Ini.ReadInteger(Section, QString::fromLatin1(Key.Name), Current.Layout.*Key.Field));
  // Seeded before ReadText, which uses it as the caption's default.
  Skin.VolCaption = Current.VolCaption;
  Skin.Vol = ReadText(Ini, QStringLiteral("Str_Vol"), Current.Vol, &Skin.VolCaption);
  Skin.VolVal = ReadText(Ini, QStringLiteral("Str_VolVal"), Current.VolVal, nullptr);
  Skin.Mute = ReadText(Ini, QStringLiteral("Str_Mute"), Current.Mute, nullptr);
  return Skin;
}
