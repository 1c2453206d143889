# Installation and the Debian package. The programs install themselves (each
# folder); this adds the man pages (with the installed practice file's path
# filled in, compressed), the practice text where the programs look for it,
# the bash completion, the documentation, and CPack's Debian settings.
# scripts/build-deb makes the package as Debian expects it: Release, prefix
# /usr, stripped, checked by lintian.

# Man pages: the path of the installed practice file filled in, then
# compressed as Debian's man expects (gzip -9n: no name or time stamp, so the
# same pages give the same bytes).
set(CWSUITE_MAN_PAGES cwdrill morse linesend)
set(compressed_pages)
foreach(page IN LISTS CWSUITE_MAN_PAGES)
  set(filled ${CMAKE_BINARY_DIR}/man/${page}.1)
  configure_file(${PROJECT_SOURCE_DIR}/man/${page}.1 ${filled} @ONLY)
  add_custom_command(OUTPUT ${filled}.gz
                     COMMAND gzip -9nf -k ${filled}
                     DEPENDS ${filled}
                     COMMENT "Compressing ${page}.1")
  list(APPEND compressed_pages ${filled}.gz)
endforeach()
add_custom_target(man_pages ALL DEPENDS ${compressed_pages})
install(FILES ${compressed_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

install(FILES MORSE.TXT DESTINATION ${CWSUITE_DATADIR})
# bash-completion loads a program's completion on first use from
# <datadir>/bash-completion/completions/<program> (XDG_DATA_DIRS covers
# /usr/local/share and /usr/share).
foreach(program cwdrill morse linesend)
  install(FILES packaging/bash-completion/cwsuite
          DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
          RENAME ${program})
endforeach()

# The documentation: README, the Debian copyright file and the changelog
# (compressed, as a native package's changelog.gz; its entries are signed by
# the maintainer set here).
set(CWSUITE_MAINTAINER "cwsuite maintainers <maintainers@cwsuite.invalid>"
    CACHE STRING "The Debian package's maintainer, name and address (set it when packaging)")
set(changelog ${CMAKE_BINARY_DIR}/packaging/changelog)
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog ${changelog} @ONLY)
add_custom_command(OUTPUT ${changelog}.gz
                   COMMAND gzip -9nf -k ${changelog}
                   DEPENDS ${changelog}
                   COMMENT "Compressing the changelog")
add_custom_target(changelog ALL DEPENDS ${changelog}.gz)
install(FILES README.md packaging/copyright ${changelog}.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME cwsuite)
set(CPACK_PACKAGE_CONTACT ${CWSUITE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Morse code practice programs and a serial line keyer")
# CPack puts the summary first and indents every line; an empty line becomes
# the paragraph break.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "cwdrill sounds International Morse code characters from a practice file,
the keyboard or a random generator on an 80x25 text screen in the
terminal, in copy mode or in response mode, and keys a serial port line
in step with every element so that a transmitter or an oscillator follows
the code. morse is its compact edition, sound only. linesend is a keyer:
typed keys become Morse keying on a serial port line, with a side tone.

Sound goes to ALSA or to an audio file; the key line is the break state
or a modem line of a serial port.")
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Debian's own morse package (a different trainer) ships /usr/bin/morse and
# its man page too; the compact edition keeps its name, so the two cannot be
# installed together.
set(CPACK_DEBIAN_PACKAGE_CONFLICTS morse)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The package holds the paths the programs were built for.
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
include(CPack)
