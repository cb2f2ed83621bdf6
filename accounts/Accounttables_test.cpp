// The net position, balance, currency rate and account summary tables on an
// in-memory account, rate list and product store.
#include "accounts/Baltbl.h"
#include "accounts/Ccyratetbl.h"
#include "accounts/Netpostbl.h"
#include "accounts/Summarytbl.h"

#include "core/Clock.h"
#include "core/Commondata.h"
#include "core/Commonio.h"
#include "core/Options.h"
#include "core/Rights.h"
#include "links/Accvalue.h"
#include "links/Ccyrate.h"
#include "links/Clientacc.h"
#include "links/Loginstate.h"
#include "links/Multireq.h"
#include "links/Pricetestkit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using qm::test::Key;
using qm::test::MakeProduct;

// Records the pop-ups' texts.
class AccountTablesIoHost final : public qm::TCommonioHost {
  public:
    // The vector is held by reference and must outlive the host. In the fixture messages is
    // declared before io_, so it is built first and destroyed last.
    explicit AccountTablesIoHost(std::vector<std::string>& messages) : messages_(messages) {}
    void QueuePopup(const std::string& text, const std::string&) override { messages_.push_back(text); }

  private:
    std::vector<std::string>& messages_;
};

// Gives each test account ACC001 with base currency HKD, rates for HKD and USD, and a host that
// records pop-ups. The lists, the account and the options are globals, so TearDown has to undo
// what SetUp and the tests put there.
class AccountTables : public qm::test::PriceStoreTest {
  protected:
    // Holds the installation of io_ as the pop-up host. TearDown releases it first, while io_
    // still exists.
    qm::SeamToken commonioToken_;
    void SetUp() override
    {
        PriceStoreTest::SetUp();
        InitCcyRates();
        AddRate("HKD", 1.0, 1.0);
        // The two USD rates differ so that a test can tell which one was used: Rate2 of 1 / 7.8
        // shows as 7.8000, Rate of 0.125 as 8.0000.
        AddRate("USD", 0.125, 1 / 7.8);
        ASSERT_EQ(ClientAcc.CreateLists(10, 10, 10), 0);
        std::memcpy(ClientAcc.AccNo, "ACC001", 6);
        std::memcpy(ClientAcc.Info()->BaseCcy, "HKD", 3);
        ClearAccMargin();
        commonioToken_ = qm::CommonioHost.Install(io_);
    }
    void TearDown() override
    {
        commonioToken_.Release();
        ClearAccMargin();
        ClientAcc.FreeLists();
        std::memset(ClientAcc.AccNo, 0, sizeof ClientAcc.AccNo);
        FreeCcyRates();
        // Tests in this fixture change these three global options, and without the reset their
        // values would carry over into the next test.
        WindowOptions.NetPosColMode = 0;
        WindowOptions.FocusRowOff = false;
        WindowOptions.OrderConfirm = true;
        PriceStoreTest::TearDown();
    }
    static void AddRate(const char* ccy, double rate, double rate2)
    {
        // The record starts zeroed, so a three-letter code is followed by a null and matches
        // four-byte keys such as "USD\0".
        TCcyRate r{};
        std::memcpy(r.Ccy, ccy, std::strlen(ccy));
        r.Rate = rate;
        r.Rate2 = rate2;
        ASSERT_EQ(CcyRateList->AddRecord(r), 0);
    }
    static void AddCash(const char* ccy, double cashBf, double withdrawal = 0)
    {
        TAccBal b{};
        std::memcpy(b.Ccy, ccy, std::strlen(ccy));
        b.CashBf = cashBf;
        b.WithdrawalReq = withdrawal;
        ASSERT_EQ(ClientAcc.AccBalList->AddRecord(b), 0);
    }
    // The sign of qty picks the side: -300 with amount 300 becomes DayShort 300 and DayShortAmt
    // 300, and the long side stays 0. The result refers to the record in the list, not to the
    // local one, so a test can go on changing it.
    static TAccPos& AddPosition(const char* code, int32_t qty, int64_t amount)
    {
        TAccPos pos{};
        qm::CopyCode(pos.ProdCode, code);
        (qty >= 0 ? pos.DayLong : pos.DayShort) = qty >= 0 ? qty : -qty;
        (qty >= 0 ? pos.DayLongAmt : pos.DayShortAmt) = amount;
        EXPECT_EQ(ClientAcc.AccPosList->AddRecord(pos), 0);
        return *ClientAcc.AccPosList->FindRecord(pos.ProdCode);
    }
    // Drops the marks left on positions, balances, rates and prices so far, so that the next
    // UpdateChanged sees only the change that the test marks afterwards.
    static void ClearFlags()
    {
        for (TBaseUpdatedList* list :
             std::initializer_list<TBaseUpdatedList*>{ClientAcc.AccPosList.get(), ClientAcc.AccBalList.get(),
                                                      CcyRateList.get(), PriceList.get()}) {
            list->ClearChanged();
            list->ClearStructureChanged();
            list->ClearUpdated();
        }
    }
    std::vector<std::string> messages;
    AccountTablesIoHost io_{messages};
};

