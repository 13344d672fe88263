# Run by cpack on the staged files of each package before it packs them: what a distribution's
# tools do. The manual pages and the changelog compressed without a time stamp, the copyright
# file and the changelog in the package's documentation, the programs and archives stripped,
# the permissions a package has.
string(REGEX REPLACE "-[^-]*$" "" upstream "${CPACK_RC_CHANGELOG_VERSION}")
if(NOT upstream STREQUAL CPACK_RC_PROJECT_VERSION)
  message(FATAL_ERROR "dist/debian/changelog: the latest entry is ${CPACK_RC_CHANGELOG_VERSION}, "
                      "the project's version ${CPACK_RC_PROJECT_VERSION}")
endif()

function(gzip_to source target)
  execute_process(COMMAND gzip -n -9 -c ${source} OUTPUT_FILE ${target} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip ${source}: ${status}")
  endif()
endfunction()

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${ARGN}: ${status}")
  endif()
endfunction()

foreach(component ${CPACK_COMPONENTS_ALL})
  string(TOUPPER ${component} upper)
  set(package ${CPACK_DEBIAN_${upper}_PACKAGE_NAME})
  set(root ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/${component}${CPACK_PACKAGING_INSTALL_PREFIX})
  if(NOT IS_DIRECTORY ${root})
    message(FATAL_ERROR "no staged files for ${component} in ${root}")
  endif()

  # A page that links to another (a tool's other name) links to the compressed one.
  file(GLOB pages ${root}/share/man/man*/*)
  foreach(page ${pages})
    if(IS_SYMLINK ${page})
      file(READ_SYMLINK ${page} target)
      file(REMOVE ${page})
      file(CREATE_LINK ${target}.gz ${page}.gz SYMBOLIC)
    elseif(NOT page MATCHES "\\.gz$")
      gzip_to(${page} ${page}.gz)
      file(REMOVE ${page})
    endif()
  endforeach()

  set(doc ${root}/share/doc/${package})
  file(MAKE_DIRECTORY ${doc})
  configure_file(${CPACK_RC_DEBIAN_DIR}/copyright ${doc}/copyright COPYONLY)
  gzip_to(${CPACK_RC_DEBIAN_DIR}/changelog ${doc}/changelog.Debian.gz)
  # The copyright file holds the licences that the documentation's directory holds apart.
  file(GLOB licences ${doc}/LICENSE*)
  if(licences)
    file(REMOVE ${licences})
  endif()
  # Built upstream, not uploaded to Debian: there is no bug of an intent to package to close.
  set(overrides ${root}/share/lintian/overrides)
  file(MAKE_DIRECTORY ${overrides})
  file(WRITE ${overrides}/${package} "initial-upload-closes-no-bugs\n")

  # As a distribution strips: no debugging symbols, no compiler notes; archives keep the symbols
  # a program links against.
  file(GLOB programs ${root}/games/* ${root}/bin/*)
  foreach(program ${programs})
    if(IS_SYMLINK ${program})
      continue()
    endif()
    run(${CPACK_RC_STRIP} --remove-section=.comment --remove-section=.note --strip-unneeded
        ${program})
  endforeach()
  file(GLOB_RECURSE archives ${root}/lib/*.a)
  foreach(archive ${archives})
    run(${CPACK_RC_STRIP} --strip-debug --remove-section=.comment --remove-section=.note
        --enable-deterministic-archives ${archive})
  endforeach()

  run(find ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/${component} -type d -exec chmod 0755 {} +)
  run(find ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/${component} -type f -exec chmod go-w,a+r {} +)
endforeach()
