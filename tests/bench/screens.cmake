# The calculator's start-up to its first complete paint; measure_terminal.py measures the
# running program's bytes to the terminal and its peak memory through a pseudo-terminal.
tarvelin_add_bench(screens_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/screens_bench.cpp
                   LIBS tarvelin_screens RUNTIME_DIR)

# The program on a pseudo-terminal as a Google Benchmark: time to the first paint, bytes written
# for a digit and for a Calculate of a coupon bond, peak memory.
tarvelin_add_bench(terminal_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/terminal_bench.cpp LIBS util)
if(TARGET terminal_bench)
  target_compile_definitions(terminal_bench PRIVATE TARVELIN_PROGRAM="$<TARGET_FILE:tarvelin>")
  add_dependencies(terminal_bench tarvelin)
endif()

# The convention grid's opening for a 30-year monthly bond: its calculations, and with the paint.
tarvelin_add_bench(convention_grid_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/convention_grid_bench.cpp
                   LIBS tarvelin_screens RUNTIME_DIR)
