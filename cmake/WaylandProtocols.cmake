# Wayland protocols beyond the core, generated with wayland-scanner from their
# descriptions: the system's wayland-protocols where Debian has them there,
# platform/wayland/protocols/ for the wlroots ones it does not.
find_package(PkgConfig REQUIRED)
pkg_check_modules(WAYLAND REQUIRED IMPORTED_TARGET GLOBAL wayland-client wayland-cursor)
pkg_get_variable(WAYLAND_SCANNER wayland-scanner wayland_scanner)
pkg_check_modules(WAYLAND_PROTOCOLS REQUIRED wayland-protocols)
pkg_get_variable(WAYLAND_PROTOCOLS_DIR wayland-protocols pkgdatadir)
set(MUREL_PROTOCOL_DIR ${CMAKE_BINARY_DIR}/protocols)
file(MAKE_DIRECTORY ${MUREL_PROTOCOL_DIR})
# murel_wayland_protocol(Target Xml): Target compiles the client code of the
# description Xml and includes its header.
function(murel_wayland_protocol Target Xml)
  get_filename_component(Name ${Xml} NAME_WE)
  set(Header ${MUREL_PROTOCOL_DIR}/${Name}-client-protocol.h)
  set(Code ${MUREL_PROTOCOL_DIR}/${Name}-protocol.c)
  add_custom_command(OUTPUT ${Header} COMMAND ${WAYLAND_SCANNER} client-header ${Xml} ${Header}
    DEPENDS ${Xml} VERBATIM)
  add_custom_command(OUTPUT ${Code} COMMAND ${WAYLAND_SCANNER} private-code ${Xml} ${Code}
    DEPENDS ${Xml} VERBATIM)
  target_sources(${Target} PRIVATE ${Header} ${Code})
  # Plain C: no C++ precompiled header applies to it.
  set_source_files_properties(${Code} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  target_include_directories(${Target} PRIVATE ${MUREL_PROTOCOL_DIR})
endfunction()
