# What a maker needs beside the headers and archives, in the library's component: the tools
# under their tessera- names (the build's own names kept as links), the fonts, the reference
# pages, the manual pages and the examples. A distribution's tools go in bin even where the
# game goes in games.
set(TESSERA_TOOLS_DIR ${CMAKE_INSTALL_BINDIR})
if(TESSERA_TOOLS_DIR STREQUAL "games")
  set(TESSERA_TOOLS_DIR bin)
endif()
set(TESSERA_FONTS_DIR ${CMAKE_INSTALL_DATADIR}/tessera/fonts)
set(TESSERA_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/tessera)

set(TESSERA_ALIAS_DIR ${PROJECT_BINARY_DIR}/package/aliases)
file(MAKE_DIRECTORY ${TESSERA_ALIAS_DIR})
# Each tool: its build target, its installed name, the build's name kept as an alias.
foreach(tool "tessera-tool;tessera" "make-music;tessera-music;make-music"
             "render-mdi;tessera-render-mdi;render-mdi"
             "riddle-castle-fli;tessera-fli;riddle-castle-fli")
  list(GET tool 0 target)
  list(GET tool 1 name)
  list(LENGTH tool fields)
  install(PROGRAMS $<TARGET_FILE:${target}> DESTINATION ${TESSERA_TOOLS_DIR} RENAME ${name}
          COMPONENT tessera)
  if(fields EQUAL 3)
    list(GET tool 2 alias)
    file(CREATE_LINK ${name} ${TESSERA_ALIAS_DIR}/${alias} SYMBOLIC)
    install(FILES ${TESSERA_ALIAS_DIR}/${alias} DESTINATION ${TESSERA_TOOLS_DIR} COMPONENT tessera)
  endif()
endforeach()

# The eight fonts the build makes from GNU Unifont, with Unifont's licence.
set(TESSERA_FONT_FILES)
foreach(font HAN_G16 HAN_M16 HAN_P16 ENG_G16 ENG_M16 ENG_I16 ENG_O16 SPECIAL)
  list(APPEND TESSERA_FONT_FILES ${RC_DATA_DIR}/${font}.FNT)
endforeach()
install(FILES ${TESSERA_FONT_FILES} ${PROJECT_SOURCE_DIR}/assets/LICENSE-unifont.txt
        DESTINATION ${TESSERA_FONTS_DIR} COMPONENT tessera)

# The reference pages, as Markdown (no HTML: Debian's pandoc is not among the build's packages).
file(GLOB TESSERA_REFERENCE_PAGES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/*.md)
install(FILES ${TESSERA_REFERENCE_PAGES} DESTINATION ${TESSERA_DOC_DIR} COMPONENT tessera)

# The examples with a CMakeLists.txt of their own on find_package(Tessera), and the game's picture
# and sprite they open (the sprite drawn from Noto Color Emoji, with its licence).
install(FILES ${PROJECT_SOURCE_DIR}/examples/hello.cpp ${PROJECT_SOURCE_DIR}/examples/services.cpp
              ${PROJECT_SOURCE_DIR}/examples/tune.score
              ${PROJECT_SOURCE_DIR}/examples/installed/CMakeLists.txt
        DESTINATION ${TESSERA_DOC_DIR}/examples COMPONENT tessera)
install(FILES ${RC_DATA_DIR}/gamback.gpg ${RC_DATA_DIR}/ch.img
              ${PROJECT_SOURCE_DIR}/assets/LICENSE-emoji.txt
        DESTINATION ${TESSERA_DOC_DIR}/examples/data COMPONENT tessera)

# The manual pages: the tools' (section 1), the library's (3) and the score format's (5), written
# when installing under the prefix given then, as the game's are; the build's names of the
# tools link to their pages.
function(tessera_install_manual page)
  string(REGEX MATCH "[0-9]$" section ${page})
  set(destination ${CMAKE_INSTALL_MANDIR}/man${section})
  install(CODE "
    set(PROJECT_VERSION ${PROJECT_VERSION})
    set(full)
    foreach(path ${TESSERA_FONTS_DIR} ${TESSERA_DOC_DIR} ${destination})
      if(IS_ABSOLUTE \"\${path}\")
        list(APPEND full \"\${path}\")
      else()
        list(APPEND full \"\${CMAKE_INSTALL_PREFIX}/\${path}\")
      endif()
    endforeach()
    list(GET full 0 TESSERA_FONTS_FULL_DIR)
    list(GET full 1 TESSERA_DOC_FULL_DIR)
    list(GET full 2 destination)
    string(RANDOM LENGTH 16 id)
    set(made \"${PROJECT_BINARY_DIR}/package/install-\${id}/${page}\")
    configure_file(\"${PROJECT_SOURCE_DIR}/dist/man/${page}\" \"\${made}\" @ONLY)
    file(INSTALL DESTINATION \"\${destination}\" TYPE FILE FILES \"\${made}\")
    file(REMOVE_RECURSE \"${PROJECT_BINARY_DIR}/package/install-\${id}\")
  " COMPONENT tessera)
endfunction()
foreach(page tessera.1 tessera-music.1 tessera-render-mdi.1 tessera-fli.1 tessera.3
             tessera-score.5)
  tessera_install_manual(${page})
endforeach()
foreach(alias make-music:tessera-music render-mdi:tessera-render-mdi
              riddle-castle-fli:tessera-fli)
  string(REPLACE ":" ";" alias ${alias})
  list(GET alias 0 name)
  list(GET alias 1 page)
  file(CREATE_LINK ${page}.1 ${TESSERA_ALIAS_DIR}/${name}.1 SYMBOLIC)
  install(FILES ${TESSERA_ALIAS_DIR}/${name}.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
          COMPONENT tessera)
endforeach()

# The installed hosts' entries name the installed fonts to the library: beside an installed
# program, else where the library is installed.
set(TESSERA_FONTS_INSTALLED ${CMAKE_INSTALL_FULL_DATADIR}/tessera/fonts)
file(RELATIVE_PATH TESSERA_FONTS_FROM_PROGRAM ${CMAKE_INSTALL_PREFIX}/${TESSERA_TOOLS_DIR}
     ${TESSERA_FONTS_INSTALLED})
set(TESSERA_INSTALLED_FONTS_SOURCE ${PROJECT_SOURCE_DIR}/hosts/shared/fonts/installed.cpp)
target_sources(tessera_package_virtual PRIVATE ${TESSERA_INSTALLED_FONTS_SOURCE})
set_source_files_properties(${TESSERA_INSTALLED_FONTS_SOURCE} PROPERTIES COMPILE_DEFINITIONS
  "TESSERA_FONTS_FROM_PROGRAM=\"${TESSERA_FONTS_FROM_PROGRAM}\";TESSERA_FONTS_INSTALLED=\"${TESSERA_FONTS_INSTALLED}\"")
