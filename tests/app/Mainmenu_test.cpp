// The main menu as the program's installation leaves it: the shell's frame
// with the items every folder placed in its groups, and the rules that show
// them by the user's rights.
#include "shell/Mainmenu.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/Commondata.h"
#include "core/Langtext.h"
#include "core/Rights.h"
#include "links/Clientacc.h"
#include "links/Loginstate.h"
#include "platform/gui/Menus.h"
#include "session/Sessionreset.h"
#include "shell/ui/Mainwin.h"
#include "shell/ui/Menucommands.h"
#include "shell/ui/Windowfactory.h"
#include "tests/app/Actioncensus.h"
#include "tests/app/Programfixture.h"

namespace {

// The fixture looks at one program-wide menu from two sides: the table of items, on which
// visibility is worked out as plain data, and the main window, whose actions are held against that
// table. The user's rights go into the global UserRights, a TMenuState carries the rest of the
// input, and Apply turns both into a flag for each item name. A test therefore sets its rights
// before it calls Apply. The tests write to globals and do not put them back themselves; the
// session reset on both sides of each test is what keeps them apart.
class MainMenuTest : public ::testing::Test {
  protected:
    // The helpers below go through frmMain without a null check, so the program has to be
    // installed before a test body or helper touches the menu.
    void SetUp() override
    {
        InstallProgramOnce();
        qm::testing::ResetSession();
    }
    // The reset runs again after the test, so that rights or an account left behind do not reach a
    // test of another fixture in the same binary.
    void TearDown() override { qm::testing::ResetSession(); }
    // Replaces the whole set of rights instead of adding to it: whatever an earlier call granted
    // is cleared first, and Rights({}) leaves none. To add one right to those already held, call
    // SetRight directly.
    static void Rights(std::initializer_list<Right> rights)
    {
        UserRights.Clear();
        for (Right right : rights)
            SetRight(right, true);
    }
    static const TMainMenuTable& Table() { return frmMain->MenuTable(); }
    // Runs the same two steps on one map: the top menus are settled first, then the item rules
    // work on the result. The rights are not part of the state passed in, so the answer depends on
    // UserRights at the moment of the call, and a later change of rights needs a new call.
    static TMenuVisibility Apply(const TMenuState& state)
    {
        TMenuVisibility visibility = Table().InitialVisibility();
        ApplyTopMenuRules(state, visibility);
        Table().ApplyItemRules(state, visibility);
        return visibility;
    }
    // Lists the direct children of one menu in table order, judged by their own flags alone:
    // whether the parent itself is shown plays no part. Top-level items have a null parent and are
    // skipped before the comparison, which goes by the text of the name and not by its pointer.
    static std::vector<std::string> ShownOf(const TMenuVisibility& visibility, const char* parent)
    {
        std::vector<std::string> shown;
        for (const TMenuItem& item : Table().Items())
            if (item.parent && std::string(item.parent) == parent && visibility.at(item.name))
                shown.push_back(item.name);
        return shown;
    }
};

// Every item in the order the menus show them, as the folders' groups fill
// the frame: an item placed in the wrong group or a group filled in the
// wrong order fails here.
const char* const kMenuOrder[] = {"mnuFile",
                                  "mnuLogin",
                                  "mnuLogout",
                                  "mnuDeviceSecurity",
                                  "N4",
                                  "mnuEnglish",
                                  "mnuTChinese",
                                  "mnuSChinese",
                                  "N5",
                                  "mnuExit",
                                  "mnuMarket",
                                  "mnuPriceInfo",
                                  "mnuPriceDepth",
                                  "mnuLongPriceDepth",
                                  "mnuPriceDetail",
                                  "mnuWebPrice",
                                  "mnuOptPrice",
                                  "mnuRT",
                                  "mnuFXFuture",
                                  "mnuFXSpot",
                                  "mnuSepMessage",
                                  "mnuGenMsg",
                                  "mnuOrderTradeMessage",
                                  "mnuStockMarket",
                                  "mnuNewNewsBox",
                                  "mnuNewsQuery",
                                  "mnuNewTextPageBox",
                                  "mnuTextPageQuery",
                                  "mnuNewMostActiveSecBox",
                                  "mnuNewIndexBox",
                                  "mnuNewOddLotBox",
                                  "mnuOrder",
                                  "mnuOldEnterOrder",
                                  "mnuEnterOrder",
                                  "mnuQuickEnterOrder",
                                  "mnuMouseTrade",
                                  "mnuStoredOrder",
                                  "mnuNewOrderEntry1",
                                  "mnuEasyOrderEntry",
                                  "mnuBulkOrderEntry",
                                  "mnuCtpArbOrderEntry2",
                                  "mnuInlandEnterOrder",
                                  "mnuEnterOrderTest",
                                  "mnuWebOrder",
                                  "mnuOrderLogSplit",
                                  "mnuWebOrderLog",
                                  "mnuTrade",
                                  "mnuTicker",
                                  "mnuTradeStat",
                                  "mnuTradeMessage",
                                  "mnuSepChart",
                                  "mnuIntradayChart",
                                  "mnuVolatChart",
                                  "mnuTickerChart",
                                  "mnuPriceChartPro",
                                  "mnuPriceChartPro2",
                                  "mnuSepInputTrade",
                                  "mnuInputTrade",
                                  "mnuInputOddLotTrade",
                                  "mnuAccount",
                                  "mnuAccountInfo",
                                  "mnuPosBook",
                                  "mnuCliCashReq",
                                  "mnuAccDeposit",
                                  "mnuAccWithdrawal",
                                  "mnuTools",
                                  "mnuWebChart",
                                  "mnuPriceAlert",
                                  "mnuFinanInspector",
                                  "mnuHKStockChart",
                                  "mnuProgramTradeMenu",
                                  "mnuProgramOrder",
                                  "mnuProgramPrice",
                                  "mnuProgramChart",
                                  "mnuTraderAPI",
                                  "mnuTraderAPIStart",
                                  "mnuTraderAPIStop",
                                  "mnuTraderAPIMenu",
                                  "mnuOptionChart",
                                  "mnuClock",
                                  "mnuSingleWin",
                                  "mnuAutoSpreader",
                                  "mnuCTP",
                                  "mnuCTPLogin",
                                  "mnuCTPAccInfo",
                                  "mnuCTPPrice",
                                  "mnuLogoutCTP",
                                  "mnuCtpArbOrderBox",
                                  "mnuCtpArbProdEntry",
                                  "mnuAdmin",
                                  "mnuMarginCheck",
                                  "mnuMarginCallList",
                                  "mnuLoanCallMV",
                                  "mnuLoanCallMR",
                                  "mnuCutMargin",
                                  "mnuTradeConfirm",
                                  "mnuAETradeReport",
                                  "mnuAdminSplit1",
                                  "mnuCashInOut",
                                  "mnuUnpresentedChange",
                                  "mnuPosChange",
                                  "mnuCreditChange",
                                  "mnuMaxMarginChange",
                                  "mnuMaxLoanLimitChange",
                                  "mnuManualDeal",
                                  "mnuOrderApproval",
                                  "mnuCashApproval",
                                  "N2",
                                  "mnuTradeBlotter",
                                  "mnuWebOrderDist",
                                  "mnuWebPosDist",
                                  "mnuMarginCallReport",
                                  "mnuWhatIfCallReport",
                                  "mnuDoneTradeReport",
                                  "mnuOpenTradeReport",
                                  "mnuAdminSplit2",
                                  "mnuAccControl",
                                  "mnuUserControl",
                                  "mnuMarketControl",
                                  "mnuAdminMsg",
                                  "mnuServerMsg",
                                  "mnuClosePositionMonitor",
                                  "mnuStatus",
                                  "mnuConnectionStatus",
                                  "mnuSwitchSystem",
                                  "mnuPreference",
                                  "mnuGenPrefer",
                                  "mnuAccPref",
                                  "mnuSetTable",
                                  "mnuDataFont",
                                  "mnuTickerFont",
                                  "mnuOptPriceFont",
                                  "mnuDataColor",
                                  "mnuBidColor",
                                  "mnuAskColor",
                                  "mnuTableL1Color",
                                  "mnuTableL2Color",
                                  "mnuOrderEntryColor",
                                  "mnuSetChart",
                                  "mnuChartTextSize",
                                  "mnIndSmall",
                                  "mnIndMedian",
                                  "mnIndBig",
                                  "mnuShapeTextColor",
                                  "mnuSetOrderButton",
                                  "mnuSetOrderButS",
                                  "mnuSetOrderButM",
                                  "mnuSetOrderButL",
                                  "mnuChgPsw",
                                  "mnuMasterAPI",
                                  "mnuMasterAPIServer",
                                  "mnuMasterAPIClient",
                                  "mnuShowMgnAccName",
                                  "mnuDesktop",
                                  "mnuSaveDesktop",
                                  "mnuLoadDesktop",
                                  "mnuSavePresetDesktop",
                                  "mnuSaveDesktopFuture",
                                  "mnuSaveDesktopOption",
                                  "mnuSaveDesktopStock",
                                  "mnuLoadPresetDesktop",
                                  "mnuLoadDesktopFuture",
                                  "mnuLoadDesktopOption",
                                  "mnuLoadDesktopStock",
                                  "mnuSaveDesktopWeb",
                                  "mnuLoadDesktopWeb",
                                  "N1",
                                  "mnuL1D1",
                                  "mnuTopmost",
                                  "mnuHelpMain",
                                  "mnuCheckUpgrade",
                                  "mnuWhatsNew",
                                  "mnuUserManual",
                                  "mnuTeaching",
                                  "mnuCustomerOpinion",
                                  "mnuFAQ",
                                  "mnuDisclaimer",
                                  "mnuAbout",
                                  "mnuToolKit",
                                  "mnuTest",
                                  "mnuNewWebMsg",
                                  "mnuDebugBox",
                                  "mnuShowStatusBar",
                                  "mnuPrintUserOptions",
                                  "mnuShowPriceRequest",
                                  "mnuShowLongPriceReq",
                                  "mnuShowTickerReq",
                                  "mnuSavePriceData",
                                  "mnuShowBroker",
                                  "mnuShowSysInfo",
                                  "mnuEnableAutoSize",
                                  "mnuUpdateVolatility",
                                  "mnuQuickOrderEntry",
                                  "mnuNewOrderEntry",
                                  "mnuNewSingleWin",
                                  "mnuMgnCallAcc",
                                  "mnuOldChart",
                                  "mnuGetLocalhost",
                                  "mnuGetInternet",
                                  "mnuGetMac",
                                  "mnuTest1",
                                  "mnuStrategyBox",
                                  "mnuStrategyProgram",
                                  "mnuShowScripter",
                                  "mnuStrategyMessage",
                                  "mnuDecodeLog",
                                  "mnuDecodeLog2",
                                  "mnuCheckCNIP",
                                  "mnuGetCpuDist",
                                  "mnuSetSingleTitleBar",
                                  "mnuSaveSingleDesktop",
                                  "mnuCheckIEVersion",
                                  "mnuTestUpgrade"};

// The whole sequence is compared, so a missing, additional or swapped item fails as well as a
// misplaced one. Adding a menu item to the program means adding its name to kMenuOrder at the same
// place.
TEST_F(MainMenuTest, TheFoldersItemsFillTheFrameInTheMenusOrder)
{
    std::vector<std::string> names;
    for (const TMenuItem& item : Table().Items())
        names.push_back(item.name);
    EXPECT_EQ(names, std::vector<std::string>(std::begin(kMenuOrder), std::end(kMenuOrder)));
    // A group that found no place in the frame is caught here by itself, since the list of names
    // can match without it.
    EXPECT_TRUE(Table().UnplacedGroups().empty());
}

// The main window was made before the folders were installed: their items
// went in at their places among the frame's.
TEST_F(MainMenuTest, TheMainWindowShowsEachMenusItemsInTheTablesOrder)
{
    // The expected actions are collected per menu in table order. An item that opens a submenu
    // counts twice over: as an entry in its parent's list and, through its own menu, as the key of
    // its children's list.
    std::map<QMenu*, std::vector<QAction*>> expected;
    for (const TMenuItem& item : Table().Items()) {
        QAction* action = frmMain->MenuItem(item.name);
        // A fatal check, because a null action would otherwise be stored as expected, or
        // dereferenced when a child looks up its parent.
        ASSERT_NE(action, nullptr) << item.name;
        // The parent's action is used without a check of its own. That holds as long as parents
        // stand before their children in the table, which the next test demands: the parent has
        // then already passed the check above in an earlier round.
        if (item.parent)
            expected[frmMain->MenuItem(item.parent)->menu()].push_back(action);
    }
    for (const auto& [menu, actions] : expected) {
        const QList<QAction*> made = menu->actions();
        std::vector<QAction*> shown(made.begin(), made.end());
        // Only surplus entries at the end are cut off. With 12 actions in the menu and 10
        // expected, the first 10 are compared; with 8 in the menu and 10 expected, the 8 stay as
        // they are, the lengths differ and the comparison fails. Taking the smaller size keeps
        // resize from padding a short menu with null pointers.
        shown.resize(
            std::min(shown.size(), actions.size())); // the Desktop menu lists windows after its items
        EXPECT_EQ(shown, actions) << menu->title().toStdString();
    }
}

TEST_F(MainMenuTest, EveryItemHasAUniqueNameAParentBeforeItAndATextThatExists)
{
    // The set grows as the table is walked, so finding the parent in it proves that the parent
    // came earlier, not merely that it exists somewhere. The same set exposes duplicates: insert
    // reports false for a name already present.
    std::set<std::string> seen;
    for (const TMenuItem& item : Table().Items()) {
        EXPECT_TRUE(seen.insert(item.name).second) << item.name;
        if (item.parent) {
            EXPECT_TRUE(seen.count(item.parent)) << item.name << " under " << item.parent;
        }
        // The languages are numbered 0 to 2, and an empty text counts as missing. An item with
        // NoText fails the loop condition at once, so it is not looked up in any language.
        for (int32_t language = 0; language < 3 && item.textId != txt::NoText; ++language)
            EXPECT_STRNE(FindLangText(language, item.textId), "") << item.name << " " << item.textId;
    }
}

// Every item of the table acts when chosen: it opens its window class, runs
// the main window's command or one a folder answers for; none is left
// disabled for want of a command, whatever the user's rights show. The menu
// keeps a few items that do nothing by design (placeholders of the test menu
// and items it never or only hidden shows).
TEST_F(MainMenuTest, EveryItemHasAnAction)
{
    // A name listed here is skipped without a look. When one of these items is given a command,
    // take it off the list, or the census will not notice if the command is lost again.
    const std::set<std::string> withoutCommand = {
        "mnuInputTrade", "mnuShowMgnAccName", "mnuSingleWin",     "mnuMarketControl", "mnIndSmall",
        "mnIndMedian",   "mnIndBig",          "mnuSavePriceData", "mnuNewOrderEntry", "mnuTestUpgrade"};
    std::vector<std::string> idle;
    for (const TMenuItem& item : Table().Items()) {
        // Entries of another kind than Item, such as submenus, are passed over: they are not
        // expected to run anything themselves.
        if (item.kind != TMenuItem::Item || withoutCommand.count(item.name))
            continue;
        QAction* action = frmMain->MenuItem(item.name);
        ASSERT_NE(action, nullptr) << item.name;
        // This comes before the verdict, as in the test of the census below, so that an entry is
        // judged in the state it has once its menus are open.
        qm::apptest::OpenMenusOf(action);
        // Three separate ways to be idle: nothing answers the action, the action carries the mark
        // of an unavailable command, or the table itself disables the item. An action that never
        // had the property set yields an invalid variant, which reads as false and so counts as
        // available.
        if (!qm::apptest::EntryActs(action) || action->property("qmNotAvailable").toBool() || item.disabled)
            idle.push_back(item.name);
    }
    // The names are gathered first and compared with an empty list, so one failing run reports
    // every idle item instead of stopping at the first.
    EXPECT_EQ(idle, std::vector<std::string>{}) << "items without an action";
}

// The census itself: an entry nobody answers is counted idle, whichever
// way it was made, so that the censuses above cannot pass on entries that
// only look bound.
TEST_F(MainMenuTest, TheCensusCountsAnEntryThatDoesNothingAsIdle)
{
    // Each case builds one entry in the menu it is given and says whether the census should count
    // it as acting. Several cases come in pairs that differ in a single point, such as an item
    // with and without a click, or an opener for an unknown and for a registered class.
    struct Case {
        const char* entry;
        std::function<QAction*(QMenu&)> make;
        bool acts;
    } cases[] = {
        {"a bare entry", [](QMenu& menu) { return menu.addAction(QStringLiteral("x")); }, false},
        {"a menu item without a click",
         [](QMenu& menu) { return qm::gui::AddMenuItem(&menu, QStringLiteral("x")); }, false},
        {"a menu item with a click",
         [](QMenu& menu) { return qm::gui::AddMenuItem(&menu, QStringLiteral("x"), [] {}); }, true},
        {"an opener of a class this build lacks",
         [](QMenu& menu) {
             QAction* item = qm::gui::AddMenuItem(&menu, QStringLiteral("x"));
             qm::wm::BindOpener(item, "TfrmNoSuchWindow");
             return item;
         },
         false},
        {"an opener of a class the program registered",
         [](QMenu& menu) {
             QAction* item = qm::gui::AddMenuItem(&menu, QStringLiteral("x"));
             // This case passes only because the fixture has installed the program, whose
             // registered window classes include this one; the test needs the fixture although it
             // never touches the main window's menu.
             qm::wm::BindOpener(item, "TfrmClock");
             return item;
         },
         true},
        {"a command no folder answers",
         [](QMenu& menu) {
             QAction* item = qm::gui::AddMenuItem(&menu, QStringLiteral("x"));
             qm::wm::BindMenuCommand(item, &menu, "mnuNoSuchCommand");
             return item;
         },
         false},
        {"an entry its menu's trigger serves",
         [](QMenu& menu) {
             // The handler hangs on the menu and not on the entry: QMenu emits triggered for
             // whichever of its actions is chosen. The entry itself is as bare as in the first
             // case, so the census has to look at the menu to get this one right.
             QObject::connect(&menu, &QMenu::triggered, &menu, [](QAction*) {});
             return menu.addAction(QStringLiteral("x"));
         },
         true},
    };
    for (const Case& c : cases) {
        // A new menu for each case, because a handler connected to a shared menu would serve the
        // other entries in it too and make idle ones appear to act.
        QMenu menu;
        QAction* action = c.make(menu);
        qm::apptest::OpenMenusOf(action);
        EXPECT_EQ(qm::apptest::EntryActs(action), c.acts) << c.entry;
    }
}

// The third case, logged in as administrator with several windows, is the base. Taking away the
// login gives the first case, taking away the right gives the second, which lacks only mnuAdmin,
// and adding the single-window mode gives the fourth, so each input is tested by itself.
TEST_F(MainMenuTest, TopMenusFollowTheLoginAndTheSingleWindowMode)
{
    struct Case {
        bool logged;
        bool single;
        std::vector<Right> rights;
        std::vector<std::string> shown;
    } cases[] = {
        {false, false, {Right::Administrator}, {"mnuFile", "mnuHelpMain"}},
        {true,
         false,
         {},
         {"mnuFile", "mnuMarket", "mnuOrder", "mnuTrade", "mnuAccount", "mnuTools", "mnuStatus",
          "mnuPreference", "mnuDesktop", "mnuHelpMain"}},
        {true,
         false,
         {Right::Administrator},
         {"mnuFile", "mnuMarket", "mnuOrder", "mnuTrade", "mnuAccount", "mnuTools", "mnuAdmin", "mnuStatus",
          "mnuPreference", "mnuDesktop", "mnuHelpMain"}},
        {true, true, {Right::Administrator}, {"mnuFile", "mnuPreference", "mnuHelpMain"}},
    };
    for (const Case& c : cases) {
        // Drops the rights of the previous case. The case's own rights are then set one at a time,
        // since Rights takes an initializer_list and a vector cannot be passed as one.
        Rights({});
        for (Right right : c.rights)
            SetRight(right, true);
        const TMenuVisibility visibility = Apply({.logged = c.logged, .single = c.single});
        std::vector<std::string> shown;
        // The names are collected in table order, so the expected lists above must keep that order
        // too. Top-level entries that are not submenus are left out.
        for (const TMenuItem& item : Table().Items())
            if (!item.parent && item.kind == TMenuItem::Submenu && visibility.at(item.name))
                shown.push_back(item.name);
        EXPECT_EQ(shown, c.shown) << c.logged << c.single;
    }
}

// The list is exact. A new item under mnuAdmin that comes out visible with this right alone fails
// the test until it gets a condition or is added here.
TEST_F(MainMenuTest, AnAdministratorWithoutOtherRightsSeesOnlyTheUnconditionedAdminItems)
{
    Rights({Right::Administrator});
    EXPECT_EQ(ShownOf(Apply({.logged = true}), "mnuAdmin"),
              (std::vector<std::string>{"mnuMarginCheck", "mnuAdminSplit1", "N2", "mnuAdminSplit2",
                                        "mnuAccControl"}));
}

// The first case grants BookingOnly with nine other rights and still expects an empty menu, so
// BookingOnly outweighs them all. TradeBooking or ManualTrade beside it brings back mnuEnterOrder
// and nothing else. Without BookingOnly three entry items show even for a user with no rights, and
// OrderLog adds its two items to those.
TEST_F(MainMenuTest, TheSingleEntryRightHidesTheOtherEntryItems)
{
    struct Case {
        std::vector<Right> rights;
        std::vector<std::string> shown;
    } cases[] = {
        {{Right::BookingOnly, Right::QuickOrderEntry, Right::ClickToTrade, Right::StoredOrder,
          Right::AdvanceOrder, Right::BulkOrder, Right::Administrator, Right::InlandOrderEntry,
          Right::NoSpreaderOrder, Right::NoEasyOrder},
         {}},
        {{Right::BookingOnly, Right::TradeBooking}, {"mnuEnterOrder"}},
        {{Right::BookingOnly, Right::ManualTrade}, {"mnuEnterOrder"}},
        {{}, {"mnuEnterOrder", "mnuEasyOrderEntry", "mnuCtpArbOrderEntry2"}},
        {{Right::OrderLog},
         {"mnuEnterOrder", "mnuEasyOrderEntry", "mnuCtpArbOrderEntry2", "mnuOrderLogSplit",
          "mnuWebOrderLog"}},
    };
    for (const Case& c : cases) {
        Rights({});
        for (Right right : c.rights)
            SetRight(right, true);
        EXPECT_EQ(ShownOf(Apply({.logged = true}), "mnuOrder"), c.shown);
    }
}

TEST_F(MainMenuTest, ItemsThatFollowOtherItemsReadThemFromTheSamePass)
{
    Rights({Right::ProChart, Right::MasterApiClient});
    // mnuSepChart stands before the chart items in the table. A single walk that read only the
    // flags set so far would see the chart's starting value, so the rules have to reach the right
    // result whatever the order of the rows.
    const TMenuVisibility visibility = Apply({.logged = true});
    EXPECT_TRUE(visibility.at("mnuSepChart")); // listed before the chart it follows
    EXPECT_TRUE(visibility.at("mnuMasterAPI"));
    // The counterpart: the rights granted here are no reason to show this one, so an item that
    // depends on others does not appear just because it was evaluated.
    EXPECT_FALSE(visibility.at("mnuSepInputTrade"));
    // ProChart and MasterApiClient are gone after this call, and the earlier map does not follow
    // the change, so Apply runs once more.
    Rights({Right::BookingOnly});
    EXPECT_FALSE(Apply({.logged = true}).at("mnuOrderEntryColor"));
}

// For an administrator CashInOut decides and ClientCashRequest is not enough. For other users it
// is the reverse: ClientCashRequest or CashWithdrawal shows the items and CashInOut alone does
// not. Deposit and withdrawal are shown or hidden together in each case, so CashWithdrawal brings
// up the deposit item too.
TEST_F(MainMenuTest, DepositRightsDifferForAdministrators)
{
    struct Case {
        std::vector<Right> rights;
        bool shown;
    } cases[] = {
        {{Right::Administrator, Right::CashInOut}, true},
        {{Right::Administrator, Right::ClientCashRequest}, false},
        {{Right::ClientCashRequest}, true},
        {{Right::CashWithdrawal}, true},
        {{Right::CashInOut}, false},
    };
    for (const Case& c : cases) {
        Rights({});
        for (Right right : c.rights)
            SetRight(right, true);
        const TMenuVisibility visibility = Apply({.logged = true});
        EXPECT_EQ(visibility.at("mnuAccDeposit"), c.shown);
        EXPECT_EQ(visibility.at("mnuAccWithdrawal"), c.shown);
    }
}

TEST_F(MainMenuTest, APresetDesktopNeedsItsFileAndItsRight)
{
    Rights({Right::Derivatives, Right::Securities});
    // The three flags stand for the future, option and stock desktops in that order. Here the
    // future one has no file, the option one has its file but lacks its right, and only the stock
    // one has both.
    TMenuVisibility visibility = Apply({.logged = true, .presetFile = {false, true, true}});
    // The btn names do not occur among the table's items, yet the map holds them: buttons get
    // their visibility from the same rules as the menu, so both stay in step.
    EXPECT_FALSE(visibility.at("btnDesktopFuture")); // no file
    EXPECT_FALSE(visibility.at("btnDesktopOption")); // no right
    EXPECT_TRUE(visibility.at("btnDesktopStock"));
    EXPECT_TRUE(visibility.at("mnuLoadDesktopStock"));
    // The save item of the preset without a file is hidden in the same state that leaves
    // mnuSavePresetDesktop shown, so the group does not hang on that one preset.
    EXPECT_FALSE(visibility.at("mnuSaveDesktopFuture"));
    EXPECT_TRUE(visibility.at("mnuSavePresetDesktop"));
    // Added on top of the two rights already held; Rights would have cleared them. As each file is
    // now present as well, the hidden stock button can only come from SingleWindow, and it is the
    // right that does it, because the state's single flag is not set.
    SetRight(Right::SingleWindow, true);
    visibility = Apply({.logged = true, .presetFile = {true, true, true}});
    EXPECT_FALSE(visibility.at("btnDesktopStock"));
    EXPECT_FALSE(visibility.at("mnuLoadPresetDesktop"));
}

// A size that has no menu item gives an empty name and not the nearest size: 8 and 12 have one,
// while 9 has none.
TEST_F(MainMenuTest, OrderButtonSizesAndAccountCommands)
{
    EXPECT_EQ(OrderButtonSizeItem(8), "mnuSetOrderButS");
    EXPECT_EQ(OrderButtonSizeItem(12), "mnuSetOrderButL");
    EXPECT_EQ(OrderButtonSizeItem(9), "");

    // Relies on the reset in SetUp having left no account open.
    EXPECT_FALSE(AccountCommandsEnabled());
    std::memcpy(ClientAcc.AccNo, "ACC1", 4);
    EXPECT_TRUE(AccountCommandsEnabled());
    // The account number is still set at this point, so this flag alone turns the commands off
    // again: it takes precedence over an open account. Neither global is restored here; TearDown
    // resets the session.
    AccessedAsAE = true;
    EXPECT_FALSE(AccountCommandsEnabled());
}

} // namespace
