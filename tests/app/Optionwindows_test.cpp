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
#include <QPushButton>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "accounts/ui/Accbox.h"
#include "app/Folders.h"
#include "base/registry/Regtestdir.h"
#include "charts/ui/Dailychartform.h"
#include "core/Acmapping.h"
#include "core/Commonio.h"
#include "core/Kvtsslsock.h"
#include "core/Options.h"
#include "core/Rights.h"
#include "links/Clientacc.h"
#include "links/Loginstate.h"
#include "links/Pricedata.h"
#include "options/ui/Optionpayoutbox.h"
#include "options/ui/Optpricebox.h"
#include "options/ui/Optpricesel.h"
#include "options/ui/Rtbox.h"
#include "platform/gui/Grid.h"
#include "platform/gui/Registry.h"
#include "prices/ui/Pricedepth.h"
#include "services/Profile.h"
#include "session/Cloudstate.h"
#include "session/Loginreq.h"
#include "session/Sessionreset.h"
#include "shell/Mainloop.h"
#include "shell/ui/Fanoutevents.h"
#include "shell/ui/Mainwin.h"
#include "shell/ui/Sharedwindows.h"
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

std::string OptCodeText(const char (&field)[16])
{
    return std::string(field, strnlen(field, sizeof field));
}

bool HoldsProduct(const char* code)
{
    return PriceList != nullptr && PriceList->FindRecord(code) != nullptr;
}

// A user's choice in a combo box of the window.
void ChooseItem(QComboBox* box, const char* text)
{
    const int index = box->findText(QString::fromUtf8(text));
    ASSERT_GE(index, 0) << text;
    box->setCurrentIndex(index);
    emit box->activated(index);
}

// Non-web mode (right 123.0 or no option menu link): the boxes list the
// store's markets, the market's trade classes and the months of the
// instrument's options; Reload shows the series.
TEST_F(OptionWindowsProgram, DezivaDevevoShowsTheSeriesAtTheMoneyAndSellsAtTheClickedBid)
{
    ASSERT_TRUE(OptionWindowsPoll([] { return HoldsProduct("HSI21000X7") && HoldsProduct("HSIZ6"); }));
    const bool webModeBefore = CloudState.optionWebMode;
    CloudState.optionWebMode = false;
    struct Restore {
        bool on;
        ~Restore() { CloudState.optionWebMode = on; }
    } restore{webModeBefore};
    QAction* item = frmMain->MenuItem("mnuOptPrice");
    ASSERT_NE(item, nullptr);
    item->trigger();
    auto* window = qm::wm::LatestWindow<TfrmOptPrice>();
    ASSERT_NE(window, nullptr);
    ASSERT_FALSE(window->WebMode());
    EXPECT_EQ(window->cboMarketCode->findText(QStringLiteral("SEHK")) >= 0, true);
    ChooseItem(window->cboMarketCode, "FUTX");
    EXPECT_EQ(window->cboInstrument->findText(QStringLiteral("SEHK")), -1) << "another market's class";
    ChooseItem(window->cboInstrument, "HSI");
    ASSERT_TRUE(OptionWindowsPoll([&] { return window->cboMonth->findText(QStringLiteral("2026/12")) >= 0; }))
        << "the months follow the trade class's products";
    ChooseItem(window->cboMonth, "2026/12");
    TOptPriceTbl& table = window->Table();
    EXPECT_TRUE(table.Shown().empty()) << "a new month waits for Reload";
    EXPECT_FALSE(window->Caption().contains(QStringLiteral("HSI")));
    window->btnConfirm->click();
    EXPECT_TRUE(window->Caption().contains(QStringLiteral("HSI 2026/12"))) << window->Caption().toStdString();
    // A large window gives its room to the table, not to the tool row.
    window->resize(1500, 850);
    window->layout()->activate();
    EXPECT_EQ(window->btnConfirm->height(), window->btnSelectSeries->height());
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

    // The table menu opens the price and chart windows on the cell's product.
    window->PrepareTableMenu(bidCol, row20000);
    window->mnuPriceDepth->trigger();
    auto* depth = qm::wm::LatestWindow<TfrmPriceDepth>();
    ASSERT_NE(depth, nullptr);
    EXPECT_EQ(depth->Product(), "HSI20000L7");
    EXPECT_TRUE(depth->Locked());
    window->mnuTickerChart->trigger();
    auto* chart = qm::wm::LatestWindow<TfrmDailyChart>();
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->Chart().Product(), "HSI20000L7");
    EXPECT_EQ(chart->Chart().DataSet(), 2);
    window->PrepareTableMenu(bidCol, kOptFixedRows + static_cast<int>(table.Shown().size()));
    EXPECT_FALSE(window->mnuPriceDepth->isEnabled()) << "a row past the strikes names no product";

    // A window opened on a product shows its series, the boxes naming it.
    qm::gui::Form* opened = qm::wm::OpenWindow("TfrmOptPrice");
    ASSERT_NE(opened, nullptr);
    qm::wm::OpenForProductEvent open{qm::wm::ProductCode("HSI20000L7")};
    qm::wm::Deliver(*opened, open);
    auto* second = static_cast<TfrmOptPrice*>(opened);
    EXPECT_EQ(second->cboMarketCode->currentText(), QStringLiteral("FUTX"));
    EXPECT_EQ(second->cboInstrument->currentText(), QStringLiteral("HSI"));
    EXPECT_EQ(second->cboMonth->currentText(), QStringLiteral("2026/12"));
    EXPECT_EQ(second->Table().Shown().size(), 11u);
}

