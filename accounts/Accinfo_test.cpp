/*
 * Checks the caption, account box, logo pane, rights, stepper, password and file name functions
 * with fixed inputs and expected texts. Tests of pure functions use plain TEST. Those that touch
 * program-wide state, such as the mapping, the mask, rights and options, use fixtures derived from
 * ProgramStateTest, and two of these put that state back in TearDown. Several tests run a table of
 * cases and print the failing input with the message.
 */
#include "accounts/Accinfo.h"

#include "core/Acmapping.h"
#include "core/Codemask.h"
#include "core/Commondata.h"
#include "core/Options.h"
#include "core/Rights.h"
#include "tests/support/Programstate.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

// Covers the four caption forms, one for each branch of AccInfoCaption.
TEST(AccInfoCaption, NamesTheAccountItsAeViewASwitchOrNoLogin)
{
    TAccCaptionParts client;
    client.title = "Account Info";
    client.account = "ACC001";
    client.name = "NAME";
    client.ae = "AE01";
    EXPECT_EQ(AccInfoCaption(client), "Account Info - [ACC001<NAME>] AE:AE01");

    // Copied from the client parts, so name and AE code are still filled in; the expected text
    // shows that the AE view leaves both out.
    TAccCaptionParts ae = client;
    ae.aeView = true;
    ae.netWarning = "*** Warning ***";
    EXPECT_EQ(AccInfoCaption(ae), "Account Info - [ACC001(AE)] *** Warning ***");

    TAccCaptionParts switching;
    switching.title = "Account Info";
    switching.switchTarget = "B77";
    switching.switchName = "Other";
    EXPECT_EQ(AccInfoCaption(switching), "Account Info - [B77<Other>] (switching ...)");

    TAccCaptionParts none;
    none.title = "Account Info";
    none.notLoggedIn = "NOT LOGGED IN";
    EXPECT_EQ(AccInfoCaption(none), "Account Info - NOT LOGGED IN");
}

// Tries both sides of the 40-byte limit, then a name beyond the 100-byte cut, where the mark
// follows the cut text.
TEST(AccInfoCaption, ANameFillingItsFieldIsMarkedAsCut)
{
    EXPECT_EQ(AccCaptionName(std::string(39, 'N')), std::string(39, 'N'));
    EXPECT_EQ(AccCaptionName(std::string(40, 'N')), std::string(40, 'N') + " ....");
    EXPECT_EQ(AccCaptionName(std::string(150, 'N')), std::string(100, 'N') + " ....");
}

