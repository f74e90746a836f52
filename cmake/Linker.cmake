# lld links the test programs in about a third of the time GNU ld takes
# (test_panel: 1.2 s against 3.7 s); a toolchain without it keeps its own.
include(CheckLinkerFlag)
option(MUREL_LLD "Link with lld where the compiler can use it" ON)
if(MUREL_LLD)
  check_linker_flag(CXX -fuse-ld=lld MUREL_HAVE_LLD)
  if(MUREL_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()
