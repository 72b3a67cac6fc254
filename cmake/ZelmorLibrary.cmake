# Helpers for the per-folder static libraries and their level rule.
#
# Every subsystem folder is one static library zelmor::<folder> with a level;
# a library may link only libraries of its own level or below. A link to a
# higher level is refused at configure time.

set_property(GLOBAL PROPERTY ZELMOR_LEVELS "")

function(zelmor_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()

# zelmor_add_library(NAME LEVEL n SOURCES ... [DEPENDS zelmor::x ...] [QT Core Gui Widgets ...])
function(zelmor_add_library name)
  cmake_parse_arguments(ARG "" "LEVEL" "SOURCES;DEPENDS;QT;LIBS" ${ARGN})
  if(NOT DEFINED ARG_LEVEL)
    message(FATAL_ERROR "zelmor_add_library(${name}): LEVEL is required")
  endif()
  foreach(dep IN LISTS ARG_DEPENDS)
    string(REPLACE "zelmor::" "" depname "${dep}")
    get_property(deplevel GLOBAL PROPERTY ZELMOR_LEVEL_${depname})
    if("${deplevel}" STREQUAL "")
      message(FATAL_ERROR "zelmor::${name} depends on ${dep}, which is not defined before it")
    endif()
    if(deplevel GREATER ARG_LEVEL)
      message(FATAL_ERROR "zelmor::${name} (level ${ARG_LEVEL}) must not depend on ${dep} (level ${deplevel})")
    endif()
  endforeach()
  set_property(GLOBAL PROPERTY ZELMOR_LEVEL_${name} ${ARG_LEVEL})

  add_library(zelmor_${name} STATIC ${ARG_SOURCES})
  add_library(zelmor::${name} ALIAS zelmor_${name})
  target_include_directories(zelmor_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  set(qtlibs Qt6::Core)
  foreach(q IN LISTS ARG_QT)
    list(APPEND qtlibs Qt6::${q})
  endforeach()
  target_link_libraries(zelmor_${name} PUBLIC ${qtlibs} ${ARG_DEPENDS} ${ARG_LIBS})
  zelmor_warnings(zelmor_${name})
endfunction()

# zelmor_add_test(NAME SOURCES ... DEPENDS ...): one GoogleTest executable for a folder.
function(zelmor_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_executable(test_${name} ${ARG_SOURCES})
  target_link_libraries(test_${name} PRIVATE zelmor::testsupport ${ARG_DEPENDS})
  zelmor_warnings(test_${name})
  gtest_discover_tests(test_${name}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    DISCOVERY_TIMEOUT 60)
endfunction()
