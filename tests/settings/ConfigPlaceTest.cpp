// Where the configuration file and the default skin folder are: beside the
// program in a folder of the user's own, in the user's configuration folder
// for an installed copy.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "settings/Settings.h"
#include "support/ProgramPath.h"

namespace {

// Points XDG_CONFIG_HOME and HOME into a temporary folder, so that the tests neither read nor
// write the configuration of whoever runs them. The old values are taken in the initializer list,
// before the body replaces them.
class ConfigPlace : public ::testing::Test {
 protected:
  ConfigPlace() : OldXdg(qgetenv("XDG_CONFIG_HOME")), OldHome(qgetenv("HOME")) {
    qputenv("XDG_CONFIG_HOME", Config().toLocal8Bit());
    qputenv("HOME", Dir.filePath(QStringLiteral("home")).toLocal8Bit());
  }
  ~ConfigPlace() override {
    // The program path and the environment belong to the whole process and would otherwise carry
    // over into later tests.
    SetProgramPath({});
    qputenv("XDG_CONFIG_HOME", OldXdg);
    // qgetenv gives a null array for an unset variable, but qputenv would leave it set and empty,
    // which is not the same state.
    if (OldXdg.isNull()) qunsetenv("XDG_CONFIG_HOME");
    qputenv("HOME", OldHome);
  }
  // Only names the folder and does not make it; the test of the first write depends on its
  // absence.
  QString Config() const { return Dir.filePath(QStringLiteral("config")); }
  QString Folder(const QString& Name) const {
    QDir().mkpath(Dir.filePath(Name));
    return Dir.filePath(Name);
  }
  // Returns nothing because ASSERT_TRUE leaves its function with a plain return.
  static void Touch(const QString& Path) {
    QFile File(Path);
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
  }

  QTemporaryDir Dir;
  QByteArray OldXdg, OldHome;
};

TEST_F(ConfigPlace, BesideAProgramOfTheUsersOwnElseTheUsersConfigurationFolder) {
  const QString Xdg = Config() + QStringLiteral("/murel/murel.ini");
  const QString App = Folder(QStringLiteral("app"));
  const QString Kept = Folder(QStringLiteral("kept"));
  Touch(Kept + QStringLiteral("/murel.ini"));
  // The program paths are only names to look up from; no program has to exist there. Beside the
  // program the file takes the program's own name, so vol.bin leads to vol.ini.
  const struct {
    QString Program, Expected;
  } Cases[] = {
      {App + "/murel", App + "/murel.ini"},    // the portable layout, first run
      {App + "/vol.bin", App + "/vol.ini"},    // the extension is replaced
      {Kept + "/murel", Kept + "/murel.ini"},  // an existing file is kept
      {"/usr/bin/murel", Xdg},                 // root may write there: still not
      {"/usr/local/bin/murel", Xdg},
      {"/opt/murel/murel", Xdg},
  };
  for (const auto& C : Cases) {
    SetProgramPath(C.Program);
    EXPECT_EQ(ConfigFilePath(), C.Expected) << C.Program.toStdString();
    // The skin browser starts in the program's folder only where the file is.
    EXPECT_EQ(SkinBrowseRoot(), C.Expected == Xdg ? "/" : ProgramDir()) << C.Program.toStdString();
  }
}

TEST_F(ConfigPlace, AFolderTheUserCannotWriteKeepsOnlyAnExistingFile) {
  if (::geteuid() == 0) GTEST_SKIP() << "permission bits do not bind root";
  const QString Locked = Folder(QStringLiteral("locked"));
  const QString Kept = Folder(QStringLiteral("kept"));
  // The file has to be made before the folder loses its write bit. Afterwards Kept can still offer
  // its file, while Locked has none and cannot take one, so the lookup goes to the user's folder.
  Touch(Kept + QStringLiteral("/murel.ini"));
  ::chmod(QFile::encodeName(Locked).constData(), 0555);
  ::chmod(QFile::encodeName(Kept).constData(), 0555);
  SetProgramPath(Locked + QStringLiteral("/murel"));
  EXPECT_EQ(ConfigFilePath(), Config() + QStringLiteral("/murel/murel.ini"));
  SetProgramPath(Kept + QStringLiteral("/murel"));
  EXPECT_EQ(ConfigFilePath(), Kept + QStringLiteral("/murel.ini"));
  ::chmod(QFile::encodeName(Locked).constData(), 0755);
  ::chmod(QFile::encodeName(Kept).constData(), 0755);
}

// A relative path would depend on the current folder, so it counts as unset: both cases fall back
// to .config under HOME, which the fixture has set.
TEST_F(ConfigPlace, ARelativeXdgConfigHomeIsIgnored) {
  qputenv("XDG_CONFIG_HOME", "relative/config");
  EXPECT_EQ(UserConfigHome(), Dir.filePath(QStringLiteral("home/.config")));
  qunsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(UserConfigHome(), Dir.filePath(QStringLiteral("home/.config")));
}

TEST_F(ConfigPlace, TheFirstWriteMakesTheConfigurationFolder) {
  SetProgramPath(QStringLiteral("/usr/bin/murel"));
  // Neither config nor murel below it exists yet, so the write has to make both levels.
  ASSERT_FALSE(QDir(Config()).exists());
  WriteSettingsAtExit(ConfigFilePath(), DefaultSettings(ProgramDir()), TPanelState{});
  QFile File(Config() + QStringLiteral("/murel/murel.ini"));
  ASSERT_TRUE(File.open(QIODevice::ReadOnly));
  EXPECT_TRUE(File.readAll().startsWith("[Setting]"));
}

// The folders are made from the last choice to the first, and the same call is asked after each.
// With neither there, the answer is img beside the program; then share/murel/img, reached from bin
// through the common prefix, is found; at last the program's own img wins over it.
TEST_F(ConfigPlace, TheProgramsOwnSkinFolderElseTheInstalledSample) {
  const QString Bin = Folder(QStringLiteral("prefix/bin"));
  SetProgramPath(Bin + QStringLiteral("/murel"));
  EXPECT_EQ(DefaultSkinDir(), Bin + QStringLiteral("/img/"));  // neither: as before
  const QString Shared = Folder(QStringLiteral("prefix/share/murel/img"));
  EXPECT_EQ(DefaultSkinDir(), Shared + QStringLiteral("/"));
  const QString Own = Folder(QStringLiteral("prefix/bin/img"));
  EXPECT_EQ(DefaultSkinDir(), Own + QStringLiteral("/"));
}

}  // namespace
