// A dealer's manual trades as the program installs them, against
// quelmont-sim: DEALER1 opens DEMO1, and the Clear Trade table's pop-up
// changes a done trade through the change form (a trade change) and deletes
// another after the question, each answered by the broker.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>

#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "accounts/ui/Accbox.h"
#include "accounts/ui/Tradelogtbl.h"
#include "core/Langtext.h"
#include "core/Options.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "links/Clientacc.h"
#include "links/Clientlog.h"
#include "links/Pricedata.h"
#include "links/Replymsg.h"
#include "orders/ui/Orderchange3.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Grid.h"
#include "services/Shareddlgs.h"
#include "services/Webhelp.h"
#include "services/Webopeners.h"
#include "shell/ui/Windowfactory.h"
#include "tests/app/Demobroker.h"

namespace {

// The program's full change form (one window of its own), where a trade's
// change shows.
// The change form on screen: each installation of the order windows keeps a
// form of its own, and only the newest one's is shown.
TfrmOrderChange3* ChangeForm()
{
    TfrmOrderChange3* hidden = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* form = qobject_cast<TfrmOrderChange3*>(widget)) {
            if (form->isVisible())
                return form;
            hidden = hidden != nullptr ? hidden : form;
        }
    return hidden;
}

// The broker's answers as the pop-up would show them.
class TManualTradeReplies : public TReplyMsgHost {
  public:
    void QueueMessage(std::string_view text, std::string_view, int32_t, int32_t, int32_t) override
    {
        texts.emplace_back(text);
    }
    // The order questions: the answer given, each counted.
    int32_t ShowYesNo(TReplyPopup, std::string_view, std::string_view, int32_t) override
    {
        ++questions;
        return answer;
    }
    bool Shown(const std::string& part) const
    {
        for (const std::string& text : texts)
            if (text.find(part) != std::string::npos)
                return true;
        return false;
    }
    std::vector<std::string> texts;
    int questions = 0;
    int32_t answer = kAnswerYes;
    static constexpr int32_t kAnswerYes = 6;
    static constexpr int32_t kAnswerNo = 7;
};

// A trade the broker deleted shows the order status "Deleted".
constexpr uint8_t kManualTradeDeleted = 10;

class ManualTrades : public qm::apptest::DemoBrokerProgram {
  protected:
    const char* User() const override { return "DEALER1"; }
    std::string Password() const override { return "dealer1"; }
    // A dealer opens no account at the login.
    bool LoggedIn() const override { return UserLoginStatus == UserStatus::LoggedIn; }
    void SetUp() override
    {
        DemoBrokerProgram::SetUp();
        repliesToken_ = ReplyMsgHost.Install(replies_);
        // A box the form shows is noted and closed.
        answers_ = std::make_unique<qm::gui::ScopedDialogAnswers>(
            qm::gui::DialogAnswers{.messageBox = [this](const qm::gui::MessageBoxRequest& box) {
                replies_.texts.push_back("box: " + box.text.toStdString());
                return int(qm::gui::mrYes);
            }});
        doneAlert_ = std::exchange(Alerts.RequestDoneAlert, true);
        orderConfirm_ = std::exchange(WindowOptions.OrderConfirm, true);
    }
    void TearDown() override
    {
        Alerts.RequestDoneAlert = doneAlert_;
        WindowOptions.OrderConfirm = orderConfirm_;
        answers_.reset();
        repliesToken_.Release();
        if (TfrmOrderChange3* form = ChangeForm())
            form->Hide();
        DemoBrokerProgram::TearDown();
    }
    // The entry of the Clear Trade table's pop-up, its state brought up to date.
    static QAction* Entry(TTradeLogTab& tab, TextId text)
    {
        emit tab.popTrade->aboutToShow();
        for (QAction* action : tab.popTrade->actions())
            if (action->text() == qm::gui::LangText(text))
                return action;
        return nullptr;
    }
    // The table's row of the trade, made current.
    static bool SelectTrade(TTradeLogTab& tab, int64_t tradeNo)
    {
        for (int row = 1; row < tab.Tbl->RowCount(); ++row) {
            if (const TTradeLogData* trade = tab.Table().TradeOfRow(row);
                trade && trade->TradeNo == tradeNo) {
                tab.Tbl->SetRow(row);
                return true;
            }
        }
        return false;
    }
    static const TTradeLogData* TradeNo(int64_t tradeNo)
    {
        for (int32_t index = 0; TradeLogList && index < TradeLogList->Count(); ++index)
            if (const TTradeLogData* trade = TradeLogList->At(index); trade && trade->TradeNo == tradeNo)
                return trade;
        return nullptr;
    }

    TManualTradeReplies replies_;
    std::unique_ptr<qm::gui::ScopedDialogAnswers> answers_;
    qm::SeamToken repliesToken_;
    bool doneAlert_ = true;
    bool orderConfirm_ = true;
};

