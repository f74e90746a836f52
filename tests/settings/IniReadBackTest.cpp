// What Murel writes it can read back, and root's way to the file: a write
// never makes a file that the next start refuses, a value nobody changed
// keeps its bytes, and root writes through no link it did not make at any
// level of the path.
#include "IniTestFiles.h"
#include "settings/IniFile.h"
#include "settings/Settings.h"
#include "support/FileName.h"

#include <QDirIterator>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qsizetype Limit = 1 << 20;

// A configuration of exactly Size bytes: a long comment the user keeps and a
// section without the keys an exit writes.
QByteArray ConfigOfSize(qsizetype Size, const QByteArray& Keys = "ShowCount=300\n") {
  const QByteArray Head = "; ", Tail = "\n[Setting]\n" + Keys;
  return Head + QByteArray(Size - Head.size() - Tail.size(), 'x') + Tail;
}

TEST(IniReadBack, AWriteThatWouldPassTheReadLimitIsRefusedAndTheFileKept) {
  TIniFolder F;
  const TSettings Settings = DefaultSettings(QStringLiteral("/opt/murel/"));
  const TPanelState State{true, 600, 400};
  struct {
    const char* Name;
    qsizetype Size;
    bool Written;
  } const Cases[] = {
      {"1 048 500 bytes and fourteen keys to add", 1048500, false},
      {"room for the keys", Limit - 400, true},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    const QByteArray Old = ConfigOfSize(C.Size);
    WriteBytes(F.Path, Old);
    if (C.Written) {
      WriteSettingsAtExit(F.Path, Settings, State);
      const QByteArray New = ReadBytes(F.Path);
      EXPECT_LE(New.size(), Limit);
      EXPECT_TRUE(New.startsWith(Old.left(Old.indexOf("[Setting]"))));
    } else {
      EXPECT_THROW(WriteSettingsAtExit(F.Path, Settings, State), EIniWriteError);
      EXPECT_THROW(WriteSettingsOnOK(F.Path, Settings, false), EIniWriteError);
      EXPECT_EQ(ReadBytes(F.Path), Old);
    }
    // Whatever is there is read at the next start.
    TSettings Read = DefaultSettings(QStringLiteral("/opt/murel/"));
    TPanelState ReadState;
    ReadSettings(F.Path, Read, ReadState);
    EXPECT_EQ(Read.ShowCount, 300u);
    EXPECT_EQ(ReadState.AlwaysShow, C.Written);
    EXPECT_EQ(F.Entries(), QStringList{"murel.ini"});
  }
}

