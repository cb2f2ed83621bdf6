// The spread windows as the program installs them. Spread orders holding
// the main window's close bring Spreader Info forward, whose buttons start,
// stop and delete them. Spreader Product adds a pair through the pair edit
// box and Trade Time Setting, makes it the current pair on a double click,
// keeps it in the user's settings, and every price reference the windows
// took is given back once they are all closed, in any order.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QTimeEdit>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/registry/Regtestdir.h"
#include "core/Commonio.h"
#include "core/Kvtsslsock.h"
#include "core/Regini.h"
#include "ctp/Ctparbpairs.h"
#include "ctp/Ctparbtestkit.h"
#include "ctp/Ctptratime.h"
#include "ctp/ui/Ctparbeditbox.h"
#include "ctp/ui/Ctparborderbox.h"
#include "ctp/ui/Ctparbproduct.h"
#include "ctp/ui/Ctptratimebox.h"
#include "links/Loginstate.h"
#include "links/Pricedata.h"
#include "links/Pricereq.h"
#include "links/Pricetestkit.h"
#include "platform/gui/Dialogs.h"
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

class SpreadAnswers final : public qm::TCommonioHost {
  public:
    std::vector<std::string> said;
    int answer = kIdYes;
    void QueuePopup(const std::string& text, const std::string& caption) override
    {
        said.push_back(caption + ": " + text);
    }
    int MessageBox(const std::string& text, const std::string& caption, int) override
    {
        said.push_back(caption + ": " + text);
        return kIdOk;
    }
    int AskYesNoPopup(const std::string& text, const std::string& caption) override
    {
        said.push_back("? " + caption + ": " + text);
        return answer;
    }

  private:
    static constexpr int kIdOk = 1;
};

TCTPArbOrder PausedSpread(int8_t state)
{
    TCTPArbOrder o = qm::ctptest::TestArbOrder("HSIZ6", "MHIZ6", NextArbOrderNo(), state);
    o.Side = '1';
    return o;
}

void FreeClosed()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class SpreadWindows : public ::testing::Test {
  protected:
    void SetUp() override
    {
        InstallProgramOnce();
        // Over the shell's own answers, which the first installation puts in.
        answersToken_ = qm::CommonioHost.Install(answers_);
        store_ = CtpArbData();
        ASSERT_NE(store_, nullptr);
        regRoot_ = GetRegRoot();
        regUser_ = GetRegUser();
        SetRegRoot("quelmont");
        SetRegUser("SPREAD1");
        UserLoginStatus = UserStatus::LoggedIn;
        // The price references are counted in the own price store, which
        // needs its lists and a price link.
        if (!PriceReqList) {
            ASSERT_EQ(InitPriceData(), 0);
            ownPriceData_ = true;
        }
        previousLink_ = PriceLink();
        SetPriceLink(&priceLink_);
        // What an earlier test left open (a refused close opens Spreader Info).
        CloseSpreadWindows();
    }
    static void CloseSpreadWindows()
    {
        for (const QMetaObject* kind :
             {&TfrmCtpArbOrderBox::staticMetaObject, &TfrmCtpArbProductEntry::staticMetaObject})
            while (qm::gui::Form* window = qm::gui::FindMdiChild(*kind)) {
                window->Close();
                FreeClosed();
            }
    }
    void TearDown() override
    {
        CloseSpreadWindows();
        DropCurrentArbPair();
        for (int32_t i = store_->OrderList->Count() - 1; i >= 0; --i)
            (void)store_->OrderList->Delete(i);
        SetPriceLink(previousLink_);
        if (ownPriceData_)
            FreePriceData();
        UserLoginStatus = UserStatus::Idle;
        SetRegUser(regUser_);
        SetRegRoot(regRoot_);
    }
    // Selects the order's row in the working grid.
    static void SelectOrder(TfrmCtpArbOrderBox& box, int32_t orderNo)
    {
        qm::gui::Grid* grid = box.tblArbOrder;
        for (int row = 1; row < grid->RowCount(); ++row)
            if (grid->Cell(box.Grids().Working().KeyColumn(), row).toStdString() == std::to_string(orderNo))
                grid->SetRow(row);
    }
    int8_t StateOf(int32_t orderNo) const
    {
        const TCTPArbOrder* order = store_->OrderList->FindRecord(&orderNo);
        return order ? order->State : int8_t{-1};
    }

    qm::testing::TempSettingsDir settings_;
    TCtpArbStore* store_ = nullptr;
    SpreadAnswers answers_;
    qm::SeamToken answersToken_;
    std::string regRoot_;
    std::string regUser_;
    qm::test::RecordingPriceLink priceLink_;
    TPriceLinkPort* previousLink_ = nullptr;
    bool ownPriceData_ = false;
};

