# The helper of bench/sync_offset.sh: writes the click fixture, records a
# sound server's monitor, runs the show in a pseudo-terminal and puts both on
# one clock. libvterm's target is made by vterm.cmake; the link is resolved
# when the build is generated.
# The probe records a PulseAudio monitor: Linux only.
if(WIN32)
  return()
endif()
pkg_check_modules(SYNC_VTERM REQUIRED IMPORTED_TARGET vterm)
add_executable(sync_probe ${CMAKE_SOURCE_DIR}/bench/sync_probe/sync_probe.cpp)
target_include_directories(sync_probe PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(sync_probe PRIVATE PkgConfig::SYNC_VTERM PkgConfig::PULSE PkgConfig::OPENMPT Threads::Threads)
