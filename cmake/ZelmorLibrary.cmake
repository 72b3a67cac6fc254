# Helpers for the per-folder static libraries and their level rule.
#
# Every subsystem folder is one static library zelmor::<folder>. Its level is its place in
# ZELMOR_FOLDER_ORDER (the root folder list, lowest first); a library may link, and include headers of,
# only libraries of its own level or below. Either kind of upward dependency is refused at configure time.

option(ZELMOR_WERROR "Treat compiler warnings as errors" OFF)

function(zelmor_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(ZELMOR_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# Extra compile options of the tests' and benchmarks' own sources (the test build compiles them without
# optimisation: they are mostly assertion macros, whose optimised, instrumented code took the longest to
# build; the libraries under test keep the build's optimisation).
set(ZELMOR_TEST_COMPILE_OPTIONS "" CACHE STRING "Extra compile options of test and benchmark sources")
# The test build compiles each test executable's and each library's files in batches (a unity build): most
# of a test file's compile (unoptimised) and of a library file's is spent parsing the Qt, GoogleTest and
# project headers, which a batch parses once. Within a library, helpers in anonymous namespaces therefore
# need names of their own: two files of one batch defining the same one stop the test build.
set(ZELMOR_TEST_UNITY_BATCH 0 CACHE STRING "Test and library files compiled together (0: each on its own)")
# A library's files share more of what they parse than a test executable's: the test build batches them
# by larger numbers (0: as the tests).
set(ZELMOR_LIBRARY_UNITY_BATCH 0 CACHE STRING "Library files compiled together where tests are batched")

# Every header compiles on its own (it includes what it uses): the optimised build compiles each file on
# its own, where a header that leans on an earlier include of its includer fails. A batched (unity) build
# hides that, so a build that batches checks each header alone: one generated file per header holding only
# its #include, compiled with the flags of the target the header belongs to.
if(ZELMOR_TEST_UNITY_BATCH GREATER 0)
  set(batched ON)
else()
  set(batched OFF)
endif()
option(ZELMOR_HEADER_CHECK "Compile every header alone (on by default where tests are batched)" ${batched})

# Where files are batched (the test build), the compiles name the checkout's files relative to it (in
# __FILE__, the debug information and so the sanitizers' reports: src/db/Statement.cpp), so that an object
# the compiler cache gives back from another checkout's compile names this checkout's files. The cache
# leaves the map's folder out of its key.
if(batched)
  add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=)
endif()

# The test build precompiles the system headers (Qt, GoogleTest, Google Benchmark, the standard library)
# that the tests' and benchmarks' own files include most, once for all test executables and once for all
# benchmarks: unoptimised, parsing them was most of a benchmark's compile. The libraries and the header
# checks never use them: a header compiled after a precompiled Qt would pass without its own includes.
option(ZELMOR_PRECOMPILED_HEADERS "Precompile the system headers of test and benchmark sources" ${batched})
set(ZELMOR_PRECOMPILED_COMMON
    <algorithm> <functional> <map> <memory> <optional> <string> <vector>
    <QString> <QStringList> <QByteArray> <QDir> <QFile> <QFileInfo> <QTemporaryDir> <QSettings>
    <QCoreApplication> <QApplication> <QWidget> <QDialog> <QLineEdit> <QComboBox> <QPushButton> <QAction>
    <QLabel> <QMenu> <QPlainTextEdit>)
set(ZELMOR_PRECOMPILED_test <gtest/gtest.h>)
set(ZELMOR_PRECOMPILED_bench <benchmark/benchmark.h>)

# zelmor_precompiled_headers(target KIND test|bench LINK item ...): compiles the target's sources after
# the precompiled headers of its kind, made once by the object library zelmor_precompiled_<kind>, which
# takes LINK's usage requirements and the test sources' options (every target of a kind must compile with
# the same definitions and options as it, or GCC refuses the precompiled file and -Werror stops the build).
# ccache keeps the results when told not to hash the precompiled file's time stamps.
function(zelmor_precompiled_headers target)
  if(NOT ZELMOR_PRECOMPILED_HEADERS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "KIND" "LINK" ${ARGN})
  set(owner zelmor_precompiled_${ARG_KIND})
  if(NOT TARGET ${owner})
    zelmor_precompiled_owner(${owner} LINK ${ARG_LINK} OPTIONS ${ZELMOR_TEST_COMPILE_OPTIONS}
                             HEADERS ${ZELMOR_PRECOMPILED_COMMON} ${ZELMOR_PRECOMPILED_${ARG_KIND}})
  endif()
  target_precompile_headers(${target} REUSE_FROM ${owner})
  zelmor_ccache_precompiled(${target})
endfunction()

# zelmor_precompiled_owner(owner HEADERS ... LINK ... [OPTIONS ...]): the object library that makes the
# precompiled file of HEADERS once, with LINK's usage requirements and OPTIONS; its users name its
# cmake_pch.hxx.
function(zelmor_precompiled_owner owner)
  cmake_parse_arguments(ARG "" "" "HEADERS;LINK;OPTIONS" ${ARGN})
  set(source ${PROJECT_BINARY_DIR}/precompiled/${owner}.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "// The precompiled headers' own compile.\n" @ONLY)
  add_library(${owner} OBJECT ${source})
  target_link_libraries(${owner} PRIVATE ${ARG_LINK})
  target_compile_options(${owner} PRIVATE ${ARG_OPTIONS})
  target_precompile_headers(${owner} PRIVATE ${ARG_HEADERS})
  set_target_properties(${owner} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
  zelmor_warnings(${owner})
  zelmor_ccache_precompiled(${owner} OWNER)
endfunction()

# ccache takes a compile that reads a precompiled header only with these sloppiness settings (its file is
# newer than the compile's start, and its definitions and time macros are fixed when it is made), and
# hashes the sum written beside the precompiled file instead of the file itself (pch_external_checksum):
# GCC's precompiled file is never the same twice in its bytes, so a compile reading one made anew (in
# another checkout, or after the cache let it go) would miss. OWNER: target makes precompiled files;
# cmake/PrecompiledSum.sh runs its compiles and writes each one's sum.
function(zelmor_ccache_precompiled target)
  cmake_parse_arguments(ARG "OWNER" "" "" ${ARGN})
  get_target_property(launcher ${target} CXX_COMPILER_LAUNCHER)
  if(launcher)
    list(GET launcher 0 program)
    get_filename_component(program_name "${program}" NAME)
    if(program_name STREQUAL "ccache")
      set(launcher "env;CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime"
                   "CCACHE_PCH_EXTSUM=1;${launcher}")
      if(ARG_OWNER)
        list(PREPEND launcher "${PROJECT_SOURCE_DIR}/cmake/PrecompiledSum.sh")
      endif()
      set_target_properties(${target} PROPERTIES CXX_COMPILER_LAUNCHER "${launcher}")
    endif()
  endif()
endfunction()

# zelmor_absolute_source(source folder out): source's path, taken from folder where it is relative.
function(zelmor_absolute_source source folder out)
  if(IS_ABSOLUTE "${source}")
    set(${out} "${source}" PARENT_SCOPE)
  else()
    set(${out} "${folder}/${source}" PARENT_SCOPE)
  endif()
endfunction()

# The test build also precompiles the first system header of the header checks, where that header is one
# of ZELMOR_PRECOMPILED_FIRST: a check whose header opens with #include <QString>, directly or through the
# project headers it opens with, reads the precompiled <QString> instead. The
# compile sees the same text in the same order (only comments, blank lines, #pragma once and an include
# guard come before that include, and the header's own guard skips it the second time), so every header
# is still compiled alone, before anything else: parsing the Qt headers was most of such a compile.
set(ZELMOR_PRECOMPILED_FIRST QString QColor QDialog QObject QByteArray)

# zelmor_first_system_header(path out): the system header that a compile of path reads first, following
# the project headers it opens with; empty where anything but comments, blank lines, #pragma once or an
# include guard comes before that include, where a quoted include is not found in one place
# (zelmor_resolve_include), or where the header is not one of ZELMOR_PRECOMPILED_FIRST.
function(zelmor_first_system_header path out)
  set(${out} "" PARENT_SCOPE)
  set(seen)
  while(TRUE)
    if(path IN_LIST seen OR NOT EXISTS "${path}")
      return()
    endif()
    list(APPEND seen "${path}")
    file(STRINGS "${path}" lines LIMIT_COUNT 400)
    set(next "")
    set(system "")
    set(in_comment OFF)
    set(guard "")
    foreach(line IN LISTS lines)
      string(STRIP "${line}" line)
      if(in_comment)
        if(line MATCHES "\\*/")
          if(NOT line MATCHES "\\*/$")
            return()
          endif()
          set(in_comment OFF)
        endif()
        continue()
      endif()
      if(guard)
        # The line after #ifndef NAME must be #define NAME.
        if(NOT line MATCHES "^#[ \t]*define[ \t]+${guard}$")
          return()
        endif()
        set(guard "")
        continue()
      endif()
      if(line STREQUAL "" OR line MATCHES "^//" OR line MATCHES "^#[ \t]*pragma[ \t]+once$")
        continue()
      endif()
      if(line MATCHES "^/\\*")
        if(NOT line MATCHES "\\*/")
          set(in_comment ON)
        elseif(NOT line MATCHES "\\*/$")
          return()
        endif()
        continue()
      endif()
      if(line MATCHES "^#[ \t]*ifndef[ \t]+([A-Za-z0-9_]+)$")
        set(guard "${CMAKE_MATCH_1}")
        continue()
      endif()
      if(line MATCHES "^#[ \t]*include[ \t]*\"([^\"]+)\"")
        set(name "${CMAKE_MATCH_1}")
      elseif(line MATCHES "^#[ \t]*include[ \t]*<([^>]+)>")
        set(name "${CMAKE_MATCH_1}")
        set(system "${name}")
      else()
        return()
      endif()
      zelmor_resolve_include("${name}" "${path}" next)
      break()
    endforeach()
    if(next)
      set(path "${next}")
    elseif(system AND system IN_LIST ZELMOR_PRECOMPILED_FIRST)
      set(${out} "${system}" PARENT_SCOPE)
      return()
    else()
      return()
    endif()
  endwhile()
endfunction()

# A header check may also read precompiled a larger set of system headers, a tier of
# ZELMOR_CHECK_TIERS: the first tier every header of which the checked header's own includes name,
# directly or through the project headers they include. Such a compile reads those system headers
# first instead of where the includes name them, and nothing else changes: a name the header uses that
# no include of its own provides is still missing, since a tier holds only headers its includes name,
# and each project header it includes is checked alone too. That holds only where order cannot matter,
# so a header takes a tier only when every project header it reaches is plain (zelmor_scan_header): its
# includes come first, before any code, macro or conditional; an include inside a conditional is left
# out of its set; each quoted include is found in exactly one place. Otherwise the check takes the
# first-header rule above. The tiers are the sets that the test build's header checks share most, the
# largest first (tests/levels/FirstHeader.cmake, CTest entry precompiled_first_headers, shows which
# headers take which).
set(ZELMOR_CHECK_TIERS test_widgets test dialog_common dialog core_common core_lists)
set(ZELMOR_CHECK_TIER_test_widgets gtest/gtest.h QString QStringList QByteArray QDir QTemporaryDir QDialog
    QMainWindow QSettings QCoreApplication QColor QStringView QMap QHash)
set(ZELMOR_CHECK_TIER_test gtest/gtest.h QString QStringList QByteArray QDir QTemporaryDir)
set(ZELMOR_CHECK_TIER_dialog_common QString QDialog QStringList vector memory functional)
set(ZELMOR_CHECK_TIER_dialog QString QDialog)
set(ZELMOR_CHECK_TIER_core_common QString QStringList vector cstdint memory QStringView QByteArray)
set(ZELMOR_CHECK_TIER_core_lists QString QStringList vector)

# zelmor_resolve_include(name from out): the one file a quoted #include "name" in the file from names,
# looked up as the compiler does (from's own folder first, then the project's source folders and the
# checkout itself, which generated files name their includes from); empty where it is not found, or where
# it is found in more than one of those folders and not in from's own.
function(zelmor_resolve_include name from out)
  set(${out} "" PARENT_SCOPE)
  if(IS_ABSOLUTE "${name}")
    if(EXISTS "${name}" AND NOT IS_DIRECTORY "${name}")
      set(${out} "${name}" PARENT_SCOPE)
    endif()
    return()
  endif()
  get_filename_component(here "${from}" DIRECTORY)
  if(EXISTS "${here}/${name}" AND NOT IS_DIRECTORY "${here}/${name}")
    get_filename_component(found "${here}/${name}" ABSOLUTE)
    set(${out} "${found}" PARENT_SCOPE)
    return()
  endif()
  set(found "")
  foreach(folder IN ITEMS src tests bench .)
    set(candidate "${PROJECT_SOURCE_DIR}/${folder}/${name}")
    if(EXISTS "${candidate}" AND NOT IS_DIRECTORY "${candidate}")
      if(found)
        return()
      endif()
      get_filename_component(found "${candidate}" ABSOLUTE)
    endif()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# zelmor_scan_header(path): reads a project header once and keeps, as global properties, whether it is
# plain (ZELMOR_SCAN_PLAIN_<path>), the system headers it includes outside conditionals
# (ZELMOR_SCAN_SYSTEM_<path>) and the project headers it includes (ZELMOR_SCAN_PROJECT_<path>). Plain:
# only comments, blank lines, #pragma once, one include guard and #include lines come before its last
# include outside a conditional, and every quoted include is found (zelmor_resolve_include).
function(zelmor_scan_header path)
  get_property(done GLOBAL PROPERTY "ZELMOR_SCAN_PLAIN_${path}" SET)
  if(done)
    return()
  endif()
  set(plain ON)
  set(system)
  set(project)
  if(NOT EXISTS "${path}")
    set(plain OFF)
  else()
    file(READ "${path}" text)
    # Block comments out, then line comments; list separators and brackets out of the way of CMake.
    while(TRUE)
      string(FIND "${text}" "/*" open)
      if(open EQUAL -1)
        break()
      endif()
      string(SUBSTRING "${text}" ${open} -1 rest)
      string(FIND "${rest}" "*/" close)
      if(close EQUAL -1)
        set(plain OFF)
        string(SUBSTRING "${text}" 0 ${open} text)
        break()
      endif()
      string(SUBSTRING "${text}" 0 ${open} before)
      math(EXPR after "${close} + 2")
      string(SUBSTRING "${rest}" ${after} -1 rest)
      # A comment inside a line leaves a space between its two sides.
      set(text "${before} ${rest}")
    endwhile()
    string(REGEX REPLACE "//[^\n]*" "" text "${text}")
    string(REPLACE ";" "," text "${text}")
    string(REPLACE "[" "(" text "${text}")
    string(REPLACE "]" ")" text "${text}")
    string(REPLACE "\\" "/" text "${text}")
    string(REPLACE "\n" ";" lines "${text}")
    set(depth 0)
    set(base 0)
    set(content OFF)
    set(guard "")
    set(first ON)
    foreach(line IN LISTS lines)
      string(STRIP "${line}" line)
      if(line STREQUAL "")
        continue()
      endif()
      if(guard)
        # The line after a leading #ifndef NAME: #define NAME makes it the include guard.
        if(line MATCHES "^#[ \t]*define[ \t]+${guard}$")
          set(base 1)
          set(depth 1)
          set(guard "")
          continue()
        endif()
        set(guard "")
        set(depth 1)
        set(content ON)
      endif()
      if(first AND line MATCHES "^#[ \t]*ifndef[ \t]+([A-Za-z0-9_]+)$")
        set(first OFF)
        set(guard "${CMAKE_MATCH_1}")
        continue()
      endif()
      set(first OFF)
      if(line MATCHES "^#[ \t]*pragma[ \t]+once$")
        continue()
      endif()
      if(line MATCHES "^#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"]")
        set(kind "${CMAKE_MATCH_1}")
        set(name "${CMAKE_MATCH_2}")
        if(NOT depth EQUAL base)
          continue()
        endif()
        if(content)
          set(plain OFF)
        endif()
        if(kind STREQUAL "<")
          list(APPEND system "${name}")
        else()
          zelmor_resolve_include("${name}" "${path}" found)
          if(found)
            list(APPEND project "${found}")
          else()
            set(plain OFF)
          endif()
        endif()
        continue()
      endif()
      if(line MATCHES "^#[ \t]*if")
        math(EXPR depth "${depth} + 1")
      elseif(line MATCHES "^#[ \t]*endif")
        math(EXPR depth "${depth} - 1")
      endif()
      set(content ON)
    endforeach()
    if(guard)
      set(plain OFF)
    endif()
  endif()
  set_property(GLOBAL PROPERTY "ZELMOR_SCAN_PLAIN_${path}" ${plain})
  set_property(GLOBAL PROPERTY "ZELMOR_SCAN_SYSTEM_${path}" "${system}")
  set_property(GLOBAL PROPERTY "ZELMOR_SCAN_PROJECT_${path}" "${project}")
endfunction()

# zelmor_reach(path FILES out SYSTEM out PLAIN out): the project files a compile of path reads (path and
# every project header it reaches through includes outside conditionals, zelmor_scan_header), the system
# headers they name, and whether all of them are plain.
function(zelmor_reach path)
  cmake_parse_arguments(ARG "" "FILES;SYSTEM;PLAIN" "" ${ARGN})
  set(pending "${path}")
  set(seen)
  set(system)
  set(all_plain ON)
  while(pending)
    list(POP_FRONT pending file)
    if(file IN_LIST seen)
      continue()
    endif()
    list(APPEND seen "${file}")
    zelmor_scan_header("${file}")
    get_property(plain GLOBAL PROPERTY "ZELMOR_SCAN_PLAIN_${file}")
    if(NOT plain)
      set(all_plain OFF)
    endif()
    get_property(names GLOBAL PROPERTY "ZELMOR_SCAN_SYSTEM_${file}")
    get_property(files GLOBAL PROPERTY "ZELMOR_SCAN_PROJECT_${file}")
    list(APPEND system ${names})
    list(APPEND pending ${files})
  endwhile()
  if(ARG_FILES)
    set(${ARG_FILES} "${seen}" PARENT_SCOPE)
  endif()
  if(ARG_SYSTEM)
    set(${ARG_SYSTEM} "${system}" PARENT_SCOPE)
  endif()
  if(ARG_PLAIN)
    set(${ARG_PLAIN} ${all_plain} PARENT_SCOPE)
  endif()
endfunction()

# zelmor_check_tier(path out): the tier of ZELMOR_CHECK_TIERS that a check of the header at path reads
# precompiled; empty where none fits or where a project header it reaches is not plain.
function(zelmor_check_tier path out)
  set(${out} "" PARENT_SCOPE)
  get_filename_component(path "${path}" ABSOLUTE)
  zelmor_reach("${path}" SYSTEM system PLAIN plain)
  if(NOT plain)
    return()
  endif()
  foreach(tier IN LISTS ZELMOR_CHECK_TIERS)
    set(fits ON)
    foreach(header IN LISTS ZELMOR_CHECK_TIER_${tier})
      if(NOT header IN_LIST system)
        set(fits OFF)
        break()
      endif()
    endforeach()
    if(fits)
      set(${out} "${tier}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
endfunction()

# zelmor_precompile_first(target SOURCES ...): each header check reads precompiled the tier its includes
# allow (zelmor_check_tier), else its first system header where that is one of ZELMOR_PRECOMPILED_FIRST;
# each is made once, by the object library zelmor_check_tier_<tier> or zelmor_first_check_<header>, with
# the libraries' definitions (and GoogleTest's for a tier that holds it) and -O0, as the checks compile.
# Nothing without ZELMOR_PRECOMPILED_HEADERS.
function(zelmor_precompile_first target)
  if(NOT ZELMOR_PRECOMPILED_HEADERS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES" ${ARGN})
  foreach(source IN LISTS ARG_SOURCES)
    if(NOT source MATCHES "\\.cpp$")
      continue()
    endif()
    zelmor_absolute_source("${source}" "${CMAKE_CURRENT_SOURCE_DIR}" path)
    zelmor_precompile_for(${target} ${path} SCAN ${path})
  endforeach()
  zelmor_ccache_precompiled(${target})
endfunction()

# zelmor_precompile_for(target source SCAN path): source of target reads precompiled the tier that the
# includes of path allow (zelmor_check_tier), else the first system header of path where that is one of
# ZELMOR_PRECOMPILED_FIRST, else nothing.
function(zelmor_precompile_for target source)
  cmake_parse_arguments(ARG "" "SCAN" "" ${ARGN})
  zelmor_check_tier("${ARG_SCAN}" tier)
  if(tier)
    set(owner zelmor_check_tier_${tier})
    set(headers)
    set(link Qt6::Widgets Qt6Keychain::Qt6Keychain)
    foreach(header IN LISTS ZELMOR_CHECK_TIER_${tier})
      list(APPEND headers <${header}>)
      if(header STREQUAL "gtest/gtest.h")
        list(APPEND link GTest::gtest)
      endif()
    endforeach()
  else()
    zelmor_first_system_header("${ARG_SCAN}" header)
    if(NOT header)
      return()
    endif()
    set(owner zelmor_first_check_${header})
    set(headers <${header}>)
    set(link Qt6::Widgets Qt6Keychain::Qt6Keychain)
  endif()
  if(NOT TARGET ${owner})
    zelmor_precompiled_owner(${owner} LINK ${link} OPTIONS -O0 HEADERS ${headers})
    set_property(GLOBAL PROPERTY ${owner}_HXX
                 ${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/${owner}.dir/cmake_pch.hxx)
  endif()
  get_property(hxx GLOBAL PROPERTY ${owner}_HXX)
  set_property(SOURCE ${source} TARGET_DIRECTORY ${target} APPEND PROPERTY COMPILE_OPTIONS
               -Winvalid-pch -include ${hxx})
  set_property(SOURCE ${source} TARGET_DIRECTORY ${target} APPEND PROPERTY OBJECT_DEPENDS ${hxx}.gch)
  add_dependencies(${target} ${owner})
endfunction()

# zelmor_check_headers(NAME DIRECTORY dir [DEFINITIONS_FROM target] [SOURCES_ALONE] LINK item ...): one
# object library zelmor_headers_<NAME> compiling each dir/*.h alone with the usage requirements of LINK's
# items (and the compile definitions and include folders of DEFINITIONS_FROM). SOURCES_ALONE: the
# folder's own sources are compiled one by one, so a header whose X.cpp includes it first is checked by
# that compile already and left out here. Nothing without ZELMOR_HEADER_CHECK.
function(zelmor_check_headers name)
  if(NOT ZELMOR_HEADER_CHECK)
    return()
  endif()
  cmake_parse_arguments(ARG "SOURCES_ALONE" "DIRECTORY;DEFINITIONS_FROM" "LINK" ${ARGN})
  file(GLOB headers CONFIGURE_DEPENDS ${ARG_DIRECTORY}/*.h)
  set(sources)
  foreach(header IN LISTS headers)
    get_filename_component(base "${header}" NAME_WE)
    get_filename_component(header_name "${header}" NAME)
    if(ARG_SOURCES_ALONE AND EXISTS ${ARG_DIRECTORY}/${base}.cpp)
      file(STRINGS ${ARG_DIRECTORY}/${base}.cpp first REGEX "^[ \t]*#[ \t]*include" LIMIT_COUNT 1)
      if(first MATCHES "[\"</]${header_name}[\">]")
        continue()
      endif()
    endif()
    set(source ${CMAKE_CURRENT_BINARY_DIR}/header_check/${name}/${base}.cpp)
    zelmor_include_line("${header}" ${CMAKE_CURRENT_BINARY_DIR}/header_check/${name} include)
    file(CONFIGURE OUTPUT ${source} CONTENT "${include}" @ONLY)
    list(APPEND sources ${source})
  endforeach()
  if(NOT sources)
    return()
  endif()
  add_library(zelmor_headers_${name} OBJECT ${sources})
  zelmor_include_checkout(zelmor_headers_${name})
  zelmor_precompile_first(zelmor_headers_${name} SOURCES ${sources})
  target_link_libraries(zelmor_headers_${name} PRIVATE ${ARG_LINK})
  if(ARG_DEFINITIONS_FROM)
    target_compile_definitions(zelmor_headers_${name}
      PRIVATE $<TARGET_PROPERTY:${ARG_DEFINITIONS_FROM},COMPILE_DEFINITIONS>)
    target_include_directories(zelmor_headers_${name}
      PRIVATE $<TARGET_PROPERTY:${ARG_DEFINITIONS_FROM},INCLUDE_DIRECTORIES>)
  endif()
  # Only the header's own text is checked: no code to optimise, and moc has nothing to add.
  target_compile_options(zelmor_headers_${name} PRIVATE -O0)
  set_target_properties(zelmor_headers_${name} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
  zelmor_warnings(zelmor_headers_${name})
endfunction()

# Every source file compiles on its own too: a batch hides a file that leans on what an earlier file of its
# batch included or declared, where the optimised build, compiling each file alone, stops. Compiling each
# batched file alone once more costs as much again as the batches (each parses every header it reaches,
# which its batch parses once for all its files), so instead each batch is compiled a second time in the
# opposite order, with -fsyntax-only (parsed and checked, no code made): there no file follows a file it
# follows in its batch, and the first file of each order has nothing before it. What both orders hide is
# what a file uses and does not include, and an earlier file of its batch and a later one both include.
# That is made less likely by the order of the batches themselves (zelmor_order_batches): the files of each
# batch reaching the fewest project headers come first, so a file's predecessors mostly include less than
# it does. Counted over this project's include lists when this was written: of the pairs (file, project
# header it does not reach) that the batches in their listed order hid, the new order hides about half and
# the two orders together about a quarter; compiling each file alone hides none and costs four times as
# much. A check batch reads the precompiled headers its first file would (zelmor_precompile_for), which
# every later file reads after that file's includes anyway. The benchmarks' files are compiled one by one
# already. A failing check names the file and line.
option(ZELMOR_SOURCE_CHECK
       "Compile every batch again in the opposite order (on by default where files are batched)" ${batched})

# zelmor_order_batches(target out): orders the .cpp files within each batch of target (UNITY_BUILD_BATCH_SIZE
# files, in the order of its SOURCES, leaving out those marked SKIP_UNITY_BUILD_INCLUSION, as CMake makes
# them) by how many project files each reaches (zelmor_reach), fewest first, ties in their listed order;
# the batches keep their files. out: one item per batch, its absolute paths joined by "|", in the new
# order.
function(zelmor_order_batches target out)
  get_target_property(sources ${target} SOURCES)
  get_target_property(folder ${target} SOURCE_DIR)
  get_target_property(size ${target} UNITY_BUILD_BATCH_SIZE)
  set(cpp)
  set(others)
  foreach(source IN LISTS sources)
    set(skip OFF)
    if(source MATCHES "\\.cpp$")
      # A file kept out of the batches is compiled on its own already.
      get_source_file_property(skip "${source}" TARGET_DIRECTORY ${target} SKIP_UNITY_BUILD_INCLUSION)
    endif()
    if(source MATCHES "\\.cpp$" AND NOT skip)
      zelmor_absolute_source("${source}" "${folder}" path)
      get_filename_component(path "${path}" ABSOLUTE)
      list(APPEND cpp "${path}")
    else()
      list(APPEND others "${source}")
    endif()
  endforeach()
  list(LENGTH cpp count)
  set(ordered)
  set(batches)
  set(index 0)
  while(index LESS count)
    set(keyed)
    set(position 0)
    while(position LESS size AND index LESS count)
      list(GET cpp ${index} path)
      zelmor_reach("${path}" FILES reached)
      list(LENGTH reached reach)
      list(APPEND keyed "${reach}:${position}:${path}")
      math(EXPR position "${position} + 1")
      math(EXPR index "${index} + 1")
    endwhile()
    # Numbers compared as numbers; the position keeps ties as listed.
    list(SORT keyed COMPARE NATURAL)
    set(batch)
    foreach(item IN LISTS keyed)
      string(REGEX REPLACE "^[0-9]+:[0-9]+:" "" path "${item}")
      list(APPEND batch "${path}")
    endforeach()
    list(APPEND ordered ${batch})
    list(JOIN batch "|" joined)
    list(APPEND batches "${joined}")
  endwhile()
  set_property(TARGET ${target} PROPERTY SOURCES ${ordered} ${others})
  set(${out} "${batches}" PARENT_SCOPE)
endfunction()

# zelmor_include_line(path folder out): the line "#include "path"" of a file generated in folder, path
# written relative to the checkout (found through the include folder that zelmor_include_checkout gives
# the generated file's target), or, for a file outside it, relative to folder. The generated file then
# reads the same in every checkout, so the compiler cache, which hashes its text, reuses a compile made in
# another checkout or build folder (the cache's base folder rewrites absolute paths on the command line
# only).
function(zelmor_include_line path folder out)
  cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${path}" NORMALIZE inside)
  if(inside)
    file(RELATIVE_PATH relative "${PROJECT_SOURCE_DIR}" "${path}")
  else()
    file(RELATIVE_PATH relative "${folder}" "${path}")
  endif()
  set(${out} "#include \"${relative}\"\n" PARENT_SCOPE)
endfunction()

# zelmor_include_checkout(target): target's generated files find the checkout's files by their paths in it
# (zelmor_include_line).
function(zelmor_include_checkout target)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
endfunction()

# zelmor_write_batches(target batches): target's batches (zelmor_order_batches) compiled from files
# generated here, batches/<target>_<n>.cpp in the target's build folder, that include their files by
# relative paths (zelmor_include_line), instead of CMake's unity files, which name each file by its
# absolute path. Each batched file stays among the target's sources (moc still scans it) but is compiled
# only through its batch; a batch of one file is compiled as itself.
function(zelmor_write_batches target batches)
  set(folder ${CMAKE_CURRENT_BINARY_DIR}/batches)
  set(files)
  set(number 0)
  foreach(joined IN LISTS batches)
    string(REPLACE "|" ";" batch "${joined}")
    list(LENGTH batch length)
    if(length LESS 2)
      continue()
    endif()
    set(text "// Batch ${number} of ${target}.\n")
    foreach(path IN LISTS batch)
      zelmor_include_line("${path}" ${folder} include)
      string(APPEND text "${include}")
    endforeach()
    set(file ${folder}/${target}_${number}.cpp)
    file(CONFIGURE OUTPUT ${file} CONTENT "${text}" @ONLY)
    set_source_files_properties(${batch} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
    list(APPEND files ${file})
    math(EXPR number "${number} + 1")
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD OFF)
  target_sources(${target} PRIVATE ${files})
  if(files)
    zelmor_include_checkout(${target})
  endif()
endfunction()

# zelmor_check_sources(target): orders target's batches (zelmor_order_batches) and adds the object library
# zelmor_reversed_<target> compiling each batch of two or more files again, its files in the opposite
# order, with target's definitions, include folders, options and links as they stand at the end of its
# folder's CMakeLists.txt (the call is deferred to there). Its compiles go through
# cmake/SyntaxOnly.sh, which leaves an empty object file for each check passed. Only the order without
# ZELMOR_SOURCE_CHECK.
function(zelmor_check_sources target)
  zelmor_order_batches(${target} batches)
  zelmor_write_batches(${target} "${batches}")
  if(NOT ZELMOR_SOURCE_CHECK)
    return()
  endif()
  set(checks)
  set(firsts)
  set(number 0)
  foreach(joined IN LISTS batches)
    string(REPLACE "|" ";" batch "${joined}")
    list(LENGTH batch length)
    if(length LESS 2)
      continue()
    endif()
    list(REVERSE batch)
    set(text "// Batch ${number} of ${target}, its files in the opposite order.\n")
    foreach(path IN LISTS batch)
      zelmor_include_line("${path}" ${CMAKE_CURRENT_BINARY_DIR}/reversed_batches include)
      string(APPEND text "${include}")
    endforeach()
    set(check ${CMAKE_CURRENT_BINARY_DIR}/reversed_batches/${target}_${number}.cpp)
    file(CONFIGURE OUTPUT ${check} CONTENT "${text}" @ONLY)
    list(APPEND checks ${check})
    list(GET batch 0 first)
    list(APPEND firsts "${first}")
    math(EXPR number "${number} + 1")
  endforeach()
  if(NOT checks)
    return()
  endif()
  set(reversed zelmor_reversed_${target})
  add_library(${reversed} OBJECT ${checks})
  zelmor_include_checkout(${reversed})
  get_target_property(links ${target} LINK_LIBRARIES)
  if(links)
    target_link_libraries(${reversed} PRIVATE ${links})
  endif()
  foreach(property IN ITEMS COMPILE_DEFINITIONS INCLUDE_DIRECTORIES COMPILE_OPTIONS)
    get_target_property(values ${target} ${property})
    if(values)
      set_property(TARGET ${reversed} APPEND PROPERTY ${property} ${values})
    endif()
  endforeach()
  get_target_property(reuse ${target} PRECOMPILE_HEADERS_REUSE_FROM)
  if(reuse)
    target_precompile_headers(${reversed} REUSE_FROM ${reuse})
  elseif(ZELMOR_PRECOMPILED_HEADERS)
    # As the header checks: the precompiled first headers are made with -O0.
    target_compile_options(${reversed} PRIVATE -O0)
    foreach(check first IN ZIP_LISTS checks firsts)
      zelmor_precompile_for(${reversed} ${check} SCAN ${first})
    endforeach()
  endif()
  get_target_property(moc ${target} AUTOMOC)
  if(moc)
    # A class's meta-object code is included by the file that defines its members.
    target_include_directories(${reversed} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/include)
    add_dependencies(${reversed} ${target})
  endif()
  target_compile_options(${reversed} PRIVATE -fsyntax-only)
  set_target_properties(${reversed} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
  zelmor_ccache_precompiled(${reversed})
  get_target_property(launcher ${reversed} CXX_COMPILER_LAUNCHER)
  if(NOT launcher)
    set(launcher)
  endif()
  set_target_properties(${reversed} PROPERTIES CXX_COMPILER_LAUNCHER
                        "${PROJECT_SOURCE_DIR}/cmake/SyntaxOnly.sh;${launcher}")
endfunction()

# zelmor_every_library(out): every subsystem library built here (zelmor::<folder>), lowest level first.
function(zelmor_every_library out)
  set(libraries)
  foreach(folder IN LISTS ZELMOR_FOLDERS)
    if(TARGET zelmor_${folder})
      list(APPEND libraries zelmor::${folder})
    endif()
  endforeach()
  set(${out} ${libraries} PARENT_SCOPE)
endfunction()

# The level of a folder: its index in ZELMOR_FOLDER_ORDER, or -1 for a name that is not a folder.
function(zelmor_level folder out)
  list(FIND ZELMOR_FOLDER_ORDER "${folder}" level)
  set(${out} ${level} PARENT_SCOPE)
endfunction()

# Refuses a library source that includes a header of a higher folder ("folder/Header.h").
function(zelmor_check_includes name level)
  foreach(source IN LISTS ARGN)
    zelmor_absolute_source("${source}" "${CMAKE_CURRENT_SOURCE_DIR}" path)
    if(NOT EXISTS "${path}")
      continue()
    endif()
    file(STRINGS "${path}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][A-Za-z0-9_]+/")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([A-Za-z0-9_]+)/.*$" "\\1" folder "${line}")
      zelmor_level("${folder}" included)
      if(included GREATER level)
        message(FATAL_ERROR
          "zelmor::${name}: ${source} includes a header of the higher folder ${folder}: ${line}")
      endif()
    endforeach()
  endforeach()
endfunction()

# zelmor_add_library(NAME SOURCES ... [DEPENDS zelmor::x ...] [QT Core Gui Widgets ...] [LIBS ...])
function(zelmor_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS;QT;LIBS" ${ARGN})
  zelmor_level("${name}" level)
  if(level LESS 0)
    message(FATAL_ERROR "zelmor::${name} is not a folder of ZELMOR_FOLDER_ORDER")
  endif()
  foreach(dep IN LISTS ARG_DEPENDS)
    string(REPLACE "zelmor::" "" depname "${dep}")
    zelmor_level("${depname}" deplevel)
    if(deplevel GREATER level)
      message(FATAL_ERROR "zelmor::${name} (level ${level}) must not depend on ${dep} (level ${deplevel})")
    endif()
    if(NOT TARGET zelmor_${depname})
      message(FATAL_ERROR "zelmor::${name} depends on ${dep}, which is not defined before it")
    endif()
  endforeach()
  zelmor_check_includes(${name} ${level} ${ARG_SOURCES})

  add_library(zelmor_${name} STATIC ${ARG_SOURCES})
  add_library(zelmor::${name} ALIAS zelmor_${name})
  target_include_directories(zelmor_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  set(qtlibs Qt6::Core)
  foreach(q IN LISTS ARG_QT)
    list(APPEND qtlibs Qt6::${q})
  endforeach()
  target_link_libraries(zelmor_${name} PUBLIC ${qtlibs} ${ARG_DEPENDS} ${ARG_LIBS})
  zelmor_warnings(zelmor_${name})
  if(ZELMOR_TEST_UNITY_BATCH GREATER 0)
    # Batched like the tests: a batch parses the Qt and project headers its files share once. No file
    # then opens its own compile, so every header of the folder is checked alone.
    set(batch ${ZELMOR_LIBRARY_UNITY_BATCH})
    if(NOT batch GREATER 0)
      set(batch ${ZELMOR_TEST_UNITY_BATCH})
    endif()
    set_target_properties(zelmor_${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${batch})
    zelmor_check_headers(${name} DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} DEFINITIONS_FROM zelmor_${name}
                         LINK zelmor::${name})
    cmake_language(EVAL CODE "cmake_language(DEFER CALL zelmor_check_sources zelmor_${name})")
  else()
    zelmor_check_headers(${name} DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} DEFINITIONS_FROM zelmor_${name}
                         SOURCES_ALONE LINK zelmor::${name})
  endif()
endfunction()

# zelmor_relative_definitions(target folder): each definition NAME="path" of target whose path lies in the
# checkout's parent folder (the checkout, its build folders, the shared data beside it) or in the build
# folder names it relative to folder instead, so a compile does not depend on where the checkout lies and
# the compiler cache reuses it from another checkout. A test executable starts in its own folder (the
# test main makes it the working directory), where such a path leads to the same file.
function(zelmor_relative_definitions target folder)
  get_target_property(definitions ${target} COMPILE_DEFINITIONS)
  if(NOT definitions)
    return()
  endif()
  get_filename_component(parent "${PROJECT_SOURCE_DIR}" DIRECTORY)
  set(roots "${PROJECT_BINARY_DIR}")
  if(NOT parent STREQUAL "/")
    list(APPEND roots "${parent}")
  endif()
  set(result)
  foreach(definition IN LISTS definitions)
    if(definition MATCHES "^([A-Za-z_][A-Za-z0-9_]*)=\"(/[^\"$]*)\"$")
      set(name "${CMAKE_MATCH_1}")
      set(path "${CMAKE_MATCH_2}")
      foreach(root IN LISTS roots)
        cmake_path(IS_PREFIX root "${path}" NORMALIZE inside)
        if(inside)
          file(RELATIVE_PATH relative "${folder}" "${path}")
          string(REGEX REPLACE "(.)/+$" "\\1" relative "${relative}")
          if(relative STREQUAL "")
            set(relative .)
          endif()
          set(definition "${name}=\"${relative}\"")
          break()
        endif()
      endforeach()
    endif()
    list(APPEND result "${definition}")
  endforeach()
  set_property(TARGET ${target} PROPERTY COMPILE_DEFINITIONS "${result}")
endfunction()

# The most test cases one CTest entry runs in one process (a suite, or a slice of a larger one).
set(ZELMOR_TEST_GROUP_SIZE 40 CACHE STRING "Test cases per CTest entry")

# zelmor_add_test(NAME SOURCES ... DEPENDS ...): one GoogleTest executable for a folder. Its cases are
# listed after each link and registered with CTest in groups (cmake/GTestGroupsScript.cmake): one process
# per suite, so each run pays Qt's and the sanitizers' start-up once per suite instead of once per case.
function(zelmor_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  if("Qt6::Test" IN_LIST ARG_DEPENDS)
    # Qt's test library as its users take it, less its two definitions of the user's own folders (for
    # QFINDTESTDATA, which no test uses): they would make every compile of the target, its headers'
    # included, depend on where the checkout lies.
    set(qttest test_${name}_qttest)
    add_library(${qttest} INTERFACE)
    target_link_libraries(${qttest} INTERFACE $<LINK_ONLY:Qt6::Test> Qt6::Core)
    target_include_directories(${qttest} SYSTEM INTERFACE
                               $<TARGET_PROPERTY:Qt6::Test,INTERFACE_INCLUDE_DIRECTORIES>)
    target_compile_definitions(${qttest} INTERFACE QT_TESTLIB_LIB)
    list(TRANSFORM ARG_DEPENDS REPLACE "^Qt6::Test$" ${qttest})
  endif()
  add_executable(test_${name} ${ARG_SOURCES})
  target_link_libraries(test_${name} PRIVATE zelmor::testsupport ${ARG_DEPENDS})
  # The folder's definitions of checkout paths, made relative once its CMakeLists.txt has set them (before
  # the batches in the opposite order copy them).
  cmake_language(EVAL CODE
    "cmake_language(DEFER CALL zelmor_relative_definitions test_${name} [[${CMAKE_CURRENT_BINARY_DIR}]])")
  target_compile_options(test_${name} PRIVATE ${ZELMOR_TEST_COMPILE_OPTIONS})
  if(ZELMOR_TEST_UNITY_BATCH GREATER 0)
    set_target_properties(test_${name} PROPERTIES UNITY_BUILD ON
                          UNITY_BUILD_BATCH_SIZE ${ZELMOR_TEST_UNITY_BATCH})
    # A batch includes the test files, so GCC takes each file's fixtures in an anonymous namespace for a
    # header's and warns that the tests deriving from them could break the one-definition rule; within
    # one test executable they cannot.
    target_compile_options(test_${name} PRIVATE -Wno-subobject-linkage)
    cmake_language(EVAL CODE "cmake_language(DEFER CALL zelmor_check_sources test_${name})")
  endif()
  zelmor_warnings(test_${name})
  zelmor_precompiled_headers(test_${name} KIND test LINK zelmor::testsupport)
  zelmor_check_headers(test_${name} DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} DEFINITIONS_FROM test_${name}
                       LINK zelmor::testsupport ${ARG_DEPENDS})
  set(groups ${CMAKE_CURRENT_BINARY_DIR}/test_${name}_groups.cmake)
  add_custom_command(TARGET test_${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DEXE=$<TARGET_FILE:test_${name}> -DOUT=${groups} -DPREFIX=${name}:
            -DWORKDIR=${CMAKE_CURRENT_BINARY_DIR} -DGROUP_SIZE=${ZELMOR_TEST_GROUP_SIZE}
            -P ${PROJECT_SOURCE_DIR}/cmake/GTestGroupsScript.cmake
    VERBATIM)
  # An executable that was not built shows as one failing entry instead of silently missing tests.
  set(include ${CMAKE_CURRENT_BINARY_DIR}/test_${name}_include.cmake)
  file(WRITE ${include}
    "if(EXISTS [==[${groups}]==])\n  include([==[${groups}]==])\n"
    "else()\n  add_test(${name}:NOT_BUILT ${name}_NOT_BUILT)\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include})
endfunction()
