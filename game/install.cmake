# cmake --install: the program beside its headless twin, the game's data (where both find it from
# their own directory, so the tree can move), and a desktop entry.
include(GNUInstallDirs)
install(TARGETS riddle-castle riddle-castle-headless DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${RC_DATA_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/riddle-castle)

# The desktop entry names the program by its full path under the prefix given at install time.
set(RC_DESKTOP_IN ${CMAKE_CURRENT_SOURCE_DIR}/riddle-castle.desktop.in)
install(CODE "
  set(RC_EXEC \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/riddle-castle\")
  set(RC_DESKTOP \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications/riddle-castle.desktop\")
  message(STATUS \"Installing: \${RC_DESKTOP}\")
  configure_file(\"${RC_DESKTOP_IN}\" \"\${RC_DESKTOP}\" @ONLY)
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${RC_DESKTOP}\")
")
