# The layers of the source tree: for each folder under src/, the folders it
# uses, every one of them and nothing more. A folder may include only its own
# headers and those of the folders it lists; it links their libraries, and
# through them what they use. The folders form a tree of needs, not a chain:
# the PDF and label code links no network library, the tracking pages no
# order forms. The same table gives each library its links (corvane_library)
# and drives the include check (check_layers.cmake), so the two cannot drift
# apart; a folder must never list, directly or through others, itself.
#
# Core folders, one static library corvane_<folder> each:
set(CORVANE_LAYER_platform)
set(CORVANE_LAYER_network)
set(CORVANE_LAYER_foundation platform)
set(CORVANE_LAYER_model foundation platform)
set(CORVANE_LAYER_protocol foundation model network)
set(CORVANE_LAYER_session foundation model network platform protocol)
set(CORVANE_LAYER_documents foundation model platform)
set(CORVANE_LAYER_ordini documents foundation model platform protocol session)
set(CORVANE_LAYER_import foundation model network ordini protocol session)
set(CORVANE_LAYER_tracking foundation model protocol)
# Programs and the windows above the core:
set(CORVANE_LAYER_devserver foundation model platform protocol)
set(CORVANE_LAYER_cli documents foundation import ordini platform protocol session tracking)
set(CORVANE_LAYER_ui foundation import model ordini platform protocol session tracking)
set(CORVANE_LAYER_startup documents foundation platform protocol session ui)
# The updater shares only the logger, paths and constants, the desktop layer
# and the download.
set(CORVANE_LAYER_updater foundation network platform)

# Every folder the table knows, for the check's message.
set(CORVANE_LAYER_FOLDERS platform network foundation model protocol session documents ordini import tracking
                          devserver cli ui startup updater)

# corvane_layer_closure(<folder> <out-var>): the folders <folder> may reach.
function(corvane_layer_closure folder out)
  set(seen)
  set(todo ${CORVANE_LAYER_${folder}})
  while(todo)
    list(POP_FRONT todo next)
    if(NOT next IN_LIST seen)
      list(APPEND seen ${next})
      list(APPEND todo ${CORVANE_LAYER_${next}})
    endif()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# corvane_link_layers(<target> <folder> PUBLIC|PRIVATE): links <target> to the
# libraries of the folders that <folder> builds on. A planned folder that is
# not in the tree yet is skipped; one in the tree must be added (src/CMakeLists.txt)
# before the folders above it.
function(corvane_link_layers target folder scope)
  foreach(dep IN LISTS CORVANE_LAYER_${folder})
    if(TARGET corvane_${dep})
      target_link_libraries(${target} ${scope} corvane_${dep})
    elseif(EXISTS ${PROJECT_SOURCE_DIR}/src/${dep})
      message(FATAL_ERROR "src/${folder} builds on src/${dep}: add_subdirectory(${dep}) must come first")
    endif()
  endforeach()
endfunction()

# corvane_library(<folder> <sources>...): the static library corvane_<folder>,
# with includes rooted at src/, linked to the layers below. Every library waits
# for the include check, so an include against the layers stops the build.
function(corvane_library folder)
  add_library(corvane_${folder} STATIC ${ARGN})
  target_include_directories(corvane_${folder} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  corvane_link_layers(corvane_${folder} ${folder} PUBLIC)
  add_dependencies(corvane_${folder} corvane_layers)
endfunction()
