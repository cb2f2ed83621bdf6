/*
 * Checks the shared dialog functions against a recording host that stands in for the real dialogs.
 * The fixture resets the session and installs the host before each test. A test then sets rights,
 * the current account and its login status, calls a function such as SwitchAccount or DeleteOrder,
 * and compares the host's call log with the expected lines. That log keeps the order of calls, so
 * it shows which dialog was chosen, what it was given and what followed. Rights, account and
 * status are global state, which is why the fixture resets them on both sides of a test.
 */
#include "services/Shareddlgs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/Commondata.h"
#include "core/Options.h"
#include "core/Rights.h"
#include "links/Clientacc.h"
#include "links/Loginstate.h"
#include "session/Loginreq.h"
#include "session/Sessionreset.h"

namespace {

using namespace qm::wm;

// Records which dialog was asked for what.
class RecordingHost : public TSharedDialogHost {
  public:
    // Entries stay in call order, and whole vectors are compared, so one unexpected extra call
    // fails a test. The two yes/no questions and the preset text setter add no entry.
    std::vector<std::string> calls;
    // Zero lets AccessAccount go on to clear the current account; a test sets a negative value to
    // play a failed request.
    int32_t sendResult = 0;
    bool comboExists = true;
    bool confirm = true;
    std::string presetText = "<unset>";
    bool presetOn = false;

