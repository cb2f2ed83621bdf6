// The price windows' commands as the program installs them, against
// quelmont-sim: DEMO1's Price Depth asks the broker for a quote and rests its
// button, Price Info's pop-up entries each open their window on the row's
// product, its tree and caption buttons act, and every entry the pop-up shows
// DEMO1 has an action.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>
#include <memory>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "links/Quotereqdata.h"
#include "platform/gui/Captionbtns.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Grid.h"
#include "prices/ui/Pricedepth.h"
#include "prices/ui/Pricetbl.h"
#include "prices/ui/Treepricebox.h"
#include "shell/ui/Mainwin.h"
#include "shell/ui/Windowfactory.h"
#include "tests/app/Actioncensus.h"
#include "tests/app/Demobroker.h"

namespace {

// The forms on the screen: the top-level ones and the MDI children.
std::set<const QWidget*> PriceWindowsShown()
{
    std::set<const QWidget*> shown;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible())
            shown.insert(widget);
    for (int index = 0; index < qm::gui::MdiChildCount(); ++index)
        if (qm::gui::Form* child = qm::gui::MdiChildAt(index); child && child->Visible())
            shown.insert(child);
    return shown;
}

class PriceWindows : public qm::apptest::DemoBrokerProgram {
  protected:
    void SetUp() override
    {
        DemoBrokerProgram::SetUp();
        answers_ = std::make_unique<qm::gui::ScopedDialogAnswers>(
            qm::gui::DialogAnswers{.messageBox =
                                       [this](const qm::gui::MessageBoxRequest& box) {
                                           asked_.push_back(box.text.toStdString());
                                           return int(qm::gui::mrCancel);
                                       },
                                   .modalForm =
                                       [this](qm::gui::Form& form) {
                                           asked_.push_back(form.metaObject()->className());
                                           return int(qm::gui::mrCancel);
                                       }});
    }
    void TearDown() override
    {
        answers_.reset();
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (qobject_cast<qm::gui::Form*>(widget) && widget->isVisible() && widget != frmMain)
                widget->hide();
        DemoBrokerProgram::TearDown();
    }
    // Price Info with the product on its first page, its row current.
    TfrmTreePriceBox* PriceInfoOn(const char* code)
    {
        auto* prices = qobject_cast<TfrmTreePriceBox*>(qm::wm::OpenWindow("TfrmTreePriceBox"));
        if (!prices)
            return nullptr;
        prices->Table().InsertProduct(code);
        const int row = prices->Table().FindProductRow(code);
        if (row < 1)
            return nullptr;
        prices->tblPrice->SetRow(row);
        // The entries act once the store knows the product.
        return PollProgram([prices, code] { return prices->GetSelectedProduct() == code; }) ? prices
                                                                                            : nullptr;
    }
    // What choosing the entry showed: the windows it opened, the boxes and
    // dialogs it asked.
    std::vector<std::string> Choose(QAction* action)
    {
        const std::set<const QWidget*> before = PriceWindowsShown();
        asked_.clear();
        action->trigger();
        std::vector<std::string> seen;
        PollProgram([&] {
            for (const QWidget* window : PriceWindowsShown())
                if (!before.count(window))
                    seen.push_back(window->metaObject()->className());
            return !seen.empty() || !asked_.empty();
        });
        seen.insert(seen.end(), asked_.begin(), asked_.end());
        for (const QWidget* window : PriceWindowsShown())
            if (!before.count(window))
                const_cast<QWidget*>(window)->close();
        return seen;
    }

    std::unique_ptr<qm::gui::ScopedDialogAnswers> answers_;
    std::vector<std::string> asked_;
};

bool QuoteRequestArrived(const char* code)
{
    TQuoteReqList* list = QuoteReqList();
    for (int32_t index = 0; list && index < list->Count(); ++index)
        if (const TQuoteReqData* request = list->At(index);
            request && std::strncmp(request->ProdCode, code, sizeof request->ProdCode) == 0)
            return true;
    return false;
}

// The depth window's quick quote goes to the broker, which passes it to
// every market maker (this terminal too); the button rests two seconds.
TEST_F(PriceWindows, TheDepthWindowsQuoteRequestReachesTheBrokerAndTheButtonRests)
{
    auto* depth = qm::wm::OpenWindow<TfrmPriceDepth>();
    ASSERT_NE(depth, nullptr);
    depth->OpenOnProduct("HSIZ6");
    QToolButton* quote = depth->captionButtons->Button(1);
    ASSERT_EQ(quote->text(), QStringLiteral("Q"));
    ASSERT_TRUE(depth->captionButtons->IsVisible(1)) << "DEMO1 holds the quick quote right";
    depth->captionButtons->Click(1);
    EXPECT_FALSE(quote->isEnabled()) << "the button rests after a request";
    ASSERT_TRUE(PollProgram([] { return QuoteRequestArrived("HSIZ6"); }))
        << "the broker's quote request push";
    EXPECT_TRUE(PollProgram([quote] { return quote->isEnabled(); })) << "and is usable again";
    depth->Close();
}

