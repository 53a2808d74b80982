# The manual page, the shell completions, the package's documents and the
# Debian package (cpack -G DEB,
# see scripts/package).

# The manual page, compressed as Debian ships manual pages.
set(ONDRIX_MAN_PAGE ${PROJECT_BINARY_DIR}/docs/ondrix.1.gz)
add_custom_command(OUTPUT ${ONDRIX_MAN_PAGE}
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/docs
                   COMMAND gzip -9 -n -c ${PROJECT_SOURCE_DIR}/docs/ondrix.1 > ${ONDRIX_MAN_PAGE}
                   DEPENDS ${PROJECT_SOURCE_DIR}/docs/ondrix.1
                   COMMENT "Compressing the manual page")
add_custom_target(ondrix_man_page ALL DEPENDS ${ONDRIX_MAN_PAGE})
install(FILES ${ONDRIX_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The package's documents, where Debian keeps them under the package's name:
# the copyright file in its machine-readable form, and the changelog,
# compressed as changelog.gz, the name of a native package's (its version
# has no Debian revision). scripts/check-deb holds the changelog's latest
# version to the package's.
set(ONDRIX_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/ondrix)
set(ONDRIX_CHANGELOG ${PROJECT_BINARY_DIR}/docs/changelog.gz)
add_custom_command(OUTPUT ${ONDRIX_CHANGELOG}
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/docs
                   COMMAND gzip -9 -n -c ${PROJECT_SOURCE_DIR}/cmake/debian/changelog > ${ONDRIX_CHANGELOG}
                   DEPENDS ${PROJECT_SOURCE_DIR}/cmake/debian/changelog
                   COMMENT "Compressing the changelog")
add_custom_target(ondrix_changelog ALL DEPENDS ${ONDRIX_CHANGELOG})
install(FILES ${PROJECT_SOURCE_DIR}/cmake/debian/copyright ${ONDRIX_CHANGELOG} DESTINATION ${ONDRIX_DOC_DIR})
# The shell completions, where bash-completion loads a command's completion
# by the command's name and where Debian's zsh looks for vendors' functions.
install(FILES ${PROJECT_SOURCE_DIR}/completions/ondrix.bash
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME ondrix)
install(FILES ${PROJECT_SOURCE_DIR}/completions/_ondrix DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ondrix)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Ondrix")
set(CPACK_PACKAGE_CONTACT "Ondrix developers <ondrix@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "encode files as MIME Base64 attachments, decode saved mail into files")
# Lines of at most 80 characters, as Debian's tools show them.
set(CPACK_PACKAGE_DESCRIPTION
    "Ondrix turns any file into a MIME attachment in Base64 text, and turns saved\n"
    "mail messages or files of Base64 text back into the files they carry. It opens\n"
    "a window on a desktop and runs in a terminal or a script otherwise.")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
# ondrix_VERSION_ARCH.deb
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION mail)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The dependencies are the libraries the program and the window's module link,
# and what the program opens by name at run time: the line editor, loaded at
# a terminal, the compound-file library, loaded for an Outlook .msg, zlib,
# loaded at the first x-gzip64 body, libcrypto, loaded at the first signed
# mail, and the media-types file.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libedit2, libgsf-1-114, zlib1g, libssl3, media-types")
include(CPack)
