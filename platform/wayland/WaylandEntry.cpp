#include "platform/wayland/WaylandPlatform.h"

// What the program looks up after opening the module
// (app/WaylandModule.cpp); the caller owns the result.
extern "C" Q_DECL_EXPORT TPlatform* murel_wayland_platform() { return new TWaylandPlatform; }
