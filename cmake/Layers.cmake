# Layers. A library's public include path is a folder of the build tree
# that mirrors its source folder with one link per header, so
# #include "mixer/Mixers.h" resolves only in a target that links a library of
# mixer/ (directly or through a public link), and an include of a layer the
# library does not link fails to compile. Only a folder's own headers are
# linked, not its subfolders': platform/ does not reach platform/x11/. The
# project root is on no include path.

# murel_layer(Target Folder): Target's headers are those of Folder (relative
# to the project root), included by that path; the tests' folders drop
# their "tests/", so tests/fakes is included as "fakes/...".
function(murel_layer Target Folder)
  string(REGEX REPLACE "^tests/" "" Name ${Folder})
  string(REPLACE "/" "_" Key ${Folder})
  set(Root ${CMAKE_BINARY_DIR}/layers/${Key})
  file(GLOB Headers CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}/${Folder}
    ${PROJECT_SOURCE_DIR}/${Folder}/*.h)
  # A header removed from the folder goes from the links too.
  file(REMOVE_RECURSE ${Root})
  file(MAKE_DIRECTORY ${Root}/${Name})
  foreach(Header IN LISTS Headers)
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${Folder}/${Header} ${Root}/${Name}/${Header} SYMBOLIC)
  endforeach()
  target_include_directories(${Target} PUBLIC ${Root})
  set_property(GLOBAL APPEND PROPERTY MUREL_LAYER_FOLDERS ${Folder})
endfunction()

# murel_check_layers(LIBRARY <target> SEES <folder>... LIBRARY ...): the table
# of the folders each library may include from, its own among them, named as
# they are included ("platform/x11", "fakes" for tests/fakes). For every library
# a test (label unit) asks the compiler, with that library's own include path,
# whether one header of each folder resolves: those of the folders it sees
# must, all others must not. A link added upward, or one dropped, fails it.
function(murel_check_layers)
  get_property(Folders GLOBAL PROPERTY MUREL_LAYER_FOLDERS)
  list(REMOVE_DUPLICATES Folders)
  set(Library "")
  set(Entries "")
  foreach(Word IN LISTS ARGN ITEMS LIBRARY)
    if(Word STREQUAL "LIBRARY")
      if(Library)
        string(JOIN "," Joined ${Seen})
        list(APPEND Entries "${Library}:${Joined}")
      endif()
      set(Library "")
      set(Seen "")
      set(Next library)
    elseif(Word STREQUAL "SEES")
      set(Next folders)
    elseif(Next STREQUAL "library")
      set(Library ${Word})
    else()
      list(APPEND Seen ${Word})
    endif()
  endforeach()

  set(ProbeDir ${CMAKE_BINARY_DIR}/layers-probes)
  foreach(Entry IN LISTS Entries)
    string(REPLACE ":" ";" Parts "${Entry}")
    list(POP_FRONT Parts Library)
    if(NOT TARGET ${Library})  # left out of this build (the Wayland module)
      continue()
    endif()
    string(REPLACE "," ";" Seen "${Parts}")
    set(Probe "// Generated: what ${Library} may include.\n")
    foreach(Folder IN LISTS Folders)
      string(REGEX REPLACE "^tests/" "" Name ${Folder})
      file(GLOB Headers RELATIVE ${PROJECT_SOURCE_DIR}/${Folder} ${PROJECT_SOURCE_DIR}/${Folder}/*.h)
      list(SORT Headers)
      list(GET Headers 0 Header)
      if(Name IN_LIST Seen)
        string(APPEND Probe "#if !__has_include(\"${Name}/${Header}\")\n"
          "#error \"${Library} should see ${Name}/ but does not\"\n#endif\n")
      else()
        string(APPEND Probe "#if __has_include(\"${Name}/${Header}\")\n"
          "#error \"${Library} sees ${Name}/, which is not below it\"\n#endif\n")
      endif()
    endforeach()
    file(WRITE ${ProbeDir}/${Library}.cpp "${Probe}")
    add_test(NAME layers_${Library}
      COMMAND ${CMAKE_CXX_COMPILER} -fsyntax-only
        "-I$<JOIN:$<TARGET_PROPERTY:${Library},INCLUDE_DIRECTORIES>,;-I>"
        ${ProbeDir}/${Library}.cpp
      COMMAND_EXPAND_LISTS)
    set_tests_properties(layers_${Library} PROPERTIES LABELS unit)
  endforeach()
endfunction()
