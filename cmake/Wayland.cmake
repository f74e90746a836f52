# The Wayland module (platform/wayland) and the input devices it reads for
# hidden mode (platform/input), as MUREL_WAYLAND asks: AUTO builds them when
# their development packages are found, ON requires them, OFF leaves them
# out, and the program then says on Wayland that it has no Wayland support.
# Sets MUREL_WITH_WAYLAND.
set(MUREL_WAYLAND AUTO CACHE STRING "Build the Wayland module: AUTO (when its packages are found), ON or OFF")
set_property(CACHE MUREL_WAYLAND PROPERTY STRINGS AUTO ON OFF)
find_package(PkgConfig REQUIRED)

# murel_find_input([REQUIRED]): libinput's and libudev's headers (both are
# opened at run time) and xkbcommon, for the input devices' library;
# MUREL_INPUT_FOUND says whether all are there.
macro(murel_find_input)
  pkg_check_modules(LIBINPUT ${ARGN} libinput libudev)
  pkg_check_modules(XKBCOMMON ${ARGN} IMPORTED_TARGET GLOBAL xkbcommon)
  if(LIBINPUT_FOUND AND XKBCOMMON_FOUND)
    set(MUREL_INPUT_FOUND ON)
  else()
    set(MUREL_INPUT_FOUND OFF)
  endif()
endmacro()

set(MUREL_WITH_WAYLAND OFF)
if(MUREL_WAYLAND STREQUAL "AUTO" OR MUREL_WAYLAND)
  set(Need "")
  if(NOT MUREL_WAYLAND STREQUAL "AUTO")
    set(Need REQUIRED)
  endif()
  pkg_check_modules(WAYLAND ${Need} IMPORTED_TARGET GLOBAL wayland-client wayland-cursor)
  pkg_check_modules(WAYLAND_TOOLS ${Need} wayland-scanner wayland-protocols)
  murel_find_input(${Need})
  if(WAYLAND_FOUND AND WAYLAND_TOOLS_FOUND AND MUREL_INPUT_FOUND)
    set(MUREL_WITH_WAYLAND ON)
    # Protocols beyond the core, generated with wayland-scanner from their
    # descriptions: the system's wayland-protocols where Debian has them
    # there, platform/wayland/protocols/ for the wlroots ones it does not.
    pkg_get_variable(WAYLAND_SCANNER wayland-scanner wayland_scanner)
    pkg_get_variable(WAYLAND_PROTOCOLS_DIR wayland-protocols pkgdatadir)
  else()
    message(STATUS "The Wayland module is left out: its development packages are missing "
      "(Debian: libwayland-dev wayland-protocols libinput-dev libxkbcommon-dev)")
  endif()
endif()
message(STATUS "Wayland module (MUREL_WAYLAND=${MUREL_WAYLAND}): ${MUREL_WITH_WAYLAND}")

set(MUREL_PROTOCOL_DIR ${CMAKE_BINARY_DIR}/protocols)
# murel_wayland_protocol(Target Xml): Target compiles the client code of the
# description Xml and includes its header.
function(murel_wayland_protocol Target Xml)
  file(MAKE_DIRECTORY ${MUREL_PROTOCOL_DIR})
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
