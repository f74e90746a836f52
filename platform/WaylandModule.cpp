#include "platform/WaylandModule.h"

#include "platform/Log.h"
#include "platform/Platform.h"
#include "platform/ProgramPath.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <dlfcn.h>

#ifndef MUREL_WAYLAND_MODULE
#define MUREL_WAYLAND_MODULE "murel-wayland.so"
#endif
#ifndef MUREL_MODULES_FROM_BIN
#define MUREL_MODULES_FROM_BIN "../lib/murel"
#endif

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
