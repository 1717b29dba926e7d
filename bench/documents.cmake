add_executable(bench_documents documents_bench.cpp)
target_link_libraries(bench_documents PRIVATE corvane_core benchmark::benchmark)
target_compile_definitions(bench_documents PRIVATE
  CORVANE_TEMPLATES_SOURCE_DIR="${CMAKE_SOURCE_DIR}/data/templates")