TEST_F(SpreadWindows, OrdersHoldingTheCloseBringSpreaderInfoForwardWithButtonsActingOnThem)
{
    ASSERT_EQ(qm::gui::FindMdiChild<TfrmCtpArbOrderBox>(), nullptr);
    const TMainWindowHooks& hooks = MainWindowHooks();
    EXPECT_FALSE(hooks.ctpSpreadOrdersWorking()) << "no spread order: the close goes on";

    TCTPArbOrder stopped = PausedSpread(kArbStopped);
    TCTPArbOrder triggered = PausedSpread(kArbTriggered);
    ASSERT_GE(CtpArbAddOrder(stopped), 0);
    ASSERT_GE(CtpArbAddOrder(triggered), 0);
    EXPECT_TRUE(hooks.ctpSpreadOrdersWorking());
    auto* box = qm::gui::FindMdiChild<TfrmCtpArbOrderBox>();
    ASSERT_NE(box, nullptr) << "the refused close opens Spreader Info";
    EXPECT_EQ(box->Caption().toStdString(), "Spreader Info");
    EXPECT_EQ(box->tblArbOrder->RowCount(), 3);
    EXPECT_EQ(box->tblArbComTrade->RowCount(), 1) << "no completed order";
    EXPECT_EQ(box->btnStart->text().toStdString(), "Start");

    // Stop on the triggered order is refused; Start runs the stopped one
    // again, Stop stops it once more.
    SelectOrder(*box, triggered.OrderNo);
    answers_.said.clear();
    box->btnStop->click();
    EXPECT_EQ(answers_.said, std::vector<std::string>{"CTP: Order Cannot Pause At This Time."});
    SelectOrder(*box, stopped.OrderNo);
    box->btnStart->click();
    EXPECT_EQ(StateOf(stopped.OrderNo), kArbNew);
    box->btnStop->click();
    EXPECT_EQ(StateOf(stopped.OrderNo), kArbStopped);

    // Closed, the window comes back at the next refused close; open, it is
    // brought forward and keeps its place.
    box->Close();
    FreeClosed();
    ASSERT_EQ(qm::gui::FindMdiChild<TfrmCtpArbOrderBox>(), nullptr);
    EXPECT_TRUE(hooks.ctpSpreadOrdersWorking());
    box = qm::gui::FindMdiChild<TfrmCtpArbOrderBox>();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(hooks.ctpSpreadOrdersWorking());
    EXPECT_EQ(qm::gui::FindMdiChild<TfrmCtpArbOrderBox>(), box);

    // Deleting the triggered order asks first; No keeps it.
    box->RefreshAll();
    SelectOrder(*box, triggered.OrderNo);
    answers_.answer = kIdNo;
    box->btnDeleteOrder->click();
    EXPECT_EQ(StateOf(triggered.OrderNo), kArbTriggered);
    answers_.answer = kIdYes;
    box->btnDeleteAllOrder->click();
    EXPECT_EQ(store_->OrderList->Count(), 0);
    EXPECT_FALSE(hooks.ctpSpreadOrdersWorking());
    box->RefreshAll();
    EXPECT_EQ(box->tblArbOrder->RowCount(), 2) << "one empty row";
}

