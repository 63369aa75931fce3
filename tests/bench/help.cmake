# Benchmarks of the help subsystem: the reader opening the help file and reading, decompressing and
# walking its largest topic; the viewer showing its largest numbered topic up to the first paint.
# Included from this folder's CMakeLists.txt.
tarvelin_add_bench(help_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/help_bench.cpp LIBS tarvelin_help tarvelin_help_compiler)
if(TARGET help_bench)
  target_compile_definitions(help_bench PRIVATE
    TARVELIN_HELP_FILE="${TARVELIN_RUNTIME_DIR}/TARVELIN.HLP"
    TARVELIN_HELP_TEST_SOURCES="${PROJECT_SOURCE_DIR}/tests/help/data")
endif()
