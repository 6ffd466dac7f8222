# Kitty graphics in the terminal send the picture zlib-compressed (zlib's
# deflate: fast on the picture's long runs, and what the protocol's o=z reads).
find_package(ZLIB REQUIRED)
target_link_libraries(glyphwerk_core PUBLIC ZLIB::ZLIB)
