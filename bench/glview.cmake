# Frame times of the 3D view: full drawing and the Alt preview. Needs a display with OpenGL
# (run it under xvfb-run).
if(TARGET tesserin_glengine)
    add_executable(bench_glview ${CMAKE_CURRENT_LIST_DIR}/bench_glview.cpp)
    target_link_libraries(bench_glview PRIVATE tesserin_glengine benchmark::benchmark)
endif()
