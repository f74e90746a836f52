# lld links the test programs in about a third of the time GNU ld takes
# (test_panel: 1.2 s against 3.7 s). Only when asked (scripts/test.sh does):
# a distribution's build keeps its own linker. A toolchain without lld keeps
# its own too.
include(CheckLinkerFlag)
option(MUREL_LLD "Link with lld where the compiler can use it" OFF)
if(MUREL_LLD)
  check_linker_flag(CXX -fuse-ld=lld MUREL_HAVE_LLD)
  if(MUREL_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()
