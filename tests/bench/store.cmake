# The security database's speeds: finds, browse steps, and saves with their commit.
tarvelin_add_bench(store_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/store_bench.cpp LIBS tarvelin_store
                   RUNTIME_DIR)