TEST_F(AccountTables, NetPositionsShowQuantitiesInTheProductUnit)
{
    TTradeClassData tradeClass{};
    qm::CopyCode(tradeClass.InstrumentCode, "LOT");
    // A multiplier of 100 makes one unit out of 100 held, so the short position of 300 shows as -3
    // net and as 3 on the short side.
    tradeClass.Multiplier = 100;
    tradeClass.Flags = kClassMultiplierValid;
    ASSERT_EQ(TradeClassList->AddRecord(tradeClass), 0);
    TProduct lots = MakeProduct("LOTX", 0, 1, "Lots");
    qm::CopyCode(lots.InstrumentCode, "LOT");
    Add(lots);
    Add(MakeProduct("HSIZ6", 0, 1, "Future/HSI Dec"));
    AddPosition("LOTX", -300, 300);
    TAccPos& flat = AddPosition("HSIZ6", 1, 20000);
    // One long and one short net to 0. This is the row that stays at first and goes once
    // hideFlatRows is set.
    flat.DayShort = 1;
    flat.DayShortAmt = 20100;

    TNetPosTbl table;
    table.SetupGrid();
    table.Refresh();
    ASSERT_EQ(table.DataRowCount(), 2);
    EXPECT_EQ(table.Cell(0, 0), "Id");
    EXPECT_EQ(table.Cell(4, 1), "-3");
    EXPECT_EQ(table.Cell(3, 1), "3"); // the short side is positive
    EXPECT_EQ(table.Cell(1, 1), "");  // no previous position
    EXPECT_EQ(table.Cell(4, 2), "0"); // a flat position stays

    table.hideFlatRows = true;
    table.Refresh();
    EXPECT_EQ(table.DataRowCount(), 1);

    WindowOptions.NetPosColMode = 1;
    EXPECT_EQ(table.Columns(), (std::vector<int32_t>{ncId, ncNet}));
    // The narrow column mode shows the id and the net quantity. The covered column joins them when
    // this right is set and the grid is set up again.
    SetRight(Right::OptionPositions, true);
    table.SetupGrid();
    EXPECT_EQ(table.Columns(), (std::vector<int32_t>{ncId, ncNet, ncCovered}));

    table.hideFlatRows = false;
    // The short name is the part after the slash, so "Future/HSI Dec" shows as "HSI Dec".
    table.SetColumnMode(false); // short names
    EXPECT_EQ(table.Cell(0, 2), "HSI Dec");
    // Row 0 is the title and data rows count from 1, so row 2 is the second position, HSIZ6.
    table.currentRow = 2;
    char code[16];
    ASSERT_EQ(table.GetSelectedProduct(code), 0);
    // The length is capped at the buffer size, so a code that filled all 16 bytes without a null
    // would not be read past its end.
    EXPECT_EQ(std::string(code, strnlen(code, 16)), "HSIZ6");
    EXPECT_EQ(table.FindRow(Key("HSIZ6")), 2);
}

