// The three operations on the configuration file. Each is a walk over its
// own table of keys, in the order in which it reads or writes them.
#include "settings/Settings.h"

#include "support/Log.h"

#include <QFileInfo>

#include <span>
#include <variant>

namespace {

const QString Section = QStringLiteral("Setting");

using TField = std::variant<uint32_t TSettings::*, int32_t TSettings::*, bool TSettings::*,
                            QString TSettings::*, bool TPanelState::*, int32_t TPanelState::*>;

// The alternative held in Field settles two things at once: which record the value lives in, and
// whether it is stored as a bool, a string or an integer. A new field type therefore needs an
// Owner overload as well as a place in TField.
struct TKey {
  const char* Name;
  TField Field;
};

// Holds each key of the three write tables below too. A key added to one of them but not here
// would be written and then never read back.
constexpr TKey ReadAllKeys[] = {
    {"ShowCount", &TSettings::ShowCount},
    {"HideCount", &TSettings::HideCount},
    {"WindowPos", &TSettings::WindowPos},
    {"OnCtrl", &TSettings::OnCtrl},
    {"UseSkin", &TSettings::UseSkin},
    {"SkinDir", &TSettings::SkinDir},
    {"HideMode", &TSettings::HideMode},
    {"UseShift", &TSettings::UseShift},
    {"UseAlt", &TSettings::UseAlt},
    {"MouseDirection", &TSettings::MouseDirection},
    {"VolumeDistance", &TSettings::VolumeDistance},
    {"ShowValue", &TSettings::ShowValue},
    {"UseHotKey", &TSettings::UseHotKey},
    {"UseHotKeyMute", &TSettings::UseHotKeyMute},
    {"TrayIconLevel", &TSettings::TrayIconLevel},
    {"TrayTipVolume", &TSettings::TrayTipVolume},
    {"AlwaysShow", &TPanelState::AlwaysShow},
    {"Left", &TPanelState::Left},
    {"Top", &TPanelState::Top},
};

// ShowCount, HideCount and WindowPos are absent, so a run's end cannot overwrite them. The order
// differs from ReadAllKeys: the panel state comes first and UseAlt precedes UseShift.
constexpr TKey ExitKeys[] = {
    {"AlwaysShow", &TPanelState::AlwaysShow},
    {"Left", &TPanelState::Left},
    {"Top", &TPanelState::Top},
    {"OnCtrl", &TSettings::OnCtrl},
    {"UseSkin", &TSettings::UseSkin},
    {"SkinDir", &TSettings::SkinDir},
    {"HideMode", &TSettings::HideMode},
    {"UseAlt", &TSettings::UseAlt},
    {"UseShift", &TSettings::UseShift},
    {"MouseDirection", &TSettings::MouseDirection},
    {"VolumeDistance", &TSettings::VolumeDistance},
    {"ShowValue", &TSettings::ShowValue},
    {"UseHotKey", &TSettings::UseHotKey},
    {"UseHotKeyMute", &TSettings::UseHotKeyMute},
};

// No entry points into TPanelState; WriteSettingsOnOK relies on that when it passes an empty one.
// WindowPos is listed, but may be skipped by name.
constexpr TKey OKKeys[] = {
    {"ShowCount", &TSettings::ShowCount},
    {"HideCount", &TSettings::HideCount},
    {"WindowPos", &TSettings::WindowPos},
    {"OnCtrl", &TSettings::OnCtrl},
    {"UseSkin", &TSettings::UseSkin},
    {"UseAlt", &TSettings::UseAlt},
    {"UseShift", &TSettings::UseShift},
    {"MouseDirection", &TSettings::MouseDirection},
    {"VolumeDistance", &TSettings::VolumeDistance},
    {"ShowValue", &TSettings::ShowValue},
    {"UseHotKey", &TSettings::UseHotKey},
    {"UseHotKeyMute", &TSettings::UseHotKeyMute},
};

// The tray icon's options, after the others at both writes, and only where
// the file has them or they are not their defaults: a file that never named
// them is written as it was before they existed.
constexpr TKey OptionKeys[] = {
    {"TrayIconLevel", &TSettings::TrayIconLevel},
    {"TrayTipVolume", &TSettings::TrayTipVolume},
};

// The record a member pointer belongs to, chosen by its type.
TSettings& Owner(uint32_t TSettings::*, TSettings& S, TPanelState&) { return S; }
TSettings& Owner(int32_t TSettings::*, TSettings& S, TPanelState&) { return S; }
TSettings& Owner(bool TSettings::*, TSettings& S, TPanelState&) { return S; }
TSettings& Owner(QString TSettings::*, TSettings& S, TPanelState&) { return S; }
TPanelState& Owner(bool TPanelState::*, TSettings&, TPanelState& P) { return P; }
TPanelState& Owner(int32_t TPanelState::*, TSettings&, TPanelState& P) { return P; }

// The field's present value is handed over as the default, so a missing key leaves the field as it
// was.
void ReadKey(const TIniFile& Ini, const TKey& Key, TSettings& S, TPanelState& P) {
  const QString Name = QString::fromLatin1(Key.Name);
  std::visit(
      [&](auto Member) {
        // A reference into S or P, so the assignments below change the caller's record.
        auto& Value = Owner(Member, S, P).*Member;
        using T = std::remove_reference_t<decltype(Value)>;
        if constexpr (std::is_same_v<T, bool>)
          Value = Ini.ReadBool(Section, Name, Value);
        else if constexpr (std::is_same_v<T, QString>)  // the one such key names a folder
          Value = Ini.ReadFileName(Section, Name, Value);
        else  // unsigned counts travel through the signed form
          Value = static_cast<T>(Ini.ReadInteger(Section, Name, static_cast<int32_t>(Value)));
      },
      Key.Field);
}

// Takes both records by value because Owner wants non-const references, which the const records of
// WriteKeys could not bind to.
void WriteKey(TIniFile& Ini, const TKey& Key, TSettings S, TPanelState P) {
  const QString Name = QString::fromLatin1(Key.Name);
  std::visit(
      [&](auto Member) {
        const auto& Value = Owner(Member, S, P).*Member;
        using T = std::remove_cvref_t<decltype(Value)>;
        // A uint32_t above the signed range is written as a negative number: 3000000000 goes out
        // as -1294967296, and the cast in ReadKey turns that back into 3000000000.
        if constexpr (std::is_same_v<T, bool>)
          Ini.WriteBool(Section, Name, Value);
        else if constexpr (std::is_same_v<T, QString>)
          Ini.WriteString(Section, Name, Value);
        else
          Ini.WriteInteger(Section, Name, static_cast<int32_t>(Value));
      },
      Key.Field);
}

// No value holds a line break, so this default is never one read.
bool HasKey(const TIniFile& Ini, const char* Name) {
  const QString Missing = QStringLiteral("\n");
  return Ini.ReadString(Section, QString::fromLatin1(Name), Missing) != Missing;
}

// Recognises bool members of TSettings only. A key of another type gives false, so if one were
// added to OptionKeys it would be written each time.
bool IsDefault(const TKey& Key, const TSettings& S) {
  const TSettings Defaults;
  const auto* Member = std::get_if<bool TSettings::*>(&Key.Field);
  return Member && S.**Member == Defaults.**Member;
}

// Opens the file, sets the keys in table order, adds the options and updates the file once at the
// end. Skip names one key to leave out, compared by its text; null leaves out none.
void WriteKeys(const QString& Path, std::span<const TKey> Keys, const TSettings& S,
               const TPanelState& P, const char* Skip = nullptr) {
  TIniFile Ini(Path);
  for (const TKey& Key : Keys)
    if (!Skip || qstrcmp(Key.Name, Skip) != 0) WriteKey(Ini, Key, S, P);
  // The HasKey test matters when an option goes back to its default. If the file says
  // TrayIconLevel is on and the user turns it off, the value equals the default, yet it must be
  // written or the old one would stay.
  for (const TKey& Key : OptionKeys)
    if (!IsDefault(Key, S) || HasKey(Ini, Key.Name)) WriteKey(Ini, Key, S, P);
  Ini.UpdateFile();
}

}  // namespace

