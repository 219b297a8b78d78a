# Third-party libraries, all from Debian 12 packages (scripts/setup installs them).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(nlohmann_json 3.11 REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(simdjson REQUIRED)
find_package(Bullet REQUIRED)

add_library(scopeline_bullet_lib INTERFACE)
target_include_directories(scopeline_bullet_lib SYSTEM INTERFACE ${BULLET_INCLUDE_DIRS})
target_link_libraries(scopeline_bullet_lib INTERFACE ${BULLET_LIBRARIES})

# Recast/Detour ship neither a CMake nor a pkg-config file.
find_path(RECAST_INCLUDE_DIR Recast.h PATH_SUFFIXES recastnavigation REQUIRED)
foreach(lib Recast Detour DetourCrowd DetourTileCache)
  find_library(RECAST_${lib}_LIBRARY ${lib} REQUIRED)
endforeach()
add_library(scopeline_recast_lib INTERFACE)
target_include_directories(scopeline_recast_lib SYSTEM INTERFACE ${RECAST_INCLUDE_DIR})
target_link_libraries(scopeline_recast_lib INTERFACE
  ${RECAST_DetourCrowd_LIBRARY} ${RECAST_DetourTileCache_LIBRARY}
  ${RECAST_Detour_LIBRARY} ${RECAST_Recast_LIBRARY})

if(SCOPELINE_TESTS)
  find_package(GTest REQUIRED)
endif()
if(SCOPELINE_BENCH)
  find_package(benchmark REQUIRED)
endif()
if(SCOPELINE_DESKTOP)
  find_package(SDL2 REQUIRED CONFIG)
  pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET openal)
  pkg_check_modules(VORBISFILE REQUIRED IMPORTED_TARGET vorbisfile)
  # The sound library reports a missing card through ALSA's error handler: the game quiets it.
  pkg_check_modules(ALSA REQUIRED IMPORTED_TARGET alsa)
  pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
  pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
endif()
