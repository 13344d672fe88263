# Read by cpack: archive times from the last commit, when the caller gave none.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH} AND CPACK_RC_SOURCE_DATE_EPOCH)
  set(ENV{SOURCE_DATE_EPOCH} ${CPACK_RC_SOURCE_DATE_EPOCH})
endif()
