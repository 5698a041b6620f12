# The window's seed gallery: the first page of thumbnails, and typing while they are made.
# Needs a display with OpenGL (run it under xvfb-run).
if(TARGET tesserin_gui AND TARGET tesserin_offscreen)
    add_executable(bench_gallery ${CMAKE_CURRENT_LIST_DIR}/bench_gallery.cpp)
    target_link_libraries(bench_gallery PRIVATE tesserin_gui benchmark::benchmark)
    target_compile_definitions(bench_gallery PRIVATE
        TESSERIN_SOURCE_ROOT="${TESSERIN_SOURCE_ROOT}")
endif()
