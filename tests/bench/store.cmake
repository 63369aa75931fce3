# The security database's speeds: finds, browse steps, and saves with their commit.
tarvelin_add_bench(store_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/store_bench.cpp LIBS tarvelin_store
                   RUNTIME_DIR)

# The security database on a PostgreSQL server of the benchmark's own, over its Unix socket.
tarvelin_add_bench(postgres_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/postgres_bench.cpp LIBS tarvelin_store
                   RUNTIME_DIR)
if(TARGET postgres_bench)
  target_compile_definitions(postgres_bench PRIVATE
    TARVELIN_PG_SERVER_SCRIPT="${PROJECT_SOURCE_DIR}/tests/support/pg_server.sh")
  target_include_directories(postgres_bench PRIVATE ${PROJECT_SOURCE_DIR})
endif()
