/*
 * Tests the desktop clock and the lock cover as windows of an MDI area, with time taken from a
 * fake clock that moves only when a test advances it. The tests call the timer handler by hand and
 * read the label, so no real waiting is involved. Desktop settings are written and read back
 * through a registry file, and closing is followed by sending the deferred deletes. The area must
 * be registered before the clock is built and the clock deleted before the area is withdrawn.
 */
#include "shell/ui/Clockwin.h"

#include "base/registry/Reginifile.h"
#include "core/Clock.h"
#include "platform/gui/Registry.h"
#include "shell/ui/Smalldlgs.h"
#include "tests/support/Programstate.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QScreen>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

using namespace qm::gui;

// A clock in an MDI area, a fake clock at 2026-01-01 08:00:00 in Hong Kong
// and a settings folder of its own.
class ClockTest : public qm::testsupport::ProgramStateTest {
  protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/qm-clock-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        // Set before any window or settings file is created; the last argument replaces a value
        // already in the environment.
        setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
        area_.resize(1000, 700);
        area_.show();
        SetMdiArea(&area_);
        clock_ = new TfrmClock;
    }
    void TearDown() override
    {
        // Null after the closing test, where this does nothing.
        delete clock_;
        SetMdiArea(nullptr);
        // The query is static, so without this reset it would stay in force for later tests.
        TfrmClock::SetSingleWindowModeQuery({});
        ASSERT_EQ(system(("rm -rf " + dir_).c_str()), 0);
    }

    qm::FakeClock fake_{1767225600};
    // Declared after fake_, so it is destroyed first and the fake clock outlives its use as the
    // source.
    qm::ScopedClock scoped_{fake_};
    std::string dir_;
    QMdiArea area_;
    TfrmClock* clock_ = nullptr;
};

TEST_F(ClockTest, LabelChangesOncePerSecond)
{
    clock_->tmrClockTimer();
    EXPECT_EQ(clock_->lblClock->text(), QStringLiteral("08:00:00"));
    // A marker text: it survives only if the handler leaves the label alone within the same
    // second.
    clock_->lblClock->setText(QStringLiteral("unchanged"));
    // Nine steps of 100 ms make 900 ms, still 08:00:00; the tenth, below, completes the second.
    for (int tick = 0; tick < 9; ++tick) {
        fake_.AdvanceMilliseconds(100);
        clock_->tmrClockTimer();
    }
    EXPECT_EQ(clock_->lblClock->text(), QStringLiteral("unchanged"));
    fake_.AdvanceMilliseconds(100);
    clock_->tmrClockTimer();
    EXPECT_EQ(clock_->lblClock->text(), QStringLiteral("08:00:01"));
}

TEST_F(ClockTest, CaptionTimerAndFontFollowTheWindow)
{
    EXPECT_EQ(clock_->Caption(), QStringLiteral("Computer Clock"));
    EXPECT_TRUE(IsExactly<TfrmClock>(clock_));
    EXPECT_EQ(clock_->tmrClock->Interval(), 100);
    EXPECT_TRUE(clock_->tmrClock->Enabled());
    clock_->Show();
    clock_->SetClientSize(300, 60);
    const int cell = QFontMetrics(clock_->lblClock->font()).height();
    // With a client height of 60, the font's line must be 51 to 55 pixels high.
    EXPECT_LE(cell, 55);
    EXPECT_GE(cell, 51);
}

// The whole time shows, first and last digits included, at the clock's own
// size and after the user makes it wide, narrow or tall.
TEST_F(ClockTest, TheWholeTimeFitsTheWindow)
{
    fake_.SetSeconds(1767225600 + 8 * 3600 + 17 * 60 + 24); // 16:17:24 in Hong Kong
    clock_->Show();
    // The first, default size is invalid, so the loop skips the resize and tests the clock's own
    // size.
    const QSize sizes[] = {QSize(), QSize(400, 60), QSize(120, 70), QSize(90, 200), QSize(159, 300)};
    for (const QSize& size : sizes) {
        if (size.isValid())
            clock_->SetClientSize(size.width(), size.height());
        clock_->tmrClockTimer();
        QLabel* label = clock_->lblClock;
        ASSERT_EQ(label->text(), QStringLiteral("16:17:24"));
        EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(label->text()), label->contentsRect().width())
            << size.width() << "x" << size.height();
        EXPECT_LE(label->width(), clock_->ClientWidth());
    }
}

TEST_F(ClockTest, DesktopRoundTripAndSingleWindowPlacement)
{
    clock_->Show();
    clock_->SetBounds(30, 40, 220, 90);
    TRegIniFile file("DesktopTest");
    clock_->SaveDesktop(file, "CLOCK");
    // The whole list is compared, so an extra, missing or reordered name fails.
    EXPECT_EQ(file.ReadSection("CLOCK"),
              (std::vector<std::string>{"WindowState", "Left", "Top", "Width", "Height"}));

    auto* restored = new TfrmClock;
    restored->Show();
    restored->LoadDesktop(file, "CLOCK");
    EXPECT_EQ(restored->Left(), 30);
    EXPECT_EQ(restored->Top(), 40);
    EXPECT_EQ(restored->Width(), 220);
    EXPECT_EQ(restored->Height(), 90);

    TfrmClock::SetSingleWindowModeQuery([] { return true; });
    // The saved 30, 40 is now ignored and the place is counted from the desktop's size: on 1920 by
    // 1080 it would be 1570, 900.
    restored->LoadDesktop(file, "CLOCK");
    const QRect desktop = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(restored->Left(), desktop.width() - 350);
    EXPECT_EQ(restored->Top(), desktop.height() - 180);
    delete restored;
}

TEST_F(ClockTest, ClosingFreesTheClockAndTheLockCoverListsItself)
{
    clock_->Show();
    QPointer<TfrmClock> watched = clock_;
    ASSERT_TRUE(clock_->Close());
    // Closing only queues the deletion and no event loop runs here, so the queued deletes are sent
    // by hand; the QPointer then turns null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watched.isNull());
    // Keeps TearDown from deleting the clock a second time.
    clock_ = nullptr;

    auto* cover = new TfrmLockDesktop;
    EXPECT_TRUE(cover->Visible());
    EXPECT_EQ(FindMdiChild<TfrmLockDesktop>(), cover);
    ASSERT_TRUE(cover->Close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(FindMdiChild<TfrmLockDesktop>(), nullptr);
}

} // namespace
