#pragma once
// The Wayland services are built as a module of their own (platform/
// WaylandModule.cmake), opened only when Qt runs on Wayland: an X11 process
// then never maps libwayland-client, libwayland-cursor and libffi.
#include <memory>

class TPlatform;

// The Wayland services from the module beside the program (build tree,
// portable layout) or in the installed library folder; null, after a
// warning, when neither opens.
std::unique_ptr<TPlatform> LoadWaylandPlatform();
