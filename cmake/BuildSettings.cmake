# How every target is built, and kept fast: unity batches, line-table debug information, a fast
# linker, a compiler cache that clones in other folders share, and (off by default) shared
# precompiled headers. docs/performance.md ("Build speed") says why and how to check it.

set(DRAPOLIX_UNITY_BATCH 8 CACHE STRING "Source files compiled together per unity batch (0: one file at a time)")
# Off: with GCC 12 a precompiled standard library loses the system-header exemption from
# warnings found after inlining (false -Warray-bounds on std::string), for 8% less compile time.
option(DRAPOLIX_PCH "Precompile the headers nearly every file includes" OFF)
option(DRAPOLIX_FULL_DEBUG_INFO "Full debug information (types, variables) instead of line tables" OFF)

# ccache, keyed so that a clone in another folder hits what this one cached: paths under the
# source root enter the key relative to the build folder, the build folder itself does not.
# With DRAPOLIX_PCH the precompiled header is a file ccache hashes, newer than the compiles that
# use it, hence the sloppiness.
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/ccache-launcher.in ${CMAKE_BINARY_DIR}/ccache-launcher @ONLY
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
                                  WORLD_EXECUTE)
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_BINARY_DIR}/ccache-launcher)
endif()

# Line tables are what backtraces and sanitizer reports read; full information is for a
# debugger session and costs compile and link time everywhere else.
if(NOT DRAPOLIX_FULL_DEBUG_INFO)
  add_compile_options($<$<CONFIG:Debug,RelWithDebInfo>:-g1>)
endif()

# mold, else lld, else the default linker.
include(CheckCXXSourceCompiles)
foreach(linker mold lld)
  set(CMAKE_REQUIRED_LINK_OPTIONS -fuse-ld=${linker})
  check_cxx_source_compiles("int main() { return 0; }" DRAPOLIX_HAVE_LD_${linker})
  unset(CMAKE_REQUIRED_LINK_OPTIONS)
  if(DRAPOLIX_HAVE_LD_${linker})
    add_link_options(-fuse-ld=${linker})
    break()
  endif()
endforeach()

# Headers nearly every file includes, by layer: a target gets the set of the lowest layer it may
# include from. One target per set compiles it, the others reuse it (same flags in one tree).
# Project headers are named as the sources include them, so the generated header is the same
# text in every clone (ccache hashes it).
set(DRAPOLIX_PCH_foundation
    <algorithm> <cstdint> <functional> <map> <memory> <mutex> <optional> <string> <string_view>
    <utility> <vector> [["platform/foundation/Value.h"]])
set(DRAPOLIX_PCH_uikit ${DRAPOLIX_PCH_foundation} [["platform/uikit/View.h"]])
set(DRAPOLIX_PCH_tests <gtest/gtest.h> <gmock/gmock.h> [["testing/SandboxTest.h"]])

# Test code gains nothing from optimisation and is half of what a tree compiles, so it is
# compiled without; the code under test keeps the tree's level (and sanitizers see all of it).
function(drapolix_test_code_options target)
  target_compile_options(${target} PRIVATE -O0)
endfunction()

# The target that compiles one header set; made on first use.
function(drapolix_pch_target out layer tests)
  set(name drapolix_pch_${layer})
  set(headers ${DRAPOLIX_PCH_${layer}})
  set(libs "")
  if(tests)
    string(APPEND name _tests)
    list(APPEND headers ${DRAPOLIX_PCH_tests})
    set(libs GTest::gmock GTest::gtest)
  endif()
  if(NOT TARGET ${name})
    # It links no project library (they reuse its header), so its flags are the tree's flags;
    # a user whose flags differ gets CMake's -Winvalid-pch warning.
    add_library(${name} OBJECT ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PRIVATE ${libs})
    target_precompile_headers(${name} PRIVATE ${headers})
    if(tests)
      drapolix_test_code_options(${name})
    endif()
  endif()
  set(${out} ${name} PARENT_SCOPE)
endfunction()

# Compiles the target's .cpp files in batches of DRAPOLIX_UNITY_BATCH: each unity/<target>_<n>.cpp
# in the folder's build folder includes its sources by their path from the source root. (CMake's
# own unity files name them by absolute path, which keys every batch to the clone's folder in
# ccache.) A source with SKIP_UNITY_BUILD_INCLUSION compiles alone.
function(drapolix_unity_batches target)
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  set(alone "")
  foreach(source IN LISTS sources)
    get_source_file_property(skip ${source} SKIP_UNITY_BUILD_INCLUSION)
    if(skip)
      list(APPEND alone ${source})
    endif()
  endforeach()
  if(alone)
    list(REMOVE_ITEM sources ${alone})
  endif()
  set(batches "")
  set(text "")
  set(count 0)
  list(LENGTH sources remaining)
  foreach(source IN LISTS sources)
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE OUTPUT_VARIABLE path)
    cmake_path(RELATIVE_PATH path BASE_DIRECTORY ${PROJECT_SOURCE_DIR})
    string(APPEND text "#include \"${path}\"\n")
    math(EXPR count "${count} + 1")
    math(EXPR remaining "${remaining} - 1")
    if(count EQUAL DRAPOLIX_UNITY_BATCH OR remaining EQUAL 0)
      list(LENGTH batches index)
      set(batch ${CMAKE_CURRENT_BINARY_DIR}/unity/${target}_${index}.cpp)
      # Written only when it changes, so a reconfigure rebuilds nothing.
      file(CONFIGURE OUTPUT ${batch} CONTENT "// Generated by CMake: one unity batch of ${target}.\n${text}" @ONLY)
      list(APPEND batches ${batch})
      set(text "")
      set(count 0)
    endif()
  endforeach()
  if(batches)
    set_source_files_properties(${sources} PROPERTIES HEADER_FILE_ONLY ON)
    target_sources(${target} PRIVATE ${batches})
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  endif()
endfunction()

# Every library, program and test target calls this once, after adding its sources:
#   drapolix_target_defaults(target [PCH foundation|uikit|none] [TESTS])
# PCH names the lowest layer the target may include from (default uikit); TESTS adds the test
# headers (GoogleTest, the sandbox fixture).
function(drapolix_target_defaults target)
  cmake_parse_arguments(ARG "TESTS" "PCH" "" ${ARGN})
  if(NOT ARG_PCH)
    set(ARG_PCH uikit)
  endif()
  if(DRAPOLIX_UNITY_BATCH GREATER 0)
    drapolix_unity_batches(${target})
  endif()
  if(ARG_TESTS)
    drapolix_test_code_options(${target})
  endif()
  if(DRAPOLIX_PCH AND NOT ARG_PCH STREQUAL "none")
    drapolix_pch_target(donor ${ARG_PCH} "${ARG_TESTS}")
    target_precompile_headers(${target} REUSE_FROM ${donor})
  endif()
endfunction()
