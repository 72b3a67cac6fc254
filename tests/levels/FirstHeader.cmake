# Configures a scratch tree with the test build's precompiled headers for the header checks
# (cmake/ZelmorLibrary.cmake) and checks which header checks read which: a tier only where every header
# of it is named by the checked header's own includes, through project headers that have their includes
# first; else only a header whose compile reads nothing but comments, blank lines, #pragma once and
# include guards before that header (directly or through the project headers it opens with); so that
# every header is still compiled alone.
#   cmake -DZELMOR_SOURCE=<checkout> -DSCRATCH=<folder> -P FirstHeader.cmake

set(dir "${SCRATCH}")
file(REMOVE_RECURSE "${dir}")
file(MAKE_DIRECTORY "${dir}/cmake" "${dir}/src/low")
file(COPY "${ZELMOR_SOURCE}/cmake/ZelmorLibrary.cmake" DESTINATION "${dir}/cmake")
file(WRITE "${dir}/CMakeLists.txt" "cmake_minimum_required(VERSION 3.25)
project(scratch LANGUAGES CXX)
find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets)
find_package(Qt6Keychain REQUIRED)
include(cmake/ZelmorLibrary.cmake)
set(ZELMOR_FOLDER_ORDER low)
add_subdirectory(src/low)
")

# add_case(name text expected): a header of the scratch library, and the header its check must read
# precompiled ("" for none).
set(sources)
set(expectations)
function(add_case name text expected)
  file(WRITE "${dir}/src/low/${name}" "${text}")
  set(sources ${sources} ${name} PARENT_SCOPE)
  set(expectations ${expectations} "${name}=${expected}" PARENT_SCOPE)
endfunction()
add_case(Guarded.h "// A comment.\n#pragma once\n\n#include <QString>\nint a()\;\n" QString)
set(classic "/* A block\n   comment. */\n#ifndef CLASSIC_H\n#define CLASSIC_H\n#include <QColor>\n#endif\n")
add_case(Classic.h "${classic}" QColor)
add_case(Nested.h "#pragma once\n#include \"low/Guarded.h\"\n#include <QDialog>\n" tier:dialog)
add_case(Defines.h "#define QT_NO_CAST_FROM_ASCII\n#include <QString>\n" "")
add_case(Valued.h "#ifndef VALUED_H\n#define VALUED_H 1\n#include <QString>\n#endif\n" "")
add_case(Conditional.h "#ifdef SOMETHING\n#include <QString>\n#endif\n" "")
add_case(Unlisted.h "#include <vector>\n#include <QString>\n" "")
add_case(CodeFirst.h "#pragma once\nint c()\;\n#include <QString>\n" "")
add_case(Missing.h "#include \"low/NotThere.h\"\n#include <QString>\n" "")
add_case(Trailing.h "/* A comment */ int t\;\n#include <QString>\n" "")
# Tiers: a header whose own includes name every header of a tier, directly or through plain project
# headers, reads that tier, whatever the order; otherwise the first-header rule above.
add_case(Lists.h "#pragma once\n#include <vector>\n#include <QStringList>\n#include <QString>\n" tier:core_lists)
add_case(Through.h "#pragma once\n#include \"low/Lists.h\"\n#include <QDialog>\n" tier:dialog)
add_case(Commented.h "// Lists.\n#pragma once\n/* lists\n   and strings */\n#include <QStringList> // names\n#include <vector>\n#include <QString>\nint n()\;\n" tier:core_lists)
add_case(CodeBetween.h "#pragma once\n#include <QStringList>\nint x()\;\n#include <vector>\n#include <QString>\n" "")
add_case(MacroBetween.h "#pragma once\n#include <QString>\n#define QT_NO_CAST_FROM_ASCII\n#include <QStringList>\n#include <vector>\n" QString)
add_case(LateConditional.h "#pragma once\n#include <QString>\n#ifdef SOMETHING\n#include <QStringList>\n#include <vector>\n#endif\n" QString)
add_case(TrailingConditional.h "#pragma once\n#include <QStringList>\n#include <vector>\n#include <QString>\n#ifdef SOMETHING\n#include <QDialog>\n#endif\nint t()\;\n" tier:core_lists)
add_case(ThroughDefines.h "#pragma once\n#include \"low/Defines.h\"\n#include <QStringList>\n#include <vector>\n" "")
add_case(ThroughMissing.h "#pragma once\n#include <QString>\n#include \"low/Missing.h\"\n#include <QStringList>\n#include <vector>\n" QString)
# A quoted include found both under src/ and under tests/ could be either: no tier.
set(lists "#include <QStringList>\n#include <vector>\n#include <QString>\n")
file(MAKE_DIRECTORY "${dir}/tests/low")
file(WRITE "${dir}/tests/low/Twice.h" "${lists}")
add_case(Twice.h "${lists}" tier:core_lists)
add_case(Ambiguous.h "#pragma once\n#include \"low/Twice.h\"\n" "")
# The library's one source, so that it builds; the checks are of its headers.
file(WRITE "${dir}/src/low/Library.cpp" "int library() { return 0\; }\n")
file(WRITE "${dir}/src/low/CMakeLists.txt" "zelmor_add_library(low SOURCES Library.cpp ${sources})\n")

execute_process(COMMAND "${CMAKE_COMMAND}" -S "${dir}" -B "${dir}/build" -G Ninja
                        -DZELMOR_TEST_UNITY_BATCH=8
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the scratch tree did not configure:\n${output}")
endif()
file(READ "${dir}/build/build.ninja" ninja)

set(wrong)
foreach(expectation IN LISTS expectations)
  string(REGEX REPLACE "=.*$" "" name "${expectation}")
  string(REGEX REPLACE "^[^=]*=" "" expected "${expectation}")
  # The check's build statement and the flags under it, up to the next statement.
  string(REGEX REPLACE "\\.h$" "" base "${name}")
  string(FIND "${ninja}" "zelmor_headers_low.dir/header_check/low/${base}.cpp.o:" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "no check of ${name} in the scratch build")
  endif()
  string(SUBSTRING "${ninja}" ${at} -1 rest)
  string(FIND "${rest}" "\nbuild " end)
  string(SUBSTRING "${rest}" 0 ${end} statement)
  set(found "")
  if(statement MATCHES "zelmor_first_check_([A-Za-z]+)\\.dir/cmake_pch\\.hxx")
    set(found "${CMAKE_MATCH_1}")
  elseif(statement MATCHES "zelmor_check_tier_([A-Za-z_]+)\\.dir/cmake_pch\\.hxx")
    set(found "tier:${CMAKE_MATCH_1}")
  endif()
  if(NOT found STREQUAL expected)
    list(APPEND wrong "${name}: read precompiled '${found}', expected '${expected}'")
  endif()
endforeach()
file(REMOVE_RECURSE "${SCRATCH}")
if(wrong)
  list(JOIN wrong "\n" wrong)
  message(FATAL_ERROR "${wrong}")
endif()
message(STATUS "precompiled headers of the header checks: each reads only what its own includes name")
