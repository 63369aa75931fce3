# What an install of the calculator holds: the program with its companion files in lib/tarvelin
# (the default BONDTYPE, TARVELIN.HLP, bond.dbd), the link bin/tarvelin, the man page
# tarvelin(1), and the README as documentation. Other programs (tarvelin-batch) add themselves in
# their own folders (packaging/install.cmake says how).
if(NOT TARGET tarvelin)
  return()
endif()
tarvelin_install_program(tarvelin)
install(FILES ${TARVELIN_INSTALL_BONDTYPE_FILE} ${TARVELIN_RUNTIME_DIR}/TARVELIN.HLP ${TARVELIN_RUNTIME_DIR}/bond.dbd
        DESTINATION ${TARVELIN_INSTALL_PROGRAM_DIR})
tarvelin_install_man_page(${CMAKE_CURRENT_LIST_DIR}/tarvelin.1)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${TARVELIN_INSTALL_DOC_DIR})
