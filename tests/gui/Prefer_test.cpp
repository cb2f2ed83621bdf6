/*
 * Drives the preferences dialog through its menu entry point with scripted answers, then checks
 * the option globals, the user's stored settings and the dialog's own controls. Each test goes
 * through ShowWith, which runs a callback on the live dialog and gathers the texts of message
 * boxes in boxes_. Rights, options and language are process globals that outlive both the dialog
 * and the test, so the fixture resets them around each test. The registry root and user are named
 * before the shared dialogs, the preferences and the accounts pages are installed into installed_.
 */
#include "shell/ui/Prefer.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "accounts/ui/Install.h"
#include "accounts/ui/Preferpages.h"
#include "base/registry/Regtestdir.h"
#include "core/Clock.h"
#include "core/Commondata.h"
#include "core/Langtext.h"
#include "core/Options.h"
#include "core/Regini.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "links/Replymsg.h"
#include "platform/gui/Dialogs.h"
#include "services/Shareddlgs.h"
#include "shell/ui/Shareddlghost.h"
#include "tests/support/Programstate.h"

namespace {

using namespace qm::gui;

class PreferDialogTest : public qm::testsupport::ProgramStateTest {
  protected:
    qm::Installation installed_;
    void SetUp() override
    {
        SetRegRoot("quelmont");
        SetRegUser("DEMO1@sim");
        UserRights.Clear();
        qm::testing::ResetOptions();
        InstallSharedDialogHost(installed_);
        InstallPreferences(installed_);
        InstallAccountsUi(installed_); // the pages of the margin watchdog and the market orders
    }
    void TearDown() override
    {
        UserRights.Clear();
        qm::testing::ResetOptions();
        // CaptionsFollowTheLanguage ends in Simplified Chinese; without this the next test would
        // inherit that language.
        SetLanguage(LANG_ENGLISH);
        SetRegUser("");
    }

    // Shows the dialog through the menu's entry point; `fill` works the
    // controls and presses its buttons.
    void ShowWith(std::function<void(TfrmPrefer&)> fill)
    {
        DialogAnswers answers;
        answers.modalForm = [&](Form& form) {
            // The cast is unchecked, so a test must not let another modal form open inside
            // ShowWith; it would arrive here as a TfrmPrefer.
            fill(static_cast<TfrmPrefer&>(form));
            // mrNone adds no result of its own. A test that wants OK or Cancel clicks that button
            // inside fill.
            return mrNone;
        };
        answers.messageBox = [this](const MessageBoxRequest& request) {
            // Texts pile up for the whole test and are not cleared between shows, so a comparison
            // with boxes_ covers every box so far.
            boxes_.push_back(request.text.toStdString());
            return mrOk;
        };
        ScopedDialogAnswers scope(answers);
        qm::wm::ShowPreferences();
    }

