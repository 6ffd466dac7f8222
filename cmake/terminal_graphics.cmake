# Kitty graphics in the terminal send the picture zlib-compressed (zlib's
# deflate: fast on the picture's long runs, and what the protocol's o=z reads).
if(WIN32)
  return()  # the Windows console backend draws cells only
endif()
find_package(ZLIB REQUIRED)
target_link_libraries(glyphwerk_core PUBLIC ZLIB::ZLIB)
