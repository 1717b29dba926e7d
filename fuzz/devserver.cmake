# The dev server's action dispatch on arbitrary request members.
if(TARGET corvane_devserver)
  corvane_fuzz(fuzz_devserver_actions ${CMAKE_CURRENT_LIST_DIR}/devserver_actions_fuzz.cpp)
  target_link_libraries(fuzz_devserver_actions PRIVATE corvane_devserver)
endif()
