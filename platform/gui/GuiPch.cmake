# qm_gui_pch(<target>): the precompiled header of the Qt-heavy targets.
# Windows pull in the same handful of Qt headers everywhere; compiling them
# once per target keeps the 2-core CI build short. Include this file from
# any CMakeLists.txt whose targets build windows or window tests.
function(qm_gui_pch target)
  target_precompile_headers(${target} PRIVATE
    <QtWidgets/QWidget> <QtWidgets/QLabel> <QtWidgets/QPushButton> <QtWidgets/QTableView>
    <QtWidgets/QMdiArea> <QtCore/QAbstractItemModel> <QtCore/QString> <QtCore/QTimer>
    <functional> <string> <vector>)
endfunction()
