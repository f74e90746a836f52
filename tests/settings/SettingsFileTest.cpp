/*
 * Checks how settings and panel state come out of an ini file, and what the two writers put back
 * into it. Each test works on the path of a TIniFolder, reads through ReadFrom, and compares
 * either the resulting fields or the exact bytes on disk. The writer used at exit and the one used
 * on OK cover different sets of keys, so the tests pin down which keys each one writes, in what
 * order, and what it leaves alone. The last two tests put something other than a regular file at
 * the path and expect defaults from reading and EIniWriteError from writing.
 */
#include "IniTestFiles.h"
#include "settings/Settings.h"

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

namespace {

const QString ProgramFolder = QStringLiteral("/opt/murel/");

struct TRead {
  TSettings Settings = DefaultSettings(ProgramFolder);
  TPanelState State;
};

// ReadSettings fills R in place, on top of the defaults R was built with. A key that is absent
// therefore shows up as its default, not as an indeterminate value.
TRead ReadFrom(const QString& Path) {
  TRead R;
  ReadSettings(Path, R.Settings, R.State);
  return R;
}

TEST(SettingsFile, NoFileGivesTheDefaults) {
  TIniFolder F;
  const TRead R = ReadFrom(F.Path);
  const TSettings& S = R.Settings;
  EXPECT_EQ(S.ShowCount, 0u);
  EXPECT_EQ(S.HideCount, 0u);
  EXPECT_TRUE(S.WindowPos);
  EXPECT_FALSE(S.OnCtrl || S.UseSkin || S.HideMode || S.UseShift || S.UseAlt);
  // The default skin folder is derived from the program folder: "/opt/murel/" plus "img/".
  EXPECT_EQ(S.SkinDir, "/opt/murel/img/");
  EXPECT_EQ(S.MouseDirection, 0);
  EXPECT_EQ(S.VolumeDistance, 10);
  EXPECT_TRUE(S.ShowValue && S.UseHotKey && S.UseHotKeyMute);
  EXPECT_FALSE(R.State.AlwaysShow);
  EXPECT_EQ(R.State.Left, 0);
  EXPECT_EQ(R.State.Top, 0);
}

TEST(SettingsFile, ValueFormsOfTheKeys) {
  // Each row is one line of the file and the result it must give. Hex works with either prefix:
  // 0x1F4 and $1F4 are 256 + 240 + 4 = 500. For the counts, -1 wraps to 4294967295, while that
  // number written out falls back to 0. Quotes are stripped but blanks inside them stay, so " 250
  // " is no number. For flags, any number but 0 means true, and text or an empty value keeps the
  // default. MouseDirection=7 and VolumeDistance=-3 pass through without a range check, and
  // skindir matches despite its case.
  const struct {
    const char* Line;
    std::function<bool(const TRead&)> Holds;
  } Cases[] = {
      {"WindowPos=0", [](const TRead& R) { return !R.Settings.WindowPos; }},
      {"WindowPos=abc", [](const TRead& R) { return R.Settings.WindowPos; }},
      {"ShowCount=0x1F4", [](const TRead& R) { return R.Settings.ShowCount == 500; }},
      {"ShowCount=$1F4", [](const TRead& R) { return R.Settings.ShowCount == 500; }},
      {"ShowCount=-1", [](const TRead& R) { return R.Settings.ShowCount == 4294967295u; }},
      {"HideCount=4294967295", [](const TRead& R) { return R.Settings.HideCount == 0; }},
      {"HideCount = '250' ", [](const TRead& R) { return R.Settings.HideCount == 250; }},
      {"HideCount=\" 250 \"", [](const TRead& R) { return R.Settings.HideCount == 0; }},
      {"UseSkin=2", [](const TRead& R) { return R.Settings.UseSkin; }},
      {"ShowValue=", [](const TRead& R) { return R.Settings.ShowValue; }},
      {"UseHotKey=0", [](const TRead& R) { return !R.Settings.UseHotKey; }},
      {"MouseDirection=7", [](const TRead& R) { return R.Settings.MouseDirection == 7; }},
      {"VolumeDistance=-3", [](const TRead& R) { return R.Settings.VolumeDistance == -3; }},
      {"skindir=\"/home/me/my skin/\"",
       [](const TRead& R) { return R.Settings.SkinDir == "/home/me/my skin/"; }},
      {"AlwaysShow=1", [](const TRead& R) { return R.State.AlwaysShow; }},
      {"Left=-40", [](const TRead& R) { return R.State.Left == -40; }},
      {"Top=0x10", [](const TRead& R) { return R.State.Top == 16; }},
  };
  for (const auto& C : Cases) {
    // A new folder for each row keeps a key written by one row from reaching the next.
    TIniFolder F;
    WriteBytes(F.Path, QByteArray("[Setting]\n") + C.Line + "\n");
    EXPECT_TRUE(C.Holds(ReadFrom(F.Path))) << C.Line;
  }
}

TEST(SettingsFile, FirstRunWritesTheFourteenKeysAtExit) {
  TIniFolder F;
  TRead R = ReadFrom(F.Path);
  // Only Left is changed, so the other thirteen lines below show the defaults. ShowCount,
  // HideCount and WindowPos are not among them: the exit writer doesn't add them to a new file.
  R.State.Left = 1664;
  WriteSettingsAtExit(F.Path, R.Settings, R.State);
  EXPECT_EQ(ReadBytes(F.Path),
            "[Setting]\n"
            "AlwaysShow=0\n"
            "Left=1664\n"
            "Top=0\n"
            "OnCtrl=0\n"
            "UseSkin=0\n"
            "SkinDir=/opt/murel/img/\n"
            "HideMode=0\n"
            "UseAlt=0\n"
            "UseShift=0\n"
            "MouseDirection=0\n"
            "VolumeDistance=10\n"
            "ShowValue=1\n"
            "UseHotKey=1\n"
            "UseHotKeyMute=1\n");
}

TEST(SettingsFile, ExitLeavesTheDialogKeysAsTheyAre) {
  TIniFolder F;
  WriteBytes(F.Path, "[Setting]\nShowCount=0x1F4\nWindowPos=0\nUseSkin=2\n");
  TRead R = ReadFrom(F.Path);
  R.Settings.ShowCount = 100;  // changed in the dialog, never confirmed
  R.Settings.WindowPos = true;
  WriteSettingsAtExit(F.Path, R.Settings, R.State);
  const QByteArray Written = ReadBytes(F.Path);
  // Existing lines keep their place, and ShowCount keeps even its hex spelling. UseSkin=2 was read
  // as true and is rewritten in place as 1; AlwaysShow, which the file lacked, follows after the
  // existing lines.
  EXPECT_TRUE(
      Written.startsWith("[Setting]\nShowCount=0x1F4\nWindowPos=0\nUseSkin=1\nAlwaysShow=0\n"))
      << Written.constData();
  const TRead Again = ReadFrom(F.Path);
  EXPECT_EQ(Again.Settings.ShowCount, 500u);
  EXPECT_FALSE(Again.Settings.WindowPos);
}

TEST(SettingsFile, OKWritesItsTwelveKeysInOrder) {
  TIniFolder F;
  TSettings S = DefaultSettings(ProgramFolder);
  // The largest count is written as -1, the form that reads back as 4294967295. Written out in
  // full it would come back as 0.
  S.ShowCount = 4294967295u;
  S.HideCount = 300;
  S.WindowPos = true;
  S.UseAlt = true;
  S.MouseDirection = 2;
  S.VolumeDistance = 30;
  // SkinDir and HideMode differ from their defaults here, yet neither appears in the expected
  // bytes: OK does not write them.
  S.SkinDir = "/elsewhere/";
  S.HideMode = true;
  // The third argument decides WindowPos, not the field in S: S.WindowPos is true, but the file
  // gets 0.
  WriteSettingsOnOK(F.Path, S, false);
  EXPECT_EQ(ReadBytes(F.Path),
            "[Setting]\n"
            "ShowCount=-1\n"
            "HideCount=300\n"
            "WindowPos=0\n"
            "OnCtrl=0\n"
            "UseSkin=0\n"
            "UseAlt=1\n"
            "UseShift=0\n"
            "MouseDirection=2\n"
            "VolumeDistance=30\n"
            "ShowValue=1\n"
            "UseHotKey=1\n"
            "UseHotKeyMute=1\n");
  EXPECT_EQ(ReadFrom(F.Path).Settings.ShowCount, 4294967295u);

  // Without a choice the key is left out altogether, even though S.WindowPos is still true.
  TIniFolder NoChoice;
  WriteSettingsOnOK(NoChoice.Path, S, std::nullopt);
  EXPECT_FALSE(ReadBytes(NoChoice.Path).contains("WindowPos"));
}

TEST(SettingsFile, RefusedWriteAtExitWritesNothing) {
  TIniFolder F;
  ASSERT_TRUE(QDir(F.Dir.path()).mkdir("murel.ini"));  // the name is taken by a folder
  const TRead R = ReadFrom(F.Path);
  EXPECT_THROW(WriteSettingsAtExit(F.Path, R.Settings, R.State), EIniWriteError);
  EXPECT_THROW(WriteSettingsOnOK(F.Path, R.Settings, true), EIniWriteError);
  EXPECT_TRUE(QFileInfo(F.Path).isDir());
  // The folder listing must hold nothing else, so a failed write may not leave a temporary file
  // behind.
  EXPECT_EQ(F.Entries(), QStringList{"murel.ini"});
}

// A FIFO would block the start for ever, /dev/zero would fill the memory:
// only a regular file of a sane size is read. Anything else is logged, read
// as no file, and left as it is.
TEST(SettingsFile, AnythingButARegularFileGivesTheDefaultsAndIsLeftAlone) {
  TIniFolder F;
  const QString Fifo = F.Dir.filePath("fifo");
  ASSERT_EQ(::mkfifo(QFile::encodeName(Fifo).constData(), 0600), 0);
  const QString Huge = F.Dir.filePath("huge");
  // The file starts with a valid ShowCount=300. The 0 expected below thus shows that not even the
  // beginning of an oversized file is used.
  WriteBytes(Huge, "[Setting]\nShowCount=300\n");
  ASSERT_TRUE(QFile::resize(Huge, 8LL << 30));  // sparse: 8 GiB said, nothing stored
  const struct {
    QString Target;
    const char* Why;
  } Cases[] = {
      {Fifo, "it is a FIFO, not a regular file"},
      {QStringLiteral("/dev/zero"), "it is a character device, not a regular file"},
      {F.Dir.filePath("folder"), "it is a folder, not a regular file"},
      {Huge, "it is larger than 1048576 bytes, more than such a file holds"},
  };
  // The table holds only the path. The folder has to exist before the loop, or the link to it
  // would lead nowhere.
  QDir(F.Dir.path()).mkdir("folder");
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Target.toStdString());
    // Removes the link left by the previous row, not its target; QFile::link fails if the name is
    // already taken.
    QFile::remove(F.Path);
    ASSERT_TRUE(QFile::link(C.Target, F.Path));
    QStringList Log;
    static QStringList* Kept = &Log;
    const QtMessageHandler Previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& Text) { *Kept << Text; });
    const TRead R = ReadFrom(F.Path);
    qInstallMessageHandler(Previous);
    EXPECT_EQ(R.Settings.ShowCount, 0u);
    EXPECT_EQ(Log, QStringList{QStringLiteral("cannot read %1: %2; the settings start from "
                                              "their defaults")
                                   .arg(F.Path, QLatin1String(C.Why))});
    EXPECT_THROW(WriteSettingsAtExit(F.Path, R.Settings, R.State), EIniWriteError);
    // The link itself must survive the refused write; a writer that renamed a new file over it
    // would fail here.
    EXPECT_TRUE(QFileInfo(F.Path).isSymLink());
  }
  EXPECT_EQ(QFileInfo(Fifo).size(), 0);
  EXPECT_EQ(QFileInfo(Huge).size(), 8LL << 30);
}

}  // namespace
