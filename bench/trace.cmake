# The path tracer: build, first picture, 64 samples, memory a box, primitives and threads.
if(TESSERIN_TRACE_AVAILABLE)
    add_executable(bench_trace ${CMAKE_CURRENT_LIST_DIR}/bench_trace.cpp)
    target_link_libraries(bench_trace PRIVATE tesserin_trace benchmark::benchmark)
endif()
