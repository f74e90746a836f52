/*
 * Opens alsa-lib at run time and fills a table with its functions. Both accessors share one
 * instance built on demand, so whichever is called first does the loading.
 */
#include "sound/alsa/AlsaLib.h"
#include "support/Log.h"

#include <dlfcn.h>

namespace {

struct TLoaded {
  TAlsaLib Lib;
  bool Ok = false;
};

// The library stays open for the life of the program: devices may be opened
// again at any time.
TLoaded Load() {
  TLoaded Result;
  void* Handle = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
  if (!Handle) {
    qCWarning(lcMixer) << "cannot open alsa-lib:" << dlerror();
    return Result;
  }
// One missing function ends the load with Ok still false and the later pointers null.
#define MUREL_ALSA_RESOLVE(Name)                                                       \
  Result.Lib.Name = reinterpret_cast<decltype(Result.Lib.Name)>(dlsym(Handle, #Name)); \
  if (!Result.Lib.Name) {                                                              \
    qCWarning(lcMixer) << "alsa-lib lacks" << #Name;                                   \
    return Result;                                                                     \
  }
  MUREL_ALSA_FUNCTIONS(MUREL_ALSA_RESOLVE)
#undef MUREL_ALSA_RESOLVE
  Result.Ok = true;
  return Result;
}

const TLoaded& Loaded() {
  // Built once, even when several threads call; a failed load is kept too and not tried again.
  static const TLoaded Instance = Load();
  return Instance;
}

}  // namespace

bool AlsaLibLoaded() { return Loaded().Ok; }

const TAlsaLib& Alsa() { return Loaded().Lib; }
