// One QApplication for all window tests of a program; offscreen by default
// so that the tests also run without a display.
#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The embedded browser shares its GL contexts; this must precede the application.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quelmont"));
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
