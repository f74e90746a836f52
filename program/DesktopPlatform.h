#pragma once
// The desktop's services for the platform Qt runs on: the X11 backend, the
// Wayland module, or Qt's own answers where neither applies.
#include <memory>

class TPlatform;

std::unique_ptr<TPlatform> MakeDesktopPlatform();
