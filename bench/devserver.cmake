# Load on the dev server: 200 concurrent listspedizioni calls of 100 orders each.
if(TARGET corvane_devserver)
  add_executable(bench_devserver ${CMAKE_CURRENT_LIST_DIR}/devserver_bench.cpp)
  target_link_libraries(bench_devserver PRIVATE corvane_devserver benchmark::benchmark)
  target_include_directories(bench_devserver PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(bench_devserver PRIVATE CORVANE_BINARY_DIR="${CMAKE_BINARY_DIR}")
  add_dependencies(bench_devserver corvane-devserver)
endif()