// Each product entry opens its window on the current row's product.
TEST_F(PriceWindows, ThePopupEntriesOpenTheirWindowsOnTheRowsProduct)
{
    TfrmTreePriceBox* prices = PriceInfoOn("HSIZ6");
    ASSERT_NE(prices, nullptr);
    const struct {
        const char* entry;
        const char* opens;
    } cases[] = {
        {"mnuNewTicker", "TfrmTicker2"},        {"mnuNewOrderEntry", "TfrmOrderEntry3"},
        {"mnuNewMouseTrade", "TfrmMouseTrade"}, {"mnuQuoteRequest", "TfrmQuoteReq"},
        {"mnuOptPrice", "TfrmOptPrice"},        {"mnuNewPriceDepth", "TfrmPriceDepth"},
        {"mnuProductDesc", "TfrmWebHelp"},
    };
    emit prices->popPrice->aboutToShow();
    for (const auto& c : cases) {
        auto* action = prices->popPrice->findChild<QAction*>(QString::fromLatin1(c.entry));
        ASSERT_NE(action, nullptr) << c.entry;
        EXPECT_TRUE(action->isVisible()) << c.entry << " for DEMO1";
        const std::vector<std::string> seen = Choose(action);
        EXPECT_NE(std::find(seen.begin(), seen.end(), c.opens), seen.end())
            << c.entry << " showed " << ::testing::PrintToString(seen);
    }
    prices->Close();
}

// "I" hides and shows the tree; "?" opens the help; the tree's own pop-up
// describes a market's instrument.
TEST_F(PriceWindows, TheCaptionButtonsAndTheTreePopupAct)
{
    TfrmTreePriceBox* prices = PriceInfoOn("HSIZ6");
    ASSERT_NE(prices, nullptr);
    ASSERT_TRUE(prices->PageControl1->isVisibleTo(prices));
    prices->captionButtons->Click(1);
    EXPECT_FALSE(prices->PageControl1->isVisibleTo(prices));
    prices->captionButtons->Click(1);
    EXPECT_TRUE(prices->PageControl1->isVisibleTo(prices));
    EXPECT_TRUE(prices->captionButtons->IsDown(1));

    const std::set<const QWidget*> before = PriceWindowsShown();
    prices->captionButtons->Click(0);
    EXPECT_TRUE(PollProgram([&before] { return PriceWindowsShown().size() > before.size(); })) << "the help";

    ASSERT_TRUE(PollProgram([prices] { return prices->tvwPrice->topLevelItemCount() > 0; }))
        << "the market tree";
    prices->tvwPrice->setCurrentItem(prices->tvwPrice->topLevelItem(0));
    const std::vector<std::string> seen = Choose(prices->popTree->actions().front());
    EXPECT_FALSE(seen.empty()) << "the product description of the instrument";
    prices->Close();
}

// A product the broker lists after the login comes with the trade classes
// again; the end of that list tells the open windows that the instruments
// changed, and Price Info's market tree takes the new one.
TEST_F(PriceWindows, TradeClassesSentAgainBringANewInstrumentIntoPriceInfo)
{
    auto* prices = qobject_cast<TfrmTreePriceBox*>(qm::wm::OpenWindow("TfrmTreePriceBox"));
    ASSERT_NE(prices, nullptr);
    ASSERT_TRUE(PollProgram([prices] { return prices->tvwPrice->topLevelItemCount() > 0; }))
        << "the market tree";
    const auto listed = [prices] {
        return !prices->tvwPrice->findItems(QStringLiteral("MHI"), Qt::MatchStartsWith | Qt::MatchRecursive)
                    .isEmpty();
    };
    ASSERT_FALSE(listed());
    SimCommand("product MHIZ6 MHI FUTX 1 20000 Mini Future Dec");
    EXPECT_TRUE(PollProgram(listed)) << "the new instrument in the tree";
    prices->Close();
}

// The census of the pop-up menus: every entry a window's pop-up shows DEMO1
// does something when chosen.
TEST_F(PriceWindows, EveryShownPopupEntryOfTheOpenableWindowsHasAnAction)
{
    std::vector<std::string> idle;
    for (const qm::wm::WindowClassInfo& info : qm::wm::WindowClasses()) {
        if (!info.listed || !info.windowClass)
            continue;
        qm::gui::Form* window = qm::wm::OpenWindow(info.id);
        if (!window)
            continue;
        for (QMenu* menu : window->findChildren<QMenu*>()) {
            emit menu->aboutToShow();
            for (QAction* action : menu->actions()) {
                if (action->isSeparator() || action->menu() || !action->isVisible())
                    continue;
                if (!qm::apptest::EntryActs(action))
                    idle.push_back(info.id + " " + action->objectName().toStdString() + " \"" +
                                   action->text().toStdString() + "\"");
            }
        }
        if (!window->Closing())
            window->Close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_EQ(idle, std::vector<std::string>{}) << "pop-up entries without an action";
}

} // namespace