// The hint complements the first column: it gives the name while codes are shown and the code
// while names are shown. A position without a product has no name to add, so its hint is empty in
// both modes.
TEST_F(AccountTables, NetPositionHintsNameWhatTheFirstColumnDoesNotShow)
{
    Add(MakeProduct("HSIZ6", 0, 1, "Future/HSI Dec"));
    AddPosition("HSIZ6", 1, 20000);
    AddPosition("GONE", 1, 100); // not in the product store
    TNetPosTbl table;
    table.SetupGrid();
    table.Refresh();
    EXPECT_EQ(table.Hint(1), "Future/HSI Dec");
    EXPECT_EQ(table.Hint(2), "");
    EXPECT_EQ(table.Hint(0), ""); // the title row
    table.SetColumnMode(false);
    EXPECT_EQ(table.Hint(1), "HSIZ6");
    EXPECT_EQ(table.Hint(2), ""); // its code stands in for the name
}

// UpdateChanged returns true in all three steps; what differs is the selection. A price mark
// leaves it where it is, a position mark moves it to the changed row, and FocusRowOff keeps it
// still even then.
TEST_F(AccountTables, NetPositionUpdatesMoveTheSelectionOnlyForPositionChanges)
{
    Add(MakeProduct("A", 0));
    Add(MakeProduct("B", 0));
    AddPosition("A", 1, 10);
    AddPosition("B", 2, 20);
    TNetPosTbl table;
    table.SetupGrid();
    table.Refresh();
    table.currentRow = 1;
    ClearFlags();
    PriceList->MarkUpdatedByKey(Key("B"));
    EXPECT_TRUE(table.UpdateChanged(true));
    EXPECT_EQ(table.currentRow, 1);
    ClearFlags();
    // Taking the record this way marks it as updated. List index 1 is grid row 2, because the
    // title takes row 0.
    ClientAcc.AccPosList->AtForUpdate(1);
    EXPECT_TRUE(table.UpdateChanged(false));
    EXPECT_EQ(table.currentRow, 2);
    WindowOptions.FocusRowOff = true;
    table.currentRow = 1;
    // The mark on index 1 has not been cleared, so the same position change is handled once more,
    // now without moving the selection.
    EXPECT_TRUE(table.UpdateChanged(false));
    EXPECT_EQ(table.currentRow, 1);
}

TEST_F(AccountTables, CloseAtMarketRefusesWhileCompetingOrdersWork)
{
    InitMultiReq();
    AccLoginStatus = AccStatus::Accessed;
    WindowOptions.OrderConfirm = false;
    TProduct future = MakeProduct("HSIZ6", 0);
    future.ProductType = 1;
    future.BidPrice[0] = 20140;
    future.AskPrice[0] = 20150;
    Add(future);
    AddPosition("HSIZ6", 4, 80000);
    TAccOrder sell{};
    qm::CopyCode(sell.ProdCode, "HSIZ6");
    sell.OrderNo = 7;
    // Closing a long position also means selling, so a working sell competes with it. One out of
    // the 4 held is enough for a refusal.
    sell.BuySell = 'S';
    sell.Qty = 1;
    ASSERT_EQ(ClientAcc.AccOrderList->AddRecord(sell), 0);

    TNetPosTbl table;
    table.SetupGrid();
    table.Refresh();
    // A refusal returns -1, tells the user through one pop-up and leaves the request list empty.
    EXPECT_EQ(table.CloseAtMarket(), -1);
    EXPECT_EQ(messages,
              std::vector<std::string>{"There are some order(s) can be close out position, please check!"});
    EXPECT_EQ(GetMRListCount(), 0);

    ClientAcc.AccOrderList->Clear();
    ASSERT_EQ(table.CloseAtMarket(), 0);
    ASSERT_EQ(GetMRListCount(), 1);
    const TAccOrder& order = MRList->At(0)->Order;
    // A long position of 4 is closed by selling all 4 at the first bid, 20140, not at the ask of
    // 20150.
    EXPECT_EQ(order.BuySell, 'S');
    EXPECT_EQ(order.Qty, 4);
    EXPECT_EQ(order.Price, 20140);
    EXPECT_EQ(order.Ref[0], '\0');
    AccLoginStatus = AccStatus::Released;
    FreeMultiReq();
}

