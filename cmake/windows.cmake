# The Windows build (cross-compiled with cmake/windows/toolchain.cmake):
# libopenmpt and SDL2 linked statically from the prefix scripts/windows-deps.sh
# makes, the C and C++ runtimes linked in too, so glyphwerk.exe needs no DLL
# beyond the system's. The data files are a host build's, copied: the
# generators are build tools, and their output is the same bytes everywhere.
if(NOT WIN32)
  return()
endif()

set(GLYPHWERK_HOST_DATA_DIR "" CACHE PATH "The data/ folder of a Linux build of this tree")
if(NOT IS_DIRECTORY "${GLYPHWERK_HOST_DATA_DIR}")
  message(FATAL_ERROR "GLYPHWERK_HOST_DATA_DIR must name a Linux build's data/ folder (make windows sets it)")
endif()

# SDL2's pkg-config file asks for a GUI program with its own WinMain; the
# show is a console program with its own main, so its static CMake target
# (with the system libraries it needs) stands in.
find_package(SDL2 REQUIRED CONFIG NO_CMAKE_FIND_ROOT_PATH)
set_target_properties(PkgConfig::SDL2 PROPERTIES
  INTERFACE_LINK_LIBRARIES SDL2::SDL2-static
  INTERFACE_LINK_OPTIONS ""
  INTERFACE_COMPILE_OPTIONS ""
  INTERFACE_COMPILE_DEFINITIONS SDL_MAIN_HANDLED)
target_link_libraries(glyphwerk_core PUBLIC winmm)
# libopenmpt's own system libraries (its Libs.private).
target_link_libraries(glyphwerk_core PUBLIC ole32 rpcrt4)
target_link_options(glyphwerk_core PUBLIC -static -static-libgcc -static-libstdc++)

file(GLOB host_data_files CONFIGURE_DEPENDS ${GLYPHWERK_HOST_DATA_DIR}/*)
foreach(source ${host_data_files})
  get_filename_component(name ${source} NAME)
  set(copy ${GLYPHWERK_DATA_DIR}/${name})
  add_custom_command(OUTPUT ${copy} COMMAND ${CMAKE_COMMAND} -E copy ${source} ${copy}
    DEPENDS ${source} COMMENT "Copying data/${name} from the host build" VERBATIM)
  set_property(GLOBAL APPEND PROPERTY GLYPHWERK_DATA_FILES ${copy})
endforeach()

# The XM writer the unit tests check is plain code; the rest of tools/ runs
# only on the host.
add_library(soundtrack_xm STATIC ${CMAKE_SOURCE_DIR}/tools/soundtrack/xm_writer.cpp
  ${CMAKE_SOURCE_DIR}/tools/soundtrack/synth.cpp ${CMAKE_SOURCE_DIR}/tools/soundtrack/score.cpp)
target_include_directories(soundtrack_xm PUBLIC ${CMAKE_SOURCE_DIR}/tools/soundtrack)
