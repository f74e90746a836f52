# Precompiled headers. Most of a compile here is spent reading the same Qt
# and standard headers, so each tree parses them three times in all, once per
# family, and every target reuses its family's result:
#
#   core     the standard library and QtCore: targets that see no QtGui
#   widgets  core and the QtGui/QtWidgets classes in wide use
#   tests    widgets and GoogleTest: the test programs
#
# Only external headers go in, never a project header, so the layers stay as
# cmake/Layers.cmake has them (its probes compile without these). A target
# takes the smallest family that its own include path covers, so a header it
# could not include itself never reaches it. The compile flags that a
# precompiled header must share with its users (-fPIC, the sanitizers) are
# set for the whole tree, so one donor serves every target of its family.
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

# murel_precompile(Dir): gives every C++ library and program under Dir its
# family's precompiled header; targets without Qt keep none.
function(murel_precompile Dir)
  if(NOT MUREL_PCH)
    return()
  endif()
  if(NOT TARGET murel_pch_core)
    set(Source ${CMAKE_BINARY_DIR}/pch/empty.cpp)
    file(WRITE ${Source} "// The donor of a precompiled header; no code of its own.\n")
    set(Families core widgets)
    if(TARGET GTest::gtest)
      list(APPEND Families tests)
    endif()
    foreach(Family IN LISTS Families)
      add_library(murel_pch_${Family} STATIC ${Source})
      string(TOUPPER ${Family} Name)
      target_precompile_headers(murel_pch_${Family} PRIVATE ${MUREL_PCH_${Name}})
    endforeach()
    target_link_libraries(murel_pch_core PRIVATE Qt6::Core)
    target_link_libraries(murel_pch_widgets PRIVATE Qt6::Widgets)
    if(TARGET murel_pch_tests)
      target_link_libraries(murel_pch_tests PRIVATE Qt6::Widgets GTest::gtest)
    endif()
  endif()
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
    target_precompile_headers(${Target} REUSE_FROM murel_pch_${Family})
  endforeach()
  get_property(Subdirs DIRECTORY ${Dir} PROPERTY SUBDIRECTORIES)
  foreach(Subdir IN LISTS Subdirs)
    murel_precompile(${Subdir})
  endforeach()
endfunction()