TEST_F(AccountTables, BalancesConvertCashToTheBaseCurrency)
{
    // A withdrawal request is stored as a negative amount and lowers the cash: 10,000 - 500 =
    // 9,500.
    AddCash("HKD", 10000, -500);
    AddCash("USD", 1000, 200); // a positive request leaves the cash
    AddCash("JPY", 5000);      // no rate
    TBalTbl table;
    table.SetupGrid();
    table.Refresh();
    ASSERT_EQ(table.DataRowCount(), 3);
    // The withdrawal column is not among the defaults here because the CashWithdrawal right is not
    // set.
    EXPECT_EQ(table.Columns(), (std::vector<int32_t>{bcCcy, bcCashBf, bcUnsettled, bcTodayInOut, bcCash,
                                                     bcUnpresented, bcFxRate, bcCashBase}));
    struct Expected {
        int32_t row;
        const char *cash, *rate, *base;
    };
    // For USD, 1,000 times 7.8 gives 7,800. Without a rate record the rate is 0, so JPY has a base
    // value of 0.00 while its cash still shows in full.
    const Expected rows[] = {{1, "9,500.00", "1.0000", "9,500.00 HKD"},
                             {2, "1,000.00", "7.8000", "7,800.00 HKD"},
                             {3, "5,000.00", "0.0000", "0.00 HKD"}};
    for (const Expected& e : rows) {
        EXPECT_EQ(table.Cell(table.PosOfColumn(bcCash), e.row), e.cash) << e.row;
        EXPECT_EQ(table.Cell(table.PosOfColumn(bcFxRate), e.row), e.rate) << e.row;
        EXPECT_EQ(table.Cell(table.PosOfColumn(bcCashBase), e.row), e.base) << e.row;
    }
    EXPECT_EQ(table.currentRow, 3); // the last row written

    ClearFlags();
    TCcyRate* usd = CcyRateList->FindRecord("USD\0");
    // Positive cash converts with Rate2: 1 / 0.125 = 8, so 1,000 USD becomes 8,000 HKD. The record
    // is changed in place, which is why it has to be marked by hand afterwards.
    usd->Rate2 = 0.125;
    CcyRateList->MarkUpdated(CcyRateList->Find("USD\0"));
    EXPECT_TRUE(table.UpdateChanged());
    EXPECT_EQ(table.Cell(table.PosOfColumn(bcCashBase), 2), "8,000.00 HKD");
    // Only the USD row was rewritten, and that took the selection from row 3 to row 2.
    EXPECT_EQ(table.currentRow, 2);

    // The order goes by amount: 0.00 for JPY, 8,000.00 for USD, 9,500.00 for HKD.
    table.SortByColumn(table.PosOfColumn(bcCashBase), true);
    EXPECT_EQ(table.Cell(0, 1), "JPY");
    EXPECT_EQ(table.Cell(0, 3), "HKD");
    EXPECT_EQ(table.currentRow, 2); // USD stays selected

    // With the flag set the withdrawal column is dropped, since its right is missing. With the
    // flag off the same choice is kept as given.
    table.SetColumns({bcCcy, bcWithdrawalReq}, true);
    EXPECT_EQ(table.Columns(), std::vector<int32_t>{bcCcy});
    table.SetColumns({bcCcy, bcWithdrawalReq}, false);
    EXPECT_EQ(table.Columns(), (std::vector<int32_t>{bcCcy, bcWithdrawalReq}));

    std::vector<std::string> html;
    table.SaveHtml(html);
    // The seven lines are the opening line, the title row, three currencies in their sorted order
    // and two closing lines.
    ASSERT_EQ(html.size(), 7u);
    EXPECT_EQ(html[0], "<B><font size=3>Cash:</B></font><br><table border=1>");
    EXPECT_EQ(html[2],
              "<tr><td><font size=2>JPY&nbsp;</font></td>  <td><font size=2>0.00&nbsp;</font></td>  </tr>");
}

