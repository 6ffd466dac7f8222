# libvterm, a terminal emulator library: the unit tests replay the terminal
# encoder's bytes through it and check the emulated screen cell by cell.
# The unit_tests target is made later (tests/), so the link is deferred to
# the end of the top-level directory.
# The Windows build does not cross-build libvterm: its unit tests leave this check out.
if(WIN32)
  return()
endif()
pkg_check_modules(VTERM REQUIRED IMPORTED_TARGET vterm)
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR}
  CALL target_link_libraries unit_tests PRIVATE PkgConfig::VTERM)
