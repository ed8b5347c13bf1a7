# What `cmake --install` puts in place (DESTDIR is honoured), and the Debian package CPack makes
# of the same files: the program and its manual page, nothing else.

include(GNUInstallDirs)

install(TARGETS quarvel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The page carries the version from project(); the source has a placeholder for it.
configure_file(${PROJECT_SOURCE_DIR}/doc/quarvel.1.in ${PROJECT_BINARY_DIR}/doc/quarvel.1 @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/doc/quarvel.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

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
include(CPack)