TEST_F(SpreadWindows, APairAddedThroughTheEditBoxBecomesCurrentAndComesBackWithItsReferencesBalanced)
{
    ASSERT_EQ(ArbPairCount(), 0);
    const int32_t startX = PriceRefCount("HSIZ6");
    auto* entry = qm::wm::OpenWindow<TfrmCtpArbProductEntry>();
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->Caption().toStdString(), "Spreader Product");
    EXPECT_EQ(entry->tblArbitrage->RowCount(), 2);

    // Add: the box's legs and factors, its trade time set to one period,
    // then Add and Yes.
    std::vector<std::string> shownDialogs;
    qm::gui::ScopedDialogAnswers dialogs({.modalForm = [&](qm::gui::Form& form) {
        shownDialogs.push_back(form.metaObject()->className());
        if (auto* times = qobject_cast<TfrmCtpTraTime*>(&form)) {
            times->cboSendTraTimeCount->setCurrentIndex(0);
            times->ShowPeriodCount(1);
            times->dtpOpenTime[0]->setTime(QTime(9, 15, 0));
            times->dtpCloseTime[0]->setTime(QTime(16, 30, 0));
            times->btnConSend->click();
            return int(times->ModalResult());
        }
        auto* box = qobject_cast<TfrmCtpArbEditBox*>(&form);
        if (!box)
            return int(qm::gui::mrCancel);
        box->txtYId->setText("MHIZ6");
        box->txtXId->setText("HSIZ6");
        box->txtYQty->setText("5");
        box->txtAMath->setText("0.2");
        box->txtXTimeBreak->setText("50");
        box->btnSetTime->click();
        box->btnAdd->click();
        return int(box->ModalResult());
    }});
    entry->mnuAddClick();
    EXPECT_EQ(shownDialogs, (std::vector<std::string>{"TfrmCtpArbEditBox", "TfrmCtpTraTime"}));
    ASSERT_EQ(ArbPairCount(), 1);
    const TCTPArbPrice added = ArbPairAt(0);
    EXPECT_EQ(added.YQty, 5);
    EXPECT_EQ(added.MValue, 0.2);
    EXPECT_EQ(added.XTimeBreak, 100) << "a break below 100 is raised";
    EXPECT_NE(added.TimeZone[0][0], 0);
    ASSERT_FALSE(answers_.said.empty());
    EXPECT_EQ(
        answers_.said.back().rfind("? Spreader Product Setting: Add Spreader Product:\nLeg 1: MHIZ6\n", 0),
        0u)
        << answers_.said.back();
    EXPECT_NE(answers_.said.back().find("PD = (1) - 1*0.2*(2)"), std::string::npos);
    entry->RefreshAll();
    EXPECT_EQ(entry->tblArbitrage->Cell(0, 1).toStdString(), "MHIZ6");

    // A double click makes it the current pair.
    entry->tblArbitrage->OnDblClickCell(0, 1);
    EXPECT_STREQ(CurrentArbPair().XProdCode, "HSIZ6");
    EXPECT_EQ(PriceRefCount("HSIZ6"), startX + 2) << "the list's reference and the current pair's";

    // Closed, the pair is saved; opened again, it is back.
    entry->Close();
    FreeClosed();
    EXPECT_EQ(ArbPairCount(), 0);
    EXPECT_EQ(PriceRefCount("HSIZ6"), startX + 1) << "the current pair keeps its own reference";
    entry = qm::wm::OpenWindow<TfrmCtpArbProductEntry>();
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(ArbPairCount(), 1);
    EXPECT_STREQ(ArbPairAt(0).YProdCode, "MHIZ6");
    entry->Close();
    FreeClosed();
    DropCurrentArbPair();
    EXPECT_EQ(PriceRefCount("HSIZ6"), startX);
    EXPECT_EQ(PriceRefCount("MHIZ6"), 0);
}

TEST_F(SpreadWindows, TheEditBoxRefusesInTheCheckOrderAndRunsTheRatioTextsTogether)
{
    auto* entry = qm::wm::OpenWindow<TfrmCtpArbProductEntry>();
    ASSERT_NE(entry, nullptr);
    struct Case {
        const char* x;
        const char* y;
        const char* yQty;
        const char* said;
    } cases[] = {
        {"", "MHIZ6", "1", "Spreader Product Setting: Invalid Leg 2!"},
        {"HSIZ6", "hsiz6", "1", "Spreader Product Setting: Leg(2) and Leg(1) cannot be the same product."},
        {"HSIZ6", "MHIZ6", "0", "Spreader Product Setting: Leg 1 RatioInvalid quantity!"},
        {"HSIZ6", "MHIZ6", "x", "Spreader Product Setting: Leg 1 RatioInvalid quantity!"},
    };
    int32_t periods[4][2] = {{36000, 39600}};
    SetCtpTradingPeriods(periods);
    for (const Case& c : cases) {
        answers_.said.clear();
        qm::gui::ScopedDialogAnswers dialogs({.modalForm = [&](qm::gui::Form& form) {
            auto* box = qobject_cast<TfrmCtpArbEditBox*>(&form);
            box->txtXId->setText(c.x);
            box->txtYId->setText(c.y);
            box->txtYQty->setText(c.yQty);
            EXPECT_FALSE(box->Apply(box->Mode()));
            return int(qm::gui::mrCancel);
        }});
        entry->mnuAddClick();
        EXPECT_EQ(answers_.said, std::vector<std::string>{c.said}) << c.x << "/" << c.y << " " << c.yQty;
    }
    EXPECT_EQ(ArbPairCount(), 0);
    int32_t none[4][2] = {};
    SetCtpTradingPeriods(none);
}

