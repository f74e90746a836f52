#include "IniTestFiles.h"
#include "settings/IniFile.h"

#include <QLoggingCategory>
#include <gtest/gtest.h>

#include <csignal>

#include <sys/resource.h>
#include <unistd.h>

namespace {

TEST(IniFileWrite, UpdatesInPlaceAppendsToSectionAndKeepsUnknownLines) {
  TIniFolder F;
  WriteBytes(F.Path,
             "; written by hand\n"
             "[Setting]\n"
             "  SHOWCOUNT = 5 \n"
             "Unknown=\xff\xfe raw bytes\n"
             "\n"
             "[Other]\n"
             "ShowCount=9\n");
  TIniFile Ini(F.Path);
  Ini.WriteInteger("setting", "ShowCount", 300);
  Ini.WriteBool("Setting", "UseSkin", true);
  Ini.WriteString("Setting", "SkinDir", QStringLiteral("/home/ユーザー/img/"));
  Ini.WriteInteger("Extra", "Left", -20);
  Ini.UpdateFile();
  EXPECT_EQ(ReadBytes(F.Path),
            "; written by hand\n"
            "[Setting]\n"
            "SHOWCOUNT=300\n"
            "Unknown=\xff\xfe raw bytes\n"
            "UseSkin=1\n"
            "SkinDir=/home/\xe3\x83\xa6\xe3\x83\xbc\xe3\x82\xb6\xe3\x83\xbc/img/\n"
            "\n"
            "[Other]\n"
            "ShowCount=9\n"
            "\n"
            "[Extra]\n"
            "Left=-20\n");
  EXPECT_EQ(F.Entries(), QStringList{"murel.ini"});  // no temporary file left
}

TEST(IniFileWrite, CreatesMissingFileAndKeepsCrlf) {
  TIniFolder F;
  TIniFile Created(F.Path);
  Created.WriteBool("Setting", "OnCtrl", false);
  Created.UpdateFile();
  EXPECT_EQ(ReadBytes(F.Path), "[Setting]\nOnCtrl=0\n");

  WriteBytes(F.Path, "[Setting]\r\nOnCtrl=0\r\n");
  TIniFile Crlf(F.Path);
  Crlf.WriteBool("Setting", "OnCtrl", true);
  Crlf.WriteInteger("Setting", "Top", 4);
  Crlf.UpdateFile();
  EXPECT_EQ(ReadBytes(F.Path), "[Setting]\r\nOnCtrl=1\r\nTop=4\r\n");

  // Stacked CRs are one line end: the first save settles the file, and
  // saving again changes nothing.
  WriteBytes(F.Path, "[Setting]\nNote=a\rb\r\r\nOnCtrl=0\r\r\r");
  for (int Save = 0; Save < 2; ++Save) {
    TIniFile Again(F.Path);
    Again.WriteBool("Setting", "OnCtrl", true);
    Again.UpdateFile();
    EXPECT_EQ(ReadBytes(F.Path), "[Setting]\nNote=a\rb\nOnCtrl=1\n") << "save " << Save;
  }
}

TEST(IniFileWrite, NothingReachesTheDiskBeforeUpdateFile) {
  TIniFolder F;
  WriteBytes(F.Path, "[Setting]\nLeft=1\n");
  {
    TIniFile Ini(F.Path);
    Ini.WriteInteger("Setting", "Left", 2);
    EXPECT_EQ(Ini.ReadInteger("Setting", "Left", 0), 2);
  }
  EXPECT_EQ(ReadBytes(F.Path), "[Setting]\nLeft=1\n");
}

TEST(IniFileWrite, KeepsPermissionBitsAndWritesThroughASymlink) {
  TIniFolder F;
  const QString Target = F.Dir.filePath("real.ini");
  WriteBytes(Target, "[Setting]\n");
  const auto Mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
  ASSERT_TRUE(QFile::setPermissions(Target, Mode));
  ASSERT_TRUE(QFile::link(Target, F.Path));
  TIniFile Ini(F.Path);
  Ini.WriteInteger("Setting", "Top", 1);
  Ini.UpdateFile();
  EXPECT_TRUE(QFileInfo(F.Path).isSymLink());
  EXPECT_EQ(ReadBytes(Target), "[Setting]\nTop=1\n");
  EXPECT_EQ(QFile::permissions(Target) & 0xF0FF,
            Mode & 0xF0FF);  // the User bits say who runs the test
}

// The exception names the file by its full path, leaves the old file as it
// was and no temporary file behind.
void ExpectRefused(TIniFile& Ini, const QString& FullPath) {
  try {
    Ini.UpdateFile();
    ADD_FAILURE() << "write accepted: " << FullPath.toStdString();
  } catch (const EIniWriteError& E) {
    EXPECT_EQ(QString::fromUtf8(E.what()), FullPath + QStringLiteral(" に書き込めません"));
  }
}

TEST(IniFileWrite, RefusedWrites) {
  {  // a folder nobody may create files in
    TIniFile Ini("/proc/murel.ini");
    Ini.WriteBool("Setting", "OnCtrl", true);
    ExpectRefused(Ini, "/proc/murel.ini");
  }
  {  // a relative name is reported with its full path
    const QString Old = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent("/proc"));
    TIniFile Ini("murel.ini");
    Ini.WriteBool("Setting", "OnCtrl", true);
    ExpectRefused(Ini, "/proc/murel.ini");
    QDir::setCurrent(Old);
  }
  {  // the disk takes only part of the new file: the old one stays whole
    TIniFolder F;
    WriteBytes(F.Path, "[Setting]\nLeft=1\n");
    TIniFile Ini(F.Path);
    Ini.WriteString("Setting", "SkinDir", QString(64 * 1024, u'd'));
    rlimit Old{};
    getrlimit(RLIMIT_FSIZE, &Old);
    const auto OldSignal = signal(SIGXFSZ, SIG_IGN);
    rlimit Small = Old;
    Small.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &Small);
    ExpectRefused(Ini, F.Path);
    setrlimit(RLIMIT_FSIZE, &Old);
    signal(SIGXFSZ, OldSignal);
    EXPECT_EQ(ReadBytes(F.Path), "[Setting]\nLeft=1\n");
    EXPECT_EQ(F.Entries(), QStringList{"murel.ini"});
  }
}

