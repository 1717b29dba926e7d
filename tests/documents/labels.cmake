# SDA labels, ZPL, manifests and the printing workflow.
corvane_test(test_labels SOURCES
  strumentipdf.cpp
  labels/sdautil_test.cpp
  labels/zpl_test.cpp
  labels/a4_manifest_test.cpp)
target_compile_definitions(test_labels PRIVATE
  CORVANE_TEMPLATES_SOURCE_DIR="${CMAKE_SOURCE_DIR}/data/templates")
target_include_directories(test_labels PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
