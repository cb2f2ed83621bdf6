// The relogin count-down dialog offscreen on the test clock.
#include "session/ui/Relogin.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include "core/Clock.h"
#include "core/Langtext.h"
#include "core/Options.h"
#include "core/Textids.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Vcltypes.h"

namespace {

// Holds the dialog on a fake clock, so that time passes only when a test advances it. The members
// depend on their order: scoped_ refers to clock_, and dialog_ is made last and destroyed first,
// while the fake clock is still installed.
class Relogin : public ::testing::Test {
  protected:
    void SetUp() override { WindowOptions.ReloginIntv = 3; }
    void TearDown() override { WindowOptions = {}; }

    // Runs the dialog with `act` standing in for the user and the timer.
    bool Ask(const std::function<int(TfrmRelogin&)>& act)
    {
        qm::gui::DialogAnswers answers;
        // The callback runs in place of waiting for a user, while AskRelogin is inside ShowModal.
        // It ignores the form it is given and hands dialog_ to the test, which already has the
        // concrete type.
        answers.modalForm = [&](qm::gui::Form&) { return act(dialog_); };
        qm::gui::ScopedDialogAnswers scoped(answers);
        return dialog_.AskRelogin();
    }
    std::string Label() const { return dialog_.lblMessage->text().toStdString(); }
    static std::string Expected(int seconds)
    {
        return std::string(GetLangText(txt::ReLoginCountdown)) + ": " + std::to_string(seconds);
    }

    qm::FakeClock clock_;
    qm::ScopedClock scoped_{clock_};
    TfrmRelogin dialog_;
};

TEST_F(Relogin, CountsDownEveryHalfSecondAndRelogsInWhenTimeRunsOut)
{
    std::vector<std::string> labels;
    const bool relogin = Ask([&](TfrmRelogin& form) {
        EXPECT_EQ(form.btnOK->text().toStdString(), GetLangText(txt::Yes));
        EXPECT_EQ(form.btnCancel->text().toStdString(), GetLangText(txt::No));
        EXPECT_EQ(form.tmrCount->Interval(), 500);
        labels.push_back(Label());
        // The limit of 10 ticks ends the loop even if the count never expires; with 3 seconds at
        // 500 ms, six ticks are enough.
        for (int tick = 0; tick < 10 && form.ModalResult() == 0; ++tick) {
            clock_.AdvanceMilliseconds(500);
            form.tmrCountTimer();
            labels.push_back(Label());
        }
        return form.ModalResult();
    });
    EXPECT_TRUE(relogin);
    // One label from the opening and one per tick: 3 at 0 s, 3 at 0.5 s, 2 at 1 s, and so on to 0
    // at 3 s. A started second still counts as a whole one.
    EXPECT_EQ(labels, (std::vector<std::string>{Expected(3), Expected(3), Expected(2), Expected(2),
                                                Expected(1), Expected(1), Expected(0)}));
}

TEST_F(Relogin, NoGivesUpTheReloginAndAFreshShowCountsFromTheStart)
{
    EXPECT_FALSE(Ask([&](TfrmRelogin& form) {
        // Uses up 2 of the 3 seconds, so the second run sees 3 only if the count really starts
        // afresh.
        clock_.AdvanceSeconds(2);
        form.tmrCountTimer();
        form.btnCancel->click();
        return 0;
    }));
    EXPECT_TRUE(Ask([&](TfrmRelogin& form) {
        EXPECT_EQ(Label(), Expected(3));
        form.btnOK->click();
        return 0;
    }));
}

} // namespace
