# Fails when a file under src/ includes a header from a higher layer, or when code outside
# the back ends includes a library header. Run as a test:
#   cmake -DSRC=<repo>/src -P cmake/CheckLayers.cmake
#
# The layer order, lowest first. A file belongs to the longest folder listed here that holds
# it; it may include headers of its own folder and of any lower layer. Folders on one line
# are one layer and must not include each other.
set(LAYERS
  "platform"
  "platform/media platform/ui platform/physics platform/navigation platform/sqlite platform/services"
  "platform/colliders platform/devices"
  "kit"
  "state"
  "state/boot"
  "ads"
  "mission"
  "combat"
  "world"
  "frontend"
  "app/host"
  "app/script"
  "app/services app/commands app/replay"
  "app/autoplay app/desktop"
  "app/main app/bake")

# Library headers (SDL, OpenGL, OpenAL, ALSA, Bullet, Recast/Detour, SQLite, Vorbis) and the
# folders allowed to include them.
set(LIBRARY_HEADERS "^(SDL|epoxy/|GL/|AL/|alsa/|bt[A-Z]|Bullet|LinearMath/|Detour|Recast|sqlite3|vorbis/)")
set(LIBRARY_FOLDERS "platform/physics;platform/navigation;platform/sqlite;app/desktop")

if(NOT SRC)
  message(FATAL_ERROR "CheckLayers: pass -DSRC=<the src folder>")
endif()

# folder -> layer index
set(all_folders "")
set(index 0)
foreach(line IN LISTS LAYERS)
  string(REPLACE " " ";" folders "${line}")
  foreach(f IN LISTS folders)
    set(layer_of_${f} ${index})
    list(APPEND all_folders ${f})
  endforeach()
  math(EXPR index "${index} + 1")
endforeach()

# The longest listed folder holding `path` (relative to src), or "" when none does.
function(owner path out)
  set(best "")
  set(best_len 0)
  foreach(f IN LISTS all_folders)
    string(LENGTH "${f}" len)
    string(FIND "${path}/" "${f}/" at)
    if(at EQUAL 0 AND len GREATER best_len)
      set(best "${f}")
      set(best_len ${len})
    endif()
  endforeach()
  set(${out} "${best}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE files RELATIVE "${SRC}" "${SRC}/*.h" "${SRC}/*.cpp")
set(problems "")
foreach(file IN LISTS files)
  get_filename_component(dir "${file}" DIRECTORY)
  owner("${dir}" from)
  if(from STREQUAL "")
    list(APPEND problems "src/${file}: its folder has no place in the layer order of cmake/CheckLayers.cmake")
    continue()
  endif()
  file(STRINGS "${SRC}/${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]*)[\">].*" "\\1" inc "${line}")
    if(EXISTS "${SRC}/${inc}")
      get_filename_component(incdir "${inc}" DIRECTORY)
      owner("${incdir}" to)
      if(to STREQUAL "" OR to STREQUAL from)
        continue()
      endif()
      if(NOT layer_of_${to} LESS layer_of_${from})
        list(APPEND problems "src/${file}: includes \"${inc}\", but ${to}/ is not below ${from}/ in the layer order")
      endif()
    elseif(line MATCHES "<")
      if(inc MATCHES "${LIBRARY_HEADERS}")
        set(allowed FALSE)
        foreach(f IN LISTS LIBRARY_FOLDERS)
          string(FIND "${dir}/" "${f}/" at)
          if(at EQUAL 0)
            set(allowed TRUE)
          endif()
        endforeach()
        if(NOT allowed)
          list(APPEND problems "src/${file}: includes the library header <${inc}>; only ${LIBRARY_FOLDERS} may")
        endif()
      endif()
    endif()
  endforeach()
endforeach()

if(problems)
  list(LENGTH problems n)
  string(REPLACE ";" "\n  " text "${problems}")
  message(FATAL_ERROR "${n} include(s) break the layer order:\n  ${text}")
endif()
list(LENGTH files n)
message(STATUS "layers: ${n} files, every include points down")
