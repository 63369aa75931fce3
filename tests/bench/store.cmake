# The security database's speeds: finds, browse steps, and saves with their commit.
if(TARVELIN_BENCH)
  tarvelin_add_bench(store_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/store_bench.cpp
                     LIBS tarvelin_store)
  target_compile_definitions(store_bench PRIVATE
    TARVELIN_BENCH_RUNTIME_DIR="${TARVELIN_RUNTIME_DIR}")
endif()
