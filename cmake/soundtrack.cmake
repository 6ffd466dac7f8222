# The unit tests check the XM writer directly; unit_tests and soundtrack_xm
# are both defined later than this fragment runs, so the link is deferred to
# the end of the top-level directory.
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR}
  CALL target_link_libraries unit_tests PRIVATE soundtrack_xm)
