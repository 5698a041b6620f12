# Writing opaque pictures as PNG: our encoder on one and several threads against Qt's writer.
add_executable(bench_pngencode ${CMAKE_CURRENT_LIST_DIR}/bench_pngencode.cpp)
target_link_libraries(bench_pngencode PRIVATE tesserin_export Qt6::Gui benchmark::benchmark)
target_compile_definitions(bench_pngencode PRIVATE TESSERIN_SOURCE_ROOT="${TESSERIN_SOURCE_ROOT}")
