#include "platform/QtPlatformPlugins.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QPluginLoader>
#include <QStringList>

namespace {
QString ProgramFolder() {
  return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).absolutePath();
}

// A platform plugin's metadata naming "wayland", "wayland-egl" or the like.
bool NamesWayland(const QJsonObject& Meta) {
  if (!Meta.value(QLatin1String("IID")).toString().contains(QLatin1String("QPlatformIntegration")))
    return false;
  const QJsonArray Keys =
      Meta.value(QLatin1String("MetaData")).toObject().value(QLatin1String("Keys")).toArray();
  for (const QJsonValue Key : Keys)
    if (Key.toString().startsWith(QLatin1String("wayland"), Qt::CaseInsensitive)) return true;
  return false;
}

// Whether one of Folders holds a Qt platform plugin for Wayland.
bool WaylandPlatformPluginIn(const QStringList& Folders) {
  for (const QString& Folder : Folders) {
    const QDir Dir(Folder);
    for (const QString& Name : Dir.entryList(QDir::Files | QDir::Readable))
      // The name first: reading the metadata maps the file.
      if (Name.contains(QLatin1String("wayland"), Qt::CaseInsensitive) &&
          NamesWayland(QPluginLoader(Dir.filePath(Name)).metaData()))
        return true;
  }
  return false;
}

// The folders Qt looks in for platform plugins.
QStringList PlatformPluginFolders() {
  QStringList Folders = qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH")
                            .split(QLatin1Char(':'), Qt::SkipEmptyParts);
  // Qt's own folder and QT_PLUGIN_PATH's; the program's once the
  // application exists, before that from the kernel.
  QStringList Paths = QCoreApplication::libraryPaths();
  if (!QCoreApplication::instance()) Paths << ProgramFolder();
  for (const QString& Path : Paths) Folders << Path + QLatin1String("/platforms");
  return Folders;
}
}  // namespace

bool WaylandPlatformPluginFound() {
  for (const QStaticPlugin& Plugin : QPluginLoader::staticPlugins())
    if (NamesWayland(Plugin.metaData())) return true;
  return WaylandPlatformPluginIn(PlatformPluginFolders());
}

QString WaylandPlatformPluginPackage() {
  return QStringLiteral("the package qt6-wayland; on Fedora qt6-qtwayland");
}

QString MissingPlatformMessage() {
  // A platform the user chose is Qt's to report on.
  if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) return {};
  const bool WaylandSession = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
                              qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland");
  if (!WaylandSession || !qEnvironmentVariableIsEmpty("DISPLAY")) return {};
  // A qt.conf beside the program may name other plugin folders, and Qt reads
  // it only once the application exists.
  if (QFileInfo::exists(ProgramFolder() + QLatin1String("/qt.conf")) ||
      WaylandPlatformPluginFound())
    return {};
  return QStringLiteral(
             "Murel cannot start: this Wayland session has no X display to fall back on, and "
             "Qt's Wayland platform plugin is not installed (%1).")
      .arg(WaylandPlatformPluginPackage());
}
