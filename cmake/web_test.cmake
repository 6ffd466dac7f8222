# The native side of the web page's test (tests/scripts/e2e_web.sh): the
# module rendered alone, the reference for the page's sound.
if(WIN32)
  return()
endif()
add_executable(music_render_module ${CMAKE_SOURCE_DIR}/tests/web/render_module.cpp)
target_link_libraries(music_render_module PRIVATE PkgConfig::OPENMPT)
