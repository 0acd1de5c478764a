# Helpers that give every target of the project the same shape.

# quarrow_library(<name> SOURCES <files...> [PUBLIC_LIBS <libs...>] [PRIVATE_LIBS <libs...>])
# One static library per subsystem folder; its folder's parent is the include root, so code
# includes "<folder>/<file>.h". With clang its files start from the precompiled quarrow_pch.h.
function(quarrow_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  foreach(lib IN LISTS ARG_PUBLIC_LIBS ARG_PRIVATE_LIBS)
    if(lib MATCHES "^quarrow_" AND NOT TARGET ${lib})
      message(FATAL_ERROR "${name} needs ${lib}, which is not defined yet: "
                          "list its folder earlier in QUARROW_SUBDIRS")
    endif()
  endforeach()
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
  if(TARGET quarrow_pch)
    target_precompile_headers(${name} REUSE_FROM quarrow_pch)
  endif()
  if(QUARROW_UNITY)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON)
  endif()
endfunction()

# quarrow_side_module(<name> DIRECTORY <dir> DESCRIPTION <text> SOURCES <files...> LIBS <libs...>)
# <name>.so in <dir>: a module of the project's own that a plug-in or the program loads with
# dlopen only when a run needs what it links (shared/sidemodule.h). Only its entry is visible;
# the static code it links stays private, as in a plug-in.
function(quarrow_side_module name)
  cmake_parse_arguments(ARG "" "DIRECTORY;DESCRIPTION" "SOURCES;LIBS" ${ARGN})
  add_library(${name} MODULE ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_link_options(${name} PRIVATE -Wl,--exclude-libs,ALL)
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    SUFFIX ".so"
    LIBRARY_OUTPUT_DIRECTORY ${ARG_DIRECTORY}
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  quarrow_embed_version(${name} DESCRIPTION "${ARG_DESCRIPTION}" ORIGINAL_FILENAME ${name}.so)
endfunction()

# quarrow_test_settings(<target>)
# How every test file is compiled: the project's source tree, the shared test data and the
# build's bin directory through compile definitions, QStrings printed alike in failure messages.
function(quarrow_test_settings target)
  target_link_libraries(${target} PRIVATE GTest::gtest Qt6::Core)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${target} PRIVATE
    QUARROW_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    QUARROW_TESTDATA_DIR="${QUARROW_TESTDATA_DIR}"
    QUARROW_BIN_DIR="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}"
    QUARROW_PLUGIN_DIR="${QUARROW_PLUGIN_DIR}")
  # Under the sanitizers the test files themselves are not optimised: a test spends its time in
  # the program's code, which keeps its optimisation, while optimising GoogleTest's expansions
  # under AddressSanitizer was most of the suite's build time.
  if(QUARROW_SANITIZE)
    target_compile_options(${target} PRIVATE -O0)
  endif()
endfunction()

# quarrow_test(<name> SOURCES <files...> LIBS <libs...>)
# A GoogleTest executable registered with CTest. With clang every test file starts from one
# precompiled header (tests/support/testpch.h, built once by quarrow_testpch); elsewhere the
# QString printer is force-included.
function(quarrow_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  quarrow_test_settings(${name})
  if(TARGET quarrow_testpch)
    target_precompile_headers(${name} REUSE_FROM quarrow_testpch)
  else()
    target_compile_options(${name} PRIVATE -include ${PROJECT_SOURCE_DIR}/tests/support/print_qstring.h)
  endif()
  quarrow_embed_version(${name} DESCRIPTION "quarrow test program ${name}")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST TEST_PREFIX "${name}."
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    ENVIRONMENT_MODIFICATION
      "LSAN_OPTIONS=set:suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0")
endfunction()