// DEMO1 logged in to the demo broker through the program's main loop.
class SpreadWindowsAtTheBroker : public qm::apptest::DemoBrokerProgram {
  protected:
    void Reinstalled() override
    {
        // Over the shell's own answers, which the installation put back.
        answersToken_ = qm::CommonioHost.Install(answers_);
    }
    void TearDown() override
    {
        if (TCtpArbStore* store = CtpArbData())
            for (int32_t i = store->OrderList->Count() - 1; i >= 0; --i)
                (void)store->OrderList->Delete(i);
        DemoBrokerProgram::TearDown();
    }
    static bool Poll(const std::function<bool()>& done) { return PollProgram(done); }

    SpreadAnswers answers_;
    qm::SeamToken answersToken_;
};

TEST_F(SpreadWindowsAtTheBroker, AddedSpreadOrdersShowRunStopAndCompleteIntoTheCompletedGrid)
{
    TCtpArbStore* store = CtpArbData();
    ASSERT_NE(store, nullptr);
    // One spread stopped, and one that buys the spread at once: its
    // difference limit lies far above the market's.
    TCTPArbOrder held = qm::ctptest::TestArbOrder("HSI19000L7", "HSIZ6", NextArbOrderNo(), kArbStopped);
    TCTPArbOrder buying = qm::ctptest::TestArbOrder("HSI19000L7", "HSIZ6", NextArbOrderNo(), kArbStopped);
    for (TCTPArbOrder* order : {&held, &buying}) {
        std::memcpy(order->XAccNo, "DEMO1", 5);
        std::memcpy(order->YAccNo, "DEMO1", 5);
        order->OrderPD = 1000000;
        ASSERT_GE(CtpArbAddOrder(*order), 0);
    }

    // The main window's close is held, and Spreader Info comes forward.
    EXPECT_TRUE(MainWindowHooks().ctpSpreadOrdersWorking());
    auto* box = qm::gui::FindMdiChild<TfrmCtpArbOrderBox>();
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(Poll([box] { return box->tblArbOrder->RowCount() == 3; }));

    // Start on the second order: it runs, trades both legs and moves to
    // the completed grid; the first stays stopped.
    qm::gui::Grid* working = box->tblArbOrder;
    const int keyColumn = box->Grids().Working().KeyColumn();
    for (int row = 1; row < working->RowCount(); ++row)
        if (working->Cell(keyColumn, row).toStdString() == std::to_string(buying.OrderNo))
            working->SetRow(row);
    box->btnStart->click();
    ASSERT_TRUE(Poll([box] { return box->tblArbComTrade->RowCount() == 2; }))
        << "the spread did not complete: " << (answers_.said.empty() ? "" : answers_.said.back());
    EXPECT_EQ(box->tblArbComTrade->Cell(0, 1).toStdString(), std::to_string(buying.OrderNo));
    EXPECT_EQ(box->tblArbComTrade->Cell(1, 1).toStdString(), "Both Traded");
    ASSERT_TRUE(Poll([box] { return box->tblArbOrder->RowCount() == 2; }));
    EXPECT_EQ(box->tblArbOrder->Cell(keyColumn, 1).toStdString(), std::to_string(held.OrderNo));

    // Delete takes the stopped one without asking; the close may go on.
    box->tblArbOrder->SetRow(1);
    box->btnDeleteOrder->click();
    EXPECT_EQ(store->OrderList->Count(), 0);
    EXPECT_FALSE(MainWindowHooks().ctpSpreadOrdersWorking());
}

} // namespace