TEST_F(AccountTables, RatesShowBothDirectionsWhenTheyDifferAndStaySorted)
{
    // Added last but listed first, which shows the sorting by currency. A rate of 0 must come out
    // as 0.0000 and not be divided by, while 0.1 gives 10.0000. HKD has two equal rates and so
    // shows just one figure.
    AddRate("EUR", 0.1, 0);
    TCcyRateTbl table;
    table.Refresh();
    ASSERT_EQ(table.DataRowCount(), 3);
    EXPECT_EQ(table.Cell(1, 0), "Ref. Fx Rate (HKD)");
    EXPECT_EQ(table.Cell(0, 1), "EUR");
    EXPECT_EQ(table.Cell(1, 1), "0.0000 / 10.0000");
    EXPECT_EQ(table.Cell(1, 2), "1.0000");
    EXPECT_EQ(table.Cell(1, 3), "7.8000 / 8.0000");

    std::memset(ClientAcc.AccNo, 0, sizeof ClientAcc.AccNo);
    TCcyRateTbl empty;
    empty.Refresh();
    // Without an account one blank data row remains below the title.
    EXPECT_EQ(empty.DataRowCount(), 1);
    EXPECT_EQ(empty.Cell(0, 1), "");
}

// Adds margin figures and a lookup by row kind. Rows come and go with rights and figures, so a
// fixed row number would soon point at another row.
class AccountSummary : public AccountTables {
  protected:
    // Each call sends a whole new record, so a figure that is not passed goes back to 0 and does
    // not keep its earlier value.
    void Margins(double initial, double maintenance, double fee = 0)
    {
        TAccMarginData m{};
        m.Period = 1;
        m.Values[kMarginInitial] = initial;
        m.Values[kMarginMaintenance] = maintenance;
        m.Values[kMarginTotalFee] = fee;
        SetAccMargin(m);
    }
    std::string Value(const TSummaryTbl& table, TSummaryRow kind)
    {
        // RowOf gives -1 for a row that is not shown. The text "(hidden)" keeps that case apart
        // from a row that is shown with an empty value.
        const int32_t row = table.RowOf(kind);
        return row < 0 ? "(hidden)" : table.Cell(1, row);
    }
};

TEST_F(AccountSummary, RowsFollowTheRightsAndTheFigures)
{
    SetRight(Right::Derivatives, true); // derivatives
    AddCash("HKD", 100000);
    Margins(20000, 15000);
    TSummaryTbl table;
    table.SetupGrid();
    table.Refresh();
    const std::vector<TSummaryRow> derivatives = {
        srBuyingPower, srNAV,    srMarginCall,  srPL,     srIMargin,   srMMargin,  srMLevel,
        srMaxMargin,   srPeriod, srCashBalance, srCredit, srCtrlLevel, srMgnClass, srAE};
    EXPECT_EQ(table.Rows(), derivatives);
    // The level is the 100,000 in the account over the initial margin of 20,000, which makes
    // 500.0%.
    EXPECT_EQ(Value(table, srMLevel), "500.0%");
    EXPECT_EQ(Value(table, srMaxMargin), "Unlimited");
    EXPECT_EQ(Value(table, srCashBalance), "100,000.00 HKD");
    EXPECT_EQ(table.GridColor(), TSummaryColor::White);
    EXPECT_EQ(table.RowFontColor(table.RowOf(srIMargin)), 0xFF0000);

    Margins(20000, 15000, 35); // a fee inserts its row above the credit
    table.Refresh();
    EXPECT_EQ(table.RowOf(srTotalFee) + 1, table.RowOf(srCredit));
    Margins(20000, 15000, 0);
    // The fee row comes and goes with Refresh alone; for the new right below the grid is set up
    // again first.
    table.Refresh();
    EXPECT_EQ(table.RowOf(srTotalFee), -1);

    SetRight(Right::ProjectedMargins, true); // current margins and the projected row
    table.SetupGrid();
    table.Refresh();
    EXPECT_EQ(table.Rows().size(), derivatives.size() + 1);
    // The projected row goes in above the last one, so the AE row still ends the table.
    EXPECT_EQ(table.Rows().back(), srAE);
    EXPECT_EQ(table.Cell(0, table.RowOf(srIMargin)), "Current I.Margin");
}

