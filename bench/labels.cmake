add_executable(bench_labels labels_bench.cpp)
target_link_libraries(bench_labels PRIVATE corvane_core benchmark::benchmark)
target_compile_definitions(bench_labels PRIVATE CORVANE_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
