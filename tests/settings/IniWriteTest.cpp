#include "IniTestFiles.h"
#include "settings/IniFile.h"
#include "settings/Settings.h"

#include <QLoggingCategory>
#include <gtest/gtest.h>

#include <csignal>

#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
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

TEST(IniFileWrite, KeepsPermissionBitsAndAUsersLinkButRootWritesThroughNone) {
  TIniFolder F;
  const auto Mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
  WriteBytes(F.Path, "[Setting]\n");
  ASSERT_TRUE(QFile::setPermissions(F.Path, Mode));
  TIniFile Plain(F.Path);
  Plain.WriteInteger("Setting", "Top", 1);
  Plain.UpdateFile();
  EXPECT_EQ(ReadBytes(F.Path), "[Setting]\nTop=1\n");
  EXPECT_EQ(QFile::permissions(F.Path) & 0xF0FF,
            Mode & 0xF0FF);  // the User bits say who runs the test

  // A link to a file kept elsewhere: the user's own stays a link and the
  // file it leads to is written; root writes through none, whoever
  // planted it (the test runs as root and again as nobody).
  const QString Target = F.Dir.filePath("real.ini");
  ASSERT_TRUE(QFile::rename(F.Path, Target));
  ASSERT_TRUE(QFile::link(Target, F.Path));
  TIniFile Linked(F.Path);
  Linked.WriteInteger("Setting", "Top", 2);
  if (::geteuid() == 0) {
    ExpectRefused(Linked, F.Path);
    EXPECT_EQ(ReadBytes(Target), "[Setting]\nTop=1\n");
  } else {
    Linked.UpdateFile();
    EXPECT_EQ(ReadBytes(Target), "[Setting]\nTop=2\n");
  }
  EXPECT_TRUE(QFileInfo(F.Path).isSymLink());
  EXPECT_EQ(F.Entries(), (QStringList{"murel.ini", "real.ini"}));
}

// Run as root with another user's configuration folder (sudo -E): that user
// could have planted a link to a file of root's, or could swap the folder
// for one while root writes. Root writes only where the folder and those
// above it are root's and no one else's to change.
TEST(IniFileWrite, RootWritesOnlyInFoldersNoOtherUserCanChange) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root's writes are limited";
  QTemporaryDir Base;  // root's, 0700, in /tmp (root's, sticky)
  const QString Secret = Base.filePath("secret");
  WriteBytes(Secret, "root's own\n");
  const auto Folder = [&Base](const char* Name, uid_t Owner, mode_t Mode) {
    const QString Path = Base.filePath(QString::fromLatin1(Name));
    QDir().mkpath(Path);
    EXPECT_EQ(::chown(QFile::encodeName(Path).constData(), Owner, Owner), 0);
    EXPECT_EQ(::chmod(QFile::encodeName(Path).constData(), Mode), 0);
    return Path;
  };
  const QString Users = Folder("user", 65534, 0755);
  const QString UsersLink = Users + QStringLiteral("/murel.ini");
  ASSERT_TRUE(QFile::link(Secret, UsersLink));
  const QString Nested = Folder("user/root-made", 0, 0755);
  const QString Shared = Folder("shared", 0, 0775);
  const QString Sticky = Folder("sticky", 0, 01777);
  const struct {
    QString Path;
    bool Written;
  } Cases[] = {
      {UsersLink, false},                                 // the planted link
      {Users + QStringLiteral("/new/murel.ini"), false},  // not even a folder made there
      {Nested + QStringLiteral("/murel.ini"), false},     // the user could move it away
      {Shared + QStringLiteral("/murel.ini"), false},     // its group could
      {Sticky + QStringLiteral("/murel.ini"), true},      // no one may move root's entries
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Path.toStdString());
    TIniFile Ini(C.Path);
    Ini.WriteInteger("Setting", "Top", 1);
    if (C.Written) {
      Ini.UpdateFile();
      EXPECT_EQ(ReadBytes(C.Path), "[Setting]\nTop=1\n");
    } else {
      ExpectRefused(Ini, C.Path);
      EXPECT_FALSE(QFileInfo(C.Path).isFile() && !QFileInfo(C.Path).isSymLink());
    }
  }
  EXPECT_EQ(ReadBytes(Secret), "root's own\n");
  EXPECT_TRUE(QFileInfo(UsersLink).isSymLink());
  EXPECT_FALSE(QFileInfo::exists(Users + QStringLiteral("/new")));
}