    int32_t MultiServerAskSwitch(const char* account, int32_t mode) override
    {
        calls.push_back("switch " + std::string(account) + " " + std::to_string(mode));
        // An unusual value, so that a test can tell the host's answer was passed back unchanged.
        return 7;
    }
    int32_t SendAccAccessReq(char* account, int32_t mode) override
    {
        calls.push_back("access " + std::string(account) + " " + std::to_string(mode));
        return sendResult;
    }
    void ClearCurrentAccount() override { calls.push_back("clear account"); }
    bool HasComboOrderChange() override { return comboExists; }
    void ComboOrderChangeShowForOrder(const TAccOrder&) override { calls.push_back("combo"); }
    void OrderChange2ShowForOrder(const TAccOrder&) override { calls.push_back("change2"); }
    int32_t OrderChange2DeleteOrder(const TAccOrder&) override
    {
        calls.push_back("delete2");
        // The two delete forms return different numbers, 2 here and 3 below, so the result alone
        // tells which form was used.
        return 2;
    }
    void OrderChange3ShowForOrder(const TAccOrder&) override { calls.push_back("change3"); }
    int32_t OrderChange3DeleteOrder(const TAccOrder&) override
    {
        // The text is logged at the moment of the delete because it is cleared afterwards; reading
        // presetText later would miss it.
        calls.push_back("delete3 with '" + presetText + "'");
        return 3;
    }
    void OrderChange3SetPresetText(bool on, const std::string& text) override
    {
        presetOn = on;
        presetText = text;
    }
    bool ConfirmTradeDelete(const TAccOrder&) override { return confirm; }
    void QueueManualTradeDelete(const TAccOrder&, int64_t tradeNumber) override
    {
        calls.push_back("queue 23 " + std::to_string(tradeNumber));
    }
    void NoteUserAction() override { calls.push_back("user action"); }
    int32_t CashBoxShow(int32_t kind, const char* currency) override
    {
        calls.push_back("cash " + std::to_string(kind) + " " + currency);
        return 0;
    }
    void OpenCashChangePage(const char* userId, const char* account, const char* currency, bool withdrawal,
                            bool unpresented) override
    {
        // The two flags become the last two characters: a withdrawal that is not unpresented ends
        // in "w-", and neither flag gives "--".
        calls.push_back(std::string("page ") + userId + " " + account + " " + currency + " " +
                        (withdrawal ? "w" : "-") + (unpresented ? "u" : "-"));
    }
    void LimitChangeShowModalFor(char kind) override { calls.push_back(std::string("limit ") + kind); }
    bool HasAccControl() override { return true; }
    void AccControlShowModal() override { calls.push_back("acc control"); }
};

class SharedDialogsTest : public ::testing::Test {
  protected:
    qm::SeamToken sharedDialogsToken_;
    void SetUp() override
    {
        qm::testing::ResetSession();
        sharedDialogsToken_ = SharedDialogs.Install(host_);
    }
    void TearDown() override
    {
        // host_ is declared after the token and so is destroyed before it. Releasing here ends the
        // installation while the host still exists.
        sharedDialogsToken_.Release();
        qm::testing::ResetSession();
    }
    static void Rights(std::initializer_list<Right> rights)
    {
        // Clearing first makes the list the complete set of rights, so Rights({}) takes away
        // whatever an earlier step granted.
        UserRights.Clear();
        for (Right right : rights)
            SetRight(right, true);
    }
    static void CurrentAccount(const char* account)
    {
        // The field is zeroed first so that a shorter account leaves no tail of the previous one;
        // at most 16 characters are copied.
        std::memset(ClientAcc.AccNo, 0, sizeof ClientAcc.AccNo);
        std::memcpy(ClientAcc.AccNo, account, strnlen(account, 16));
    }
    static TAccOrder Order(char condType)
    {
        TAccOrder order{};
        order.CondType = condType;
        return order;
    }
    RecordingHost host_;
};

TEST_F(SharedDialogsTest, SwitchAccountComparesSixteenCharactersAndRoutesBySystemRight)
{
    CurrentAccount("ACC0000000000001");
    // The current account already fills 16 characters, so the extra text lies beyond the
    // comparison. The accounts count as equal and no dialog is asked.
    EXPECT_EQ(SwitchAccount("ACC0000000000001-and-more", 0), 0);
    EXPECT_TRUE(host_.calls.empty());

    EXPECT_EQ(SwitchAccount("acc2", 1), 0);
    // The clear comes after the request, since it depends on the request's result.
    EXPECT_EQ(host_.calls, (std::vector<std::string>{"access acc2 1", "clear account"}));

    // Another trading system may hold the account: the switch decides, never a direct access.
    host_.calls.clear();
    Rights({Right::MultiServerSwitch});
    EXPECT_EQ(SwitchAccount("ACC3", 0), 7);
    EXPECT_EQ(host_.calls, (std::vector<std::string>{"switch ACC3 0"}));
}

TEST_F(SharedDialogsTest, FailedAccessKeepsTheCurrentAccount)
{
    CurrentAccount("ACC1");
    host_.sendResult = -5;
    EXPECT_EQ(AccessAccount("ACC2", 0), -5);
    // The missing "clear account" entry is the point: with -5 from the host, the result is handed
    // back and the account is left alone.
    EXPECT_EQ(host_.calls, (std::vector<std::string>{"access ACC2 0"}));
}

TEST_F(SharedDialogsTest, ChangeFormFollowsTheRights)
{
    struct Case {
        std::vector<Right> rights;
        char condType;
        std::string dialog;
    } cases[] = {
        {{}, kCondNone, "change3"},                          // none of the nine bits: the full form
        {{Right::OldStyleOrderEntry}, kCondNone, "change2"}, // the simple form's bit alone
        {{Right::OldStyleOrderEntry, Right::EnhancedStop}, kCondNone, "change3"}, // a full-form right wins
        {{Right::OldStyleOrderEntry, Right::ClientMarketOrder}, kCondStop, "change3"},
        {{Right::OldStyleOrderEntry}, kCondOpenClose, "combo"}, // combo orders go to their own dialog
        {{Right::OldStyleOrderEntry}, kCondTriggerFollowUp, "combo"},
        {{}, kCondOpenClose, "combo"},
    };
    for (const Case& c : cases) {
        // The helper takes an initializer list and the case holds a vector, so the rights are
        // emptied here and then set one by one.
        Rights({});
        for (Right right : c.rights)
            SetRight(right, true);
        host_.calls.clear();
        EXPECT_EQ(ChangeOrder(Order(c.condType)), 0);
        EXPECT_EQ(host_.calls, (std::vector<std::string>{c.dialog}))
            << c.dialog << " cond " << int(c.condType);
    }
}

TEST_F(SharedDialogsTest, ComboOrderWithoutItsDialogOpensNothing)
{
    // The order does not fall back to the simple form, although the right for that form is held.
    host_.comboExists = false;
    Rights({Right::OldStyleOrderEntry});
    ChangeOrder(Order(kCondOpenClose));
    EXPECT_TRUE(host_.calls.empty());
}

TEST_F(SharedDialogsTest, DeleteOrderUsesTheSameFormAsChange)
{
    Rights({Right::OldStyleOrderEntry});
    EXPECT_EQ(DeleteOrder(Order(kCondNone)), 2);
    Rights({});
    EXPECT_EQ(DeleteOrder(Order(kCondNone)), 3);
}

TEST_F(SharedDialogsTest, PresetTextIsClearedAfterDeleteButKeptForChange)
{
    DeleteOrderWithText(Order(kCondNone), "a reason longer than sixteen");
    // Sixteen characters of the text survive, and the last of them is the space after "longer".
    EXPECT_EQ(host_.calls.back(), "delete3 with 'a reason longer '");
    EXPECT_FALSE(host_.presetOn);
    EXPECT_EQ(host_.presetText, "");

    // The change form is still open when the call returns, so its text has to remain set, unlike
    // after the delete above.
    ChangeOrderWithText(Order(kCondNone), "note", 5);
    EXPECT_TRUE(host_.presetOn);
    EXPECT_EQ(host_.presetText, "note");
}

TEST_F(SharedDialogsTest, ManualTradeDeleteIsSentOnlyWhenConfirmed)
{
    host_.confirm = false;
    DeleteManualTrade(Order(kCondNone), 42);
    EXPECT_TRUE(host_.calls.empty());
    host_.confirm = true;
    DeleteManualTrade(Order(kCondNone), 42);
    // The user action is noted after the delete is queued, and a refused confirmation leaves out
    // both.
    EXPECT_EQ(host_.calls, (std::vector<std::string>{"queue 23 42", "user action"}));
}

// Each case runs one dialog function with its own rights and account. The web cash right wins over
// the administrator right, and without either right the cash box goes to the web page, provided an
// account is set.
TEST_F(SharedDialogsTest, CashDialogsOrTheWebCashPage)
{
    struct Case {
        std::vector<Right> rights;
        const char* account;
        int32_t (*show)(const char*);
        std::vector<std::string> calls;
    } cases[] = {
        {{Right::Administrator}, "ACC1", ShowCashBox, {"cash 1 HKD"}},
        {{Right::Administrator}, "ACC1", ShowCashWithdrawal, {"cash 4 HKD"}},
        {{}, "ACC1", ShowUnpresentedCash, {"cash 2 HKD"}}, // needs no cash right
        {{}, "ACC1", ShowCashBox, {"page U1 ACC1 HKD --"}},
        {{Right::Administrator, Right::WebCashChange}, "ACC1", ShowCashWithdrawal, {"page U1 ACC1 HKD w-"}},
        {{Right::WebCashChange}, "ACC1", ShowUnpresentedCash, {"page U1 ACC1 HKD -u"}},
        {{}, "", ShowCashBox, {}}, // no right, no account: nothing
    };
    std::strcpy(LoginSession.userId, "U1");
    for (const Case& c : cases) {
        Rights({});
        for (Right right : c.rights)
            SetRight(right, true);
        CurrentAccount(c.account);
        AccLoginStatus = AccStatus::Accessed;
        host_.calls.clear();
        c.show("HKD");
        EXPECT_EQ(host_.calls, c.calls);
    }
}

TEST_F(SharedDialogsTest, AccountDialogsNeedAClientAccountAccessed)
{
    Rights({Right::Administrator});
    CurrentAccount("ACC1");
    const auto showAll = [] {
        ShowCashBox("HKD");
        ShowCreditLimitChange();
        ShowMaxLoanLimitChange();
        ShowAccControl();
    };
    // Neither a request still under way nor a failed one counts as accessed, so all four functions
    // stay silent.
    for (AccStatus status : {AccStatus::Requested, AccStatus::Error}) {
        AccLoginStatus = status;
        showAll();
    }
    AccLoginStatus = AccStatus::Accessed;
    // Access as an AE blocks the dialogs even though the status is Accessed.
    AccessedAsAE = true;
    showAll();
    EXPECT_TRUE(host_.calls.empty());

    AccessedAsAE = false;
    showAll();
    EXPECT_EQ(host_.calls, (std::vector<std::string>{"cash 1 HKD", "limit C", "limit L", "acc control"}));
}

TEST_F(SharedDialogsTest, DialogsThatDoNotExistAreAskedNothing)
{
    // With the host gone, functions that return a result answer -1 and the others simply return.
    // The current account must survive the failed access. TearDown releases the token a second
    // time, which Release has to accept.
    sharedDialogsToken_.Release();
    CurrentAccount("ACC1");
    AccLoginStatus = AccStatus::Accessed;
    char product[16] = "HSIZ6";
    EXPECT_EQ(InputProductId(product, nullptr), -1);
    EXPECT_EQ(AccessAccount("ACC2", 0), -1);
    EXPECT_STREQ(ClientAcc.AccNo, "ACC1");
    ShowAccControl();
    ShowOrderHistory(12, true);
}

} // namespace
