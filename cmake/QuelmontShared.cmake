# Targets built once and shared by every folder: the precompiled headers and
# the main() of the window tests.
#
# A precompiled header is only taken by a unit compiled with the same flags,
# so every user compiles as position-independent code like these libraries
# (see qm_test and qm_gui_pch in QuelmontModule.cmake).
#
# Test programs compile without optimisation and with line tables only in the
# Debug trees (QM_TEST_OPT): their own code is set-up and expectations that run
# once, and compiling it at the tree's -O1 with full debug information and the
# sanitizers' instrumentation cost about half of the whole build. A failure or
# a sanitizer's report still names its file and line. Window code (the window
# folders' libraries) compiles the same way: it runs once per event a user
# makes, while optimising it under the sanitizers took two thirds of a window
# unit's compile time, the largest share of the build. The logic libraries keep
# the tree's flags: the fuzz targets and the integration tests run through
# them. The precompiled headers are built the same way, since a header is only
# taken at the flags it was built with; so the windows and their tests share
# one Qt header.
set(QM_TEST_OPT "$<$<CONFIG:Debug>:-O0;-g1>")
set(qm_pch_stub ${CMAKE_BINARY_DIR}/pch/Pchstub.cpp)
file(CONFIGURE OUTPUT ${qm_pch_stub} CONTENT "// Compiles the precompiled header of its target.\n")

# The standard headers most logic units include, at the logic libraries' own
# flags (the fuzzer's coverage included): reading them took a quarter of a
# logic unity batch's time. Clang only: with them precompiled GCC 12 inlines
# std::string's code differently and its optimiser then reports out-of-bounds
# copies inside it where none can happen (GCC bugs 105329, 105651), which the
# GCC trees' warnings-as-errors would fail on.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  add_library(qm_pch_logic STATIC ${qm_pch_stub})
  if(QM_FUZZ)
    target_compile_options(qm_pch_logic PRIVATE -fsanitize=fuzzer-no-link)
  endif()
  target_precompile_headers(qm_pch_logic PRIVATE
    <algorithm> <array> <cmath> <cstdint> <cstdio> <cstdlib> <cstring> <ctime> <functional> <map>
    <memory> <optional> <string> <string_view> <vector>)
endif()

if(QM_TESTS)
  add_library(qm_pch_test STATIC ${qm_pch_stub})
  target_link_libraries(qm_pch_test PRIVATE GTest::gtest GTest::gmock)
  target_compile_options(qm_pch_test PRIVATE ${QM_TEST_OPT})
  target_precompile_headers(qm_pch_test PRIVATE
    <gtest/gtest.h> <gmock/gmock.h>
    <cstdint> <cstdlib> <cstring> <filesystem> <fstream> <functional> <memory> <sstream>
    <string> <vector>)
endif()

if(QM_GUI)
  set(qm_gui_headers
    <QtCore/QAbstractItemModel> <QtCore/QCoreApplication> <QtCore/QEventLoop> <QtCore/QPointer>
    <QtCore/QString> <QtCore/QTimer> <QtGui/QKeyEvent> <QtGui/QScreen>
    <QtWidgets/QApplication> <QtWidgets/QCheckBox> <QtWidgets/QLabel> <QtWidgets/QLineEdit>
    <QtWidgets/QMdiArea> <QtWidgets/QMdiSubWindow> <QtWidgets/QMenu> <QtWidgets/QPushButton>
    <QtWidgets/QTableView> <QtWidgets/QToolButton> <QtWidgets/QVBoxLayout> <QtWidgets/QWidget>
    <cstring> <functional> <memory> <string> <vector>)
  add_library(qm_pch_gui STATIC ${qm_pch_stub})
  target_link_libraries(qm_pch_gui PRIVATE Qt6::Widgets)
  target_compile_options(qm_pch_gui PRIVATE ${QM_TEST_OPT})
  target_precompile_headers(qm_pch_gui PRIVATE ${qm_gui_headers})
  if(QM_TESTS)
    # One QApplication for the window tests of every program.
    add_library(qm_guitest_main STATIC ${CMAKE_SOURCE_DIR}/tests/gui/GuiMain.cpp)
    target_link_libraries(qm_guitest_main PUBLIC Qt6::Widgets GTest::gtest)
    target_compile_options(qm_guitest_main PRIVATE -fPIC ${QM_TEST_OPT})
    target_precompile_headers(qm_guitest_main REUSE_FROM qm_pch_gui)
  endif()
endif()