// Sections and keys are lines: a value that holds a line break would split
// its line in two, the second read as a key of its own.
TEST(IniFileWrite, AValueWithALineBreakLeavesItsKeyAsItWasAndIsLogged) {
  TIniFolder F;
  WriteBytes(F.Path, "[Setting]\nSkinDir=/old/\nLeft=1\n");
  QStringList Log;
  static QStringList* Kept = &Log;
  const QtMessageHandler Previous = qInstallMessageHandler(
      [](QtMsgType, const QMessageLogContext&, const QString& Text) { *Kept << Text; });
  TIniFile Ini(F.Path);
  for (const char* Value : {"/skins/a\nLeft=99\n/", "/skins/b\r/", "\n"})
    Ini.WriteString("Setting", "SkinDir", QString::fromLatin1(Value));
  Ini.WriteString("Setting", "Fresh", QStringLiteral("a\nb"));
  Ini.WriteInteger("Setting", "Top", 2);
  Ini.UpdateFile();
  qInstallMessageHandler(Previous);
  EXPECT_EQ(ReadBytes(F.Path), "[Setting]\nSkinDir=/old/\nLeft=1\nTop=2\n");
  ASSERT_EQ(Log.size(), 4) << Log.join('\n').toStdString();
  EXPECT_TRUE(Log[0].startsWith("SkinDir is not saved: its value holds a line break"))
      << Log[0].toStdString();
}

// A crash or a power cut during a write leaves its temporary file; the next
// start removes it, but not one whose writer still runs, nor anything of
// the user's.
TEST(IniFileWrite, AStartRemovesWhatAnInterruptedWriteLeftAndNothingElse) {
  TIniFolder F;
  WriteBytes(F.Path, "[Setting]\nLeft=7\n");
  const QStringList Kept = {".murel.ini.partial-Ab12Cd7", ".murel.ini.partial-Live01",
                            ".murel.ini.partial-short",   "murel.ini",
                            "murel.ini.backup",           "murel.ini.partial-Ab12Cd"};
  for (const QString& Name : Kept + QStringList{".murel.ini.partial-Ab12Cd"})
    if (Name != "murel.ini") WriteBytes(F.Dir.filePath(Name), "[Setting]\nLe");
  QFile Live(F.Dir.filePath(".murel.ini.partial-Live01"));
  ASSERT_TRUE(Live.open(QIODevice::ReadOnly));
  ASSERT_EQ(::flock(Live.handle(), LOCK_EX), 0);
  TSettings Settings = DefaultSettings(QStringLiteral("/opt/murel/"));
  TPanelState State;
  ReadSettings(F.Path, Settings, State);
  EXPECT_EQ(State.Left, 7);
  EXPECT_EQ(F.Entries(), Kept);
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

// A full disk refuses the data only when it is written or synced, after the
// temporary file was made: both writes of the settings (the dialog's OK, an
// orderly end) leave the old file byte for byte and no temporary file, and
// the log says so once.
TEST(IniFileFullDisk, BothWritesLeaveTheOldFileWholeAndSaySoOnce) {
  TSmallFileSystem Disk;
  if (!Disk.Mounted())
    GTEST_SKIP() << "a tmpfs cannot be mounted here (" << Disk.Why.toStdString()
                 << "); the full disk is not tested";
  const QString Path = Disk.Path + QStringLiteral("/murel.ini");
  const QByteArray Old = "; mine\n[Setting]\nShowCount=300\nSkinDir=/home/me/skin/\nLeft=40\n";
  WriteBytes(Path, Old);
  {  // writing works before the disk is full
    TIniFile Ini(Path);
    Ini.UpdateFile();
  }
  ASSERT_EQ(ReadBytes(Path), Old);
  Disk.Fill();

  QStringList Log;
  static QStringList* Kept = &Log;
  const QtMessageHandler Previous = qInstallMessageHandler(
      [](QtMsgType, const QMessageLogContext&, const QString& Text) { *Kept << Text; });
  TSettings Settings = DefaultSettings(QStringLiteral("/opt/murel/"));
  Settings.ShowCount = 500;
  Settings.SkinDir = QStringLiteral("/home/me/other skin/");
  const TPanelState State{true, 600, 400};
  EXPECT_THROW(WriteSettingsOnOK(Path, Settings, true), EIniWriteError);
  EXPECT_THROW(WriteSettingsAtExit(Path, Settings, State), EIniWriteError);
  qInstallMessageHandler(Previous);

  EXPECT_EQ(ReadBytes(Path), Old);
  EXPECT_EQ(QDir(Disk.Path).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            (QStringList{"filler", "murel.ini"}));
  ASSERT_EQ(Log.size(), 1) << Log.join('\n').toStdString();
  EXPECT_EQ(Log[0], "cannot write " + Path + ": No space left on device");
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
