# What the tests of the library users' side need. The package test builds a program as a library
# user would: the compiler, where the archives go, and in the sanitizer build the flags that its
# archives were compiled with.
include(GNUInstallDirs)
if(TARGET package_install_test)
  target_compile_definitions(package_install_test PRIVATE
    RC_CXX_COMPILER="${CMAKE_CXX_COMPILER}" RC_INSTALL_LIBDIR="${CMAKE_INSTALL_LIBDIR}"
    RC_VERSION="${PROJECT_VERSION}")
  if(RC_SANITIZE)
    target_compile_definitions(package_install_test PRIVATE
      RC_SANITIZE_FLAGS="-fsanitize=address,undefined")
  endif()
endif()

# The FLI writer's test plays what it writes on the library's player.
if(TARGET tools_fli_test AND TARGET lib_fli)
  target_link_libraries(tools_fli_test PRIVATE lib_fli)
endif()
