// The Position Book's P/L table and P/L chart: the summary's menu items open
// the dialogs for the chosen underlying through the shared dialog route; the
// table shows the book's values by price and date; the chart paints each
// point in the colour of its value and moves them when transposed.
#include <gtest/gtest.h>

#include <QAction>
#include <QImage>

#include <cstring>
#include <string>

#include "accounts/ui/Plchart.h"
#include "accounts/ui/Posbookbox.h"
#include "accounts/ui/Posbookplbox.h"
#include "core/Clock.h"
#include "core/Commondata.h"
#include "core/Rights.h"
#include "links/Clientacc.h"
#include "links/Loginstate.h"
#include "links/Pricetestkit.h"
#include "platform/gui/Convert.h"
#include "platform/gui/Dialogs.h"
#include "shell/ui/Shareddlghost.h"

namespace {

using qm::test::Key;
using qm::test::MakeProduct;

constexpr time_t kNow = 1767196800 + 11 * 3600; // 2026-01-01 11:00 in Hong Kong

// An index future HSIF6 at 20000 (contract size 50, expiring on 3 January)
// and a call on it struck at 20000 (contract size 10, five days left, no
// volatility: valued at its intrinsic value); the account holds 2 futures
// bought at 20000 and 1 call bought at 50, all in its base currency HKD.
class BookPLDialogs : public qm::test::PriceStoreTest {
  protected:
    qm::Installation installed_;
    void SetUp() override
    {
        PriceStoreTest::SetUp();
        qm::SetClockSource(&clock_);
        ASSERT_EQ(ClientAcc.CreateLists(10, 10, 10), 0);
        std::memcpy(ClientAcc.AccNo, "ACC1", 4);
        std::memcpy(ClientAcc.Info()->BaseCcy, "HKD", 3);
        TProduct future = MakeProduct("HSIF6", 0, 1);
        future.ProductType = kProdFuture;
        future.ContractSize = 50;
        std::memcpy(future.Currency, "HKD", 3);
        future.TradePrice[0] = future.BidPrice[0] = 20000;
        future.ExpiryDate = 20260103;
        Add(future);
        TProduct call = MakeProduct("HSI20000A6", 0, 1);
        call.ProductType = kProdOption;
        call.ContractSize = 10;
        call.CallPut = 'C';
        std::memcpy(call.Currency, "HKD", 3);
        qm::CopyCode(call.UnderlyingCode, "HSIF6");
        Add(call);
        TOptionData option{};
        qm::CopyCode(option.ProductCode, "HSI20000A6");
        qm::CopyCode(option.UnderlyingCode, "HSIF6");
        option.UlPrice = option.Strike = 20000;
        option.CallPut = 'C';
        option.Expiry = static_cast<int32_t>(kNow + 5 * 86400);
        ASSERT_EQ(OptionList->AddRecord(option), 0);
        for (auto [code, qty, amount] : {std::tuple{"HSIF6", 2, 40000}, std::tuple{"HSI20000A6", 1, 50}}) {
            TAccPos pos{};
            qm::CopyCode(pos.ProdCode, code);
            pos.DayLong = qty;
            pos.DayLongAmt = amount;
            ASSERT_EQ(ClientAcc.AccPosList->AddRecord(pos), 0);
        }
        SetRight(Right::OptionTrading, true); // the position book right
        UserLoginStatus = UserStatus::LoggedIn;
        InstallSharedDialogHost(installed_);
        InstallBookPLDialogs(installed_);
        book_.Show();
        book_.AccountLoaded();
    }
    void TearDown() override
    {
        UserLoginStatus = UserStatus::Idle;
        ClientAcc.FreeLists();
        std::memset(ClientAcc.AccNo, 0, sizeof ClientAcc.AccNo);
        qm::SetClockSource(nullptr);
        PriceStoreTest::TearDown();
    }
    // Picks the menu item with the summary's row `row` current and returns
    // the dialog it opened, or null.
    template <class Dialog> Dialog* Open(QAction* item, int row, const std::function<void(Dialog&)>& look)
    {
        Dialog* opened = nullptr;
        qm::gui::ScopedDialogAnswers answers({.modalForm = [&](qm::gui::Form& form) {
            opened = dynamic_cast<Dialog*>(&form);
            if (opened)
                look(*opened);
            return int(qm::gui::mrCancel);
        }});
        book_.tblBookSummary->SetRow(row);
        item->trigger();
        return opened;
    }