    qm::testing::TempSettingsDir settings_;
    std::vector<std::string> boxes_;
};

TEST_F(PreferDialogTest, OkWritesTheUsersKeyAndTheIdleTimeOutTakesEffect)
{
    ShowWith([](TfrmPrefer& dialog) {
        EXPECT_TRUE(dialog.rbDoubleClick->isChecked());
        EXPECT_EQ(dialog.txtIdleTimeMin->text(), QStringLiteral("30"));
        dialog.rbSingleClick->setChecked(true);
        dialog.chkCheckIdle->setChecked(true);
        dialog.txtIdleTimeMin->setText(QStringLiteral("7"));
        dialog.txtReloginIntv->setText(QStringLiteral("75"));
        dialog.txtMaxLongDepth->setText(QStringLiteral("80"));
        dialog.btnOK->click();
    });
    EXPECT_EQ(WindowOptions.ClickMethod, 1);
    EXPECT_EQ(WindowOptions.ReloginIntv, 75);

    // Wiping the globals first proves that the values come from the store; otherwise the checks
    // below would pass on what OK left in memory.
    qm::testing::ResetOptions();
    ReadUserOptions();
    EXPECT_EQ(WindowOptions.ClickMethod, 1);
    EXPECT_EQ(WindowOptions.IdleTimeMin, 7);
    EXPECT_EQ(LongPriceDepth.MaxDepth, 80);

    // The inactivity tracker reads the same options.
    InstallPreferences(installed_);
    qm::FakeClock clock;
    // The fake clock goes in before Start, so the start time and the later checks share one time
    // line.
    qm::ScopedClock scope(clock);
    IdleTime.Start();
    // The limit is the 7 minutes read back above, or 420 s. Six minutes give 360 s, still under
    // it; two more give 480 s, past it.
    clock.AdvanceSeconds(6 * 60);
    EXPECT_FALSE(IdleTime.IsIdleLimitReached());
    clock.AdvanceSeconds(2 * 60);
    EXPECT_TRUE(IdleTime.IsIdleLimitReached());
    IdleTime.Stop();
}

// The bound is tested from both sides: 1201 is refused and 1200 accepted. The relogin interval of
// 90 is valid in itself, yet must stay at 60 while another field is bad, so a refused OK may not
// store part of the input.
TEST_F(PreferDialogTest, ABadEditKeepsTheDialogOpenAndStoresNothing)
{
    ShowWith([this](TfrmPrefer& dialog) {
        dialog.txtReloginIntv->setText(QStringLiteral("90"));
        dialog.txtIdleTimeMin->setText(QStringLiteral("1201"));
        dialog.btnOK->click();
        // A failed ASSERT leaves just this callback, and the test goes on after ShowWith. The box
        // is answered during the click, so its text is already recorded here.
        ASSERT_EQ(boxes_, std::vector<std::string>{GetLangText(txt::InvalidIdleTimeInterval)});
        EXPECT_TRUE(dialog.IsModal());
        EXPECT_EQ(WindowOptions.ReloginIntv, 60);
        dialog.txtIdleTimeMin->setText(QStringLiteral("1200"));
        dialog.btnOK->click();
    });
    EXPECT_EQ(WindowOptions.ReloginIntv, 90);
    EXPECT_EQ(WindowOptions.IdleTimeMin, 1200);
}

TEST_F(PreferDialogTest, CancelKeepsTheOptionsAndTheNextShowReloadsThem)
{
    ShowWith([](TfrmPrefer& dialog) {
        dialog.txtReloginIntv->setText(QStringLiteral("5"));
        dialog.btnCancel->click();
    });
    EXPECT_EQ(WindowOptions.ReloginIntv, 60);
    ShowWith([](TfrmPrefer& dialog) {
        // The abandoned 5 must not show up again: the edit is filled from the options at each
        // show, not from what was last typed.
        EXPECT_EQ(dialog.txtReloginIntv->text(), QStringLiteral("60"));
        dialog.btnCancel->click();
    });
}

TEST_F(PreferDialogTest, SimulatedMarketOrdersNeedTheDisclaimersAgreement)
{
    SetRight(Right::ClientMarketOrder, true);
    SetRight(Right::QuickClose, true);
    struct Disclaimer final : TPreferDisclaimer {
        int Ask() override { return answer; }
        int answer = mrCancel;
    } disclaimer;
    // The token is declared after the object it installs, so it is destroyed first and the host
    // never points at a dead disclaimer.
    qm::SeamToken disclaimerToken = PreferDisclaimer.Install(disclaimer);
    // The refusal comes first because it leaves the option off, and the second pass then starts
    // from the same unticked box. After an agreement the option is on, and the same click would
    // untick it.
    for (int answer : {mrCancel, mrYes}) {
        SCOPED_TRACE(answer);
        disclaimer.answer = answer;
        ShowWith([answer](TfrmPrefer& dialog) {
            auto* page = static_cast<TMarketOrderPage*>(dialog.Page("SimulatedMarketOrder"));
            TPreferPage* watchdog = dialog.Page("MarginWatchdog");
            ASSERT_TRUE(page && watchdog);
            EXPECT_TRUE(dialog.PageControl1->isTabVisible(dialog.PageControl1->indexOf(page->Widget())));
            // The watchdog page exists in the dialog, but with just the two rights granted above
            // its tab stays hidden.
            EXPECT_FALSE(dialog.PageControl1->isTabVisible(dialog.PageControl1->indexOf(watchdog->Widget())));
            // Having the right is not enough: the quick close box stays disabled until the client
            // market order box is ticked.
            EXPECT_FALSE(page->chkQuickClose->isEnabled());
            page->chkClientMO->click();
            EXPECT_EQ(page->chkClientMO->isChecked(), answer == mrYes);
            EXPECT_EQ(page->chkQuickClose->isEnabled(), answer == mrYes);
            dialog.btnOK->click();
        });
        EXPECT_EQ(OrderKeys.EnableClientMarketOrder, answer == mrYes);
    }
}

TEST_F(PreferDialogTest, ButtonsOfWindowsNotBuiltAreHidden)
{
    ShowWith([](TfrmPrefer& dialog) {
        // isVisibleTo asks whether the button would show if the dialog did, so the answer does not
        // depend on the dialog being on screen.
        EXPECT_FALSE(dialog.btnMoreProdDev->isVisibleTo(&dialog));
        EXPECT_FALSE(dialog.btnHelp->isVisibleTo(&dialog));
        dialog.btnCancel->click();
    });
    struct Table final : TPreferPriceDeviationTable {
        void Open() override { ++opened; }
        int opened = 0;
    } table;
    struct Help final : TPreferWebHelp {
        void Open(const char* help) override { page = help; }
        // A std::string keeps its own copy of the text, so it can be compared after the dialog has
        // gone.
        std::string page;
    } help;
    qm::SeamToken tableToken = PreferPriceDeviationTable.Install(table);
    qm::SeamToken helpToken = PreferWebHelp.Install(help);
    ShowWith([](TfrmPrefer& dialog) {
        ASSERT_TRUE(dialog.btnMoreProdDev->isVisibleTo(&dialog));
        dialog.btnMoreProdDev->click();
        dialog.btnHelp->click();
        dialog.btnCancel->click();
    });
    EXPECT_EQ(table.opened, 1);
    EXPECT_EQ(help.page, "help=09010000");
}

// Records the sounds the dialog has played.
class SoundRecorder final : public TReplyMsgHost {
  public:
    explicit SoundRecorder(std::vector<TSoundIndex>& played) : played_(played) {}
    void PlaySound(TSoundIndex sound) override { played_.push_back(sound); }

