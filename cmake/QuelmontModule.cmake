# qm_module(<target> [LIBS <libs>...] [TEST_LIBS <libs>...] [LABEL <label>])
#
# Builds every *.cpp of the calling folder (tests excepted) into the static
# library <target>, and every *_test.cpp beside it into its own GoogleTest
# program run by ctest under <label> (default: unit). A folder's sources are
# globbed so that units can be added without touching the build files.
function(qm_module target)
  cmake_parse_arguments(ARG "" "LABEL" "LIBS;TEST_LIBS" ${ARGN})
  if(NOT ARG_LABEL)
    set(ARG_LABEL unit)
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(tests)
    list(REMOVE_ITEM sources ${tests})
  endif()
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${ARG_LIBS})
  else()
    # A folder whose units are headers only (or not written yet).
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${ARG_LIBS})
  endif()
  if(QM_TESTS)
    foreach(test_source IN LISTS tests)
      get_filename_component(test_name ${test_source} NAME_WE)
      qm_test(${target}_${test_name} SOURCES ${test_source} LIBS ${target} ${ARG_TEST_LIBS} LABEL ${ARG_LABEL})
    endforeach()
  endif()
endfunction()

# qm_test(<name> SOURCES <files>... [LIBS <libs>...] [LABEL <label>] [OWN_MAIN])
# One GoogleTest program; its cases are listed by ctest when the tests run.
# OWN_MAIN: the sources bring their own main() (a Qt application, say).
function(qm_test name)
  cmake_parse_arguments(ARG "OWN_MAIN" "LABEL" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_LABEL)
    set(ARG_LABEL unit)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock)
  if(NOT ARG_OWN_MAIN)
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS ${ARG_LABEL} ENVIRONMENT "TZ=Asia/Hong_Kong;QT_QPA_PLATFORM=offscreen"
    DISCOVERY_TIMEOUT 60)
endfunction()
