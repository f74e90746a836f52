/*
 * Works out the program's folder, title and configuration file from one path, which is Qt's
 * application path until SetProgramPath stores a non-empty override. Nothing derived is cached, so
 * a new override takes effect at the next call.
 */
#include "platform/ProgramPath.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {
QString& Override() {
  static QString Path;
  return Path;
}
}  // namespace

QString ProgramPath() {
  if (!Override().isEmpty()) return Override();
  return QCoreApplication::applicationFilePath();
}

void SetProgramPath(const QString& Path) { Override() = Path; }

QString ProgramDir() {
  const QString Path = ProgramPath();
  return Path.left(Path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString ApplicationTitle() {
  const QString Name = QFileInfo(ProgramPath()).fileName();
  // "murel.bin.old" gives "murel"; a name that starts with a dot gives an empty title.
  const QString Stem = Name.left(Name.indexOf(QLatin1Char('.')) < 0 ? Name.size()
                                                                    : Name.indexOf(QLatin1Char('.')));
  if (Stem.isEmpty()) return Stem;
  return Stem.left(1).toUpper() + Stem.mid(1).toLower();
}

QString ConfigFilePath() {
  const QString Path = ProgramPath();
  const int Slash = Path.lastIndexOf(QLatin1Char('/'));
  // A dot inside a folder name must not count: "/opt/v1.2/murel" gives "/opt/v1.2/murel.ini".
  const int Dot = Path.lastIndexOf(QLatin1Char('.'));
  return (Dot > Slash ? Path.left(Dot) : Path) + QStringLiteral(".ini");
}