  private:
    std::vector<TSoundIndex>& played_;
};

// A sound box switched on plays its own sound, so the user hears what they
// chose; switched off it plays nothing.
TEST_F(PreferDialogTest, ASoundBoxSwitchedOnPlaysItsSound)
{
    std::vector<TSoundIndex> played;
    installed_.Install<SoundRecorder>(ReplyMsgHost, played);
    struct Case {
        // A pointer to member lets the table name a box before a dialog exists; dialog.*c.box
        // finds it on the one being shown.
        QCheckBox* TfrmPrefer::*box;
        TSoundIndex sound;
    } const cases[] = {
        {&TfrmPrefer::chkOrderConfirmSound, sndConfirm},    {&TfrmPrefer::chkReqDoneSound, sndAccepted},
        {&TfrmPrefer::chkReqErrorSound, sndError},          {&TfrmPrefer::chkTradeSound, sndTrade},
        {&TfrmPrefer::chkNewApprovalSound, sndNewApproval},
    };
    ShowWith([&](TfrmPrefer& dialog) {
        for (const Case& c : cases) {
            QCheckBox* box = dialog.*c.box;
            // Starting from off and emptying the record makes the count exact: the first click
            // switches on and plays one sound, the second switches off and must add none.
            box->setChecked(false);
            played.clear();
            box->click();
            box->click();
            EXPECT_EQ(played, std::vector<TSoundIndex>{c.sound}) << box->objectName().toStdString();
        }
    });
}

TEST_F(PreferDialogTest, CaptionsFollowTheLanguage)
{
    for (int language : {LANG_ENGLISH, LANG_TRADITIONAL, LANG_SIMPLIFIED}) {
        // The language is set before the dialog is shown, and the expected texts are looked up by
        // the explicit language, not the current one.
        SetLanguage(language);
        ShowWith([language](TfrmPrefer& dialog) {
            EXPECT_EQ(dialog.Caption().toStdString(), FindLangText(language, txt::GeneralPreferenceTitle));
            auto* page = static_cast<TMarketOrderPage*>(dialog.Page("SimulatedMarketOrder"));
            ASSERT_NE(page, nullptr);
            EXPECT_EQ(page->chkQuickClose->text().toStdString(),
                      FindLangText(language, txt::EnableQuickClosePosition));
            EXPECT_EQ(dialog.PageControl1->tabText(0).toStdString(), FindLangText(language, txt::General));
            dialog.btnCancel->click();
        });
    }
}

} // namespace
