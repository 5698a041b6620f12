# Export throughput of the template renderer and the whole command-line export pipeline.
add_executable(bench_export ${CMAKE_CURRENT_LIST_DIR}/bench_export.cpp)
target_link_libraries(bench_export PRIVATE tesserin_export benchmark::benchmark)
target_compile_definitions(bench_export PRIVATE TESSERIN_SOURCE_ROOT="${TESSERIN_SOURCE_ROOT}")
