// The configuration file on arbitrary content: reading never fails, a value
// is never longer than 2047 characters, what a write puts there reads back,
// the write keeps every line it does not own in its order, and writing the
// same values again changes no byte.
#include <QStringList>
#include <algorithm>

#include "FuzzSupport.h"
#include "settings/IniFile.h"
#include "settings/Settings.h"

namespace {

QByteArray ReadAll(const QString& Path) {
  QFile File(Path);
  FUZZ_CHECK(File.open(QIODevice::ReadOnly));
  return File.readAll();
}

// The file's lines: split at LF, no empty line after a final LF, and no
// byte-order mark (a file of a mark alone loses it). CRs before the LF are
// dropped: a write gives every line the file's line end, so "a=1\r\r\n"
// in a file of LF lines comes back as "a=1\n".
QList<QByteArray> Lines(QByteArray Data) {
  if (Data.startsWith("\xEF\xBB\xBF")) Data.remove(0, 3);
  QList<QByteArray> Result = Data.split('\n');
  if (Data.isEmpty() || Data.endsWith('\n')) Result.removeLast();
  for (QByteArray& Line : Result)
    while (Line.endsWith('\r')) Line.chop(1);
  return Result;
}

bool IsKeyLine(const QByteArray& Line, const QStringList& Keys) {
  const qsizetype Eq = Line.indexOf('=');
  if (Eq < 0) return false;
  QByteArray Name = Line.left(Eq);
  while (!Name.isEmpty() && (Name.front() == ' ' || Name.front() == '\t')) Name.remove(0, 1);
  while (!Name.isEmpty() && (Name.back() == ' ' || Name.back() == '\t')) Name.chop(1);
  return Keys.contains(QString::fromUtf8(Name), Qt::CaseInsensitive);
}

// Every line of Before that is not a line of one of Keys appears in After,
// in the same order.
bool KeepsOtherLines(const QList<QByteArray>& Before, const QList<QByteArray>& After,
                     const QStringList& Keys) {
  auto Next = After.begin();
  for (const QByteArray& Line : Before) {
    if (IsKeyLine(Line, Keys)) continue;
    Next = std::find(Next, After.end(), Line);
    if (Next == After.end()) return false;
    ++Next;
  }
  return true;
}

uint64_t Hash(const uint8_t* Data, size_t Size) {
  uint64_t H = 0xcbf29ce484222325ull;
  for (size_t I = 0; I < Size; ++I) H = (H ^ Data[I]) * 0x100000001b3ull;
  return H;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const QString Path = ScratchDir() + QStringLiteral("murel.ini");
  WriteInput(Path, Data, Size);

  const TIniFile Ini(Path);
  for (const char* Section : {"Setting", "setting", ""})
    for (const char* Key : {"SkinDir", "ShowCount", "", "="}) {
      const QString S = QString::fromLatin1(Section), K = QString::fromLatin1(Key);
      FUZZ_CHECK(Ini.ReadString(S, K, QString()).size() <= 2047);
      (void)Ini.ReadBool(S, K, Ini.ReadInteger(S, K, 7) == 7);
    }

  // Values for the writes, different for every input.
  const uint64_t H = Hash(Data, Size);
  TSettings Written = DefaultSettings(QStringLiteral("/opt/murel/"));
  Written.ShowCount = static_cast<uint32_t>(H);
  Written.HideCount = static_cast<uint32_t>(H >> 16);
  Written.OnCtrl = H & 1;
  Written.UseSkin = H & 2;
  Written.SkinDir = QStringLiteral("/opt/murel/skin %1/").arg(H % 1000);
  Written.HideMode = H & 4;
  Written.UseShift = H & 8;
  Written.UseAlt = H & 16;
  Written.MouseDirection = static_cast<int32_t>(H >> 32);
  Written.VolumeDistance = static_cast<int32_t>(H >> 8);
  Written.ShowValue = H & 32;
  Written.UseHotKey = H & 64;
  Written.UseHotKeyMute = H & 128;
  Written.TrayIconLevel = H & 2048;
  Written.TrayTipVolume = H & 4096;
  const TPanelState WrittenState{(H & 256) != 0, static_cast<int32_t>(H >> 24),
                                 static_cast<int32_t>(H >> 40)};
  const std::optional<bool> Corner = H & 512 ? std::optional<bool>((H & 1024) != 0) : std::nullopt;

  // Defaults unlike every written value, so that a key that was not found
  // shows.
  TSettings Back;
  Back.ShowCount = ~Written.ShowCount;
  Back.HideCount = ~Written.HideCount;
  Back.WindowPos = !Written.WindowPos;
  Back.OnCtrl = !Written.OnCtrl;
  Back.UseSkin = !Written.UseSkin;
  Back.HideMode = !Written.HideMode;
  Back.UseShift = !Written.UseShift;
  Back.UseAlt = !Written.UseAlt;
  Back.MouseDirection = ~Written.MouseDirection;
  Back.VolumeDistance = ~Written.VolumeDistance;
  Back.ShowValue = !Written.ShowValue;
  Back.UseHotKey = !Written.UseHotKey;
  Back.UseHotKeyMute = !Written.UseHotKeyMute;
  Back.TrayIconLevel = !Written.TrayIconLevel;
  Back.TrayTipVolume = !Written.TrayTipVolume;
  TPanelState BackState{!WrittenState.AlwaysShow, ~WrittenState.Left, ~WrittenState.Top};
  // The file as it was, read with those defaults.
  TSettings Original = Back;
  TPanelState OriginalState = BackState;
  ReadSettings(Path, Original, OriginalState);

  WriteSettingsAtExit(Path, Written, WrittenState);
  WriteSettingsOnOK(Path, Written, Corner);
  const QByteArray Once = ReadAll(Path);
  WriteSettingsAtExit(Path, Written, WrittenState);
  WriteSettingsOnOK(Path, Written, Corner);
  FUZZ_CHECK(ReadAll(Path) == Once);

  ReadSettings(Path, Back, BackState);
  FUZZ_CHECK(Back.ShowCount == Written.ShowCount && Back.HideCount == Written.HideCount);
  // Without a corner choice WindowPos is not written: the file's own stays.
  FUZZ_CHECK(Back.WindowPos == Corner.value_or(Original.WindowPos));
  FUZZ_CHECK(Back.OnCtrl == Written.OnCtrl && Back.UseSkin == Written.UseSkin);
  FUZZ_CHECK(Back.SkinDir == Written.SkinDir && Back.HideMode == Written.HideMode);
  FUZZ_CHECK(Back.UseShift == Written.UseShift && Back.UseAlt == Written.UseAlt);
  FUZZ_CHECK(Back.MouseDirection == Written.MouseDirection);
  FUZZ_CHECK(Back.VolumeDistance == Written.VolumeDistance);
  FUZZ_CHECK(Back.ShowValue == Written.ShowValue && Back.UseHotKey == Written.UseHotKey);
  FUZZ_CHECK(Back.UseHotKeyMute == Written.UseHotKeyMute);
  // The tray's options are written where on or where the file named them.
  FUZZ_CHECK(!Written.TrayIconLevel || Back.TrayIconLevel);
  FUZZ_CHECK(!Written.TrayTipVolume || Back.TrayTipVolume);
  FUZZ_CHECK(BackState.AlwaysShow == WrittenState.AlwaysShow);
  FUZZ_CHECK(BackState.Left == WrittenState.Left && BackState.Top == WrittenState.Top);

  static const QStringList Owned = {"ShowCount", "HideCount",      "WindowPos",      "OnCtrl",
                                    "UseSkin",   "SkinDir",        "HideMode",       "UseShift",
                                    "UseAlt",    "MouseDirection", "VolumeDistance", "ShowValue",
                                    "UseHotKey", "UseHotKeyMute",  "AlwaysShow",     "Left",
                                    "Top",       "TrayIconLevel",  "TrayTipVolume"};
  FUZZ_CHECK(KeepsOtherLines(
      Lines(QByteArray(reinterpret_cast<const char*>(Data), static_cast<qsizetype>(Size))),
      Lines(Once), Owned));
  return 0;
}
