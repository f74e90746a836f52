#include "program/DesktopPlatform.h"

#include "platform/QtPlatform.h"
#include "platform/gnome/GnomePlatform.h"
#include "platform/x11/X11Platform.h"
#include "support/Log.h"
#include "support/ProgramPath.h"

#include <QGuiApplication>

#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QStringList>

#include <dlfcn.h>

namespace {

#ifdef MUREL_WAYLAND_MODULE

// The Wayland services are a module of their own (platform/wayland), opened
// only when Qt runs on Wayland: an X11 process then never maps
// libwayland-client, libwayland-cursor and libffi. It is looked for beside
// the program (build tree, portable layout), then in the installed library
// folder; null, after a warning, when neither opens.
std::unique_ptr<TPlatform> LoadWaylandPlatform() {
  const QStringList Candidates = {
      ProgramDir() + QStringLiteral(MUREL_WAYLAND_MODULE),
      QDir::cleanPath(ProgramDir() +
                      QStringLiteral(MUREL_MODULES_FROM_BIN "/" MUREL_WAYLAND_MODULE)),
  };
  QStringList Errors;
  for (const QString& Path : Candidates) {
    // Bound at once, so that a symbol missing from the program's exports
    // shows here and not at its first call. The module stays loaded for the
    // life of the process: the platform's code lives in it until the end.
    void* Module = ::dlopen(QFile::encodeName(Path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!Module) {
      Errors << QString::fromLocal8Bit(::dlerror());
      continue;
    }
    using TCreate = TPlatform* (*)();
    if (auto Create = reinterpret_cast<TCreate>(::dlsym(Module, "murel_wayland_platform")))
      return std::unique_ptr<TPlatform>(Create());
    Errors << QString::fromLocal8Bit(::dlerror());
  }
  qCWarning(lcInput).noquote()
      << "cannot open the Wayland module; the screen corner and the panel are unavailable:"
      << Errors.join(QStringLiteral("; "));
  return nullptr;
}
#else
// Built without the module (MUREL_WAYLAND=OFF): Qt's own services, after
// one warning that says why the corner does nothing.
std::unique_ptr<TPlatform> LoadWaylandPlatform() {
  qCWarning(lcInput) << "this build has no Wayland support (MUREL_WAYLAND=OFF); the screen "
                        "corner, the panel and hidden mode are unavailable on Wayland";
  return nullptr;
}
#endif

// On GNOME the corner, the panel and hidden mode's pointer come from Murel's
// shell extension, on Wayland and on X11 alike (on X11 a window of ours
// would sit below the top bar, and GNOME's hot corner would open under it).
// The backend is GNOME's whether or not the extension is there yet: it
// follows the extension coming and going for the whole run, and the user
// is told when it is missing, so that enabling it later needs no restart.
std::unique_ptr<TPlatform> ChooseGnomePlatform() {
  if (!TGnomePlatform::IsGnomeSession()) return nullptr;
  QDBusConnection Bus = QDBusConnection::sessionBus();
  if (!Bus.isConnected()) return nullptr;
  auto Gnome = std::make_unique<TGnomePlatform>(Bus);
  Gnome->TellUserAboutExtension();
  return Gnome;
}

}  // namespace

std::unique_ptr<TPlatform> MakeDesktopPlatform() {
  const QString Name = QGuiApplication::platformName();
  std::unique_ptr<TPlatform> Made = ChooseGnomePlatform();
  if (Made) return Made;
  if (Name == QLatin1String("wayland")) Made = LoadWaylandPlatform();
  if (Name == QLatin1String("xcb")) Made = TX11Platform::Create();
  if (!Made) Made = std::make_unique<TQtPlatform>();
  return Made;
}
