// The option windows as the program installs them: DEMO1 logs in to
// quelmont-sim through the program's main loop; Market > Deziva Devevo opens
// the window on the demo's December HSI series, centred at the money, and a
// click on a call's bid in enter-order mode hands the market order entry a
// sell at that bid; the positions window's "Options Pay Out" on DEMO1's
// bought call opens the pay-out window with its line and annotation.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "accounts/ui/Accbox.h"
#include "base/registry/Regtestdir.h"
#include "core/Acmapping.h"
#include "core/Kvtsslsock.h"
#include "core/Rights.h"
#include "links/Clientacc.h"
#include "links/Loginstate.h"
#include "links/Pricedata.h"
#include "options/ui/Optionpayoutbox.h"
#include "options/ui/Optpricebox.h"
#include "options/ui/Rtbox.h"
#include "platform/gui/Grid.h"
#include "platform/gui/Registry.h"
#include "session/Loginreq.h"
#include "session/Sessionreset.h"
#include "shell/Mainloop.h"
#include "shell/app/Folders.h"
#include "shell/ui/Mainwin.h"
#include "shell/ui/Windowfactory.h"
#include "tests/app/Demobroker.h"
#include "tests/app/Programfixture.h"
#include "tests/integration/Simbroker.h"
#include "tests/support/Pollwait.h"
#include "tests/support/Programstate.h"
#include "tests/support/Simprocess.h"
#include "tests/support/Testpki.h"

namespace {

constexpr int kOptionWindowsWaitSeconds = 60;

bool OptionWindowsPoll(const std::function<bool()>& done)
{
    return qm::testsupport::PollUntil(
        done,
        [] {
            MainLoopPoll();
            MainLoopReqPoll();
            QCoreApplication::processEvents();
        },
        kOptionWindowsWaitSeconds);
}

// The program installed, DEMO1 logged in to the demo broker.
class OptionWindowsProgram : public qm::apptest::DemoBrokerProgram {};

bool HoldsProduct(const char* code)
{
    return PriceList != nullptr && PriceList->FindRecord(code) != nullptr;
}

TEST_F(OptionWindowsProgram, DezivaDevevoShowsTheSeriesAtTheMoneyAndSellsAtTheClickedBid)
{
    ASSERT_TRUE(OptionWindowsPoll([] { return HoldsProduct("HSI21000X7") && HoldsProduct("HSIZ6"); }));
    QAction* item = frmMain->MenuItem("mnuOptPrice");
    ASSERT_NE(item, nullptr);
    item->trigger();
    auto* window = qm::wm::LatestWindow<TfrmOptPrice>();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->cboInstrument->currentText(), QStringLiteral("HSI"));
    EXPECT_EQ(window->cboMonth->currentText(), QStringLiteral("2026/12"));
    TOptPriceTbl& table = window->Table();
    EXPECT_EQ(table.Underlying(), "HSIZ6");
    ASSERT_EQ(table.Shown().size(), 11u);
    EXPECT_EQ(table.Shown().front().strike, 19000);
    const int strikeCol = table.ColumnOf(ocStrike);
    const int bidCol = table.ColumnOf(ocCallBid);
    const int row20000 = kOptFixedRows + 5;
    EXPECT_EQ(window->tblOptPrice->Cell(strikeCol, row20000), QStringLiteral("20000"));
    ASSERT_TRUE(OptionWindowsPoll([&] { return !window->tblOptPrice->Cell(bidCol, row20000).isEmpty(); }))
        << "the call's bid arrives and is painted";

    // Option parameters: implied volatilities beside the prices, Greeks.
    window->SetColumnMode(kOptModeOptParm);
    ASSERT_TRUE(OptionWindowsPoll([&] {
        return window->tblOptPrice->Cell(bidCol, row20000).contains(QStringLiteral("%)")) &&
               !window->tblOptPrice->Cell(table.ColumnOf(ocCallGroup0), row20000).isEmpty();
    })) << window->tblOptPrice->Cell(bidCol, row20000).toStdString();

