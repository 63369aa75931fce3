# The install layout: every program and its companion files together in one folder,
# <prefix>/lib/tarvelin, so that "the companion files beside the program" holds after an install
# as it does in the build folder; <prefix>/bin holds a relative symbolic link to each program
# (a program finds its folder through /proc/self/exe, which resolves the link). Man pages go to
# <prefix>/share/man/man<section>, compressed; the documentation to <prefix>/share/doc/tarvelin.
#
# A program takes part with two calls in its own CMakeLists.txt, as the batch program does in
# batch/ (the man pages are kept here, in packaging/):
#
#   tarvelin_install_program(tarvelin-batch)             # lib/tarvelin/tarvelin-batch, bin link
#   tarvelin_install_man_page(${PROJECT_SOURCE_DIR}/packaging/tarvelin-batch.1)
#
# The Debian package (packaging/debian.cmake) takes whatever is installed, and dpkg-shlibdeps
# finds the libraries of every installed program.
include(GNUInstallDirs)

set(TARVELIN_INSTALL_PROGRAM_DIR lib/tarvelin)
set(TARVELIN_INSTALL_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/tarvelin)
set(TARVELIN_INSTALL_MAN_DIR ${CMAKE_INSTALL_MANDIR})
# Where the build keeps what it makes only for the install: the links and the compressed pages.
set(TARVELIN_INSTALL_STAGING_DIR ${CMAKE_BINARY_DIR}/install-staging)
# The security types table an install puts beside the programs: the built-in defaults, which
# tools/bondtype_writer.cmake writes here (never the build folder's own table).
set(TARVELIN_INSTALL_BONDTYPE_FILE ${TARVELIN_INSTALL_STAGING_DIR}/BONDTYPE)

# tarvelin_install_program(<target>)
# Installs the program into lib/tarvelin and a link to it, bin/<program> -> ../lib/tarvelin/<program>.
function(tarvelin_install_program target)
  install(TARGETS ${target} RUNTIME DESTINATION ${TARVELIN_INSTALL_PROGRAM_DIR})
  set(link ${TARVELIN_INSTALL_STAGING_DIR}/bin/${target})
  file(MAKE_DIRECTORY ${TARVELIN_INSTALL_STAGING_DIR}/bin)
  file(RELATIVE_PATH to_program /${CMAKE_INSTALL_BINDIR} /${TARVELIN_INSTALL_PROGRAM_DIR}/${target})
  file(CREATE_LINK ${to_program} ${link} SYMBOLIC)
  install(FILES ${link} DESTINATION ${CMAKE_INSTALL_BINDIR})
endfunction()

# tarvelin_install_man_page(<source>)
# Installs a man page written in plain roff, named <page>.<section>, into man<section>,
# compressed. The source may name the version as @PROJECT_VERSION@.
function(tarvelin_install_man_page source)
  get_filename_component(page ${source} NAME)
  string(REGEX REPLACE "^.*\\.([1-9])$" "\\1" section ${page})
  set(configured ${TARVELIN_INSTALL_STAGING_DIR}/man/${page})
  configure_file(${source} ${configured} @ONLY)
  add_custom_command(
    OUTPUT ${configured}.gz
    COMMAND sh -c "gzip -9 -n -c \"$1\" > \"$1.gz\"" gzip ${configured}
    DEPENDS ${configured}
    COMMENT "Compressing the man page ${page}"
    VERBATIM)
  add_custom_target(man_page_${page} ALL DEPENDS ${configured}.gz)
  install(FILES ${configured}.gz DESTINATION ${TARVELIN_INSTALL_MAN_DIR}/man${section})
endfunction()
