# Helpers shared by the module folders.

# Adds every folder below ROOT (depth-first, sorted) that has a CMakeLists.txt.
function(scopeline_add_subdirs root)
  file(GLOB_RECURSE lists RELATIVE ${CMAKE_SOURCE_DIR} CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/${root}/*/CMakeLists.txt)
  list(SORT lists)
  foreach(l ${lists})
    get_filename_component(dir ${l} DIRECTORY)
    add_subdirectory(${CMAKE_SOURCE_DIR}/${dir} ${CMAKE_BINARY_DIR}/${dir})
  endforeach()
endfunction()

# scopeline_module(NAME [DEPS ...]): an object library of the .cpp files in this folder
# (not below it). Object libraries keep the self-registering type tables in every binary.
function(scopeline_module name)
  cmake_parse_arguments(M "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} OBJECT ${srcs})
  target_include_directories(${name} PUBLIC ${SCOPELINE_SRC})
  target_link_libraries(${name} PUBLIC ${M_DEPS})
endfunction()

# scopeline_test(NAME [DEPS ...]): one GoogleTest binary from the .cpp files in this folder.
function(scopeline_test name)
  cmake_parse_arguments(T "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${srcs})
  target_include_directories(${name} PRIVATE ${SCOPELINE_SRC} ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${T_DEPS} GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    SCOPELINE_DATA_DIR="${SCOPELINE_DATA_DIR}"
    SCOPELINE_BINARY_DIR="${CMAKE_BINARY_DIR}"
    SCOPELINE_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600)
endfunction()
