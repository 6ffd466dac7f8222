# The web page (make web): the show built for WebAssembly with Debian's
# emscripten into dist/web/, a folder any static file server can serve. It
# links libopenmpt as scripts/web-deps.sh builds it from Debian's source and
# takes a Linux build's data files, as the Windows build does: the
# generators are build tools, and their output is the same bytes anywhere.
# Included by the top-level CMakeLists.txt in place of everything else.

set(GLYPHWERK_OPENMPT_PREFIX "" CACHE PATH "libopenmpt built for WebAssembly (scripts/web-deps.sh)")
set(GLYPHWERK_HOST_DATA_DIR "" CACHE PATH "The data/ folder of a Linux build of this tree")
set(GLYPHWERK_WEB_DIST ${CMAKE_SOURCE_DIR}/dist/web CACHE PATH "Where the page's files go")
if(NOT EXISTS "${GLYPHWERK_OPENMPT_PREFIX}/lib/libopenmpt.a")
  message(FATAL_ERROR "GLYPHWERK_OPENMPT_PREFIX must name the prefix scripts/web-deps.sh prints (make web sets it)")
endif()
if(NOT IS_DIRECTORY "${GLYPHWERK_HOST_DATA_DIR}")
  message(FATAL_ERROR "GLYPHWERK_HOST_DATA_DIR must name a Linux build's data/ folder (make web sets it)")
endif()

# The page stands in for the terminal, the window and the capture; the
# browser's music output for the sound server's and SDL's.
file(GLOB_RECURSE web_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*.cpp)
list(FILTER web_sources EXCLUDE REGEX
  "/src/shell/(main|capture_mode|capture_progress)\\.cpp$|/src/platform/(capture|console|terminal|window)/|/src/platform/platform\\.cpp$|/src/music/music_(output|server|stream_watch)\\.cpp$|_windows\\.cpp$")

set(greeting_header ${CMAKE_BINARY_DIR}/generated/greeting_text.h)
add_custom_command(
  OUTPUT ${greeting_header}
  COMMAND ${CMAKE_COMMAND} -DINPUT=${CMAKE_SOURCE_DIR}/assets/greetings.txt -DOUTPUT=${greeting_header}
          -P ${CMAKE_SOURCE_DIR}/cmake/greetings.cmake
  DEPENDS ${CMAKE_SOURCE_DIR}/assets/greetings.txt ${CMAKE_SOURCE_DIR}/cmake/greetings.cmake
  COMMENT "Checking and compiling the greetings text"
  VERBATIM)

add_executable(glyphwerk ${web_sources} ${greeting_header})
set_target_properties(glyphwerk PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${GLYPHWERK_WEB_DIST})
target_include_directories(glyphwerk PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_BINARY_DIR}/generated
  ${GLYPHWERK_OPENMPT_PREFIX}/include)
target_compile_definitions(glyphwerk PRIVATE GLYPHWERK_DATADIR="/" GLYPHWERK_VERSION="${PROJECT_VERSION}")
# libopenmpt says it refuses a module by throwing; exceptions are caught in
# WebAssembly only when every part is built for it.
target_compile_options(glyphwerk PRIVATE -fexceptions)
target_link_libraries(glyphwerk PRIVATE ${GLYPHWERK_OPENMPT_PREFIX}/lib/libopenmpt.a)
# No threads (no cross-origin isolation needed), no main: the page calls
# the entry points of src/shell/web_main.cpp.
target_link_options(glyphwerk PRIVATE -fexceptions -sMODULARIZE=1 -sEXPORT_NAME=createGlyphwerk
  -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1 -sFILESYSTEM=1
  "-sEXPORTED_RUNTIME_METHODS=['FS']" "-sEXPORTED_FUNCTIONS=['_malloc','_free']")

# The data files, fetched by the page from data/ beside it.
file(GLOB host_data_files CONFIGURE_DEPENDS ${GLYPHWERK_HOST_DATA_DIR}/*)
set(data_copies)
set(data_names)
foreach(source ${host_data_files})
  get_filename_component(name ${source} NAME)
  set(copy ${GLYPHWERK_WEB_DIST}/data/${name})
  add_custom_command(OUTPUT ${copy} COMMAND ${CMAKE_COMMAND} -E copy ${source} ${copy}
    DEPENDS ${source} COMMENT "Copying data/${name} from the host build" VERBATIM)
  list(APPEND data_copies ${copy})
  list(APPEND data_names "\"${name}\"")
endforeach()
list(JOIN data_names ", " GLYPHWERK_WEB_DATA_FILES)

# The page itself: its HTML names the version, its script the data files.
set(page_dir ${CMAKE_SOURCE_DIR}/src/platform/web/page)
configure_file(${page_dir}/index.html.in ${GLYPHWERK_WEB_DIST}/index.html @ONLY)
configure_file(${page_dir}/page.js.in ${GLYPHWERK_WEB_DIST}/page.js @ONLY)
configure_file(${page_dir}/audio_worklet.js ${GLYPHWERK_WEB_DIST}/audio_worklet.js COPYONLY)
add_custom_target(data ALL DEPENDS ${data_copies})
