# The desktop entry, so that desktop menus can start the show in its window
# (its icon is drawn from the logo by tools/art).
install(FILES ${CMAKE_SOURCE_DIR}/assets/glyphwerk.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
