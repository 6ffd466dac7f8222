# The video capture (--capture): FFmpeg's libraries when they are there,
# else a stand-in that says the capture is not in this build.
# GLYPHWERK_CAPTURE=OFF leaves them out even when installed.
option(GLYPHWERK_CAPTURE "Build --capture with FFmpeg's libraries when they are found" ON)
set(capture_dir ${CMAKE_SOURCE_DIR}/src/platform/capture)
set(GLYPHWERK_CAPTURE_FOUND OFF)
if(GLYPHWERK_CAPTURE AND WIN32)
  # The temporary file and its rename are POSIX calls (mkstemp, fchmod).
  message(STATUS "--capture is left out of Windows builds")
elseif(GLYPHWERK_CAPTURE)
  pkg_check_modules(FFMPEG IMPORTED_TARGET libavformat libavcodec libswscale libswresample libavutil)
  if(FFMPEG_FOUND)
    set(GLYPHWERK_CAPTURE_FOUND ON)
  else()
    message(STATUS "FFmpeg's libraries not found: --capture is left out of this build")
  endif()
endif()
if(NOT GLYPHWERK_CAPTURE_FOUND)
  target_sources(glyphwerk_core PRIVATE ${capture_dir}/unavailable.cpp)
  return()
endif()

# FFmpeg's libraries pull in some 130 shared libraries of their own, and
# loading them took most of every start (on two busy cores, 50 to 120 ms
# before main). So the capture is a module, glyphwerk-capture.so, that the
# program loads only for --capture (module_loader.cpp); the program itself
# does not link FFmpeg.
#
# The capture's own sources, compiled once for the module and for the
# capture's tests, which link them in directly.
add_library(glyphwerk_capture_sources OBJECT
  ${capture_dir}/audio_stream.cpp ${capture_dir}/capture_file.cpp ${capture_dir}/video_stream.cpp)
set_target_properties(glyphwerk_capture_sources PROPERTIES POSITION_INDEPENDENT_CODE ON
  CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
target_include_directories(glyphwerk_capture_sources PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(glyphwerk_capture_sources PUBLIC PkgConfig::FFMPEG)

# The module: those sources, the two pieces of the program they draw and
# write with (the cell rasteriser, file names made printable), and the
# table it hands the program. Only that table is visible; --no-undefined
# makes sure it links everything it uses, --as-needed that it names only
# the libraries it uses.
add_library(glyphwerk_capture MODULE
  ${capture_dir}/module_entry.cpp
  ${CMAKE_SOURCE_DIR}/src/display/cell_raster.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/printable.cpp)
set_target_properties(glyphwerk_capture PROPERTIES PREFIX "" OUTPUT_NAME glyphwerk-capture
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}
  POSITION_INDEPENDENT_CODE ON CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
target_link_libraries(glyphwerk_capture PRIVATE glyphwerk_capture_sources)
target_link_options(glyphwerk_capture PRIVATE -Wl,--no-undefined -Wl,--as-needed)
# Built with the program, beside it, where the program looks first.
add_dependencies(glyphwerk glyphwerk_capture)

# The program's side: capture.h's functions passed on to the module, which
# is looked for beside the executable, then in the installed tree's module
# folder (found from the executable's, wherever the tree was put), then
# where it was configured to be installed.
set(GLYPHWERK_INSTALL_MODULEDIR "${CMAKE_INSTALL_LIBDIR}/glyphwerk")
cmake_path(ABSOLUTE_PATH GLYPHWERK_INSTALL_MODULEDIR BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}"
  OUTPUT_VARIABLE glyphwerk_full_moduledir)
cmake_path(ABSOLUTE_PATH CMAKE_INSTALL_BINDIR BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}"
  OUTPUT_VARIABLE glyphwerk_full_bindir)
cmake_path(RELATIVE_PATH glyphwerk_full_moduledir BASE_DIRECTORY "${glyphwerk_full_bindir}"
  OUTPUT_VARIABLE glyphwerk_moduledir_from_bin)
target_compile_definitions(glyphwerk_core PRIVATE GLYPHWERK_MODULEDIR="${glyphwerk_full_moduledir}"
  GLYPHWERK_MODULEDIR_FROM_BIN="${glyphwerk_moduledir_from_bin}")
target_sources(glyphwerk_core PRIVATE ${capture_dir}/module_loader.cpp)
target_link_libraries(glyphwerk_core PUBLIC ${CMAKE_DL_LIBS})
install(TARGETS glyphwerk_capture LIBRARY DESTINATION ${GLYPHWERK_INSTALL_MODULEDIR})
