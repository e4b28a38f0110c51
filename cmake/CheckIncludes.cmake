# Checks the include rules of a source tree:
#   cmake -DROOT=<source folder> -P cmake/CheckIncludes.cmake
# - The libraries stack as common < geodesy < params < formats < engine; a file
#   in one of them includes nothing from a folder higher up. Their gui/ parts
#   may reach up to the engine, never to the programs above it.
# - Only tests include from testsupport/.
# - No wx header outside the GUI parts (gui/ folders and *_gui_test.cpp).
# Prints every breach and fails when there is one.
cmake_minimum_required(VERSION 3.25)
if(NOT ROOT)
  message(FATAL_ERROR "usage: cmake -DROOT=<source folder> -P CheckIncludes.cmake")
endif()

set(layers common geodesy params formats engine)
set(programs app cli estimator tableviewer data bench)
set(wx_free common geodesy params formats engine estimator tableviewer)

set(breaches "")
foreach(folder IN LISTS layers programs)
  file(GLOB_RECURSE files RELATIVE "${ROOT}" "${ROOT}/${folder}/*.h" "${ROOT}/${folder}/*.cpp")
  list(SORT files)
  list(FIND layers ${folder} level)
  foreach(file IN LISTS files)
    set(gui FALSE)
    if(file MATCHES "/gui/" OR file MATCHES "_gui_test\\.cpp$")
      set(gui TRUE)
    endif()
    set(test FALSE)
    if(file MATCHES "/(tests|fuzz)/")
      set(test TRUE)
    endif()
    set(ceiling ${level})
    if(gui AND level GREATER 0)
      list(FIND layers engine ceiling)
    endif()

    file(STRINGS "${ROOT}/${file}" lines REGEX "^[ \t]*#[ \t]*include")
    foreach(line IN LISTS lines)
      if(line MATCHES "[<\"](wx/[^>\"]*)")
        if(NOT gui AND folder IN_LIST wx_free)
          string(APPEND breaches "${file}: includes ${CMAKE_MATCH_1} outside a GUI part\n")
        endif()
      elseif(line MATCHES "\"([a-z_]+)/([^\"]*)\"")
        set(target ${CMAKE_MATCH_1})
        set(path "${CMAKE_MATCH_1}/${CMAKE_MATCH_2}")
        if(target STREQUAL "testsupport")
          if(NOT test)
            string(APPEND breaches "${file}: includes ${path} outside the tests\n")
          endif()
        elseif(level GREATER -1)
          list(FIND layers ${target} target_level)
          if(target IN_LIST programs OR target_level GREATER ceiling)
            string(APPEND breaches "${file}: includes ${path} from a higher folder\n")
          endif()
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()

if(breaches)
  message("${breaches}")
  message(FATAL_ERROR "include rules broken")
endif()
