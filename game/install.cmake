# cmake --install: the programs, the game's data and what a desktop and a distribution expect of
# a game: the icon, a desktop entry, AppStream metadata, manual pages and the licences. Without
# the window host all of it but the window game and its desktop files.
include(GNUInstallDirs)
set(RC_DIST ${PROJECT_SOURCE_DIR}/dist)
set(RC_INSTALL_DATA ${CMAKE_INSTALL_DATADIR}/riddle-castle)

# The library's tools go with the library (cmake/install_kit.cmake).
install(TARGETS riddle-castle-headless DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${RC_DATA_DIR}/ DESTINATION ${RC_INSTALL_DATA})
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/README.md
              ${PROJECT_SOURCE_DIR}/assets/LICENSE-unifont.txt
              ${PROJECT_SOURCE_DIR}/assets/LICENSE-emoji.txt
              ${PROJECT_SOURCE_DIR}/assets/music/LICENSE-music.txt
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# Files that name installed paths are written when installing, under the prefix given then (it
# may differ from the one configured), and installed by file(INSTALL) as cmake installs every
# other file, so that DESTDIR and the install manifest treat them alike. Each install writes its
# own copy, so that installs may run side by side. In them @RC_EXEC@ is the window game's
# program, @RC_INSTALLED_DATA@ the data's directory.
function(rc_install_configured source destination)
  get_filename_component(name ${source} NAME)
  string(REGEX REPLACE "\\.in$" "" name ${name})
  install(CODE "
    set(RC_EXEC \"${CMAKE_INSTALL_BINDIR}/riddle-castle\")
    set(RC_INSTALLED_DATA \"${RC_INSTALL_DATA}\")
    set(RC_DESTINATION \"${destination}\")
    foreach(path RC_EXEC RC_INSTALLED_DATA RC_DESTINATION)
      if(NOT IS_ABSOLUTE \"\${\${path}}\")
        set(\${path} \"\${CMAKE_INSTALL_PREFIX}/\${\${path}}\")
      endif()
    endforeach()
    set(PROJECT_VERSION ${PROJECT_VERSION})
    string(RANDOM LENGTH 16 RC_INSTALL_ID)
    set(RC_MADE \"${PROJECT_BINARY_DIR}/dist/install-\${RC_INSTALL_ID}/${name}\")
    configure_file(\"${source}\" \"\${RC_MADE}\" @ONLY)
    file(INSTALL DESTINATION \"\${RC_DESTINATION}\" TYPE FILE FILES \"\${RC_MADE}\")
    file(REMOVE_RECURSE \"${PROJECT_BINARY_DIR}/dist/install-\${RC_INSTALL_ID}\")
  ")
endfunction()

set(RC_MAN_PAGES riddle-castle-headless.6)
if(TARGET riddle-castle)
  list(APPEND RC_MAN_PAGES riddle-castle.6)
endif()
foreach(page ${RC_MAN_PAGES})
  string(REGEX MATCH "[0-9]$" section ${page})
  rc_install_configured(${RC_DIST}/man/${page} ${CMAKE_INSTALL_MANDIR}/man${section})
endforeach()

if(NOT TARGET riddle-castle)
  return()
endif()

# The window game beside the runner; both find the data from their own directory, so the tree
# can move.
install(TARGETS riddle-castle DESTINATION ${CMAKE_INSTALL_BINDIR})

foreach(size ${RC_ICON_SIZES})
  install(FILES ${RC_ICON_DIR}/hicolor/${size}x${size}/apps/riddle-castle.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

rc_install_configured(${RC_DIST}/riddle-castle.desktop.in ${CMAKE_INSTALL_DATADIR}/applications)

# AppStream: software centres find the game by this id, named in reverse DNS order.
set(RC_APP_ID org.riddlecastle.RiddleCastle)
configure_file(${RC_DIST}/riddle-castle.metainfo.xml.in
               ${PROJECT_BINARY_DIR}/dist/${RC_APP_ID}.metainfo.xml @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/dist/${RC_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