// Web mode: the sim's enciphered option menu fills the market, instrument
// and month boxes, the series comes from the service, Reload shows it and
// the series is kept for the next window, which asks no more.
TEST_F(OptionWindowsProgram, WebModeWalksTheServiceMenuToTheSeries)
{
    ASSERT_TRUE(OptionWindowsPoll([] { return HoldsProduct("HSI21000X7") && HoldsProduct("HSIZ6"); }));
    ASSERT_FALSE(webHost_.empty());
    const TCloudState cloudBefore = CloudState;
    const std::string dataBefore = GetDataFolder();
    SetDataFolder(settings_.Path());
    CloudState.optionWebMode = true;
    const TProfileLinks profileBefore = ProfileLinks;
    ProfileLinks.optionMenuPresent = true;
    ProfileLinks.optionMenu = "https://" + webHost_ + "/api/";
    TOptMenu::EraseSeriesCache();

    frmMain->MenuItem("mnuOptPrice")->trigger();
    auto* window = qm::wm::LatestWindow<TfrmOptPrice>();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->WebMode());
    ASSERT_TRUE(OptionWindowsPoll([&] {
        return window->cboMarketCode->findText(QStringLiteral("FUTX")) >= 0;
    })) << "the deciphered menu lists the market";
    // The market box and its button join the tool row: the window widens
    // for them rather than squeezing the row's texts.
    EXPECT_GE(window->ClientWidth(), window->layout()->minimumSize().width());
    EXPECT_TRUE(std::filesystem::exists(TOptMenu::CacheFileName(settings_.Path(), LoginSystemId)));
    ChooseItem(window->cboMarketCode, "FUTX");
    ASSERT_TRUE(
        OptionWindowsPoll([&] { return window->cboInstrument->findText(QStringLiteral("HSI")) >= 0; }));
    ChooseItem(window->cboInstrument, "HSI");
    ASSERT_TRUE(
        OptionWindowsPoll([&] { return window->cboMonth->findText(QStringLiteral("2026/12")) >= 0; }));
    ChooseItem(window->cboMonth, "2026/12");
    ASSERT_TRUE(OptionWindowsPoll([&] { return window->btnConfirm->isEnabled(); })) << "the series arrives";
    EXPECT_EQ(window->Menu().underlying, "HSIZ6");
    window->btnConfirm->click();
    TOptPriceTbl& table = window->Table();
    EXPECT_EQ(table.Underlying(), "HSIZ6");
    ASSERT_EQ(table.Shown().size(), 11u);
    EXPECT_EQ(table.Shown().front().strike, 19000);
    EXPECT_EQ(OptCodeText(table.Shown()[5].call), "HSI20000L7");
    EXPECT_FALSE(TOptMenu::CachedSeries("HSI", "2026/12").empty()) << "kept until the next menu";

    // A second window finds the fresh menu file and the kept series.
    frmMain->MenuItem("mnuOptPrice")->trigger();
    auto* second = qm::wm::LatestWindow<TfrmOptPrice>();
    ASSERT_NE(second, window);
    ASSERT_TRUE(OptionWindowsPoll([&] { return second->cboMarketCode->count() > 0; }));
    ChooseItem(second->cboMarketCode, "FUTX");
    ChooseItem(second->cboInstrument, "HSI");
    ChooseItem(second->cboMonth, "2026/12");
    EXPECT_TRUE(second->btnConfirm->isEnabled() || second->Menu().seriesLoaded) << "no request needed";
    EXPECT_EQ(second->Menu().series.size(), 11u);

    TOptMenu::EraseSeriesCache();
    CloudState = cloudBefore;
    ProfileLinks = profileBefore;
    SetDataFolder(dataBefore);
}

