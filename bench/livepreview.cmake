# Build while typing in the window: a key press in the editor to the rebuilt picture on the
# screen. Needs a display with OpenGL (run it under xvfb-run) and the shipped examples.
if(TARGET tesserin_gui)
    add_executable(bench_livepreview ${CMAKE_CURRENT_LIST_DIR}/bench_livepreview.cpp)
    target_link_libraries(bench_livepreview PRIVATE tesserin_gui benchmark::benchmark)
    target_compile_definitions(bench_livepreview PRIVATE
        TESSERIN_SOURCE_ROOT="${PROJECT_SOURCE_DIR}")
endif()
