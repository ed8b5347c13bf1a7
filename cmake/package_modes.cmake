# Run by CPack twice for the Debian package, so that the packager's umask changes none of its
# bytes: before the package is made (CPACK_PRE_BUILD_SCRIPTS), every folder staged for it gets
# 0755, which the install's mkdir would have narrowed by the umask (0700 under 077); after
# (CPACK_POST_BUILD_SCRIPTS), the three members of the package's ar archive get the mode 100644
# in their headers, as dpkg-deb gives them, where CPack's writer copies the modes of its own
# scratch files (100664 under umask 002).
if(NOT DEFINED CPACK_PACKAGE_FILES)
  file(GLOB_RECURSE staged LIST_DIRECTORIES true ${CPACK_TEMPORARY_DIRECTORY}/*)
  set(folders ${CPACK_TEMPORARY_DIRECTORY})
  foreach(path IN LISTS staged)
    if(IS_DIRECTORY ${path} AND NOT IS_SYMLINK ${path})
      list(APPEND folders ${path})
    endif()
  endforeach()
  file(CHMOD ${folders} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                    WORLD_READ WORLD_EXECUTE)
  return()
endif()

# The archive is patched in place: after the global header of 8 bytes, each member has a header
# of 60 bytes (its mode 8 bytes at 40, its size 10 at 48, then "`\n") and its data, padded to an
# even length.
file(WRITE ${CPACK_TOPLEVEL_DIRECTORY}/deb_member_mode "100644  ")
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  file(SIZE ${deb} total)
  set(offset 8)
  while(offset LESS total)
    file(READ ${deb} header OFFSET ${offset} LIMIT 60)
    string(SUBSTRING "${header}" 40 8 mode)
    string(SUBSTRING "${header}" 48 10 size)
    string(SUBSTRING "${header}" 58 2 magic)
    string(STRIP "${size}" size)
    if(NOT magic STREQUAL "`\n" OR NOT size MATCHES "^[0-9]+$")
      message(FATAL_ERROR "${deb}: no ar member header at byte ${offset}")
    endif()
    if(NOT mode STREQUAL "100644  ")
      math(EXPR at "${offset} + 40")
      execute_process(COMMAND dd of=${deb} bs=1 seek=${at} count=8 conv=notrunc status=none
                      INPUT_FILE ${CPACK_TOPLEVEL_DIRECTORY}/deb_member_mode
                      RESULT_VARIABLE failed)
      if(failed)
        message(FATAL_ERROR "${deb}: the mode of the member at byte ${offset} was not set")
      endif()
    endif()
    math(EXPR offset "${offset} + 60 + ${size} + ${size} % 2")
  endwhile()
endforeach()
