# Precompiled headers. Most of a compile here is spent reading the same Qt
# and standard headers, so each tree parses them three times in all, once per
# family (and per set of code-generation flags, below), and every target
# reuses its family's result:
#
#   core     the standard library and QtCore: targets that see no QtGui
#   widgets  core and the QtGui/QtWidgets classes in wide use
#   tests    widgets and GoogleTest: the test programs
#
# Only external headers go in, never a project header, so the layers stay as
# cmake/Layers.cmake has them (its probes compile without these). A target
# takes the smallest family that its own include path covers, so a header it
# could not include itself never reaches it. The sanitizers are set for the
# whole tree; position independence and the folder's options are matched
# per donor.
#
# GCC before 13 forgets, in a precompiled header, the warnings libstdc++
# turns off around its own code (GCC PR 64117): at -O2 the tests' string
# cases draw -Warray-bounds from inside <string>. The test programs build at
# -Og with GCC (tests/CMakeLists.txt), where that check does not run.

set(MUREL_PCH_CORE
  <algorithm> <array> <cmath> <cstdint> <cstring> <functional> <map> <memory> <optional>
  <string> <vector>
  <QCoreApplication> <QDir> <QFile> <QFileInfo> <QObject> <QPointer> <QString> <QStringList>
  <QTimer>)
set(MUREL_PCH_WIDGETS ${MUREL_PCH_CORE}
  <QAction> <QApplication> <QCheckBox> <QColor> <QIcon> <QImage> <QLabel> <QMenu>
  <QMouseEvent> <QPainter> <QPushButton> <QWheelEvent> <QWidget>)
set(MUREL_PCH_TESTS ${MUREL_PCH_WIDGETS} <QTemporaryDir> <gtest/gtest.h>)

option(MUREL_PCH "Precompiled headers (off: every source parses its headers itself)" ON)

# murel_pch_links(Target Library Out): whether Target's compile sees Library:
# linked directly, or through the public links of the project's libraries.
function(murel_pch_links Target Library Out)
  set(Seen "")
  get_target_property(Queue ${Target} LINK_LIBRARIES)
  set(Found OFF)
  while(Queue)
    list(POP_FRONT Queue Item)
    if(Item STREQUAL Library)
      set(Found ON)
      break()
    endif()
    if(TARGET ${Item} AND NOT Item IN_LIST Seen)
      list(APPEND Seen ${Item})
      get_target_property(Type ${Item} TYPE)
      get_target_property(Imported ${Item} IMPORTED)
      if(NOT Imported)
        get_target_property(More ${Item} INTERFACE_LINK_LIBRARIES)
        if(More)
          list(FILTER More EXCLUDE REGEX "^\\$<LINK_ONLY:")
          list(APPEND Queue ${More})
        endif()
      endif()
    endif()
  endwhile()
  set(${Out} ${Found} PARENT_SCOPE)
endfunction()

# murel_pch_donor(Family Pic Options Out): the donor of Family's header
# compiled as its users are: position-independent or not, and with their
# folder's compile options (the tests' -Og). GCC 14 refuses a header built
# with other code-generation flags (-fpie against -fPIC, the loop unrolling
# -O2 turns on against -Og), so one donor per combination in use.
function(murel_pch_donor Family Pic Options Out)
  string(MD5 Key "${Pic};${Options}")
  string(SUBSTRING ${Key} 0 8 Key)
  set(Donor murel_pch_${Family}_${Key})
  if(NOT TARGET ${Donor})
    set(Source ${CMAKE_BINARY_DIR}/pch/empty.cpp)
    if(NOT EXISTS ${Source})
      file(WRITE ${Source} "// The donor of a precompiled header; no code of its own.\n")
    endif()
    add_library(${Donor} STATIC ${Source})
    string(TOUPPER ${Family} Name)
    target_precompile_headers(${Donor} PRIVATE ${MUREL_PCH_${Name}})
    set_target_properties(${Donor} PROPERTIES POSITION_INDEPENDENT_CODE ${Pic})
    # The donor's own folder adds its options already; these are the
    # user's folder's, with the same effect where both agree.
    target_compile_options(${Donor} PRIVATE ${Options})
    if(Family STREQUAL core)
      target_link_libraries(${Donor} PRIVATE Qt6::Core)
    elseif(Family STREQUAL widgets)
      target_link_libraries(${Donor} PRIVATE Qt6::Widgets)
    else()
      target_link_libraries(${Donor} PRIVATE Qt6::Widgets GTest::gtest)
    endif()
  endif()
  set(${Out} ${Donor} PARENT_SCOPE)
endfunction()

# murel_precompile(Dir): gives every C++ library and program under Dir its
# family's precompiled header; targets without Qt keep none.
function(murel_precompile Dir)
  if(NOT MUREL_PCH)
    return()
  endif()
  get_property(Options DIRECTORY ${Dir} PROPERTY COMPILE_OPTIONS)
  get_property(Targets DIRECTORY ${Dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(Target IN LISTS Targets)
    get_target_property(Type ${Target} TYPE)
    if(NOT Type MATCHES "^(EXECUTABLE|STATIC_LIBRARY)$" OR Target MATCHES "^murel_pch_")
      continue()
    endif()
    murel_pch_links(${Target} Qt6::Core Core)
    murel_pch_links(${Target} Qt6::Widgets Widgets)
    murel_pch_links(${Target} GTest::gtest GTest)
    if(Widgets AND GTest)
      set(Family tests)
    elseif(Widgets)
      set(Family widgets)
    elseif(Core)
      set(Family core)
    else()
      continue()
    endif()
    get_target_property(Pic ${Target} POSITION_INDEPENDENT_CODE)
    if(NOT Pic)
      set(Pic OFF)
    endif()
    # An executable's position independence is -fPIE, a library's -fPIC:
    # the header must come from a library of the same kind.
    if(Pic AND Type STREQUAL EXECUTABLE)
      set(Pic OFF)
    endif()
    murel_pch_donor(${Family} ${Pic} "${Options}" Donor)
    target_precompile_headers(${Target} REUSE_FROM ${Donor})
  endforeach()
  get_property(Subdirs DIRECTORY ${Dir} PROPERTY SUBDIRECTORIES)
  foreach(Subdir IN LISTS Subdirs)
    murel_precompile(${Subdir})
  endforeach()
endfunction()
