# Wayland protocols beyond the core, generated from their descriptions in
# platform/protocols/ with wayland-scanner.
find_package(PkgConfig REQUIRED)
pkg_check_modules(WAYLAND REQUIRED IMPORTED_TARGET GLOBAL wayland-client wayland-cursor)
pkg_get_variable(WAYLAND_SCANNER wayland-scanner wayland_scanner)
set(MUREL_PROTOCOL_DIR ${CMAKE_BINARY_DIR}/protocols)
file(MAKE_DIRECTORY ${MUREL_PROTOCOL_DIR})
# murel_wayland_protocol(Target Name): Target compiles the client code of
# protocols/Name.xml and includes its header.
function(murel_wayland_protocol Target Name)
  set(Xml ${PROJECT_SOURCE_DIR}/platform/protocols/${Name}.xml)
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