TEST(IniReadBack, AValueWrittenBackUnchangedKeepsItsBytes) {
  TIniFolder F;
  const QByteArray NotUtf8 = "SkinDir=/tmp/\xff\xfe\xc3(/\n";
  struct {
    const char* Name;
    QByteArray Lines;
  } const Cases[] = {
      {"a folder whose name is no UTF-8", NotUtf8},
      {"quoted, with blanks", "SkinDir = '/home/me/my skin/'  \n"},
      {"longer than a read keeps", "SkinDir=/" + QByteArray(3000, 'd') + "/\n"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    const QByteArray Old = "[Setting]\n" + C.Lines;
    WriteBytes(F.Path, Old);
    TSettings Settings = DefaultSettings(QStringLiteral("/opt/murel/"));
    TPanelState State;
    ReadSettings(F.Path, Settings, State);
    WriteSettingsAtExit(F.Path, Settings, State);
    const QByteArray New = ReadBytes(F.Path);
    EXPECT_TRUE(New.startsWith(Old)) << New.left(200).toStdString();
  }
  // The name read leads to the folder, and a changed value is written.
  WriteBytes(F.Path, "[Setting]\n" + NotUtf8);
  TSettings Settings = DefaultSettings(QStringLiteral("/opt/murel/"));
  TPanelState State;
  ReadSettings(F.Path, Settings, State);
  EXPECT_EQ(EncodeFileName(Settings.SkinDir), "/tmp/\xff\xfe\xc3(/");
  EXPECT_EQ(ShownFileName(Settings.SkinDir), QStringLiteral("/tmp/\uFFFD\uFFFD\uFFFD(/"));
  Settings.SkinDir += QStringLiteral("sub/");
  WriteSettingsAtExit(F.Path, Settings, State);
  EXPECT_TRUE(ReadBytes(F.Path).startsWith("[Setting]\nSkinDir=/tmp/\xff\xfe\xc3(/sub/\n"));
}

TEST(FileName, BytesThatAreNoUtf8SurviveTheWayThroughAString) {
  const QByteArray Cases[] = {
      "plain/ascii",
      "caf\xc3\xa9 \xe9\x9f\xb3 \xf0\x9f\x8e\xb5",  // valid two-, three- and four-byte forms
      "\xff\xfe\xc3(",                              // a lead byte without its follower
      "\xc0\xaf",                                   // an overlong "/"
      "\xed\xa0\x80",                               // a surrogate written as UTF-8
      "\xf4\x90\x80\x80",                           // past U+10FFFF
      "end\xe9\x9f",                                // cut short at the end
  };
  for (const QByteArray& Bytes : Cases) {
    SCOPED_TRACE(Bytes.toHex().toStdString());
    EXPECT_EQ(EncodeFileName(DecodeFileName(Bytes)), Bytes);
  }
  // Valid UTF-8 reads as Qt reads it.
  EXPECT_EQ(DecodeFileName(Cases[1]), QString::fromUtf8(Cases[1]));
}

// sudo -E: root with a user's XDG_CONFIG_HOME. A link anywhere on the way
// that root did not make could lead into a folder of root's (the program's
// own, where a file would win for every user); one that root made (a merged
// /usr's /lib) is fine.
TEST(IniRootPath, RootWritesThroughNoLinkItDidNotMakeAtAnyLevel) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root's writes are limited";
  QTemporaryDir Base;  // root's, 0700, in /tmp (root's, sticky)
  const QString Top = Base.path();
  const auto Make = [](const QString& Path) { ASSERT_TRUE(QDir().mkpath(Path)); };
  const auto Link = [](const QString& Target, const QString& Path, uid_t Owner) {
    ASSERT_TRUE(QFile::link(Target, Path));
    ASSERT_EQ(::lchown(QFile::encodeName(Path).constData(), Owner, Owner), 0);
  };
  // The real way, all root's, and a decoy folder of root's the links lead to.
  const QStringList Levels = {"home", "home/me", "home/me/.config", "home/me/.config/murel"};
  const QString Decoy = Top + QStringLiteral("/program");
  struct {
    int Level;  // which component is the link
    uid_t Owner;
    bool Absolute;
    bool Written;
  } const Cases[] = {
      {0, 65534, true, false}, {1, 65534, true, false},  {2, 65534, false, false},
      {3, 65534, true, false}, {3, 65534, false, false}, {3, 0, true, true},
      {1, 0, false, true},
  };
  int Round = 0;
  for (const auto& C : Cases) {
    SCOPED_TRACE(QStringLiteral("link at %1, owner %2, %3")
                     .arg(Levels[C.Level])
                     .arg(C.Owner)
                     .arg(C.Absolute ? "absolute" : "relative")
                     .toStdString());
    const QString Root = Top + QStringLiteral("/r%1").arg(++Round);
    const QString Real = Root + QLatin1Char('/') + Levels.back();
    const QString Planted = Root + QLatin1Char('/') + Levels[C.Level];
    const QString Parent = QFileInfo(Planted).path();
    // Where the link leads: a folder of root's elsewhere, or one beside it.
    const QString Name = QFileInfo(Planted).fileName();
    const QString Aim = C.Absolute ? Top + QStringLiteral("/decoy%1").arg(Round)
                                   : Parent + QStringLiteral("/x") + Name;
    Make(Aim + Real.mid(Planted.size()));
    Make(Parent);
    Link(C.Absolute ? Aim : QStringLiteral("x") + Name, Planted, C.Owner);
    const QString Path = Real + QStringLiteral("/murel.ini");
    TIniFile Ini(Path);
    Ini.WriteInteger("Setting", "Top", 1);
    if (C.Written) {
      Ini.UpdateFile();
      EXPECT_EQ(ReadBytes(Aim + Real.mid(Planted.size()) + QStringLiteral("/murel.ini")),
                "[Setting]\nTop=1\n");
    } else {
      EXPECT_THROW(Ini.UpdateFile(), EIniWriteError);
      QDirIterator It(Aim, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
      EXPECT_FALSE(It.hasNext()) << It.next().toStdString();
    }
  }
}

}  // namespace
