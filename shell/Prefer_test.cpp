/*
 * Drives the preference logic the way the dialog would: take the rights, load the values, edit
 * them as a user might, validate and store. One table follows each edit through the saved settings
 * of a user and back, and another checks which message a bad edit brings. The remaining tests
 * cover hidden edits, the notices sent to the host and the locked error alert. Rights and options
 * are program-wide, so the fixture and the loops put them back to a known state before relying on
 * them.
 */
#include "shell/Prefer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/Commondata.h"
#include "core/Langtext.h"
#include "core/Regini.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "tests/support/Programstate.h"

namespace {

// Every right that shows a control of the General page.
void GrantEveryPage()
{
    // OrderValueLimit brings the maximum order value into loading, checking and storing; without
    // it the cases that edit that field would prove nothing. Strategies also unlocks the request
    // error alert.
    for (Right right : {Right::Administrator, Right::OrderValueLimit, Right::OneKeyClose, Right::Strategies,
                        Right::TradeMessage})
        SetRight(right, true);
}

// Counts what storing tells the other modules.
class CountingHost : public TPreferHost {
  public:
    void NoteUserAction() override { ++noted; }
    void ApplyLongPriceLevels() override { ++applied; }
    void RefreshAccBoxTrades() override { ++refreshed; }
    // After a store, noted and refreshed each go up by one, while applied goes up only if a
    // long-depth band changed.
    int noted = 0;
    int applied = 0;
    int refreshed = 0;
};

// Gives each test its own settings directory, a fixed user, no rights and default options, and
// clears them again afterwards. Tests that need rights grant them themselves and must then call
// PreferRights, because it does not follow later changes.
class PreferTest : public qm::testsupport::ProgramStateTest {
  protected:
    qm::SeamToken preferToken_;
    void SetUp() override
    {
        // mkdtemp writes the directory's real name over the X's, so this must be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/qm-prefer-XXXXXX";
        // A fatal failure here leaves SetUp at once, and the test body is then not run, so no test
        // goes on without its directory.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        // The final 1 replaces a value already in the environment, so each test points at its own
        // new directory.
        setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
        SetRegRoot("quelmont");
        SetRegUser("alice@tradesrv");
        UserRights.Clear();
        qm::testing::ResetOptions();
        preferToken_.Release();
    }
    void TearDown() override
    {
        preferToken_.Release();
        UserRights.Clear();
        qm::testing::ResetOptions();
        SetRegUser("");
        // Removes the whole tree, so dir_ must only ever hold the directory made in SetUp.
        std::filesystem::remove_all(dir_);
    }

    // What OK does, then a new process's login reading the user's key.
    static void OkThenRelogin(const TPreferValues& values, const TPreferRights& rights)
    {
        // ASSERT leaves only this helper, not the calling test. If validation fails, nothing is
        // stored or saved, and the caller's expectations still run and may fail as well.
        ASSERT_EQ(ValidatePrefer(values, rights), std::nullopt);
        StorePreferValues(values, rights);
        SaveUserOptions();
        // Wiping the options between saving and reading is what gives the test its force. Without
        // it they would still hold what StorePreferValues put there, and a setting that was never
        // saved would pass.
        qm::testing::ResetOptions();
        ReadUserOptions();
    }

