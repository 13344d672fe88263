# The layers' fence. Everything includes from the repository's root ("platform/ports.h",
# "lib/page.h"), so each layer gets an include root of its own in the build tree that holds, as
# links into the source tree, only what the layer may include. A target sees the roots of its
# layer and of the layers below it, so that an include of a layer above, of a host from the
# machine or from another host, or of the machine's internals from a program, is not found by
# the compiler:
#   RC_LAYER_CONTRACT  platform/*.h, the machine's public headers: what programs and hosts see
#   RC_LAYER_MACHINE   the machine's own view of platform/: the public headers, its machine/,
#                      services/ and devices/, and nothing of its hosts
#   RC_LAYER_HOSTS_SHARED  hosts/shared/, what the hosts share: seen by every host
#   RC_LAYER_HOSTS_VIRTUAL, RC_LAYER_HOSTS_SDL, RC_LAYER_HOSTS_WEB
#                      hosts/virtual/, hosts/sdl/, hosts/web/: each seen by its host and by the
#                      programs that pick it, not by another host
#   RC_LAYER_LIB       lib/
#   RC_LAYER_GAME      game/
# What the compiler cannot see (an include by a relative path, a delete-expression) is
# scripts/check-layering's; tests/layering/ proves the fence.
set(RC_LAYERS_DIR ${PROJECT_BINARY_DIR}/layers)
set(RC_LAYER_CONTRACT ${RC_LAYERS_DIR}/contract)
set(RC_LAYER_MACHINE ${RC_LAYERS_DIR}/machine)
foreach(host shared virtual sdl web)
  string(TOUPPER ${host} name)
  set(RC_LAYER_HOSTS_${name} ${RC_LAYERS_DIR}/hosts_${host})
endforeach()
set(RC_LAYER_LIB ${RC_LAYERS_DIR}/lib)
set(RC_LAYER_GAME ${RC_LAYERS_DIR}/game)

# rc_layer_root(ROOT PATH...): ROOT holds a link ROOT/PATH to each PATH of the source tree (a file
# or a folder) and no other; the links of paths no longer wanted are taken away.
function(rc_layer_root root)
  set(wanted)
  foreach(path ${ARGN})
    get_filename_component(dir ${root}/${path} DIRECTORY)
    file(MAKE_DIRECTORY ${dir})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${path} ${root}/${path} SYMBOLIC)
    list(APPEND wanted ${root}/${path})
  endforeach()
  file(GLOB present LIST_DIRECTORIES true ${root}/* ${root}/*/*)
  foreach(link ${present})
    if(IS_SYMLINK ${link} AND NOT link IN_LIST wanted)
      file(REMOVE ${link})
    endif()
  endforeach()
endfunction()

file(GLOB RC_CONTRACT_HEADERS CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}
     ${PROJECT_SOURCE_DIR}/platform/*.h)
rc_layer_root(${RC_LAYER_CONTRACT} ${RC_CONTRACT_HEADERS})
rc_layer_root(${RC_LAYER_MACHINE} ${RC_CONTRACT_HEADERS} platform/machine platform/services
              platform/devices)
foreach(host shared virtual sdl web)
  string(TOUPPER ${host} name)
  rc_layer_root(${RC_LAYER_HOSTS_${name}} hosts/${host})
endforeach()
rc_layer_root(${RC_LAYER_LIB} lib)
rc_layer_root(${RC_LAYER_GAME} game)
