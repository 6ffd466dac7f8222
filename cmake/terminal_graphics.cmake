# Kitty graphics in the terminal send the picture as PNG, made here with
# zlib's deflate (the image chunks are written directly: fast on the
# picture's long runs, and no allocation per frame). The unit tests read
# the PNGs back with libpng, a decoder of their own; the unit_tests target
# is made later (tests/), so that link is deferred to the end.
if(WIN32)
  return()  # the Windows console backend draws cells only
endif()
find_package(ZLIB REQUIRED)
target_link_libraries(glyphwerk_core PUBLIC ZLIB::ZLIB)
find_package(PNG REQUIRED)
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR}
  CALL target_link_libraries unit_tests PRIVATE PNG::PNG)
