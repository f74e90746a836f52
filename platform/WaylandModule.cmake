# The Wayland services as a module of their own, murel-wayland.so, which the
# program opens only when Qt runs on Wayland (WaylandModule.cpp): linked
# into the program, libwayland-client, libwayland-cursor and libffi were
# mapped in every X11 process too (0.3 MiB resident).
add_library(murel_wayland MODULE
  WaylandEntry.cpp
  WaylandPlatform.h WaylandPlatform.cpp
  WaylandConnection.h WaylandConnection.cpp
  LayerSurface.h LayerSurface.cpp
  LayerShellProtocol.h
)
set_target_properties(murel_wayland PROPERTIES AUTOMOC ON)
murel_layer(murel_wayland platform)
# The protocols libwayland-client does not carry (xdg-shell only because the
# layer shell refers to its popups).
murel_wayland_protocol(murel_wayland
  ${PROJECT_SOURCE_DIR}/platform/protocols/wlr-layer-shell-unstable-v1.xml)
murel_wayland_protocol(murel_wayland ${WAYLAND_PROTOCOLS_DIR}/stable/xdg-shell/xdg-shell.xml)
# The program's own code it builds on (the X11-free part of TQtPlatform, the
# logging categories) comes from the program, which exports just that
# (WaylandModule.exports); the module exports only its entry.
target_link_libraries(murel_wayland PRIVATE Qt6::Widgets PkgConfig::WAYLAND murel_devices)
target_link_options(murel_wayland PRIVATE
  "LINKER:--version-script=${CMAKE_CURRENT_SOURCE_DIR}/WaylandModule.map")
set_target_properties(murel_wayland PROPERTIES PREFIX "" OUTPUT_NAME murel-wayland
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}
  LINK_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/WaylandModule.map)
target_link_options(murel_platform INTERFACE
  "LINKER:--dynamic-list=${CMAKE_CURRENT_SOURCE_DIR}/WaylandModule.exports")
set_property(TARGET murel_platform APPEND PROPERTY
  INTERFACE_LINK_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/WaylandModule.exports)

# Where the program looks for it: beside itself (the build tree, the portable
# layout), then in lib/murel/ beside the bin/ folder it is in.
file(RELATIVE_PATH MUREL_MODULES_FROM_BIN ${CMAKE_INSTALL_FULL_BINDIR}
  ${CMAKE_INSTALL_FULL_LIBDIR}/murel)
target_compile_definitions(murel_platform PRIVATE MUREL_MODULES_FROM_BIN="${MUREL_MODULES_FROM_BIN}"
  MUREL_WAYLAND_MODULE="$<TARGET_FILE_NAME:murel_wayland>")
install(TARGETS murel_wayland LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/murel COMPONENT system)
install(TARGETS murel_wayland LIBRARY DESTINATION . COMPONENT portable EXCLUDE_FROM_ALL)

# Hidden mode's reading of the input devices, which only a Wayland session
# needs: a library of its own inside the module, which the tests link too.
# libinput and libudev are opened at run time, so only their headers are
# used; xkbcommon reads the desktop's keymap.
pkg_check_modules(LIBINPUT REQUIRED libinput libudev)
pkg_check_modules(XKBCOMMON REQUIRED IMPORTED_TARGET GLOBAL xkbcommon)
add_library(murel_devices STATIC
  DeviceInput.h DeviceInput.cpp
  InputDevices.h InputDevices.cpp
  LibInputDevices.h LibInputDevices.cpp
  RecordedInput.h RecordedInput.cpp
  XkbKeyMap.h XkbKeyMap.cpp
)
murel_layer(murel_devices platform)
set_target_properties(murel_devices PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_include_directories(murel_devices PRIVATE ${LIBINPUT_INCLUDE_DIRS})
target_link_libraries(murel_devices PUBLIC Qt6::Core murel_log PRIVATE PkgConfig::XKBCOMMON
  ${CMAKE_DL_LIBS})
