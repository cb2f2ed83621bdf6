// The Auto Liquidation window: a rule typed into the rule editor is saved in
// the user's settings, and the cut-margin process, with its lists loaded
// again from there, cuts by that rule and logs into the window.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimeEdit>

#include <cstring>
#include <filesystem>
#include <string>

#include "accounts/ui/Autoliqbox.h"
#include "accounts/ui/Install.h"
#include "core/Regini.h"
#include "dealer/Cutmargin.h"
#include "dealer/Cutrules.h"
#include "platform/gui/Dialogs.h"
#include "shell/ui/Windowfactory.h"
#include "tests/support/Programstate.h"

namespace {

// Takes a cut rule from the rule editor through the saved settings to a line in the window's log,
// using a settings folder of its own. Typing builds the scripted answers that fill the editor when
// AddRule shows it; the rule is then read back from the grid, from CutMargin().rules and from a
// reload of the lists. CutMargin() is shared by the window and the process functions, so SetUp
// resets it before the window opens and TearDown clears its started flag before the window goes.
// CutMarginCheck is fed accounts directly, and what it writes is read from mmoLog.
class AutoLiquidationWindow : public qm::testsupport::ProgramStateTest {
  protected:
    qm::Installation installed_;
    void SetUp() override
    {
        folder_ = std::filesystem::temp_directory_path() / ("qm-autoliq-" + std::to_string(::getpid()));
        // Process ids are reused, so a folder left by an earlier run could otherwise bring its
        // saved rules into this one.
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        // Set before the registry root, the user and AccMgnInit, so that settings opened from
        // there on fall in the temporary folder.
        setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
        SetRegRoot("quelmont");
        SetRegUser("DEALER1");
        ASSERT_EQ(AccMgnInit(), 0);
        CutMargin().started = false;
        CutMargin().mode = 0;
        CutMargin().toLevel = 0;
        InstallAccountsUi(installed_);
        window_ = new TfrmCutMargin;
        window_->Open();
        qm::wm::SetLatestWindow(window_); // the process's log lines reach it
    }
    void TearDown() override
    {
        CutMargin().started = false;
        delete window_;
        (void)AccMgnFree();
        SetRegUser("");
        std::filesystem::remove_all(folder_);
    }
    // Answers the rule editor as a user who types the values and presses OK
    // (and closes the dialog when the input is refused).
    qm::gui::DialogAnswers Typing(const char* marginClass, const char* product, const char* level,
                                  const char* margin)
    {
        qm::gui::DialogAnswers answers;
        // The lambda copies the four pointers, not their text, so the arguments must outlive the
        // returned answers; string literals do.
        answers.modalForm = [=](qm::gui::Form& form) {
            auto& editor = static_cast<TfrmEditCutRule&>(form);
            editor.cboMarginClass->setEditText(QString::fromUtf8(marginClass));
            editor.cboInstCode->setEditText(QString::fromUtf8(product));
            editor.dtpPeriodFrom->setTime(QTime(0, 0));
            editor.dtpPeriodTo->setTime(QTime(0, 0)); // all day
            editor.txtCutMarginLevel->setText(QString::fromUtf8(level));
            editor.txtMarginValue->setText(QString::fromUtf8(margin));
            editor.Confirm();
            // Confirm leaves a result other than mrOk when it refuses the input. Returning
            // mrCancel then ends the modal showing, so AddRule comes back with no rule added.
            return editor.ModalResult() == qm::gui::mrOk ? qm::gui::mrOk : qm::gui::mrCancel;
        };
        return answers;
    }
    // Row 0 holds the column titles, so the first rule is in row 1.
    std::string Cell(int col, int row) { return window_->tblRule->Cell(col, row).toStdString(); }

    std::filesystem::path folder_;
    TfrmCutMargin* window_ = nullptr;
};

} // namespace

TEST_F(AutoLiquidationWindow, SavedRuleIsWhatTheProcessCutsBy)
{
    {
        // The block ends these answers before the next set is installed for the second try.
        qm::gui::ScopedDialogAnswers typed(Typing("GOLD", "HSI", "50", "0"));
        window_->AddRule();
    }
    EXPECT_EQ(CutMargin().rules->Count(), 0) << "a margin of 0 per lot is refused";
    {
        qm::gui::ScopedDialogAnswers typed(Typing("GOLD", "HSI", "50", "20000"));
        window_->AddRule();
    }
    ASSERT_EQ(CutMargin().rules->Count(), 1);
    EXPECT_EQ(Cell(0, 1), "GOLD");
    EXPECT_EQ(Cell(4, 1), "50%");
    EXPECT_EQ(Cell(5, 1), "20000.00");

    // The process's lists are loaded again from the settings alone.
    (void)CutMargin().rules->ClearList();
    ASSERT_EQ(CutMarginLoadAll(), 0);
    ASSERT_EQ(CutMargin().rules->Count(), 1);
    EXPECT_EQ(std::string(CutMargin().rules->At(0)->InstCode), "HSI");
    // The typed 50 is kept as the fraction 0.5, the scale that an account's MarginLevel uses,
    // although the grid shows it as 50%.
    EXPECT_DOUBLE_EQ(CutMargin().rules->At(0)->CutLevel, 0.5);
    EXPECT_DOUBLE_EQ(CutMargin().rules->At(0)->MarginValue, 20000);

    window_->Start();
    EXPECT_FALSE(window_->btnAddRule->isEnabled()) << "rules stay as they are while the process runs";
    TAccMgnData account{};
    // Copies four characters without a terminator; the zeroed struct supplies it. ACC2 can later
    // overwrite ACC1 in place because both have the same length.
    std::memcpy(account.AccNo, "ACC1", 4);
    std::memcpy(account.MarginClass, "GOLD", 4);
    // 0.4 is under the rule's 0.5, so this account is logged at 40.0%; the 0.6 given next is over
    // it and must leave no line.
    account.MarginLevel = 0.4;
    CutMarginCheck(account);
    account.MarginLevel = 0.6;
    std::memcpy(account.AccNo, "ACC2", 4);
    CutMarginCheck(account);
    const std::string log = window_->mmoLog->toPlainText().toStdString();
    EXPECT_NE(log.find("Cut Margin Started."), std::string::npos);
    EXPECT_NE(log.find("ACC1: Cut margin required - Level 40.0%, Product HSI"), std::string::npos) << log;
    EXPECT_EQ(log.find("ACC2"), std::string::npos) << "above the rule's level";

    qm::gui::DialogAnswers no;
    QString asked;
    no.messageBox = [&asked](const qm::gui::MessageBoxRequest& request) {
        asked = request.text;
        return int(qm::gui::mrNo);
    };
    {
        qm::gui::ScopedDialogAnswers answers(no);
        EXPECT_FALSE(window_->Close());
    }
    EXPECT_TRUE(CutMargin().started) << "No keeps the process running";
    EXPECT_EQ(asked.toStdString(),
              "Warning: close this window will cause the cut margin control stopped! are you "
              "really want to continue?");
    // Once the process is stopped, Close has to succeed with no scripted answer in place.
    window_->Stop();
    EXPECT_TRUE(window_->Close());
}