TEST_F(ManualTrades, ADealerChangesAndDeletesDoneTradesFromTheClearTradeTable)
{
    ASSERT_EQ(qm::wm::SwitchAccount("DEMO1", 0), 0);
    ASSERT_TRUE(PollProgram([] {
        return AccLoginStatus == AccStatus::Accessed && TradeLogList && TradeLogList->Count() >= 2;
    })) << "DEMO1's filled orders of the day";
    // The change form checks the trade's product against the store.
    int64_t changed = 0;
    ASSERT_TRUE(PollProgram([&changed] {
        for (int32_t index = 0; index < TradeLogList->Count(); ++index)
            if (const TTradeLogData* trade = TradeLogList->At(index); FindProduct(trade->Order.ProdCode))
                changed = trade->TradeNo;
        return changed != 0;
    })) << "a trade of a product the store knows";
    const int64_t deleted =
        TradeLogList->At(0)->TradeNo != changed ? TradeLogList->At(0)->TradeNo : TradeLogList->At(1)->TradeNo;
    auto* box = qm::wm::OpenWindow<TfrmAccBox>();
    ASSERT_NE(box, nullptr);
    TTradeLogTab* tab = nullptr;
    for (QWidget* widget : box->tabTrade->findChildren<QWidget*>())
        if (auto* found = dynamic_cast<TTradeLogTab*>(widget))
            tab = found;
    ASSERT_NE(tab, nullptr);
    ASSERT_TRUE(PollProgram([tab] { return tab->Tbl->RowCount() > 2; })) << "the trades in the table";

    // Change: the form shows the trade; its send is a trade change.
    ASSERT_TRUE(SelectTrade(*tab, changed));
    QAction* change = Entry(*tab, txt::ChangeManualTrade);
    ASSERT_NE(change, nullptr);
    ASSERT_TRUE(change->isVisible()) << "DEALER1 books trades";
    change->trigger();
    TfrmOrderChange3* form = ChangeForm();
    ASSERT_TRUE(form && form->isVisible());
    EXPECT_NE(form->Caption().toStdString().find("#" + std::to_string(changed)), std::string::npos)
        << form->Caption().toStdString();
    EXPECT_EQ(form->Change().Mode(), TOrderChange::kModeTrade);
    form->txtRef->setText(QStringLiteral("MT1"));
    form->btnChange->click();
    EXPECT_TRUE(PollProgram([changed] {
        const TTradeLogData* trade = TradeNo(changed);
        return trade &&
               std::string(trade->Order.Ref, strnlen(trade->Order.Ref, sizeof trade->Order.Ref)) == "MT1";
    })) << "the broker changed the trade: "
        << ::testing::PrintToString(replies_.texts);
    form->Hide();

    // Delete: refused at the question, nothing goes; confirmed, the trade goes.
    ASSERT_TRUE(SelectTrade(*tab, deleted));
    QAction* remove = Entry(*tab, txt::DeleteManualTrade);
    ASSERT_NE(remove, nullptr);
    replies_.questions = 0;
    replies_.answer = TManualTradeReplies::kAnswerNo;
    remove->trigger();
    EXPECT_EQ(replies_.questions, 1) << "the delete asks first";
    replies_.answer = TManualTradeReplies::kAnswerYes;
    remove->trigger();
    EXPECT_TRUE(PollProgram([deleted] {
        const TTradeLogData* trade = TradeNo(deleted);
        return trade == nullptr || trade->Order.Status == kManualTradeDeleted;
    })) << "the broker deleted the trade";
    const TTradeLogData* kept = TradeNo(changed);
    ASSERT_NE(kept, nullptr);
    EXPECT_NE(kept->Order.Status, kManualTradeDeleted) << "the changed trade stays";
    box->Close();
}

