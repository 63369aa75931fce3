# Benchmark of the program on a pseudo-terminal: time to the first paint, bytes written for a
# digit and for a Calculate, peak memory. Included from this folder's CMakeLists.txt.
if(TARGET tarvelin)
  tarvelin_add_bench(terminal_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/terminal_bench.cpp LIBS util)
  if(TARGET terminal_bench)
    target_compile_definitions(terminal_bench PRIVATE TARVELIN_PROGRAM="$<TARGET_FILE:tarvelin>")
    add_dependencies(terminal_bench tarvelin)
  endif()
endif()
