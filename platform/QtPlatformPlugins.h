#pragma once
// Qt's Wayland platform plugin, a package of its own on every distribution:
// without it Qt puts a Wayland session's program on XWayland, or, with no X
// display there, aborts before the program can say anything.
#include <QString>

// Whether Qt can find a platform plugin for Wayland, linked in or in the
// folders it looks in. Only the plugins' metadata is read; none is loaded.
bool WaylandPlatformPluginFound();
// What to install, for a message.
QString WaylandPlatformPluginPackage();
// Before the application exists: a message saying why Qt is bound to find no
// platform, when it is (a Wayland session left to Qt's choice, without the
// plugin and without an X display to fall back on); empty otherwise.
QString MissingPlatformMessage();
