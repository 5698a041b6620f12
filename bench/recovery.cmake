# Writing the window's recovery file of unsaved tabs.
if(TARGET tesserin_gui)
    add_executable(bench_recovery ${CMAKE_CURRENT_LIST_DIR}/bench_recovery.cpp)
    target_link_libraries(bench_recovery PRIVATE tesserin_gui benchmark::benchmark)
endif()