// The log says when writing starts to fail and when it works again, not at
// every refused write.
QStringList SettingsLog;
void KeepSettingsLog(QtMsgType, const QMessageLogContext& Context, const QString& Text) {
  if (qstrcmp(Context.category, "murel.settings") == 0) SettingsLog << Text;
}

TEST(IniFileWrite, RefusalsAreLoggedOncePerChange) {
  TIniFolder F;
  const auto Write = [](const QString& Path) {
    TIniFile Ini(Path);
    Ini.WriteBool("Setting", "OnCtrl", true);
    try {
      Ini.UpdateFile();
    } catch (const EIniWriteError&) {
    }
  };
  Write(F.Path);  // whatever earlier tests left, writing works now
  QLoggingCategory::setFilterRules(QStringLiteral("murel.settings.info=true"));
  SettingsLog.clear();
  const QtMessageHandler Previous = qInstallMessageHandler(KeepSettingsLog);
  for (const QString& Path :
       {QStringLiteral("/proc/murel.ini"), QStringLiteral("/proc/murel.ini"), F.Path, F.Path})
    Write(Path);
  qInstallMessageHandler(Previous);
  QLoggingCategory::setFilterRules({});
  ASSERT_EQ(SettingsLog.size(), 2) << SettingsLog.join('\n').toStdString();
  EXPECT_TRUE(SettingsLog[0].startsWith("cannot write /proc/murel.ini: "))
      << SettingsLog[0].toStdString();
  EXPECT_EQ(SettingsLog[1], "can write " + F.Path + " again");
}

TEST(IniFileWrite, ReadOnlyFolderReadOnlyFileAndUnreadableFileAreLeftAlone) {
  if (geteuid() == 0) GTEST_SKIP() << "permission bits do not bind root";
  TIniFolder F;
  WriteBytes(F.Path, "[Setting]\nLeft=1\n");
  ASSERT_TRUE(QFile::setPermissions(F.Dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
  TIniFile InReadOnlyFolder(F.Path);
  InReadOnlyFolder.WriteInteger("Setting", "Left", 2);
  ExpectRefused(InReadOnlyFolder, F.Path);
  EXPECT_EQ(ReadBytes(F.Path), "[Setting]\nLeft=1\n");

  ASSERT_TRUE(QFile::setPermissions(
      F.Dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
  ASSERT_TRUE(QFile::setPermissions(F.Path, QFileDevice::ReadOwner));
  TIniFile ReadOnlyFile(F.Path);  // the rename could replace it, but its owner protected it
  ReadOnlyFile.WriteInteger("Setting", "Left", 2);
  ExpectRefused(ReadOnlyFile, F.Path);

  ASSERT_TRUE(QFile::setPermissions(F.Path, QFileDevice::WriteOwner));
  TIniFile Unreadable(F.Path);  // replacing it would lose the lines it could not read
  Unreadable.WriteInteger("Setting", "Left", 2);
  ExpectRefused(Unreadable, F.Path);
  ASSERT_TRUE(QFile::setPermissions(F.Path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
  EXPECT_EQ(ReadBytes(F.Path), "[Setting]\nLeft=1\n");
}

}  // namespace
