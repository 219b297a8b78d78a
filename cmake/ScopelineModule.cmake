# Helpers shared by the module folders.
#
# Modules are object libraries, so that the self-registering type tables of every module
# reach every binary. Object files do not travel through other libraries, so each binary
# links the whole closure of the modules it names; the closure is worked out once all
# folders are read (scopeline_finalize, deferred from the top-level file).

# Adds every folder below ROOT (sorted) that has a CMakeLists.txt.
function(scopeline_add_subdirs root)
  file(GLOB_RECURSE lists RELATIVE ${CMAKE_SOURCE_DIR} CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/${root}/*/CMakeLists.txt)
  list(SORT lists)
  foreach(l ${lists})
    get_filename_component(dir ${l} DIRECTORY)
    add_subdirectory(${CMAKE_SOURCE_DIR}/${dir} ${CMAKE_BINARY_DIR}/${dir})
  endforeach()
endfunction()

# scopeline_module(NAME [DEPS ...]): an object library of the .cpp files in this folder.
function(scopeline_module name)
  cmake_parse_arguments(M "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} OBJECT ${srcs})
  target_include_directories(${name} PUBLIC ${SCOPELINE_SRC})
  target_link_libraries(${name} PUBLIC ${M_DEPS})
  scopeline_precompile(${name})
  set_property(GLOBAL APPEND PROPERTY SCOPELINE_MODULES ${name})
  set_property(GLOBAL PROPERTY SCOPELINE_DEPS_${name} ${M_DEPS})
endfunction()

# The JSON library and the runtime's headers are read by nearly every source: parsing them
# once instead of once per file roughly halves a clean build. Every target reuses the one
# precompiled header of scopeline_pch: with debug info a precompiled header is about 170 MB,
# and a copy per target filled 7 GB of a build folder.
option(SCOPELINE_PCH "Precompile the common headers" ON)
function(scopeline_precompile target)
  if(NOT SCOPELINE_PCH)
    return()
  endif()
  if(NOT TARGET scopeline_pch)
    set(stub ${CMAKE_BINARY_DIR}/scopeline_pch.cpp)
    if(NOT EXISTS ${stub})
      file(WRITE ${stub} "// Compiles the shared precompiled header and nothing else.\n")
    endif()
    add_library(scopeline_pch OBJECT ${stub})
    target_include_directories(scopeline_pch PRIVATE ${SCOPELINE_SRC})
    target_link_libraries(scopeline_pch PRIVATE nlohmann_json::nlohmann_json)
    target_precompile_headers(scopeline_pch PRIVATE ${SCOPELINE_SRC}/platform/Precompiled.h)
  endif()
  target_precompile_headers(${target} REUSE_FROM scopeline_pch)
endfunction()

# Links TARGET with the closure of the modules named (ALL names every module, ALL EXCEPT M ...
# every module but those).
function(scopeline_link_modules target)
  set_property(GLOBAL APPEND PROPERTY SCOPELINE_LINKED_TARGETS ${target})
  set_property(GLOBAL PROPERTY SCOPELINE_ROOTS_${target} ${ARGN})
endfunction()

function(scopeline_finalize)
  get_property(targets GLOBAL PROPERTY SCOPELINE_LINKED_TARGETS)
  get_property(modules GLOBAL PROPERTY SCOPELINE_MODULES)
  foreach(t ${targets})
    get_property(queue GLOBAL PROPERTY SCOPELINE_ROOTS_${t})
    # "ALL EXCEPT a b" names every module but those.
    set(except "")
    list(FIND queue EXCEPT at)
    if(at GREATER -1)
      list(SUBLIST queue ${at} -1 except)
      list(SUBLIST queue 0 ${at} queue)
      list(REMOVE_ITEM except EXCEPT)
    endif()
    if("ALL" IN_LIST queue)
      list(REMOVE_ITEM queue ALL)
      set(all ${modules})
      if(except)
        list(REMOVE_ITEM all ${except})
      endif()
      list(APPEND queue ${all})
    endif()
    set(closure "")
    while(queue)
      list(POP_FRONT queue item)
      if(NOT item IN_LIST closure)
        list(APPEND closure ${item})
        get_property(deps GLOBAL PROPERTY SCOPELINE_DEPS_${item})
        list(APPEND queue ${deps})
      endif()
    endwhile()
    target_link_libraries(${t} PRIVATE ${closure})
  endforeach()
endfunction()

# scopeline_test(NAME [DEPS ...]): one GoogleTest binary from the .cpp files in this folder.
function(scopeline_test name)
  cmake_parse_arguments(T "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${srcs})
  target_include_directories(${name} PRIVATE ${SCOPELINE_SRC} ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE nlohmann_json::nlohmann_json)
  scopeline_precompile(${name})
  target_link_libraries(${name} PRIVATE GTest::gtest_main GTest::gmock)
  scopeline_link_modules(${name} ${T_DEPS})
  target_compile_definitions(${name} PRIVATE
    SCOPELINE_DATA_DIR="${SCOPELINE_DATA_DIR}"
    SCOPELINE_BINARY_DIR="${CMAKE_BINARY_DIR}"
    SCOPELINE_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600)
endfunction()

# scopeline_program_test(NAME PROFILE [AFTER OTHER] [TIMEOUT SECONDS] ARGS ...): a test that
# runs the game program headless on the profile folder PROFILE with ARGS (a script, a data
# folder, the autoplay bot). Without AFTER the folder is emptied first, so the run starts as a
# first launch; with AFTER it is the folder the test OTHER left behind (a later launch).
# With DESKTOP the desktop program runs instead, its window on SDL's offscreen driver.
function(scopeline_program_test name profile)
  cmake_parse_arguments(P "DESKTOP" "AFTER;TIMEOUT" "ARGS" ${ARGN})
  if(NOT P_TIMEOUT)
    set(P_TIMEOUT 120)
  endif()
  if(P_DESKTOP)
    add_test(NAME ${name} COMMAND $<TARGET_FILE:scopeline> --profile ${profile} ${P_ARGS})
    set_tests_properties(${name} PROPERTIES
      ENVIRONMENT "SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy;ALSOFT_DRIVERS=null;LP_NUM_THREADS=2")
  else()
    add_test(NAME ${name} COMMAND $<TARGET_FILE:scopeline> --headless --profile ${profile} ${P_ARGS})
  endif()
  if(P_AFTER)
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED ${P_AFTER}_done)
  else()
    add_test(NAME ${name}_clean COMMAND ${CMAKE_COMMAND} -E rm -rf ${profile})
    set_tests_properties(${name}_clean PROPERTIES FIXTURES_SETUP ${name}_profile)
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED ${name}_profile)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${P_TIMEOUT})
  set_property(TEST ${name} APPEND PROPERTY FIXTURES_SETUP ${name}_done)
endfunction()
