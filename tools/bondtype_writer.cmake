# The writer of the default BONDTYPE: built from the program's own types library, then run so
# that the runtime folder holds a security types table beside the program.
add_executable(bondtype_writer ${CMAKE_CURRENT_LIST_DIR}/bondtype_writer/main.cpp)
target_link_libraries(bondtype_writer PRIVATE tarvelin_types)
set_target_properties(bondtype_writer PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)

# The build folder's table belongs to whoever runs the program from there: the build writes it
# only where none exists, so conventions changed on the security types screen survive every later
# build. (The command runs only while the file is missing: naming the writer in COMMAND orders the
# builds but does not make a newer writer run it again.) Delete the file to get the defaults back.
set(TARVELIN_BONDTYPE_FILE ${TARVELIN_RUNTIME_DIR}/BONDTYPE)
add_custom_command(
  OUTPUT ${TARVELIN_BONDTYPE_FILE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${TARVELIN_RUNTIME_DIR}
  COMMAND bondtype_writer ${TARVELIN_BONDTYPE_FILE}
  COMMENT "Writing the default security types table to ${TARVELIN_BONDTYPE_FILE}"
  VERBATIM)
add_custom_target(bondtype_file ALL DEPENDS ${TARVELIN_BONDTYPE_FILE})

# The table an install puts beside the program (packaging/install.cmake): always the current
# built-in defaults, made afresh whenever the writer changes, never the build folder's own table.
add_custom_command(
  OUTPUT ${TARVELIN_INSTALL_BONDTYPE_FILE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${TARVELIN_INSTALL_STAGING_DIR}
  COMMAND ${CMAKE_COMMAND} -E rm -f ${TARVELIN_INSTALL_BONDTYPE_FILE}
  COMMAND bondtype_writer ${TARVELIN_INSTALL_BONDTYPE_FILE}
  DEPENDS bondtype_writer
  COMMENT "Writing the default security types table for an install"
  VERBATIM)
add_custom_target(install_bondtype_file ALL DEPENDS ${TARVELIN_INSTALL_BONDTYPE_FILE})
