#include "platform/Platform.h"

#include "platform/QtPlatform.h"

#include <memory>

namespace {
TPlatform* Installed = nullptr;
}

TPlatform& Platform() {
  if (Installed) return *Installed;
  static TQtPlatform Real;
  return Real;
}

void SetPlatform(TPlatform* Instance) { Installed = Instance; }
