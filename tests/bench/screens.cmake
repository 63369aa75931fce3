# The calculator's start-up to its first complete paint; measure_terminal.py measures the
# running program's bytes to the terminal and its peak memory through a pseudo-terminal.
if(TARVELIN_BENCH)
  tarvelin_add_bench(screens_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/screens_bench.cpp
                     LIBS tarvelin_screens)
  target_compile_definitions(screens_bench PRIVATE
    TARVELIN_BENCH_RUNTIME_DIR="${TARVELIN_RUNTIME_DIR}")
endif()
