# Pictures from tesserin-cli, whole processes: against cfdg, start-up, and seeds on all cores.
if(TARGET tesserin-cli AND TARGET tesserin_offscreen)
    add_executable(bench_render ${CMAKE_CURRENT_LIST_DIR}/bench_render.cpp)
    target_link_libraries(bench_render PRIVATE Qt6::Core benchmark::benchmark)
    target_compile_definitions(bench_render PRIVATE
        TESSERIN_SOURCE_ROOT="${TESSERIN_SOURCE_ROOT}"
        TESSERIN_CLI="$<TARGET_FILE:tesserin-cli>")
    add_dependencies(bench_render tesserin-cli)
endif()
