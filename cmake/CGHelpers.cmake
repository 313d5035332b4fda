# Helpers shared by every folder of the build.

# cg_add_gtest(<name> SOURCES <files...> [LIBS <targets...>])
# One GoogleTest executable, discovered by CTest before each run.
function(cg_add_gtest name)
  _cg_gtest(${name} "" "" ${ARGN})
endfunction()

# One GoogleTest executable with the extra environment `env` (a list of
# NAME=value) and the CTest label `label` (empty for none).
function(_cg_gtest name env label)
  if(NOT CG_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} cg_testing GTest::gtest GTest::gtest_main Threads::Threads)
  _cg_test_environment(${name} ${env})
  set(labels)
  if(label)
    set(labels PROPERTIES LABELS ${label})
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    ${labels})
endfunction()

# The environment every discovered test runs in. gtest_discover_tests flattens
# a list-valued ENVIRONMENT property to its first entry, so the variables are
# given through env(1) as the test's launcher instead.
function(_cg_test_environment name)
  set(launcher /usr/bin/env CG_LIB_DIR=${CG_LIB_DIR} CG_TESTDATA_DIR=${CMAKE_SOURCE_DIR}/testdata ${ARGN})
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${launcher}")
endfunction()

# cg_add_bundle(<name> <sources...>): a plug-in bundle of the graphics
# interface family, an ELF loadable module named <name>.bundle.
function(cg_add_bundle name)
  add_library(${name} MODULE ${ARGN})
  set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ".bundle")
endfunction()

# cg_add_plugin(<name> <sources...>): a plug-in library of the graphics
# system, a loadable module named <name>.so.
function(cg_add_plugin name)
  add_library(${name} MODULE ${ARGN})
  set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ".so")
endfunction()

# cg_shared_library(<name> <sources...>): a deliverable shared library whose
# file is lib<name>.so, or <name>.so when the name already starts with "lib".
function(cg_shared_library name)
  add_library(${name} SHARED ${ARGN})
  if(name MATCHES "^lib")
    set_target_properties(${name} PROPERTIES PREFIX "")
  endif()
endfunction()

# cg_add_gl_gtest(<name> SOURCES <files...> [LIBS <targets...>])
# A GoogleTest executable of OpenGL tests, kept apart from the others under
# the label "gl". Its cases run on Mesa's software renderer, headless.
function(cg_add_gl_gtest name)
  _cg_gtest(${name} "LIBGL_ALWAYS_SOFTWARE=1;EGL_PLATFORM=surfaceless;LP_NUM_THREADS=2" gl ${ARGN})
endfunction()