// The series selector works from the store whatever the mode: opened on
// the window's series it preselects market, instrument and month, and
// refuses what its lists do not hold.
TEST_F(OptionWindowsProgram, SeriesSelectorChecksItsChoice)
{
    ASSERT_TRUE(OptionWindowsPoll([] { return HoldsProduct("HSI21000X7") && HoldsProduct("HSIZ6"); }));
    TfrmOptPriceSel* selector = TfrmOptPriceSel::Instance();
    ASSERT_NE(selector, nullptr);
    EXPECT_EQ(selector, TfrmOptPriceSel::Instance()) << "one for the program";
    EXPECT_EQ(qm::wm::SharedWindow("OptPriceSel"), selector);
    selector->Prepare("HSI", "2026/12");
    ASSERT_TRUE(OptionWindowsPoll([selector] {
        selector->OnTradeClassLoaded("HSI");
        return selector->cboMonth->findText(QStringLiteral("2026/12")) >= 0;
    }));
    EXPECT_EQ(selector->cboMarketCode->currentText(), QStringLiteral("FUTX"));
    EXPECT_EQ(selector->cboInstCode->currentText(), QStringLiteral("HSI"));
    selector->cboMonth->setCurrentText(QStringLiteral("2026/12"));
    // The market box reports its unchanged text again when it loses the focus.
    emit selector->cboMarketCode->activated(selector->cboMarketCode->currentIndex());
    EXPECT_EQ(selector->cboInstCode->currentText(), QStringLiteral("HSI"));
    EXPECT_TRUE(selector->Validate());
    selector->cboMonth->setCurrentText(QStringLiteral("2024/05"));
    EXPECT_FALSE(selector->Validate()) << "Invalid Month";
    selector->cboInstCode->setCurrentText(QStringLiteral("NOPE"));
    EXPECT_FALSE(selector->Validate()) << "Invalid Instrument";
}

TEST_F(OptionWindowsProgram, MarketRTShowsTheBoardOfTheMonth)
{
    ASSERT_TRUE(OptionWindowsPoll([] { return HoldsProduct("HSI21000X7") && HoldsProduct("HSIZ6"); }));
    QAction* item = frmMain->MenuItem("mnuRT");
    ASSERT_NE(item, nullptr);
    item->trigger();
    auto* board = qm::wm::LatestWindow<TfrmRT>();
    ASSERT_NE(board, nullptr) << "DEMO1 holds right 100.7";
    // Products load on demand: the instruments are the trade classes, and a
    // chosen one lists its months once the store holds its products.
    ASSERT_TRUE(MachineOptions.NewPriceTree);
    board->cboInstCode->setCurrentIndex(board->cboInstCode->findText(QStringLiteral("HSI")));
    ASSERT_TRUE(OptionWindowsPoll([board] {
        return board->cboMonth->currentText() == QStringLiteral("2026/12");
    })) << board->cboMonth->currentText().toStdString();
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
