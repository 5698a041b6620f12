# The "did you mean" hint on long names.
add_executable(bench_hints ${CMAKE_CURRENT_LIST_DIR}/bench_hints.cpp)
target_link_libraries(bench_hints PRIVATE tesserin_engine benchmark::benchmark)
