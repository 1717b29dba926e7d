# Remote calls against the development server on loopback.
if(TARGET corvane_devserver AND TARGET corvane-devserver)
  add_executable(bench_session session_bench.cpp)
  target_link_libraries(bench_session PRIVATE corvane_core benchmark::benchmark)
  target_include_directories(bench_session PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(bench_session PRIVATE CORVANE_BINARY_DIR="${CMAKE_BINARY_DIR}")
  add_dependencies(bench_session corvane-devserver)
endif()
