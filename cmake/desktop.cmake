# The desktop entry, so that desktop menus can start the show in its window
# (its icon is drawn from the logo by tools/art).
install(FILES ${CMAKE_SOURCE_DIR}/assets/glyphwerk.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# What software centres show: a description and a screenshot.
install(FILES ${CMAKE_SOURCE_DIR}/assets/org.glyphwerk.glyphwerk.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
