# The 3D view with large scenes: frame times against plain drawing, F5 to the first picture
# and a drag with a million boxes. Needs a display with OpenGL (run it under xvfb-run).
if(TARGET tesserin_gui)
    add_executable(bench_glview ${CMAKE_CURRENT_LIST_DIR}/bench_glview.cpp)
    target_link_libraries(bench_glview PRIVATE
        tesserin_gui benchmark::benchmark)
endif()
