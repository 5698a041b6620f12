# Tokenizing and parsing throughput of the script front end.
add_executable(bench_parser ${CMAKE_CURRENT_LIST_DIR}/bench_parser.cpp)
target_link_libraries(bench_parser PRIVATE tesserin_engine benchmark::benchmark)
