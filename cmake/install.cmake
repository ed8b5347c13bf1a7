# What `cmake --install` puts in place (DESTDIR is honoured), and the Debian package CPack makes
# of the same files: the program, its manual page, its copyright and changelog, and the shell
# completion for bash, zsh and fish. The package adds lintian's overrides for the program's own
# spelling.

include(GNUInstallDirs)
# Installing and packaging build nothing beyond what they install: `make install` and
# `make package` build the program and its documents first, not the benchmarks.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)
# The folders an install makes are 0755 under the common umasks (022, and 002, which would give
# 0775); install gives the files their own modes, 0644 and the program's 0755. The package's
# folders are 0755 under any umask (cmake/package_modes.cmake).
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
    GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

install(TARGETS quarvel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A stripped install (--strip, and CPack's) also drops what only the compiler's own notes are,
# as Debian's packages have it.
if(CMAKE_STRIP)
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                              \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/quarvel\")
    endif()")
endif()

# The date of the release: that of the newest changelog entry, its trailer line
# " -- name <mail>  Sat, 02 Jan 2027 11:00:00 +0000", as seconds and as the page's day.
file(STRINGS ${PROJECT_SOURCE_DIR}/doc/debian/changelog quarvel_trailer REGEX "^ -- " LIMIT_COUNT 1)
string(REGEX REPLACE "^ -- .*>  " "" quarvel_changelog_date "${quarvel_trailer}")
execute_process(COMMAND date -u -d "${quarvel_changelog_date}" +%s
                OUTPUT_VARIABLE quarvel_source_date OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND date -u -d "@${quarvel_source_date}" +%Y-%m-%d
                OUTPUT_VARIABLE quarvel_release_day OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)

# The page carries the version from project() and the release's day; its source has placeholders
# for them. Nothing else in the page is touched: its key table's columns are separated by "@",
# which configure_file would read as the start of a variable.
file(READ ${PROJECT_SOURCE_DIR}/doc/quarvel.1.in quarvel_page)
string(REPLACE "@PROJECT_VERSION@" "${PROJECT_VERSION}" quarvel_page "${quarvel_page}")
string(REPLACE "@RELEASE_DAY@" "${quarvel_release_day}" quarvel_page "${quarvel_page}")
file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/doc/quarvel.1 CONTENT "${quarvel_page}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/doc/quarvel.1.in
                                                             ${PROJECT_SOURCE_DIR}/doc/debian/changelog)

# Compressed as Debian wants them, without a name or a time in the gzip header, so that two
# builds give the same bytes.
find_program(QUARVEL_GZIP gzip REQUIRED)
set(quarvel_compressed)
foreach(pair "doc/quarvel.1|${PROJECT_BINARY_DIR}/doc/quarvel.1"
             "doc/changelog|${PROJECT_SOURCE_DIR}/doc/debian/changelog")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 name)
  list(GET pair 1 source)
  set(compressed ${PROJECT_BINARY_DIR}/${name}.gz)
  add_custom_command(OUTPUT ${compressed}
                     COMMAND ${QUARVEL_GZIP} -9n -c ${source} > ${compressed}
                     DEPENDS ${source} VERBATIM)
  list(APPEND quarvel_compressed ${compressed})
endforeach()
add_custom_target(quarvel_documents ALL DEPENDS ${quarvel_compressed})

install(FILES ${PROJECT_BINARY_DIR}/doc/quarvel.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/doc/debian/copyright ${PROJECT_BINARY_DIR}/doc/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
# Shell completion, where each shell looks under the prefix: bash-completion's folder of
# completions, fish's for those of packages, and zsh's vendor-completions under /usr (where a
# distribution's packages put them) or site-functions under any other prefix (the folder zsh's
# fpath has for what is installed locally, /usr/local/share/zsh/site-functions). The prefix is
# the one of the install, known only then.
install(FILES ${PROJECT_SOURCE_DIR}/completions/quarvel.bash
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions RENAME quarvel)
install(FILES ${PROJECT_SOURCE_DIR}/completions/quarvel.fish
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/fish/vendor_completions.d)
install(CODE "
  if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
    set(quarvel_zsh_folder vendor-completions)
  else()
    set(quarvel_zsh_folder site-functions)
  endif()
  file(INSTALL \"${PROJECT_SOURCE_DIR}/completions/_quarvel\"
       DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATAROOTDIR}/zsh/\${quarvel_zsh_folder}\")")
install(FILES ${PROJECT_SOURCE_DIR}/doc/debian/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME quarvel
        COMPONENT debian EXCLUDE_FROM_ALL)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quarvel)
set(CPACK_PACKAGE_VENDOR "quarvel developers")
set(CPACK_PACKAGE_CONTACT "quarvel developers <quarvel@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
# The summary is the package's one-line description; CPack puts this text under it as the long
# description, indenting it as Debian wants.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "quarvel shows decimal numbers in octal, hexadecimal and binary, fraction digits
included, on an 80 by 25 colour text screen with its own line editor, or writes
the conversions of numbers given as arguments to standard output. Every digit
follows exact decimal number-text rules, the same on every machine.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# quarvel_<version>_<architecture>.deb
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The library dependencies (libc, libstdc++) come from the binary itself, through dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
# Reproducible: the package's file and archive times are those of the newest changelog entry
# (SOURCE_DATE_EPOCH, which CPack honours, unless the caller sets it), so that packaging the same
# build twice gives the same bytes.
file(WRITE ${PROJECT_BINARY_DIR}/cpack_project_config.cmake
     "if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})\n"
     "  set(ENV{SOURCE_DATE_EPOCH} ${quarvel_source_date})\n"
     "endif()\n")
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/cpack_project_config.cmake)
# ... and so that the packager's umask changes none of them.
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/package_modes.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/package_modes.cmake)

# The package holds what `cmake --install` installs, and the lintian overrides beside it.
set(CPACK_INSTALL_CMAKE_PROJECTS
    "${PROJECT_BINARY_DIR};${PROJECT_NAME};ALL;/;${PROJECT_BINARY_DIR};${PROJECT_NAME};debian;/")
include(CPack)
