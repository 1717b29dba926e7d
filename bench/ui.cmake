# The order grid with tens of thousands of orders, and the login window's start.
find_package(Qt6 REQUIRED COMPONENTS Widgets)
add_executable(bench_ui ui_bench.cpp)
target_link_libraries(bench_ui PRIVATE corvane_startup benchmark::benchmark)