    std::string dir_;
    // A member of the fixture, so it outlives a token held as a local of a test body.
    CountingHost told_;
};

// edit changes the loaded control values as a user would; expect looks at the program-wide options
// after the reload, not at the values.
struct OptionCase {
    const char* name;
    std::function<void(TPreferValues&)> edit;
    std::function<void()> expect;
};

// Each control, changed away from its default, reaches its option through
// OK and the user's key, where every reader of the option finds it.
TEST_F(PreferTest, EveryOptionWrittenByTheDialogIsReadBackAfterALogin)
{
    // Each edit must pass ValidatePrefer, as OkThenRelogin checks it first. The click method case
    // shows the shift by one: item 0 has to come back as ClickMethod 1.
    const std::vector<OptionCase> cases = {
        {"click method", [](TPreferValues& v) { v.clickMethodItem = 0; },
         [] { EXPECT_EQ(WindowOptions.ClickMethod, 1); }},
        {"idle time-out",
         [](TPreferValues& v) {
             v.checkIdle = true;
             v.idleTimeMin = "45";
         },
         [] {
             EXPECT_TRUE(WindowOptions.CheckIdle);
             EXPECT_EQ(WindowOptions.IdleTimeMin, 45);
         }},
        {"relogin interval", [](TPreferValues& v) { v.reloginIntv = "90"; },
         [] { EXPECT_EQ(WindowOptions.ReloginIntv, 90); }},
        {"order confirm", [](TPreferValues& v) { v.orderConfirm = false; },
         [] { EXPECT_FALSE(WindowOptions.OrderConfirm); }},
        {"accepted alert and sound",
         [](TPreferValues& v) {
             // Alert and sound get opposite values here and in the next case, so swapping the two
             // options anywhere on the way would show.
             v.reqDoneAlert = false;
             v.reqDoneSound = true;
         },
         [] {
             EXPECT_FALSE(Alerts.RequestDoneAlert);
             EXPECT_TRUE(Alerts.AcceptedSound);
         }},
        {"error alert and sound",
         [](TPreferValues& v) {
             v.reqErrorAlert = false;
             v.reqErrorSound = true;
         },
         [] {
             EXPECT_FALSE(Alerts.RequestErrorAlert);
             EXPECT_TRUE(Alerts.ErrorSound);
         }},
        {"trade alert, sound and message with their AE and initiator copies",
         [](TPreferValues& v) {
             v.tradeAlert = false;
             v.tradeSound = true;
             v.tradeSaveMsg = true;
         },
         [] {
             // With || a single alert still on fails the line, and with && below a single sound or
             // message still off does. Either way all three copies must have followed the one
             // control.
             EXPECT_FALSE(Alerts.TradeAlert || Alerts.AETradeAlert || Alerts.InitiatorTradeAlert);
             EXPECT_TRUE(Alerts.TradeSound && Alerts.AETradeSound && Alerts.InitiatorTradeSound);
             EXPECT_TRUE(Alerts.TradeSaveMsg && Alerts.AETradeSaveMsg && Alerts.InitiatorTradeSaveMsg);
         }},
        {"confirm and approval sounds",
         [](TPreferValues& v) {
             v.orderConfirmSound = true;
             v.newApprovalSound = true;
         },
         [] {
             EXPECT_TRUE(Alerts.ConfirmSound);
             EXPECT_TRUE(Alerts.NewApprovalSound);
         }},
        {"time, short-sell and cross alerts",
         [](TPreferValues& v) {
             v.alertSystemTime = false;
             v.alertShortSell = false;
             v.alertCrossOrder = false;
         },
         [] {
             EXPECT_FALSE(WindowOptions.EnableAlertSystemTime);
             EXPECT_FALSE(WindowOptions.ShortSellAlert);
             EXPECT_FALSE(WindowOptions.CrossOrderAlert);
         }},
        {"order window switches",
         [](TPreferValues& v) {
             v.buySellHotKey = true;
             v.priceWheel = true;
             v.cursorActivate = false;
             v.webPriceNewWin = true;
             v.hideStockAvgPrc = true;
             v.closePosMarprc = false;
             v.chgOrdSAPrice = true;
             v.posPasNetQty = true;
             v.showExpiryDate = true;
             v.strategySync = false;
         },
         [] {
             const TWindowOptions& w = WindowOptions;
             // Switches are grouped by the value they should have: those turned on are joined with
             // && and those turned off with ||, so one wrong switch fails its group.
             EXPECT_TRUE(w.BuySellHotKey && w.EnablePriceWheel && w.WebPriceNewWin &&
                         w.HideStockAveragePrice);
             EXPECT_FALSE(w.CursorActivateOrderBox || w.ClosePMarketPrice || w.EnableCheckSync);
             EXPECT_TRUE(w.ChangOrderSAllPrice && w.PosPasteNetQty && w.ShowProductExpDate);
         }},
        {"order request",
         [](TPreferValues& v) {
             // 0.25, like 123456.5 below, has an exact binary form, so going through text and back
             // need not cost any precision.
             v.orderPriceDev = "0.25";
             v.maxOrderQty = "12";
             v.maxSnapQty = "3";
             v.orderJoinHisTicks = "40";
             // Stored only because GrantEveryPage gave OrderValueLimit; otherwise the option would
             // keep its old value.
             v.maxOrderValue = "123456.5";
             v.snapQtyByMax = false;
             v.resetAfterSend = true;
             v.accNoClear = true;
         },
         [] {
             EXPECT_DOUBLE_EQ(OrderRequest.PriceDev, 0.25);
             EXPECT_EQ(OrderRequest.MaxQty, 12);
             EXPECT_EQ(OrderRequest.MaxSnapQty, 3);
             EXPECT_EQ(OrderRequest.ManOrMinValRange, 40);
             EXPECT_DOUBLE_EQ(OrderRequest.MaxOrderValue, 123456.5);
             EXPECT_FALSE(OrderRequest.SnapQtyByMax);
             EXPECT_TRUE(OrderRequest.ResetAfterSend && OrderRequest.ResetAccNoAfterSend);
         }},
        {"long price depth",
         [](TPreferValues& v) {
             v.lpLevel1 = "7";
             v.lpLevel2 = "70";
             // Must stay within 1 to 125 to pass validation. The new bands also trigger
             // ApplyLongPriceLevels, which does nothing here because this test does not install
             // the counting host.
             v.maxLongDepth = "100";
         },
         [] {
             EXPECT_EQ(LongPriceDepth.Level1, 7);
             EXPECT_EQ(LongPriceDepth.Level2, 70);
             EXPECT_EQ(LongPriceDepth.MaxDepth, 100);
         }},
        {"one-key close",
         [](TPreferValues& v) {
             v.oneKeyClose = true;
             v.oneKeyTicks = "3";
         },
         [] {
             EXPECT_TRUE(WindowOptions.NewOneKeyClose);
             EXPECT_EQ(WindowOptions.NewOneKeyTicks, 3);
         }},
    };
    for (const OptionCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from cleared rights and default options, so an edit made by one case
        // cannot satisfy the next. The rights must be in place before PreferRights, and the
        // options reset before LoadPreferValues.
        UserRights.Clear();
        GrantEveryPage();
        SetRight(Right::TraderApiPrices, true); // "Request Error Alert" may be switched off
        qm::testing::ResetOptions();
        const TPreferRights rights = PreferRights(false);
        TPreferValues values = LoadPreferValues(rights);
        c.edit(values);
        OkThenRelogin(values, rights);
        c.expect();
    }
}

// One bad or borderline edit and the message it must bring. The edit is made on freshly loaded
// values, so the other fields are expected to pass.
struct RefusalCase {
    const char* name;
    std::function<void(TPreferValues&)> edit;
    TextId text; // txt::NoText: accepted
};

TEST_F(PreferTest, OkRefusesTheFirstBadEditWithItsMessage)
{
    // Limits are tried from both sides where that matters: 0 and 1201 minutes are refused, 1 and
    // 1200 accepted. The hit-join range has two messages, one for text that is no integer (5x) and
    // one for a number out of range (501).
    const std::vector<RefusalCase> cases = {
        {"idle 0", [](TPreferValues& v) { v.idleTimeMin = "0"; }, txt::InvalidIdleTimeInterval},
        {"idle 1201", [](TPreferValues& v) { v.idleTimeMin = "1201"; }, txt::InvalidIdleTimeInterval},
        {"idle letters", [](TPreferValues& v) { v.idleTimeMin = "abc"; }, txt::InvalidIdleTimeInterval},
        {"idle 1", [](TPreferValues& v) { v.idleTimeMin = "1"; }, txt::NoText},
        {"idle 1200", [](TPreferValues& v) { v.idleTimeMin = "1200"; }, txt::NoText},
        {"negative deviation", [](TPreferValues& v) { v.orderPriceDev = "-0.1"; },
         txt::InvalidMaxPriceDeviation},
        {"deviation text", [](TPreferValues& v) { v.orderPriceDev = "0.1.2"; },
         txt::InvalidMaxPriceDeviation},
        {"max quantity", [](TPreferValues& v) { v.maxOrderQty = "-1"; }, txt::InvalidMaxQuantity},
        {"default quantity", [](TPreferValues& v) { v.maxSnapQty = "x"; }, txt::InvalidDefaultQuantity},
        {"range 5x", [](TPreferValues& v) { v.orderJoinHisTicks = "5x"; }, txt::InvalidHitJoinRange},
        {"range 501", [](TPreferValues& v) { v.orderJoinHisTicks = "501"; }, txt::HitJoinRangeLimits},
        {"order value", [](TPreferValues& v) { v.maxOrderValue = "lots"; }, txt::InvalidMaxOrderValue},
        {"band 1", [](TPreferValues& v) { v.lpLevel1 = "-5"; }, txt::InvalidLevel1},
        {"band 2", [](TPreferValues& v) { v.lpLevel2 = ""; }, txt::InvalidLevel2},
        {"depth 0", [](TPreferValues& v) { v.maxLongDepth = "0"; }, txt::InvalidMaxDepth},
        {"depth 126", [](TPreferValues& v) { v.maxLongDepth = "126"; }, txt::MaxDepthMustExceed125},
        {"relogin as text", [](TPreferValues& v) { v.reloginIntv = "soon"; }, txt::InvalidReloginInterval},
        {"first failure wins",
         [](TPreferValues& v) {
             // Both edits are bad. The price deviation is checked before the depth, so its message
             // is the one returned, although the depth was edited first.
             v.maxLongDepth = "0";
             v.orderPriceDev = "x";
         },
         txt::InvalidMaxPriceDeviation},
    };
    // Granting once is enough for the whole loop: ValidatePrefer changes nothing and each case
    // edits only its own copy, so every load sees the same options.
    GrantEveryPage();
    const TPreferRights rights = PreferRights(false);
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        TPreferValues values = LoadPreferValues(rights);
        c.edit(values);
        const std::optional<std::string> message = ValidatePrefer(values, rights);
        if (c.text == txt::NoText)
            EXPECT_EQ(message, std::nullopt);
        else
            EXPECT_EQ(message, std::optional<std::string>(GetLangText(c.text)));
    }
}

