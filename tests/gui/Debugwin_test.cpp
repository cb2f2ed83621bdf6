/*
 * Checks how debug lines travel from DebugPrint to the debug window's text box. Printed lines wait
 * as posted events, so the tests print, deliver the events and then read the text. Lines count
 * only while the window is shown, and the line limit is tested through AddLine directly, without
 * the event step.
 */
#include "core/ui/Debugwin.h"

#include "core/Commonio.h"
#include "core/Debuglines.h"

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QTextBlock>

#include <gtest/gtest.h>

#include <thread>

namespace {

int LineCount(const TfrmDebug& window)
{
    return window.mmoText->document()->blockCount();
}

QString LastLine(const TfrmDebug& window)
{
    return window.mmoText->document()->lastBlock().text();
}

void DebugwinDeliver()
{
    QCoreApplication::sendPostedEvents();
}

TEST(DebugWindowTest, LinesArriveOnlyWhileTheWindowIsShown)
{
    TfrmDebug window;
    // Delivered before the window is shown, so an empty box afterwards means the line was dropped
    // and not merely late.
    DebugPrint("before %d", 1);
    DebugwinDeliver();
    window.ShowDebug();
    EXPECT_TRUE(window.mmoText->toPlainText().isEmpty());
    DebugPrint("price link up %d", 2);
    std::thread worker([] { DebugPrint("from a worker"); });
    // Joining before the delivery fixes the order of the two lines.
    worker.join();
    DebugwinDeliver();
    EXPECT_EQ(window.mmoText->toPlainText(), QStringLiteral("price link up 2\nfrom a worker"));

    window.Close();
    DebugPrint("while hidden");
    DebugwinDeliver();
    window.ShowDebug(); // opened again: starts empty
    EXPECT_TRUE(window.mmoText->toPlainText().isEmpty());
}

TEST(DebugWindowTest, KeepsTheLast10000Lines)
{
    TfrmDebug window;
    window.ShowDebug();
    for (int i = 1; i <= 10001; ++i)
        window.AddLine("line " + std::to_string(i));
    EXPECT_EQ(LineCount(window), 10000);
    EXPECT_EQ(window.mmoText->document()->firstBlock().text(), QStringLiteral("line 2"));
    EXPECT_EQ(LastLine(window), QStringLiteral("line 10001"));
}

TEST(DebugWindowTest, LineOnItsWayWhenTheWindowIsGoneIsDropped)
{
    auto* window = new TfrmDebug;
    window->ShowDebug();
    DebugPrint("in flight");
    delete window;
    DebugLines().ShowDebug(); // the logic side keeps going without a window
    DebugPrint("no window");
    DebugwinDeliver(); // a line that reached the deleted window would be a use after free (ASan)
    DebugLines().HideDebug();
}

TEST(DebugWindowTest, ShowingAVisibleWindowKeepsItsLines)
{
    TfrmDebug window;
    window.ShowDebug();
    window.AddLine("kept");
    // A second show without a Close between must not empty the box.
    window.ShowDebug();
    EXPECT_EQ(LastLine(window), QStringLiteral("kept"));
}

} // namespace
