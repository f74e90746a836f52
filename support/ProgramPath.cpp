/*
 * Works out the program's title, configuration and data locations. All but the user's
 * configuration folder start from ProgramPath, so an override moves them together. Nothing but
 * that override is kept: the environment and file system are consulted on each call, and an answer
 * can change while the program runs.
 */
#include "support/ProgramPath.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <unistd.h>

#ifndef MUREL_DATA_FROM_BIN
#define MUREL_DATA_FROM_BIN "../share/murel"
#endif

namespace {
QString& Override() {
  static QString Path;
  return Path;
}

bool UnderSystemFolder(const QString& Dir) {
  // The slash added at the end lets "/usr" itself match while "/usr2" does not.
  const QString Clean = QDir::cleanPath(Dir) + QLatin1Char('/');
  return Clean.startsWith(QLatin1String("/usr/")) || Clean.startsWith(QLatin1String("/opt/"));
}
}  // namespace

QString ProgramPath() {
  if (!Override().isEmpty()) return Override();
  return QCoreApplication::applicationFilePath();
}

void SetProgramPath(const QString& Path) { Override() = Path; }

QString ProgramDir() {
  const QString Path = ProgramPath();
  // Without a slash lastIndexOf gives -1, so the folder comes out empty.
  return Path.left(Path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString ApplicationTitle() {
  const QString Name = QFileInfo(ProgramPath()).fileName();
  const QString Stem =
      Name.left(Name.indexOf(QLatin1Char('.')) < 0 ? Name.size() : Name.indexOf(QLatin1Char('.')));
  if (Stem.isEmpty()) return Stem;
  return Stem.left(1).toUpper() + Stem.mid(1).toLower();
}

QString PortableConfigFilePath() {
  const QString Path = ProgramPath();
  const int Slash = Path.lastIndexOf(QLatin1Char('/'));
  const int Dot = Path.lastIndexOf(QLatin1Char('.'));
  // A full stop counts only after the last slash: "/opt/app.d/murel" becomes
  // "/opt/app.d/murel.ini", not "/opt/app.ini".
  return (Dot > Slash ? Path.left(Dot) : Path) + QStringLiteral(".ini");
}

QString UserConfigHome() {
  const QString Xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
  // A relative value is invalid and ignored, as the base directory rules say.
  if (Xdg.startsWith(QLatin1Char('/'))) return QDir::cleanPath(Xdg);
  return QDir::homePath() + QStringLiteral("/.config");
}

QString ConfigFilePath() {
  const QString Beside = PortableConfigFilePath();
  if (QFileInfo::exists(Beside)) return Beside;
  // Root can write /usr/bin too: the folder's place decides before the right.
  const QString Dir = ProgramDir();
  if (!UnderSystemFolder(Dir) && ::access(QFile::encodeName(Dir).constData(), W_OK) == 0)
    return Beside;
  return UserConfigHome() + QStringLiteral("/murel/murel.ini");
}

QString SkinBrowseRoot() {
  // The layout is told by which path ConfigFilePath chose, so this follows the same rules.
  return ConfigFilePath() == PortableConfigFilePath() ? ProgramDir() : QStringLiteral("/");
}

QString InstalledDataDir() {
  // From "/usr/bin/" the default gives "/usr/share/murel/"; cleanPath drops a final slash, hence
  // the one added.
  return QDir::cleanPath(ProgramDir() + QStringLiteral(MUREL_DATA_FROM_BIN)) + QLatin1Char('/');
}

QString DefaultSkinDir() {
  const QString Own = ProgramDir() + QStringLiteral("img/");
  if (QFileInfo(Own).isDir()) return Own;
  const QString Installed = InstalledDataDir() + QStringLiteral("img/");
  return QFileInfo(Installed).isDir() ? Installed : Own;
}