TEST_F(PreferTest, EditsHiddenByRightsAreNeitherCheckedNorStored)
{
    // A value set straight in the option, so that the last line can tell whether storing touched
    // it.
    OrderRequest.MaxOrderValue = 1000;
    const TPreferRights rights = PreferRights(false); // no rights at all
    EXPECT_FALSE(rights.maxOrderValueVisible);
    TPreferValues values = LoadPreferValues(rights);
    // This would be refused if the field were visible. It passes because the right is absent, and
    // storing then skips the field, which leaves the 1000 in place.
    values.maxOrderValue = "garbage";
    ASSERT_EQ(ValidatePrefer(values, rights), std::nullopt);
    StorePreferValues(values, rights);
    EXPECT_DOUBLE_EQ(OrderRequest.MaxOrderValue, 1000);
}

TEST_F(PreferTest, OnlyChangedLongDepthBandsReBandTheOpenWindows)
{
    // Sends the notices of StorePreferValues to the counters instead of the defaults, which do
    // nothing.
    qm::SeamToken preferToken = PreferHost.Install(told_);
    const TPreferRights rights = PreferRights(false);
    TPreferValues values = LoadPreferValues(rights);
    // Nothing was edited, so the three bands come back from text as the same numbers and no
    // re-banding is asked for.
    StorePreferValues(values, rights);
    EXPECT_EQ(told_.applied, 0);
    values.lpLevel2 = "51";
    StorePreferValues(values, rights);
    EXPECT_EQ(told_.applied, 1);
    EXPECT_EQ(LongPriceDepth.Level2, 51);
    // Two stores were made, and these two notices go out each time, whether or not the bands
    // changed.
    EXPECT_EQ(told_.refreshed, 2);
    EXPECT_EQ(told_.noted, 2);
}

TEST_F(PreferTest, RequestErrorAlertStaysOnWhereTheUserMayNotChangeIt)
{
    // Both options start off, so a true in the loaded values can only come from the lock.
    Alerts.RequestErrorAlert = false;
    Alerts.ErrorSound = false;
    struct Case {
        const char* name;
        bool single;
        bool errorRight;
        bool alertOn;
        bool soundOn;
    };
    // In the single window both are forced on even though the right is held. Without a right only
    // the alert is forced, as the sound depends on the layout alone. With the right in the normal
    // layout both show the stored false. The middle case also needs
    // MachineOptions.InternalDdePrice to be off, since that would unlock the alert without any
    // right.
    for (const Case& c :
         {Case{"single window", true, true, true, true}, Case{"no right", false, false, true, false},
          Case{"with a right", false, true, false, false}}) {
        SCOPED_TRACE(c.name);
        UserRights.Clear();
        if (c.errorRight)
            SetRight(Right::DdePrice, true);
        const TPreferRights rights = PreferRights(c.single);
        const TPreferValues values = LoadPreferValues(rights);
        EXPECT_EQ(values.reqErrorAlert, c.alertOn);
        EXPECT_EQ(values.reqErrorSound, c.soundOn);
    }
}

} // namespace
