# Mesh export throughput: writing the million-box scene in each mesh format.
add_executable(bench_meshexport ${CMAKE_CURRENT_LIST_DIR}/bench_meshexport.cpp)
target_link_libraries(bench_meshexport PRIVATE tesserin_export
                      benchmark::benchmark)