TEST_F(AccountSummary, ADoubleClickOnALimitRowOpensItsChangeOnlyWithItsRight)
{
    SetRight(Right::Derivatives, true);
    SetRight(Right::Securities, true);
    SetRight(Right::TradingLimitColumn, true);
    TSummaryTbl table;
    table.SetupGrid();
    table.Refresh();
    const struct {
        TSummaryRow row;
        Right right;
        char letter;
    } limits[] = {{srCredit, Right::CreditChange, 'C'},
                  {srTradingLimit, Right::TradingLimitChange, 'G'},
                  {srMaxMargin, Right::MaxMarginChange, 'M'},
                  {srMaxLoan, Right::MaxLoanLimitChange, 'L'}};
    // A limit change needs both the administrator right and the right for that limit. Each pass
    // tries the administrator right alone, then both, then the limit's right alone; a result of 0
    // means that no change opens.
    for (const auto& limit : limits) {
        const int32_t row = table.RowOf(limit.row);
        ASSERT_GE(row, 0) << limit.letter;
        SetRight(Right::Administrator, true);
        EXPECT_EQ(table.LimitChangeAt(row), 0) << limit.letter << " without its own right";
        SetRight(limit.right, true);
        EXPECT_EQ(table.LimitChangeAt(row), limit.letter);
        SetRight(Right::Administrator, false);
        EXPECT_EQ(table.LimitChangeAt(row), 0) << limit.letter << " for a client";
    }
    // The four change rights are still set, so with the administrator right back the zeros below
    // are due to the row: one that holds no limit, one before the first and one past the last.
    SetRight(Right::Administrator, true);
    EXPECT_EQ(table.LimitChangeAt(table.RowOf(srNAV)), 0);
    EXPECT_EQ(table.LimitChangeAt(-1), 0);
    EXPECT_EQ(table.LimitChangeAt(static_cast<int32_t>(table.Rows().size())), 0);
}

