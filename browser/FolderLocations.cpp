// Where the shell's special folders live on a freedesktop system, and the
// fall-back that turns any unusable path or folder into the desktop.
#include "browser/plFileDialog.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// An empty base has to stay empty; adding Sub to it would give "/autostart", a path at the file
// system's root.
QString Writable(QStandardPaths::StandardLocation Location, const QString& Sub = {}) {
  const QString Base = QStandardPaths::writableLocation(Location);
  if (Base.isEmpty()) return {};
  return Sub.isEmpty() ? Base : Base + "/" + Sub;
}

// Gives an absolute path without a trailing slash, the form IsUnder compares. A file, a missing
// path or an empty one gives an empty string.
QString UsableFolder(const QString& Path) {
  if (Path.isEmpty()) return {};
  const QFileInfo Info(Path);
  return Info.isDir() ? QDir::cleanPath(Info.absoluteFilePath()) : QString();
}

}  // namespace

uint32_t BrowseFlags(TplBrowseOptions Options) {
  uint32_t Flags = 0;
  // One index serves both the enum and the flag table, so their orders must match.
  // bifReturnOnlyFSDirs with bifStatusText gives 0x0001 | 0x0004 = 0x0005.
  for (int O = 0; O < BrowseOptionCount; ++O)
    if (Options.Contains(static_cast<TplBrowseOption>(O))) Flags |= BrowseOptionFlags[O];
  return Flags;
}

QString SpecialFolderPath(TplBFSpecialDir Dir) {
  switch (Dir) {
    case sfNone:
    case sfDesktop:
    case sfDesktopDirectory:
      return Writable(QStandardPaths::DesktopLocation);
    case sfProgrmas:
    case sfStartMenu:
      return Writable(QStandardPaths::ApplicationsLocation);
    case sfPersonal:
      return Writable(QStandardPaths::DocumentsLocation);
    case sfStartup:
      return Writable(QStandardPaths::GenericConfigLocation, "autostart");
    case sfBitBucket:
      return Writable(QStandardPaths::GenericDataLocation, "Trash");
    case sfFonts:
      return Writable(QStandardPaths::FontsLocation);
    case sfTemplates:
      return Writable(QStandardPaths::TemplatesLocation);
    case sfAppData:
      return Writable(QStandardPaths::GenericDataLocation);
    case sfControls:
    case sfPritners:
    case sfFavorites:
    case sfRecent:
    case sfSendTo:
    case sfDrives:
    case sfNetWork:
    case sfNetHood:
    case sfPrintHood:
      // The empty result sends GetItemIDList on to the desktop.
      break;
  }
  return {};
}

QString GetItemIDList(const QString& Path, TplBFSpecialDir SpecialDir) {
  if (SpecialDir == sfNone) {
    if (QString Folder = UsableFolder(Path); !Folder.isEmpty()) return Folder;
  }
  // Each candidate is checked on disk, since a standard location can be named without existing. A
  // path given together with a special folder is ignored.
  for (const QString& Candidate :
       {SpecialFolderPath(SpecialDir), SpecialFolderPath(sfDesktop), QDir::homePath()}) {
    if (QString Folder = UsableFolder(Candidate); !Folder.isEmpty()) return Folder;
  }
  return QDir::rootPath();
}
