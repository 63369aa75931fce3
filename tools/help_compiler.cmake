# The help compiler: a build-time program that compiles the help sources data/help/*.txt into the
# compressed help file TARVELIN.HLP beside the program. It is not part of the product.
add_library(tarvelin_help_compiler STATIC
  ${CMAKE_CURRENT_LIST_DIR}/help_compiler/help_coder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/help_compiler/help_database.cpp
  ${CMAKE_CURRENT_LIST_DIR}/help_compiler/help_huffman.cpp
  ${CMAKE_CURRENT_LIST_DIR}/help_compiler/help_markup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/help_compiler/help_repeats.cpp)
target_include_directories(tarvelin_help_compiler PUBLIC ${PROJECT_SOURCE_DIR})
# Every build runs the compiler over the whole help, the sanitizer and fuzz builds too, where
# unoptimised its search for keywords takes one to three minutes: it is always optimised.
target_compile_options(tarvelin_help_compiler PRIVATE -O2)

add_executable(help_compiler ${CMAKE_CURRENT_LIST_DIR}/help_compiler/main.cpp)
target_link_libraries(help_compiler PRIVATE tarvelin_help_compiler tarvelin_pictures)
target_compile_options(help_compiler PRIVATE -O2)
# A build tool stays out of the program's runtime folder.
set_target_properties(help_compiler PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)

file(GLOB TARVELIN_HELP_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/data/help/*.txt)
set(TARVELIN_HELP_FILE ${TARVELIN_RUNTIME_DIR}/TARVELIN.HLP)
add_custom_command(
  OUTPUT ${TARVELIN_HELP_FILE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${TARVELIN_RUNTIME_DIR}
  COMMAND help_compiler --stats -o ${TARVELIN_HELP_FILE} ${TARVELIN_HELP_SOURCES}
  DEPENDS help_compiler ${TARVELIN_HELP_SOURCES}
  COMMENT "Compiling the help sources into TARVELIN.HLP"
  VERBATIM)
add_custom_target(tarvelin_help_file ALL DEPENDS ${TARVELIN_HELP_FILE})
