# Run after a test executable is linked: lists its GoogleTest cases and writes one CTest entry per group of
# cases (a suite, or a slice of a large suite), so a run starts a process per group instead of per case.
# A failing case still names itself in the group's output ("[  FAILED  ] Suite.Case").
#
# Inputs: EXE (the test executable), OUT (the CTest file to write), PREFIX (the entries' name prefix),
# WORKDIR (their working directory), GROUP_SIZE (the most cases one entry runs).

execute_process(
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen "${EXE}" --gtest_list_tests
  WORKING_DIRECTORY "${WORKDIR}"
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE errors
  RESULT_VARIABLE result
  TIMEOUT 120)
if(NOT result EQUAL 0)
  file(REMOVE "${OUT}")
  message(FATAL_ERROR "Listing the tests of ${EXE} failed (${result}):\n${listing}\n${errors}")
endif()

# The listing: "Suite." on a line of its own (a comment may follow), then "  Case" lines.
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites "")
set(suite "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "[ \t]*#.*$" "" line "${line}")
  if(line STREQUAL "")
    continue()
  endif()
  if(line MATCHES "^[ ]+(.+)$")
    string(STRIP "${CMAKE_MATCH_1}" case)
    list(APPEND cases_${suite} "${case}")
  else()
    string(REGEX REPLACE "\\.$" "" suite "${line}")
    string(MAKE_C_IDENTIFIER "${suite}" key)
    set(suite "${key}")
    set(name_${key} "${line}")
    list(APPEND suites "${key}")
  endif()
endforeach()

set(script "# Written by GTestGroupsScript.cmake from ${EXE}; do not edit.\n")
set(count 0)
foreach(key IN LISTS suites)
  set(full "${name_${key}}")
  string(REGEX REPLACE "\\.$" "" shown "${full}")
  list(LENGTH cases_${key} n)
  math(EXPR count "${count} + ${n}")
  if(n LESS_EQUAL GROUP_SIZE)
    set(names "${PREFIX}${shown}")
    set(filters "${full}*")
    set(sizes ${n})
  else()
    # A large suite runs in slices of consecutive cases, each named by its first case.
    set(names "")
    set(filters "")
    set(sizes "")
    set(slice "")
    set(first "")
    set(i 0)
    foreach(case IN LISTS cases_${key})
      if(first STREQUAL "")
        set(first "${case}")
      endif()
      if(slice STREQUAL "")
        set(slice "${full}${case}")
      else()
        string(APPEND slice ":${full}${case}")
      endif()
      math(EXPR i "${i} + 1")
      if(i EQUAL GROUP_SIZE)
        list(APPEND names "${PREFIX}${shown}.${first}+")
        list(APPEND filters "${slice}")
        list(APPEND sizes ${i})
        set(slice "")
        set(first "")
        set(i 0)
      endif()
    endforeach()
    if(NOT slice STREQUAL "")
      list(APPEND names "${PREFIX}${shown}.${first}+")
      list(APPEND filters "${slice}")
      list(APPEND sizes ${i})
    endif()
  endif()
  # Without timings of an earlier run, CTest starts the entries of most cases first (COST).
  foreach(name filter size IN ZIP_LISTS names filters sizes)
    string(APPEND script
      "add_test([==[${name}]==] [==[${EXE}]==] [==[--gtest_filter=${filter}]==])\n"
      "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKDIR}]==]"
      " ENVIRONMENT QT_QPA_PLATFORM=offscreen COST ${size})\n")
  endforeach()
endforeach()
if(count EQUAL 0)
  message(FATAL_ERROR "${EXE} lists no tests")
endif()
file(WRITE "${OUT}" "${script}")