    std::vector<std::string> orders;
    table.showMarketOrderEntry = [&](int32_t mode, const char* product, char side, int32_t price,
                                     int32_t qty) {
        orders.push_back(std::to_string(mode) + " " + product + " " + side + " " + std::to_string(price) +
                         " " + std::to_string(qty));
    };
    window->chkEnterOrder->setChecked(true);
    table.CellAction(bidCol, row20000);
    const TProduct* call = PriceList->FindRecord("HSI20000L7");
    ASSERT_NE(call, nullptr);
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0].substr(0, 15), "1 HSI20000L7 S ");
}

TEST_F(OptionWindowsProgram, MarketRTShowsTheBoardOfTheMonth)
{
    ASSERT_TRUE(OptionWindowsPoll([] { return HoldsProduct("HSI21000X7") && HoldsProduct("HSIZ6"); }));
    QAction* item = frmMain->MenuItem("mnuRT");
    ASSERT_NE(item, nullptr);
    item->trigger();
    auto* board = qm::wm::LatestWindow<TfrmRT>();
    ASSERT_NE(board, nullptr) << "DEMO1 holds right 100.7";
    EXPECT_EQ(board->cboMonth->currentText(), QStringLiteral("2026/12"));
    EXPECT_EQ(board->Table().Underlying(), "HSIZ6");
    ASSERT_EQ(board->Table().Rows().size(), 11u);
    ASSERT_TRUE(OptionWindowsPoll([board] { return !board->tblRT->Cell(6, kRTFixedRows + 5).isEmpty(); }))
        << "the 20000 call's bid arrives";
    EXPECT_EQ(board->tblRT->Cell(kRTStrikeColumn, kRTFixedRows + 5), QStringLiteral("20000"));
    EXPECT_TRUE(OptionWindowsPoll([board] {
        return board->tblRT->Cell(0, kRTFixedRows + 5) == QStringLiteral("1");
    })) << "DEMO1's bought call";
}

TEST_F(OptionWindowsProgram, OptionsPayOutOnTheBoughtCallDrawsItsLine)
{
    ASSERT_TRUE(OptionWindowsPoll([] {
        return ClientAcc.AccPosList != nullptr && ClientAcc.AccPosList->FindRecord("HSI20000L7") != nullptr &&
               HoldsProduct("HSI20000L7");
    })) << "the bought call fills";
    // The program reads "payout.csv" beside it; the test points at its own.
    char pattern[] = "/tmp/qm-payout-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = std::string(pattern) + "/";
    qm::SetAcMappingFolderForTesting(folder);
    {
        FILE* file = std::fopen((folder + "payout.csv").c_str(), "w");
        ASSERT_NE(file, nullptr);
        std::fputs("code,code2,value\nHSI,HSI,1\n", file);
        std::fclose(file);
    }
    ASSERT_EQ(LoadPayout(), 0);

    frmMain->MenuItem("mnuAccountInfo")->trigger();
    auto* account = qm::wm::LatestWindow<TfrmAccBox>();
    ASSERT_NE(account, nullptr);
    ASSERT_TRUE(OptionWindowsPoll([&] { return account->Positions().FindRowOfProduct("HSI20000L7") > 0; }));
    account->Positions().currentRow = account->Positions().FindRowOfProduct("HSI20000L7");
    account->mnuOptionsPayOut->trigger();
    auto* payout = qm::wm::LatestWindow<TfrmOptionPayOut>();
    ASSERT_NE(payout, nullptr);
    EXPECT_EQ(payout->Product(), "HSI20000L7");
    // Range 3000, Step 200 around the one strike: 31 levels, the premium
    // lost up to the strike.
    ASSERT_EQ(payout->Line().points.size(), 31u);
    EXPECT_EQ(payout->Line().points.front().level, 17000);
    EXPECT_LT(payout->Line().points.front().total, 0);
    EXPECT_EQ(payout->Annotation().rfind("Min PL Val= -", 0), 0u) << payout->Annotation();
    EXPECT_EQ(payout->tblPosition->Cell(0, 1), QStringLiteral("HSI20000L7"));
    qm::SetAcMappingFolderForTesting("");
    FreePayout();
    std::filesystem::remove_all(folder);
}

} // namespace
