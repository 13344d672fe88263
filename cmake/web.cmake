# The browser build, configured with emcmake (make web): the machine, the library and the game
# compiled to WebAssembly, with the web host for the site and the virtual host for node. No
# GTest, libpng, FreeType, SDL or tools: the content tools stay native, and the web build takes
# the native build's (RC_NATIVE_BUILD) data and text-mode font.
set(RC_NATIVE_BUILD "" CACHE PATH "The native build, whose data and text font the site takes")
set(RC_NATIVE_DATA ${RC_NATIVE_BUILD}/data)
set(RC_TEXT_FONT ${RC_NATIVE_BUILD}/generated/text_font.cpp)
if(NOT EXISTS "${RC_NATIVE_DATA}/pass.dat" OR NOT EXISTS "${RC_TEXT_FONT}")
  message(FATAL_ERROR "RC_NATIVE_BUILD must name a native build with its data (make web makes it)")
endif()

# The program ends by throwing pc::ProcessExit, also from inside a sleeping wait.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
include_directories(${PROJECT_SOURCE_DIR})

configure_file(riddle_castle_version.h.in ${PROJECT_BINARY_DIR}/generated/riddle_castle_version.h
               @ONLY)
add_library(project_version INTERFACE)
target_include_directories(project_version INTERFACE ${PROJECT_BINARY_DIR}/generated)

# The layers' include roots, as in the native build (the web host's build still sees the whole
# tree; the fence is proved natively).
include(cmake/layers.cmake)
file(GLOB RC_MACHINE_SOURCES CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/platform/*.cpp ${PROJECT_SOURCE_DIR}/platform/machine/*.cpp
  ${PROJECT_SOURCE_DIR}/platform/services/*.cpp ${PROJECT_SOURCE_DIR}/platform/devices/*.cpp)
add_library(platform STATIC ${RC_MACHINE_SOURCES} ${RC_TEXT_FONT})
target_include_directories(platform PRIVATE ${RC_LAYER_MACHINE} INTERFACE ${RC_LAYER_CONTRACT})
target_compile_options(platform PRIVATE
  "SHELL:-include ${PROJECT_SOURCE_DIR}/platform/machine/forbidden_calls.h")

add_subdirectory(hosts)
add_subdirectory(lib)
add_subdirectory(game)

# The headless runner under node, on the real file system: the same play-through as the native
# runner's, for the comparison of status, game time and sound.
target_link_options(riddle-castle-headless PRIVATE
  -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1
  -sWASM_ASYNC_COMPILATION=0)
set_target_properties(riddle-castle-headless PROPERTIES
  SUFFIX .js RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/node)

# The site: the page, the game's program and its data, in build-web/site.
set(RC_SITE_DIR ${PROJECT_BINARY_DIR}/site)
add_executable(riddle-castle-site ${PROJECT_SOURCE_DIR}/game/web_main.cpp)
target_link_libraries(riddle-castle-site PRIVATE game host_web)
file(GLOB_RECURSE RC_NATIVE_DATA_FILES CONFIGURE_DEPENDS ${RC_NATIVE_DATA}/*)
# The data file by file in name order: a whole folder would go in the file system's order, which
# differs from one folder to the next.
set(RC_PRELOAD_DATA)
foreach(file ${RC_NATIVE_DATA_FILES})
  file(RELATIVE_PATH name ${RC_NATIVE_DATA} ${file})
  list(APPEND RC_PRELOAD_DATA "SHELL:--preload-file ${file}@/data/${name}")
endforeach()
target_link_options(riddle-castle-site PRIVATE
  -sENVIRONMENT=web -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536 -sALLOW_MEMORY_GROWTH=1
  -sMINIFY_HTML=0 ${RC_PRELOAD_DATA})
set_target_properties(riddle-castle-site PROPERTIES
  OUTPUT_NAME riddle-castle SUFFIX .js RUNTIME_OUTPUT_DIRECTORY ${RC_SITE_DIR}
  LINK_DEPENDS "${RC_NATIVE_DATA_FILES}")
add_custom_command(TARGET riddle-castle-site POST_BUILD
  COMMAND ${CMAKE_COMMAND} -DJS=$<TARGET_FILE:riddle-castle-site>
          -DDATA=${RC_SITE_DIR}/riddle-castle.data
          -P ${PROJECT_SOURCE_DIR}/cmake/web_package_id.cmake
  VERBATIM)
set(RC_PAGE_DIR ${PROJECT_SOURCE_DIR}/hosts/web/page)
add_custom_target(site_page ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory ${RC_SITE_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy_if_different
    ${RC_PAGE_DIR}/index.html ${RC_PAGE_DIR}/page.js ${RC_PAGE_DIR}/ring-player.js
    ${RC_PAGE_DIR}/manifest.webmanifest ${RC_SITE_DIR}
  COMMENT "The site's page")
# The game's icon for the home screen, at the sizes the manifest names, drawn by the native
# build's icon tool.
set(RC_MAKE_ICON ${RC_NATIVE_BUILD}/tools/make-icon)
set(RC_WEB_ICON_DIR ${PROJECT_BINARY_DIR}/icons)
add_custom_command(OUTPUT ${RC_SITE_DIR}/icon-192.png ${RC_SITE_DIR}/icon-512.png
  COMMAND ${RC_MAKE_ICON} ${RC_WEB_ICON_DIR} 64 192 512
  COMMAND ${CMAKE_COMMAND} -E make_directory ${RC_SITE_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy ${RC_WEB_ICON_DIR}/hicolor/192x192/apps/riddle-castle.png
    ${RC_SITE_DIR}/icon-192.png
  COMMAND ${CMAKE_COMMAND} -E copy ${RC_WEB_ICON_DIR}/hicolor/512x512/apps/riddle-castle.png
    ${RC_SITE_DIR}/icon-512.png
  DEPENDS ${RC_MAKE_ICON}
  COMMENT "The site's icons")
add_custom_target(site_icons ALL DEPENDS ${RC_SITE_DIR}/icon-192.png ${RC_SITE_DIR}/icon-512.png)
# Last, once everything else is in the site: the service worker and the compressed copies.
find_program(RC_GZIP gzip REQUIRED)
find_program(RC_BROTLI brotli REQUIRED)
add_custom_target(site_finish ALL
  COMMAND ${CMAKE_COMMAND} -DSITE=${RC_SITE_DIR} -DVERSION=${PROJECT_VERSION}
    -DWORKER=${RC_PAGE_DIR}/sw.js.in -DGZIP=${RC_GZIP} -DBROTLI=${RC_BROTLI}
    -P ${PROJECT_SOURCE_DIR}/cmake/web-site.cmake
  COMMENT "The site's service worker and compressed files")
add_dependencies(site_finish riddle-castle-site site_page site_icons)