    qm::FakeClock clock_{kNow};
    TfrmPosBookBox book_;
};

TEST_F(BookPLDialogs, TableOpensForTheChosenUnderlyingWithItsValues)
{
    std::string caption, header, cell, price;
    int rows = 0, cols = 0;
    const auto* table = Open<TfrmBookPLBox>(book_.mnuBookPLTable, 1, [&](TfrmBookPLBox& dialog) {
        caption = dialog.Caption().toStdString();
        rows = dialog.tblBookPL->RowCount();
        cols = dialog.tblBookPL->ColCount();
        header = dialog.tblBookPL->Cell(3, 0).toStdString();
        price = dialog.tblBookPL->Cell(0, 23).toStdString();
        cell = dialog.tblBookPL->Cell(1, 23).toStdString();
    });
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(caption, "Position Book P/L - [ACC1]");
    EXPECT_EQ(rows, 42);
    EXPECT_EQ(cols, 4); // today to the expiry on the 3rd
    EXPECT_EQ(header, "1/3");
    EXPECT_EQ(price, "20100");
    EXPECT_EQ(cell, "10500.00"); // futures (20100 x 2 - 40000) x 50, the call (100 - 50) x 10

    // The header row current: neither item opens anything.
    EXPECT_EQ(Open<TfrmBookPLBox>(book_.mnuBookPLTable, 0, [](TfrmBookPLBox&) {}), nullptr);
    EXPECT_EQ(Open<TfrmBookPLChart>(book_.mnuBookPLChart, 0, [](TfrmBookPLChart&) {}), nullptr);
}

TEST_F(BookPLDialogs, ChartPaintsEachPointInTheColourOfItsValue)
{
    struct Point {
        int32_t x, z;
        double value;
    };
    const Point points[] = {{1, 41, 9500}, {1, 23, 500}, {21, 1, 0}, {11, 31, 4500}};
    const auto colourAt = [](TBookPLSurfaceView& view, int32_t x, int32_t z) {
        const QImage image = view.grab().toImage();
        return qm::gui::FromQColor(QColor(image.pixel(view.PointRect(x, z).center())));
    };
    std::vector<std::string> faults;
    const auto check = [&](TBookPLSurfaceView& view, const char* how) {
        for (const Point& p : points) {
            const TColor want = TColor(BookHeatColor(p.value, 9500));
            if (colourAt(view, p.x, p.z) != want)
                faults.push_back(std::string(how) + " " + std::to_string(p.x) + "," + std::to_string(p.z));
        }
    };
    QRect before, after;
    const auto* chart = Open<TfrmBookPLChart>(book_.mnuBookPLChart, 1, [&](TfrmBookPLChart& dialog) {
        ASSERT_DOUBLE_EQ(dialog.chtOption->Surface().high, 9500);
        check(*dialog.chtOption, "plain");
        before = dialog.chtOption->PointRect(1, 41);
        dialog.mnuTranspose->trigger();
        after = dialog.chtOption->PointRect(1, 41);
        check(*dialog.chtOption, "transposed");
        dialog.mnuTranspose->trigger();
    });
    ASSERT_NE(chart, nullptr);
    EXPECT_TRUE(faults.empty()) << testing::PrintToString(faults);
    // Day 0 at the highest price: top left, and bottom right once transposed.
    EXPECT_LT(before.top(), after.top());
    EXPECT_LT(before.left(), after.left());
}

} // namespace
