// One QApplication for all window tests of a program; offscreen by default
// so that the tests also run without a display.
#include <QApplication>
#include <QPointer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

// A one-of-a-kind dialog asked for while no main window stands is kept among
// the application's windows, and nothing else frees it: those a test leaves
// go before the application does, with the windows they own.
static void DeleteWindowsWithoutOwner()
{
    std::vector<QPointer<QWidget>> windows;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->parentWidget())
            windows.emplace_back(window);
    }
    for (const QPointer<QWidget>& window : windows)
        delete window.data();
}

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The embedded browser shares its GL contexts; this must precede the application.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quelmont"));
    testing::InitGoogleTest(&argc, argv);
    const int failed = RUN_ALL_TESTS();
    DeleteWindowsWithoutOwner();
    return failed;
}
