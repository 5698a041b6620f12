# Builder throughput, allocations per state and memory per pending rule.
add_executable(bench_builder ${CMAKE_CURRENT_LIST_DIR}/bench_builder.cpp)
target_link_libraries(bench_builder PRIVATE tesserin_engine benchmark::benchmark)
