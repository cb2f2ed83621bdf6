# qm_module(<target> [LIBS <libs>...] [TEST_LIBS <libs>...] [LABEL <label>] [OWN_FLAGS])
#
# Builds every *.cpp of the calling folder (tests excepted) into the static
# library <target>, and every *_test.cpp beside it into one GoogleTest
# program <target>_tests run by ctest under <label> (default: unit; see
# qm_test). A
# folder's sources are globbed so that units and tests can be added without
# touching the build files.
#
# Window folders (QM_GUI_FOLDER, set by the top CMakeLists.txt) share one
# precompiled Qt header and compile unoptimised in the Debug trees (QM_TEST_OPT,
# see QuelmontShared.cmake). Every library is a unity build when QM_UNITY is on:
# a logic library's time goes to the standard headers every unit includes, a
# window library's to the Qt headers beyond the precompiled ones and to the
# templates each unit instantiates again. In the clang tree a logic library
# takes the precompiled standard headers (qm_pch_logic) unless it compiles
# with flags of its own (OWN_FLAGS), which a precompiled header would not
# match.
function(qm_module target)
  cmake_parse_arguments(ARG "OWN_FLAGS" "LABEL" "LIBS;TEST_LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(tests)
    list(REMOVE_ITEM sources ${tests})
  endif()
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${ARG_LIBS})
    if(QM_GUI_FOLDER)
      target_compile_options(${target} PRIVATE ${QM_TEST_OPT})
    endif()
    # A library on Qt Gui alone (no widgets) cannot take the widgets' header.
    if(QM_GUI_FOLDER AND NOT "Qt6::Gui" IN_LIST ARG_LIBS)
      qm_gui_pch(${target})
    elseif(TARGET qm_pch_logic AND NOT QM_GUI_FOLDER AND NOT ARG_OWN_FLAGS)
      target_precompile_headers(${target} REUSE_FROM qm_pch_logic)
    endif()
    qm_unity(${target})
    # The fuzz targets explore the logic libraries only: the windows and the
    # tests are built without the coverage that guides them.
    if(QM_FUZZ AND NOT QM_GUI_FOLDER)
      target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
    endif()
  else()
    # A folder whose units are headers only (or not written yet).
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${ARG_LIBS})
  endif()
  if(QM_TESTS AND tests)
    set(label_arg)
    if(ARG_LABEL)
      set(label_arg LABEL ${ARG_LABEL})
    endif()
    qm_test(${target}_tests SOURCES ${tests} LIBS ${target} ${ARG_TEST_LIBS} ${label_arg})
  endif()
endfunction()

# qm_test(<name> SOURCES <files>... [LIBS <libs>...] [LABEL <label>] [ENVIRONMENT <VAR=value>...])
#
# One GoogleTest program. In a window folder (QM_GUI_FOLDER) its main() is the
# shared one that makes a QApplication (qm_guitest_main) and it takes the Qt
# precompiled header; elsewhere GoogleTest's main and the test header.
#
# ctest runs the program once (with settings and data folders of its own, see
# runtest.sh), its results written as JUnit XML to
# build/<dir>/test-results/<name>.xml. A program of many test files runs as
# SHARDS processes (default: one per six files), each with its share of the
# cases (GoogleTest's sharding), so that one large folder does not hold up a
# parallel run; ctest names them <name>-1 ... <name>-N. With QM_TEST_CASES=ON
# every test case is listed and run as a ctest test of its own instead
# (handy for -R on one case locally; each case then pays a process start).
set(QM_RUNTEST ${CMAKE_CURRENT_LIST_DIR}/runtest.sh)
function(qm_test name)
  cmake_parse_arguments(ARG "" "LABEL;SHARDS" "SOURCES;LIBS;ENVIRONMENT" ${ARGN})
  if(NOT ARG_LABEL)
    set(ARG_LABEL unit)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock)
  # The shared precompiled headers are built as position-independent code:
  # a program built as PIE could not use them.
  target_compile_options(${name} PRIVATE -fPIC ${QM_TEST_OPT})
  if(QM_GUI_FOLDER)
    target_link_libraries(${name} PRIVATE qm_guitest_main Qt6::Test)
    target_precompile_headers(${name} REUSE_FROM qm_pch_gui)
  else()
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
    target_precompile_headers(${name} REUSE_FROM qm_pch_test)
  endif()
  qm_unity(${name})
  set(environment "TZ=Asia/Hong_Kong;QT_QPA_PLATFORM=offscreen" ${ARG_ENVIRONMENT})
  if(QM_TEST_CASES)
    gtest_discover_tests(${name}
      DISCOVERY_MODE PRE_TEST
      PROPERTIES LABELS ${ARG_LABEL} ENVIRONMENT "${environment}"
      DISCOVERY_TIMEOUT 60)
  else()
    if(NOT ARG_SHARDS)
      list(LENGTH ARG_SOURCES files)
      math(EXPR ARG_SHARDS "(${files} + 5) / 6")
    endif()
    foreach(shard RANGE 1 ${ARG_SHARDS})
      set(test_environment ${environment})
      if(ARG_SHARDS EQUAL 1)
        set(test ${name})
      else()
        set(test ${name}-${shard})
        math(EXPR index "${shard} - 1")
        list(APPEND test_environment GTEST_TOTAL_SHARDS=${ARG_SHARDS} GTEST_SHARD_INDEX=${index})
      endif()
      add_test(NAME ${test}
        COMMAND sh ${QM_RUNTEST} $<TARGET_FILE:${name}> --gtest_output=xml:${CMAKE_BINARY_DIR}/test-results/${test}.xml)
      # A process runs many cases: give it more than one case's time.
      set_tests_properties(${test} PROPERTIES
        LABELS ${ARG_LABEL} ENVIRONMENT "${test_environment}" TIMEOUT 900)
    endforeach()
  endif()
endfunction()

# qm_unity(<target>): a unity build of the target's units when QM_UNITY is on.
# Names at file scope (anonymous namespaces and statics included) must be
# unique across a folder's units for this.
function(qm_unity target)
  if(QM_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE BATCH UNITY_BUILD_BATCH_SIZE 8)
    # In a unity source each unit is an included file, where GCC takes a class
    # with a member of a type from an anonymous namespace (a test fixture, a
    # window's model) for one in a header; each is still used by its own unit
    # only.
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endif()
endfunction()

# qm_gui_pch(<target>): the target takes the one precompiled Qt header
# (qm_pch_gui) instead of compiling the Qt headers itself, and so compiles as
# window code (QM_TEST_OPT).
function(qm_gui_pch target)
  get_target_property(reused ${target} PRECOMPILE_HEADERS_REUSE_FROM)
  if(NOT reused)
    target_compile_options(${target} PRIVATE -fPIC ${QM_TEST_OPT})
    target_precompile_headers(${target} REUSE_FROM qm_pch_gui)
  endif()
endfunction()
