# cmake --install: the library as a package for other people's programs. Only the public
# interface goes: the library's headers, the machine's public contract, the entry headers of the
# hosts, one static archive for each of the library, the machine and the hosts, a CMake package
# (find_package(Tessera)) and pkg-config files, and with them the tools, fonts, reference, manual
# pages and examples of cmake/install_kit.cmake. The game and the tests stay behind.
#
# Headers keep their paths under include/tessera, so that "lib/page.h" and "platform/ports.h"
# resolve there as they do in this tree.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(TESSERA_VERSION ${PROJECT_VERSION})
set(TESSERA_INCLUDE_DIR ${CMAKE_INSTALL_INCLUDEDIR}/tessera)
set(TESSERA_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Tessera)

# The installed archives are put together from the objects of the in-tree targets: one archive
# for the whole library (no order to get right between its modules), and the in-tree targets
# keep their names.
get_target_property(TESSERA_MODULES tessera INTERFACE_LINK_LIBRARIES)
set(TESSERA_MODULE_OBJECTS)
foreach(module ${TESSERA_MODULES})
  list(APPEND TESSERA_MODULE_OBJECTS $<TARGET_OBJECTS:${module}>)
endforeach()

# With -DBUILD_SHARED_LIBS=ON they are shared libraries instead (the in-tree targets stay static,
# their objects built position-independent), versioned, and exporting only the names of the
# public headers: make-docs writes the linker's version script from them. The window host also
# takes from the virtual host's library the hosts' shared parts that no program calls (the PNG
# writer, the session record, the key table, the installed fonts' lookup), which are exported
# for it.
set(TESSERA_LIBRARY_TYPE STATIC)
if(BUILD_SHARED_LIBS)
  set(TESSERA_LIBRARY_TYPE SHARED)
  set(TESSERA_EXPORT_MAP ${PROJECT_BINARY_DIR}/package/tessera.map)
  set_target_properties(platform host_shared host_png host_virtual ${TESSERA_MODULES} PROPERTIES
    POSITION_INDEPENDENT_CODE ON)
  if(TARGET host_sdl)
    set_target_properties(host_sdl PROPERTIES POSITION_INDEPENDENT_CODE ON)
  endif()
  file(GLOB TESSERA_MAP_HEADERS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/lib/*.h
       ${PROJECT_SOURCE_DIR}/platform/*.h ${PROJECT_SOURCE_DIR}/hosts/*/*.h
       ${PROJECT_SOURCE_DIR}/hosts/shared/fonts/*.h)
  add_custom_command(OUTPUT ${TESSERA_EXPORT_MAP}
    COMMAND make-docs --exports ${PROJECT_SOURCE_DIR} ${TESSERA_EXPORT_MAP}
            hosts/shared/png_write.h hosts/shared/session_record.h hosts/shared/scan_codes.h
            hosts/shared/fonts/installed_fonts.h
    DEPENDS make-docs ${TESSERA_MAP_HEADERS} VERBATIM)
  add_custom_target(tessera_export_map DEPENDS ${TESSERA_EXPORT_MAP})
endif()
function(tessera_package_library target)
  if(BUILD_SHARED_LIBS)
    set_target_properties(${target} PROPERTIES VERSION ${TESSERA_VERSION} SOVERSION 1
      LINK_DEPENDS ${TESSERA_EXPORT_MAP})
    target_link_options(${target} PRIVATE -Wl,--version-script=${TESSERA_EXPORT_MAP}
      -Wl,--no-undefined)
    add_dependencies(${target} tessera_export_map)
  endif()
endfunction()

add_library(tessera_package_platform ${TESSERA_LIBRARY_TYPE} $<TARGET_OBJECTS:platform>)
set_target_properties(tessera_package_platform PROPERTIES
  OUTPUT_NAME tessera_platform EXPORT_NAME platform LINKER_LANGUAGE CXX)
target_compile_features(tessera_package_platform INTERFACE cxx_std_20)

add_library(tessera_package_lib ${TESSERA_LIBRARY_TYPE} ${TESSERA_MODULE_OBJECTS})
set_target_properties(tessera_package_lib PROPERTIES
  OUTPUT_NAME tessera EXPORT_NAME tessera LINKER_LANGUAGE CXX)
target_link_libraries(tessera_package_lib PUBLIC tessera_package_platform)

# The virtual host's library holds the parts the hosts share too, which the window host's uses.
add_library(tessera_package_virtual ${TESSERA_LIBRARY_TYPE} $<TARGET_OBJECTS:host_shared>
            $<TARGET_OBJECTS:host_png> $<TARGET_OBJECTS:host_virtual>)
set_target_properties(tessera_package_virtual PROPERTIES
  OUTPUT_NAME tessera_virtual_host EXPORT_NAME virtual_host LINKER_LANGUAGE CXX)
target_link_libraries(tessera_package_virtual PUBLIC tessera_package_platform PNG::PNG)

set(TESSERA_PACKAGE_TARGETS tessera_package_lib tessera_package_platform tessera_package_virtual)
set(TESSERA_WITH_SDL_HOST FALSE)
if(TARGET host_sdl)
  set(TESSERA_WITH_SDL_HOST TRUE)
  add_library(tessera_package_sdl ${TESSERA_LIBRARY_TYPE} $<TARGET_OBJECTS:host_sdl>)
  set_target_properties(tessera_package_sdl PROPERTIES
    OUTPUT_NAME tessera_sdl_host EXPORT_NAME sdl_host LINKER_LANGUAGE CXX)
  # It reads runner scripts (--replay) and writes PNGs (screenshots) with the virtual host's code.
  target_link_libraries(tessera_package_sdl PUBLIC tessera_package_virtual PkgConfig::SDL2)
  list(APPEND TESSERA_PACKAGE_TARGETS tessera_package_sdl)
endif()

foreach(target ${TESSERA_PACKAGE_TARGETS})
  tessera_package_library(${target})
endforeach()
install(TARGETS ${TESSERA_PACKAGE_TARGETS} EXPORT TesseraTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT tessera
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT tessera
  INCLUDES DESTINATION ${TESSERA_INCLUDE_DIR})

# The public headers: the library's modules and the machine's contract (platform/*.h: what a
# program and a host call), without the library's internals and the machine's workings
# (platform/machine, services, devices). Of the hosts, only what a program needs to start one.
file(GLOB TESSERA_LIB_HEADERS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/lib/*.h)
list(REMOVE_ITEM TESSERA_LIB_HEADERS ${PROJECT_SOURCE_DIR}/lib/page_rows.h
     ${PROJECT_SOURCE_DIR}/lib/short_runs.h ${PROJECT_SOURCE_DIR}/lib/forbidden_calls.h
     ${PROJECT_SOURCE_DIR}/lib/fli_brun.h ${PROJECT_SOURCE_DIR}/lib/coder_loops.h)
install(FILES ${TESSERA_LIB_HEADERS} DESTINATION ${TESSERA_INCLUDE_DIR}/lib COMPONENT tessera)
# The contract is the machine's include root for programs and hosts (cmake/layers.cmake).
list(TRANSFORM RC_CONTRACT_HEADERS PREPEND ${PROJECT_SOURCE_DIR}/ OUTPUT_VARIABLE
     TESSERA_PLATFORM_HEADERS)
install(FILES ${TESSERA_PLATFORM_HEADERS} DESTINATION ${TESSERA_INCLUDE_DIR}/platform
        COMPONENT tessera)
install(FILES ${PROJECT_SOURCE_DIR}/hosts/virtual/runner.h
        DESTINATION ${TESSERA_INCLUDE_DIR}/hosts/virtual COMPONENT tessera)
# with the script format it reads,
install(FILES ${PROJECT_SOURCE_DIR}/hosts/shared/script.h
        DESTINATION ${TESSERA_INCLUDE_DIR}/hosts/shared COMPONENT tessera)
if(TESSERA_WITH_SDL_HOST)
  # The window host's header declares its class, with the sound ring and window state it holds
  # (a program sets its window's icon through window_icon.h),
  install(FILES ${PROJECT_SOURCE_DIR}/hosts/sdl/sdl_host.h
                ${PROJECT_SOURCE_DIR}/hosts/sdl/audio_ring.h
                ${PROJECT_SOURCE_DIR}/hosts/sdl/window_state.h
                ${PROJECT_SOURCE_DIR}/hosts/sdl/window_icon.h
          DESTINATION ${TESSERA_INCLUDE_DIR}/hosts/sdl COMPONENT tessera)
  # and the real-time loop it shares with the browser host, which it is made of.
  install(FILES ${PROJECT_SOURCE_DIR}/hosts/shared/realtime_host.h
                ${PROJECT_SOURCE_DIR}/hosts/shared/realtime_clock.h
                ${PROJECT_SOURCE_DIR}/hosts/shared/screen_picture.h
          DESTINATION ${TESSERA_INCLUDE_DIR}/hosts/shared COMPONENT tessera)
endif()

# The installed headers, as paths under the source tree, for the docs test: each is on a page.
set(TESSERA_INSTALLED_HEADERS ${TESSERA_LIB_HEADERS} ${TESSERA_PLATFORM_HEADERS}
    ${PROJECT_SOURCE_DIR}/hosts/virtual/runner.h ${PROJECT_SOURCE_DIR}/hosts/shared/script.h)
if(TESSERA_WITH_SDL_HOST)
  list(APPEND TESSERA_INSTALLED_HEADERS ${PROJECT_SOURCE_DIR}/hosts/sdl/sdl_host.h
       ${PROJECT_SOURCE_DIR}/hosts/sdl/audio_ring.h
       ${PROJECT_SOURCE_DIR}/hosts/sdl/window_state.h
       ${PROJECT_SOURCE_DIR}/hosts/sdl/window_icon.h
       ${PROJECT_SOURCE_DIR}/hosts/shared/realtime_host.h
       ${PROJECT_SOURCE_DIR}/hosts/shared/realtime_clock.h
       ${PROJECT_SOURCE_DIR}/hosts/shared/screen_picture.h)
endif()
list(TRANSFORM TESSERA_INSTALLED_HEADERS REPLACE "^${PROJECT_SOURCE_DIR}/" "")
list(JOIN TESSERA_INSTALLED_HEADERS "\n" TESSERA_INSTALLED_HEADER_LINES)
file(WRITE ${PROJECT_BINARY_DIR}/package/installed_headers.txt "${TESSERA_INSTALLED_HEADER_LINES}\n")

# find_package(Tessera): Tessera::tessera, Tessera::platform, Tessera::virtual_host and, when
# the window host was built, Tessera::sdl_host.
install(EXPORT TesseraTargets NAMESPACE Tessera:: DESTINATION ${TESSERA_CMAKE_DIR}
        COMPONENT tessera)
include(${PROJECT_SOURCE_DIR}/cmake/install_kit.cmake)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/TesseraConfig.cmake.in
  ${PROJECT_BINARY_DIR}/package/TesseraConfig.cmake INSTALL_DESTINATION ${TESSERA_CMAKE_DIR}
  PATH_VARS TESSERA_TOOLS_DIR TESSERA_FONTS_DIR)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/package/TesseraConfigVersion.cmake
  VERSION ${TESSERA_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/package/TesseraConfig.cmake
              ${PROJECT_BINARY_DIR}/package/TesseraConfigVersion.cmake
        DESTINATION ${TESSERA_CMAKE_DIR} COMPONENT tessera)

# pkg-config: tessera (the library on the machine) and one file for each host, which a program
# needs to run at all. The archives are static, so their dependencies are public ones. The headers
# need C++20: the Cflags say -std=c++20 (a later -std of the program's own wins). The files
# find the prefix from where they lie, so the installed tree can move.
file(RELATIVE_PATH TESSERA_PC_TO_PREFIX ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig
     ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" TESSERA_PC_TO_PREFIX "${TESSERA_PC_TO_PREFIX}")
set(TESSERA_PC_FILES tessera tessera-virtual)
if(TESSERA_WITH_SDL_HOST)
  list(APPEND TESSERA_PC_FILES tessera-sdl)
endif()
foreach(pc ${TESSERA_PC_FILES})
  set(TESSERA_PC_NAME ${pc})
  if(pc STREQUAL "tessera")
    set(TESSERA_PC_DESCRIPTION "VGA game library on an emulated PC (C++20)")
    set(TESSERA_PC_REQUIRES "")
    set(TESSERA_PC_LIBS "-ltessera -ltessera_platform")
  elseif(pc STREQUAL "tessera-virtual")
    set(TESSERA_PC_DESCRIPTION "The virtual host and headless runner of the Tessera library")
    set(TESSERA_PC_REQUIRES "tessera = ${TESSERA_VERSION}, libpng")
    set(TESSERA_PC_LIBS "-ltessera_virtual_host")
  else()
    set(TESSERA_PC_DESCRIPTION "The window host of the Tessera library")
    set(TESSERA_PC_REQUIRES "tessera-virtual = ${TESSERA_VERSION}, sdl2")
    set(TESSERA_PC_LIBS "-ltessera_sdl_host")
  endif()
  configure_file(${PROJECT_SOURCE_DIR}/cmake/tessera.pc.in ${PROJECT_BINARY_DIR}/package/${pc}.pc
                 @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/package/${pc}.pc
          DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT tessera)
endforeach()
