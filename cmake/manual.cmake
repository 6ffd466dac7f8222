# The manual page, glyphwerk(6): the demo is a game by the manual's sections.
if(NOT WIN32)
  install(FILES ${CMAKE_SOURCE_DIR}/docs/glyphwerk.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
endif()