// A trade the broker changes in place repaints its row of the open Clear
// Trade table at the next poll, not only when a later trade comes.
TEST_F(ManualTrades, ATradeChangedInPlaceRepaintsItsRowOfTheClearTradeTable)
{
    ASSERT_EQ(qm::wm::SwitchAccount("DEMO1", 0), 0);
    ASSERT_TRUE(PollProgram([] {
        return AccLoginStatus == AccStatus::Accessed && TradeLogList && TradeLogList->Count() >= 1;
    })) << "DEMO1's filled orders of the day";
    int64_t changed = 0;
    ASSERT_TRUE(PollProgram([&changed] {
        for (int32_t index = 0; index < TradeLogList->Count(); ++index)
            if (const TTradeLogData* trade = TradeLogList->At(index); FindProduct(trade->Order.ProdCode))
                changed = trade->TradeNo;
        return changed != 0;
    })) << "a trade of a product the store knows";
    auto* box = qm::wm::OpenWindow<TfrmAccBox>();
    ASSERT_NE(box, nullptr);
    box->pgcClientAcc->setCurrentWidget(box->tabTrade);
    TTradeLogTab* tab = nullptr;
    for (QWidget* widget : box->tabTrade->findChildren<QWidget*>())
        if (auto* found = dynamic_cast<TTradeLogTab*>(widget))
            tab = found;
    ASSERT_NE(tab, nullptr);
    ASSERT_TRUE(PollProgram([tab] { return tab->Tbl->RowCount() > 1; })) << "the trades in the table";
    // The window redraws everything once when the product data completes.
    ASSERT_TRUE(PollProgram([] { return ProductDataComplete != 0; })) << "the product data";
    MainLoopPoll();
    ASSERT_TRUE(SelectTrade(*tab, changed));
    const int row = tab->Tbl->Row();
    QAction* change = Entry(*tab, txt::ChangeManualTrade);
    ASSERT_NE(change, nullptr);
    change->trigger();
    TfrmOrderChange3* form = ChangeForm();
    ASSERT_TRUE(form && form->isVisible());
    bool repainted = false;
    const QMetaObject::Connection watch =
        QObject::connect(tab->Tbl->Model(), &QAbstractItemModel::dataChanged,
                         [&repainted, row](const QModelIndex& from, const QModelIndex& to) {
                             repainted |= from.row() <= row && row <= to.row();
                         });
    form->txtRef->setText(QStringLiteral("MT2"));
    form->btnChange->click();
    // What the form's closing repainted is not the broker's change.
    QCoreApplication::processEvents();
    repainted = false;
    ASSERT_TRUE(PollProgram([changed] {
        const TTradeLogData* trade = TradeNo(changed);
        return trade &&
               std::string(trade->Order.Ref, strnlen(trade->Order.Ref, sizeof trade->Order.Ref)) == "MT2";
    })) << "the broker changed the trade";
    EXPECT_TRUE(PollProgram([&repainted] { return repainted; })) << "the changed trade's row";
    QObject::disconnect(watch);
    form->Hide();
    box->Close();
}

// The Clear Trade pop-up shows Reallocate/Reject with right 139, the stock
// trade change with the test menu's option as well as its right, and Order
// Log with the order log right; Order Log opens the web log of the trade's
// order.
TEST_F(ManualTrades, TheClearTradePopupShowsItsEntriesByRightAndOptionAndOpensTheOrderLog)
{
    ASSERT_EQ(qm::wm::SwitchAccount("DEMO1", 0), 0);
    ASSERT_TRUE(PollProgram(
        [] { return AccLoginStatus == AccStatus::Accessed && TradeLogList && TradeLogList->Count() >= 1; }));
    auto* box = qm::wm::OpenWindow<TfrmAccBox>();
    ASSERT_NE(box, nullptr);
    TTradeLogTab* tab = nullptr;
    for (QWidget* widget : box->tabTrade->findChildren<QWidget*>())
        if (auto* found = dynamic_cast<TTradeLogTab*>(widget))
            tab = found;
    ASSERT_NE(tab, nullptr);
    ASSERT_TRUE(PollProgram([tab] { return tab->Tbl->RowCount() > 1; }));
    const int64_t tradeNo = TradeLogList->At(0)->TradeNo;
    ASSERT_TRUE(SelectTrade(*tab, tradeNo));

    const bool testMenu = MachineOptions.EnableTestMenu;
    struct Case {
        bool realloc, testMenu, orderLog;
    };
    for (const Case& c : {Case{false, false, false}, Case{true, false, true}, Case{false, true, false},
                          Case{true, true, true}}) {
        SCOPED_TRACE(::testing::Message()
                     << "139 " << c.realloc << ", test menu " << c.testMenu << ", order log " << c.orderLog);
        SetRight(Right::TradeRealloc, c.realloc);
        SetRight(Right::OrderLog, c.orderLog);
        MachineOptions.EnableTestMenu = c.testMenu;
        EXPECT_EQ(Entry(*tab, txt::ReallocateRejectMTrade)->isVisible(), c.realloc);
        EXPECT_EQ(Entry(*tab, txt::ChangeSecuritiesTradeInfo)->isVisible(), c.testMenu)
            << "DEALER1 has right 40";
        EXPECT_EQ(Entry(*tab, txt::OrderLog)->isVisible(), c.orderLog);
    }
    MachineOptions.EnableTestMenu = testMenu;

    struct RecordingWebHost : TWebPageHost {
        void ShowHelpPage(const TWebHelpPage& page) override { captions.push_back(page.caption); }
        std::vector<std::string> captions;
    } web;
    qm::SeamToken webToken = WebPageHost.Install(web);
    Entry(*tab, txt::OrderLog)->trigger();
    ASSERT_EQ(web.captions.size(), 1u);
    EXPECT_NE(web.captions[0].find("DEMO1"), std::string::npos) << web.captions[0];
    EXPECT_NE(web.captions[0].find(std::to_string(TradeNo(tradeNo)->Order.OrderNo)), std::string::npos)
        << web.captions[0];
    SetRight(Right::TradeRealloc, false);
    SetRight(Right::OrderLog, false);
    box->Close();
}

} // namespace
