#include "program/ToolkitSetup.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>

// Everything Murel shows is drawn by the processor into shared memory. On
// Wayland, Qt would bring up EGL and the graphics driver with the first
// window all the same: about 50 MiB resident, for nothing. Told to use no
// such integration, Qt warns that "none" is not one it knows; those two
// lines say what was asked for and are left out of the log. Qt 6.8 then
// still draws the title bar and close button of the dialogs where the
// compositor leaves that to the program (GNOME, Weston); Qt 6.4 to 6.7 do
// only beside an integration that allows it, and Murel's own (murel-shm,
// built for the Qt it runs on) allows it and brings up nothing.
namespace {
QtMessageHandler ToolkitHandler = nullptr;

// The folder that holds Murel's integration (beside the Wayland module), or
// empty where there is none for this Qt.
QString ShmIntegrationLibraryPath() {
#if defined(MUREL_SHM_INTEGRATION) && defined(MUREL_MODULES_FROM_BIN)
  // Its classes are private to Qt: another version's may differ.
  if (qstrcmp(qVersion(), QT_VERSION_STR) != 0) return {};
  const QString Plugin = QStringLiteral("/wayland-graphics-integration-client/murel-shm.so");
  // Asked before the application object exists, which ProgramDir needs.
  const QString Here = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
  for (const QString& Folder :
       {Here, QDir::cleanPath(Here + QStringLiteral("/" MUREL_MODULES_FROM_BIN))})
    if (QFileInfo::exists(Folder + Plugin)) return QDir::cleanPath(Folder);
#endif
  return {};
}

}  // namespace

void DrawWithoutGraphicsDriver() {
  if (qEnvironmentVariableIsSet("QT_WAYLAND_CLIENT_BUFFER_INTEGRATION")) return;
  if (const QString Folder = ShmIntegrationLibraryPath(); !Folder.isEmpty()) {
    QCoreApplication::addLibraryPath(Folder);
    qputenv("QT_WAYLAND_CLIENT_BUFFER_INTEGRATION", "murel-shm");
    return;
  }
  qputenv("QT_WAYLAND_CLIENT_BUFFER_INTEGRATION", "none");
  ToolkitHandler = qInstallMessageHandler(
      [](QtMsgType Type, const QMessageLogContext& Context, const QString& Message) {
        if (Context.category && qstrcmp(Context.category, "qt.qpa.wayland") == 0 &&
            Message.contains(QLatin1String("client buffer integration")))
          return;
        if (ToolkitHandler) ToolkitHandler(Type, Context, Message);
      });
}

// On GNOME, Qt loads its GTK theme: GTK with a display connection of its
// own, its CSS theme, the accessibility bridge and GIO's modules, whose
// first use waits on gvfsd. That is 4 MiB of heap, and a start that a hung
// gvfsd holds up. Qt's own GNOME theme gives the same style, icon theme and
// button order without GTK. Qt tries every theme plugin before its built-in
// themes, so the GTK one, named for GNOME, must not be named while the
// application is made. True when the theme was chosen here.
bool ChooseThemeWithoutGtk() {
  if (qEnvironmentVariableIsSet("QT_QPA_PLATFORMTHEME")) return false;
  if (!qgetenv("XDG_CURRENT_DESKTOP").toUpper().split(':').contains("GNOME")) return false;
  qputenv("QT_QPA_PLATFORMTHEME", "gnome");
  QGuiApplication::setDesktopSettingsAware(false);
  return true;
}

// GTK's theme gave the desktop's interface font to what sets none of its own
// (the folder browser, message boxes, title bars); the desktop's settings
// portal gives it without GTK. Asked without waiting: until it answers, or
// where no portal runs, Qt's default stays.
void FollowDesktopFont() {
  QDBusMessage Read = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.portal.Desktop"),
      QStringLiteral("/org/freedesktop/portal/desktop"),
      QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("Read"));
  Read << QStringLiteral("org.gnome.desktop.interface") << QStringLiteral("font-name");
  auto* Answer = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(Read), qApp);
  QObject::connect(Answer, &QDBusPendingCallWatcher::finished, qApp, [Answer] {
    Answer->deleteLater();
    const QDBusMessage Reply = Answer->reply();
    if (Reply.type() != QDBusMessage::ReplyMessage || Reply.arguments().isEmpty()) return;
    QVariant Value = Reply.arguments().constFirst();
    // Read wraps the value in one variant more than it declares.
    while (Value.userType() == qMetaTypeId<QDBusVariant>())
      Value = Value.value<QDBusVariant>().variant();
    // "Cantarell 11": the family, then the size in points.
    const QString Name = Value.toString().trimmed();
    const qsizetype Space = Name.lastIndexOf(QLatin1Char(' '));
    bool IsSize = false;
    const double Points = Space > 0 ? Name.mid(Space + 1).toDouble(&IsSize) : 0;
    if (!IsSize || Points <= 0) return;
    QFont Font(Name.left(Space));
    Font.setPointSizeF(Points);
    QApplication::setFont(Font);
  });
}
