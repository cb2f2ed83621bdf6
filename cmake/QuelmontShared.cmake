# Targets built once and shared by every folder: the precompiled headers and
# the main() of the window tests.
#
# A precompiled header is only taken by a unit compiled with the same flags,
# so every user compiles as position-independent code like these libraries
# (see qm_test and qm_gui_pch in QuelmontModule.cmake).
set(qm_pch_stub ${CMAKE_BINARY_DIR}/pch/Pchstub.cpp)
file(CONFIGURE OUTPUT ${qm_pch_stub} CONTENT "// Compiles the precompiled header of its target.\n")

if(QM_TESTS)
  add_library(qm_pch_test STATIC ${qm_pch_stub})
  target_link_libraries(qm_pch_test PRIVATE GTest::gtest GTest::gmock)
  target_precompile_headers(qm_pch_test PRIVATE
    <gtest/gtest.h> <gmock/gmock.h>
    <cstdint> <cstdlib> <cstring> <filesystem> <fstream> <functional> <memory> <sstream>
    <string> <vector>)
endif()

if(QM_GUI)
  add_library(qm_pch_gui STATIC ${qm_pch_stub})
  target_link_libraries(qm_pch_gui PRIVATE Qt6::Widgets)
  target_precompile_headers(qm_pch_gui PRIVATE
    <QtCore/QAbstractItemModel> <QtCore/QCoreApplication> <QtCore/QEventLoop> <QtCore/QPointer>
    <QtCore/QString> <QtCore/QTimer> <QtGui/QKeyEvent> <QtGui/QScreen>
    <QtWidgets/QApplication> <QtWidgets/QCheckBox> <QtWidgets/QLabel> <QtWidgets/QLineEdit>
    <QtWidgets/QMdiArea> <QtWidgets/QMdiSubWindow> <QtWidgets/QMenu> <QtWidgets/QPushButton>
    <QtWidgets/QTableView> <QtWidgets/QToolButton> <QtWidgets/QVBoxLayout> <QtWidgets/QWidget>
    <cstring> <functional> <memory> <string> <vector>)
  if(QM_TESTS)
    # One QApplication for the window tests of every program.
    add_library(qm_guitest_main STATIC ${CMAKE_SOURCE_DIR}/tests/gui/GuiMain.cpp)
    target_link_libraries(qm_guitest_main PUBLIC Qt6::Widgets GTest::gtest)
    qm_gui_pch(qm_guitest_main)
  endif()
endif()
