# The fixture player behind tests/scripts/e2e_audio.sh: plays a small module
# through the real audio path.
# The audio checks run on the host build only.
if(WIN32)
  return()
endif()
add_executable(music_play_fixture ${CMAKE_SOURCE_DIR}/tests/audio/play_fixture.cpp)
target_link_libraries(music_play_fixture PRIVATE glyphwerk_core)

# Compares a recording of the show's sound with the module rendered alone
# (tests/scripts/e2e_show_audio.sh).
add_executable(music_compare_recording ${CMAKE_SOURCE_DIR}/tests/audio/compare_recording.cpp)
target_link_libraries(music_compare_recording PRIVATE PkgConfig::OPENMPT)

# Launch to first frame on a pty that answers as a terminal
# (tests/scripts/e2e_show_audio.sh, under load).
add_executable(music_start_time ${CMAKE_SOURCE_DIR}/tests/audio/start_time.cpp)
target_link_libraries(music_start_time PRIVATE util)