// The account box completes typed text from the list, the mapping file and
// the mask, in that order.
class AccountBox : public qm::testsupport::ProgramStateTest {
  protected:
    // The process id in the folder name keeps test processes that run at the same time apart. The
    // mapping file has to exist and the folder be set before LoadAcMapping runs.
    void SetUp() override
    {
        folder_ = std::filesystem::temp_directory_path() / ("qm_accbox_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        // The stream is a temporary, so it is closed and flushed at the end of this statement,
        // before the mapping is loaded.
        std::ofstream(folder_ / "acmapping.csv") << "input_acc_no,real_acc_no\nBOSS,A999999\n";
        qm::SetAcMappingFolderForTesting(folder_.string() + "/");
        InitAcMapping();
        LoadAcMapping();
        // With this mask "45" is expected to become "A000045": the prefix, then the digits padded
        // to six.
        SetAccountMask({"A", "", 6});
    }
    // Mask and mapping outlive the test object, so they are reset here lest a later test in this
    // process see them. The folder is removed last, once nothing points to it.
    void TearDown() override
    {
        SetAccountMask({});
        FreeAcMapping();
        qm::SetAcMappingFolderForTesting("");
        std::filesystem::remove_all(folder_);
    }
    std::filesystem::path folder_;
};

// Each input is settled by a different stage. "123" would turn into "A000123" if the mask were
// reached, so getting it back unchanged proves that the list is asked first.
TEST_F(AccountBox, TypedTextIsCompletedByListThenMappingThenMask)
{
    const std::vector<std::string> list = {"123", "LONGACCOUNT"};
    struct Case {
        const char* typed;
        const char* expected;
    } cases[] = {
        {"123", "123"},         // a list entry wins over the mask
        {"boss", "A999999"},    // the mapping wins over the mask, case ignored
        {"45", "A000045"},      // the mask pads the digits and adds the prefix
        {"A000123", "A000123"}, // already masked
    };
    for (const Case& c : cases)
        EXPECT_EQ(NormalizeAccountText(c.typed, list), c.expected) << c.typed;
}

TEST(AccountBoxApply, SwitchesOnlyToANonEmptyOtherAccount)
{
    // The remaining 12 bytes are zero, so the field reads as "ACC1".
    char current[16] = {'A', 'C', 'C', '1'};
    EXPECT_EQ(AccountTextToApply("ACC1  \t\r\n"), "ACC1");
    // 19 characters go in and the first 16 come back.
    EXPECT_EQ(AccountTextToApply("0123456789ABCDEFXYZ"), "0123456789ABCDEF");
    // Trailing blanks alone are no switch once the text has been trimmed.
    EXPECT_FALSE(AccountTextSwitches(AccountTextToApply("ACC1   "), current));
    EXPECT_FALSE(AccountTextSwitches("", current));
    EXPECT_TRUE(AccountTextSwitches("ACC2", current));
}

// Refuses, in turn, an empty text, an inner blank, a trailing line feed and a text one character
// over the limit.
TEST(AccountBoxApply, APickedAccountIsShortAndPrintable)
{
    EXPECT_TRUE(IsAcceptableAccountText("ACC1"));
    EXPECT_FALSE(IsAcceptableAccountText(""));
    EXPECT_FALSE(IsAcceptableAccountText("ACC 1"));
    EXPECT_FALSE(IsAcceptableAccountText("ACC1\n"));
    EXPECT_FALSE(IsAcceptableAccountText(std::string(17, 'A')));
}

// The cases follow the order of fallbacks. The second script holds two calls, and the first one's
// address is expected; an empty or unclosed address yields the requested one.
TEST(AccBoxLogoPane, ANewWindowGoesToTheLinkUnderThePointerThenTheScriptsAddressThenItsOwn)
{
    const struct {
        const char* status;
        const char* script;
        const char* expected;
    } cases[] = {
        {"https://a.test/hover", "window.open ('https://b.test/s')", "https://a.test/hover"},
        {"", "var x = 1; window.open ('https://b.test/s', 'w'); window.open ('https://c.test')",
         "https://b.test/s"},
        {"", "window.open('https://b.test/s')", "https://req.test/r"}, // no blank: not the call looked for
        {"", "window.open ('')", "https://req.test/r"},
        {"", "window.open ('https://b.test/unclosed", "https://req.test/r"},
        {"", "", "https://req.test/r"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LogoNewWindowAddress(c.status, c.script, "https://req.test/r"), c.expected) << c.script;
}

class AccBoxRights : public qm::testsupport::ProgramStateTest {
  protected:
    // Rights and options are globals, so they are cleared to keep one test's settings out of the
    // next.
    void TearDown() override
    {
        UserRights.Clear();
        qm::testing::ResetOptions();
    }
};

// Starts with rights that lack a partner condition, then adds the missing ones, so the same
// control is seen both off and on.
TEST_F(AccBoxRights, EveryConditionOfARowMustHold)
{
    UserRights.Clear();
    SetRight(Right::TradeBlotter, true);
    SetRight(Right::QuickClose, true);
    SetRight(Right::ClientMarketOrder, true);
    OrderKeys.EnableClientMarketOrder = true;
    TAccBoxControls c = AccBoxControls(false);
    EXPECT_FALSE(c.tradeBlotterTab); // 181 without 2
    EXPECT_FALSE(c.quickClose);      // without "EnableQuickClose"
    EXPECT_TRUE(c.closeAtMarket);
    EXPECT_FALSE(c.accountBoxEnabled);

    SetRight(Right::Administrator, true);
    OrderKeys.EnableQuickClose = true;
    c = AccBoxControls(false);
    EXPECT_TRUE(c.tradeBlotterTab);
    EXPECT_TRUE(c.quickClose);
    EXPECT_TRUE(c.accountBoxEnabled);
    EXPECT_FALSE(c.adminButtons);
    // The AccountAdminPage right is still missing here; the configured page alone makes the
    // difference.
    EXPECT_TRUE(AccBoxControls(true).adminButtons);

    // Dropping the administrator right shows that AccountList is enough to enable the box.
    UserRights.Clear();
    SetRight(Right::AccountList, true);
    EXPECT_TRUE(AccBoxControls(false).accountBoxEnabled);
    EXPECT_FALSE(AccInfoWindowForbidden());
    SetRight(Right::NoAccountWindow, true);
    EXPECT_TRUE(AccInfoWindowForbidden());
}

// Uses a product shorter than its field and one that fills all 16 bytes, where reading on to a
// terminator would run past the array.
TEST(AccBoxOrderPopup, CaptionsNameTheOrderAndTheProduct)
{
    char product[16] = {'H', 'S', 'I', 'Z', '5'};
    EXPECT_EQ(OrderEntryCaption("&Change Order", 12), "&Change Order #12");
    EXPECT_EQ(BulkAllCaption("Bulk Delete", product, "Buy", "Sell"), "Bulk Delete [HSIZ5] Buy+Sell");
    EXPECT_EQ(BulkSideCaption("Bulk Delete", product, "Sell"), "Bulk Delete [HSIZ5] Sell");
    char full[16];
    std::memcpy(full, "0123456789ABCDEF", 16); // no terminator
    EXPECT_EQ(BulkSideCaption("X", full, "Buy"), "X [0123456789ABCDEF] Buy");
}

TEST(AccBoxSteppers, CountsHaveNoBounds)
{
    std::string text = "3";
    // Each result is fed back in as text, as repeated steps would do: 3 and five steps make 8.
    for (int i = 0; i < 5; ++i)
        text = SteppedTickText(text, 1);
    EXPECT_EQ(text, "8");
    EXPECT_EQ(SteppedTickText("0", -1), "-1");
    EXPECT_EQ(TickCountOf("abc"), 0);
    // The value does not fit 32 bits and counts as 0 rather than being clamped.
    EXPECT_EQ(TickCountOf("99999999999"), 0);
}

class AccBoxPositionSave : public qm::testsupport::ProgramStateTest {};

// Covers a name with two dots, one with none, and one whose folder also has a dot.
TEST_F(AccBoxPositionSave, TheExtensionReplacesTheFileNamesFirstDotOnly)
{
    struct Case {
        const char* chosen;
        bool text;
        const char* expected;
    } cases[] = {
        {"pos.2024.txt", false, "pos.csv"},
        {"pos", true, "pos.txt"},
        {"/home/u/reports.v2/pos.2024", false, "/home/u/reports.v2/pos.csv"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PositionSavePath(c.chosen, c.text), c.expected) << c.chosen;
    // The stamp is in local time, so the zone is fixed: 1797211800 is 01:30 UTC on 14 December
    // 2026, which is 09:30 in Hong Kong. localtime_r need not read TZ itself, hence the tzset
    // call.
    setenv("TZ", "Asia/Hong_Kong", 1);
    tzset();
    EXPECT_EQ(ProposedPositionFileName("Position", "ACC1", 1797211800), "Position_ACC1_20261214_093000");
}

// In the alphabet, indexes 2, 5, 8, 11, 14 and 17 are c, f, i, l, o and r. Eighteen letters are
// the shortest token accepted; seventeen give an empty code.
TEST(AccInfoOneTimePassword, TakesSixFixedPositionsOfTheToken)
{
    EXPECT_EQ(OneTimePasswordCode("abcdefghijklmnopqrstuvwxyz"), "cfilor");
    EXPECT_EQ(OneTimePasswordCode("abcdefghijklmnopqr"), "cfilor");
    EXPECT_EQ(OneTimePasswordCode("abcdefghijklmnopq"), "") << "one character short";
    EXPECT_EQ(OneTimePasswordCode(""), "");
    EXPECT_EQ(OneTimePasswordText("One Time Password:", "cfilor"), "One Time Password: cfilor");
}

} // namespace