TEST_F(AccountSummary, MarginLevelCallColourAndRatios)
{
    SetRight(Right::Derivatives, true);
    SetRight(Right::Securities, true); // securities rows
    AddCash("HKD", 1000);
    TSummaryTbl table;
    table.SetupGrid();

    // Without a margin there is nothing to divide by and the level is a dash. A margin of 0.003,
    // less than a cent, gives 0.0% and not the huge quotient of 1,000 / 0.003.
    Margins(0, 0);
    table.Refresh();
    EXPECT_EQ(Value(table, srMLevel), "-");
    Margins(0.003, 0);
    table.Refresh();
    EXPECT_EQ(Value(table, srMLevel), "0.0%");

    // The call is the margin less the 1,000 in cash. 0.02 turns the grid red and gives the row a
    // hint, while 0.01 does neither, so a difference of one cent is tolerated.
    Margins(1000.02, 1000.02); // a call of 0.02
    table.Refresh();
    EXPECT_EQ(table.GridColor(), TSummaryColor::Red);
    EXPECT_NE(table.Hint(table.RowOf(srMarginCall)), "");
    Margins(1000.01, 1000.015); // a call of 0.01
    table.Refresh();
    EXPECT_EQ(table.GridColor(), TSummaryColor::White);
    EXPECT_EQ(table.Hint(table.RowOf(srMarginCall)), "");

    // A loan without any securities value or marginable value.
    Margins(3000, 3000);
    table.Refresh();
    EXPECT_EQ(Value(table, srLoanMktValue), "0%");
    EXPECT_EQ(Value(table, srLoanMarginable), "0%");

    // A held stock without a price and negative cash: the ratio has no value
    // and shows the mark, not a percentage of it.
    ClientAcc.AccBalList->FindRecord("HKD\0")->CashBf = -5000;
    TProduct stock = MakeProduct("5", 3);
    stock.ProductType = 4;
    std::memcpy(stock.Currency, "HKD", 3);
    Add(stock);
    TAccPos& pos = AddPosition("5", 100, 6000000);
    pos.DecInPrice = 3;
    table.Refresh();
    EXPECT_EQ(Value(table, srLoanMktValue), "???");
    // The mark at the end of the amount shows that a holding had no price. Just the last three
    // characters are compared, so the amount itself is left open.
    EXPECT_EQ(Value(table, srSctyMktValue).substr(Value(table, srSctyMktValue).size() - 3), "(*)");

    std::memset(ClientAcc.AccNo, 0, sizeof ClientAcc.AccNo);
    // The rows stay but their values go blank: Value gives an empty text here and not "(hidden)".
    table.Refresh();
    EXPECT_EQ(table.GridColor(), TSummaryColor::Window);
    EXPECT_EQ(Value(table, srBuyingPower), "");
}

TEST_F(AccountSummary, HintsAndHtmlExport)
{
    SetRight(Right::Derivatives, true);
    AddCash("HKD", 1000);
    // The markup characters show that the export escapes values.
    std::memcpy(ClientAcc.Info()->AEId, "<AE&1>", 6);
    TSummaryTbl table;
    table.SetupGrid();
    table.Refresh();
    EXPECT_EQ(table.Hint(table.RowOf(srBuyingPower)),
              "Buying Power = Cash Balance + Credit Granted + Commodity P/L - I.Margin");
    EXPECT_EQ(table.Hint(table.RowOf(srNAV)), "NAV = Cash Balance - Total Fee + Commodity P/L");
    std::vector<std::string> html;
    table.SaveHtml(html);
    EXPECT_EQ(html.front(), "<B><font size=3>Account Infomation:</B></font><br><table border=1>");
    // Two closing lines follow the last data row, so the AE row is third from the end.
    EXPECT_EQ(html[html.size() - 3], "<tr><td><B><font size=2>AE&nbsp;</font></B></td>  <td><font "
                                     "size=2>&lt;AE&amp;1&gt;&nbsp;</font></td>  "
                                     "</tr>");
}

TEST_F(AccountSummary, PricesRefreshAtMostEveryHalfSecond)
{
    // The fake clock moves only when told to, which makes the half second exact. It is a local
    // object, so the clock source must be set back before the test returns.
    qm::FakeClock clock;
    qm::SetClockSource(&clock);
    SetRight(Right::Derivatives, true);
    Add(MakeProduct("HSIZ6", 0));
    AddPosition("HSIZ6", 1, 20000);
    TSummaryTbl table;
    table.SetupGrid();
    table.Refresh();
    EXPECT_FALSE(table.Poll()); // nothing changed
    ClearFlags();
    PriceList->MarkUpdatedByKey(Key("HSIZ6"));
    // This only notes the change. The first Poll after 500 ms recalculates and returns true, and
    // the next one returns false because no new change has come in.
    table.PriceChanged();
    EXPECT_FALSE(table.Poll()); // the timer is not due yet
    clock.AdvanceMilliseconds(500);
    EXPECT_TRUE(table.Poll());
    clock.AdvanceMilliseconds(500);
    EXPECT_FALSE(table.Poll());
    qm::SetClockSource(nullptr);
}

} // namespace