// ProgramDir must end in a slash, as the two are simply joined: "/opt/app/" gives "/opt/app/img/",
// while "/opt/app" would give "/opt/appimg/".
TSettings DefaultSettings(const QString& ProgramDir) {
  TSettings S;
  S.SkinDir = ProgramDir + QStringLiteral("img/");
  return S;
}

void ReadSettings(const QString& Path, TSettings& Settings, TPanelState& State) {
  RemoveStalePartials(Path);
  const TIniFile Ini(Path);
  // A read problem is only logged. The loop below still runs, and the values held on entry serve
  // as its defaults.
  if (!Ini.ReadProblem().isEmpty())
    qCWarning(lcSettings).noquote()
        << QStringLiteral("cannot read %1: %2; the settings start from their defaults")
               .arg(QFileInfo(Path).absoluteFilePath(), Ini.ReadProblem());
  for (const TKey& Key : ReadAllKeys) ReadKey(Ini, Key, Settings, State);
}

void WriteSettingsAtExit(const QString& Path, const TSettings& Settings, const TPanelState& State) {
  WriteKeys(Path, ExitKeys, Settings, State);
}

void WriteSettingsOnOK(const QString& Path, const TSettings& Settings,
                       std::optional<bool> WindowPosChoice) {
  // A copy, because the corner choice replaces WindowPos for this write alone; the caller's record
  // keeps its own value.
  TSettings Written = Settings;
  Written.WindowPos = WindowPosChoice.value_or(Settings.WindowPos);
  // Without a choice the key is skipped altogether, so the value_or fallback above never reaches
  // the file.
  WriteKeys(Path, OKKeys, Written, TPanelState{}, WindowPosChoice ? nullptr : "WindowPos");
}
