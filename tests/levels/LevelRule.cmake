# Configures scratch trees with the level rule of cmake/ZelmorLibrary.cmake: a clean tree configures; a
# library that includes a higher folder's header, or links a higher folder, is refused.
#   cmake -DZELMOR_SOURCE=<checkout> -DSCRATCH=<folder> -P LevelRule.cmake

function(write_tree dir low_source low_depends)
  file(REMOVE_RECURSE "${dir}")
  file(MAKE_DIRECTORY "${dir}/cmake" "${dir}/src/low" "${dir}/src/high")
  file(COPY "${ZELMOR_SOURCE}/cmake/ZelmorLibrary.cmake" DESTINATION "${dir}/cmake")
  file(WRITE "${dir}/CMakeLists.txt" "cmake_minimum_required(VERSION 3.25)
project(scratch LANGUAGES CXX)
find_package(Qt6 REQUIRED COMPONENTS Core)
include(cmake/ZelmorLibrary.cmake)
set(ZELMOR_FOLDER_ORDER low high)
foreach(folder IN LISTS ZELMOR_FOLDER_ORDER)
  add_subdirectory(src/\${folder})
endforeach()
")
  file(WRITE "${dir}/src/low/CMakeLists.txt"
       "zelmor_add_library(low SOURCES Low.cpp Low.h ${low_depends})\n")
  file(WRITE "${dir}/src/low/Low.h" "#pragma once\nint low();\n")
  file(WRITE "${dir}/src/low/Low.cpp" "${low_source}")
  file(WRITE "${dir}/src/high/CMakeLists.txt"
       "zelmor_add_library(high SOURCES High.cpp High.h DEPENDS zelmor::low)\n")
  file(WRITE "${dir}/src/high/High.h" "#pragma once\n#include \"low/Low.h\"\nint high();\n")
  file(WRITE "${dir}/src/high/High.cpp" "#include \"high/High.h\"\nint high() { return low() + 1; }\n")
endfunction()

function(configure dir out_result out_output)
  execute_process(COMMAND "${CMAKE_COMMAND}" -S "${dir}" -B "${dir}/build"
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  set(${out_result} ${result} PARENT_SCOPE)
  set(${out_output} "${output}" PARENT_SCOPE)
endfunction()

set(clean "#include \"low/Low.h\"\n#include <QString>\nint low() { return 1; }\n")
write_tree("${SCRATCH}/clean" "${clean}" "")
configure("${SCRATCH}/clean" result output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "a tree that keeps the rule was refused:\n${output}")
endif()

set(upward "#include \"low/Low.h\"\n  #  include \"high/High.h\"\nint low() { return 1; }\n")
write_tree("${SCRATCH}/include" "${upward}" "")
configure("${SCRATCH}/include" result output)
if(result EQUAL 0 OR NOT output MATCHES "includes a header of the higher folder high")
  message(FATAL_ERROR "an upward include was not refused:\n${output}")
endif()

write_tree("${SCRATCH}/link" "${clean}" "DEPENDS zelmor::high")
configure("${SCRATCH}/link" result output)
if(result EQUAL 0 OR NOT output MATCHES "must not depend on zelmor::high")
  message(FATAL_ERROR "an upward link was not refused:\n${output}")
endif()

file(REMOVE_RECURSE "${SCRATCH}")
message(STATUS "level rule: clean tree configured, upward include and upward link refused")
