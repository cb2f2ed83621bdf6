// The futures price window offscreen against the futures store: the
// exchange filter and the nodes filled as they open, drops up to the
// 100-code limit, renamed lists per futures user after the window opens
// again, user ids unfit to be a settings key, and the cells a moving price
// repaints.
#include "ctp/ui/Ctpprice.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QSignalSpy>
#include <QTabBar>
#include <QTreeWidget>

#include <algorithm>
#include <string>
#include <vector>

#include "base/registry/Regtestdir.h"
#include "core/Langtext.h"
#include "core/Regini.h"
#include "core/Textids.h"
#include "ctp/Ctpcodetext.h"
#include "ctp/Ctpdrains.h"
#include "ctp/Ctptestkit.h"
#include "orders/Ordertestkit.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Grid.h"

namespace {

using qm::ctpapi::SetText;

// Reads the direct children in tree order, first column only; nodes below them are not visited.
std::vector<std::string> ChildTexts(const QTreeWidgetItem* item)
{
    std::vector<std::string> texts;
    for (int i = 0; i < item->childCount(); ++i)
        texts.push_back(item->child(i)->text(0).toStdString());
    return texts;
}

std::vector<std::string> TopTexts(const QTreeWidget& tree)
{
    // The invisible root holds the top-level items as its children, so one helper serves both
    // levels.
    return ChildTexts(tree.invisibleRootItem());
}

class CtpPriceWindowTest : public qm::ctptest::CtpStoreTest {
  protected:
    void SetUp() override
    {
        // The base class comes first because it sets up the store that AddInstrument and
        // FuturesUser fill.
        CtpStoreTest::SetUp();
        SetRegRoot("qmtest");
        SetRegUser("TRADER1");
        // The codes are chosen to tell the levels apart: two products on one exchange, two classes
        // within SR, and one product on another exchange.
        AddInstrument("SR605", "CZCE", "SR", '1');
        AddInstrument("SR609", "CZCE", "SR", '1');
        AddInstrument("SR605C6000", "CZCE", "SR", '2');
        AddInstrument("CF605", "CZCE", "CF", '1');
        AddInstrument("ag2602", "SHFE", "ag", '1');
        FuturesUser("F1");
    }
    void TearDown() override
    {
        // The user and the root go back to what they were when the fixture was built, before the
        // base class takes the store down.
        SetRegUser(regUser_);
        SetRegRoot(regRoot_);
        CtpStoreTest::TearDown();
    }

    // The user id the front's login answer carried.
    void FuturesUser(const char* id)
    {
        CThostFtdcRspUserLoginField login{};
        SetText(login.UserID, id);
        data_->SetLoginRecord(login);
    }
    // The caller owns the window until it passes it to Close, which every test here does at its
    // end.
    static TfrmCtpPrice* Open()
    {
        auto* window = new TfrmCtpPrice;
        window->Setup();
        return window;
    }
    // Closed as the user closes it: the lists are saved and the window freed.
    static void Close(TfrmCtpPrice* window)
    {
        window->Close();
        // Closing leaves the deletion to a posted event. Sending it now frees the window, so the
        // pointer must not be used after Close.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    static void ShowExchange(TfrmCtpPrice& window, const char* exchangeId)
    {
        const int index =
            window.cboCtpMarketCode->findText(QString::fromStdString(CtpExchangeText(exchangeId)));
        ASSERT_GE(index, 0) << exchangeId;
        window.cboCtpMarketCode->setCurrentIndex(index);
        // Qt emits activated when a user picks an entry, not when code sets the index, so the
        // signal is sent by hand for the filter to act.
        emit window.cboCtpMarketCode->activated(index);
    }
    // Gives null when no child has the text.
    static QTreeWidgetItem* Node(const QTreeWidgetItem* parent, const std::string& text)
    {
        for (int i = 0; i < parent->childCount(); ++i)
            if (parent->child(i)->text(0).toStdString() == text)
                return parent->child(i);
        return nullptr;
    }
    // The code's depth as the front sends it, taken into the store.
    void Depth(const char* code, double last)
    {
        // The previous close and settlement stay the same on every call, so two calls for a code
        // differ only in the last price.
        CThostFtdcDepthMarketDataField depth{};
        SetText(depth.InstrumentID, code);
        depth.LastPrice = last;
        depth.PreClosePrice = 5500;
        depth.PreSettlementPrice = 5510;
        // The record takes the usual way in: pushed on the ring, then drained into the store. Zero
        // from Push means it was taken.
        ASSERT_EQ(data_->Rings[kCtpMarketDataRing].Push(&depth), 0);
        CtpDrainMarketData();
    }
    // A settings object on the user's key, read as stored now.
    static std::vector<std::string> StoredFuturesUsers()
    {
        // No settings object gives an empty list, the same as a key with no names.
        TRegIniPtr ini = OpenUserIni();
        return ini ? ini->GetKeyNames("CtpTrader") : std::vector<std::string>{};
    }

    qm::testing::TempSettingsDir settings_;
    // Members are initialised before SetUp runs, so this and the next one hold the values from
    // before the test changed them.
    const std::string regRoot_ = GetRegRoot();
    const std::string regUser_ = GetRegUser();
    qm::test::PromptRecorder prompts_;
};

TEST_F(CtpPriceWindowTest, TheExchangeFilterListsItsProductsAndNodesFillAsTheyOpen)
{
    TfrmCtpPrice* window = Open();
    ShowExchange(*window, "CZCE");
    // The products come sorted, each once although SR has several codes. The SHFE product is
    // filtered out.
    EXPECT_EQ(TopTexts(*window->tvwPrice), (std::vector<std::string>{"CF", "SR"}));
    QTreeWidgetItem* sugar = window->tvwPrice->topLevelItem(1);
    EXPECT_EQ(sugar->childCount(), 0) << "classes are read when the node opens";
    sugar->setExpanded(true);
    // The class names depend on the language, so the expected order is found by sorting the texts
    // and not written down.
    std::vector<std::string> classes = {CtpProductClassText('1'), CtpProductClassText('2')};
    std::sort(classes.begin(), classes.end());
    EXPECT_EQ(ChildTexts(sugar), classes);
    QTreeWidgetItem* futures = Node(sugar, CtpProductClassText('1'));
    ASSERT_NE(futures, nullptr);
    EXPECT_EQ(futures->childCount(), 0);
    futures->setExpanded(true);
    // SR605C6000 has class '2', so it belongs under the other node.
    EXPECT_EQ(ChildTexts(futures), (std::vector<std::string>{"SR605", "SR609"}));

    ShowExchange(*window, "SHFE");
    EXPECT_EQ(TopTexts(*window->tvwPrice), std::vector<std::string>{"AG"}) << "products upper-cased";
    Close(window);
}

TEST_F(CtpPriceWindowTest, ADropStopsAtAHundredCodesAndAFullListTakesNone)
{
    TfrmCtpPrice* window = Open();
    // 99 codes leave a single free place, while the futures node dropped below brings two.
    for (int i = 0; i < 99; ++i)
        window->Table().AddProduct("c" + std::to_string(i));
    ShowExchange(*window, "CZCE");
    QTreeWidgetItem* sugar = window->tvwPrice->topLevelItem(1);
    sugar->setExpanded(true);
    QTreeWidgetItem* futures = Node(sugar, CtpProductClassText('1'));
    ASSERT_NE(futures, nullptr);

    // Dropping a class node offers the codes under it. SR605 takes the last place at the end of
    // the list, and SR609 finds none and causes the first message.
    window->DropNode(futures, -1);
    // Held by reference, so the checks after the second drop see the list as it is then.
    const std::vector<std::string>& list = window->Lists()[0].Products;
    ASSERT_EQ(list.size(), 100u);
    EXPECT_EQ(list.back(), "SR605");
    EXPECT_EQ(prompts_.seen,
              std::vector<std::string>{"popup: " + std::string(GetLangText(txt::ProductListTooLongSome))});

    prompts_.seen.clear();
    // With no place left, a single code is refused as well, with a different message, and the list
    // keeps its first entry and its length.
    window->DropNode(Node(futures, "SR609"), 1);
    EXPECT_EQ(list.size(), 100u);
    EXPECT_EQ(list.front(), "c0");
    EXPECT_EQ(prompts_.seen,
              std::vector<std::string>{"popup: " + std::string(GetLangText(txt::ProductListTooLongRemove))});
    EXPECT_EQ(window->Table().Products(), list);
    Close(window);
}

TEST_F(CtpPriceWindowTest, ARenamedListComesBackForItsUserOnly)
{
    qm::gui::DialogAnswers answers;
    // Answers the rename box in place of the user; returning true accepts the new name.
    answers.input = [](qm::gui::InputRequest& request) {
        request.value = QStringLiteral("Metals");
        return true;
    };
    qm::gui::ScopedDialogAnswers scope(answers);
    TfrmCtpPrice* window = Open();
    // Lists count from 0, so this is the third one. The product added below goes into the list on
    // show.
    window->ShowList(2);
    window->RenamePriceList();
    EXPECT_EQ(window->tbcPrice->tabText(2).toStdString(), "Metals");
    window->Table().AddProduct("ag2602");
    Close(window);

    window = Open();
    EXPECT_EQ(window->Lists()[2].Name, "Metals");
    EXPECT_EQ(window->Lists()[2].Products, std::vector<std::string>{"ag2602"});
    EXPECT_EQ(window->tbcPrice->tabText(2).toStdString(), "Metals");
    Close(window);

    // F2 has saved nothing, so the third list has its default name, its position counted from 1,
    // and no products.
    FuturesUser("F2");
    window = Open();
    EXPECT_EQ(window->Lists()[2].Name, "3");
    EXPECT_TRUE(window->Lists()[2].Products.empty());
    Close(window);
}

// An id that could reach another key, or is no plain name, is never a key:
// the window neither reads another user's lists through it nor writes any.
TEST_F(CtpPriceWindowTest, AUserIdUnfitForAKeyNeitherLoadsNorSavesLists)
{
    // F1 saves a list first, so there is something that a badly formed id could read or overwrite.
    TfrmCtpPrice* window = Open();
    window->Table().AddProduct("ag2602");
    Close(window);
    ASSERT_EQ(StoredFuturesUsers(), std::vector<std::string>{"F1"});

    // The ids hold backslashes with a parent step, a parent step alone, a slash, and a tab. For
    // each one the stored names must still be F1 alone.
    for (const char* id : {"X\\..\\F1", "..", "F1/x", "F1\tx"}) {
        SCOPED_TRACE(id);
        FuturesUser(id);
        window = Open();
        EXPECT_TRUE(window->Lists()[0].Products.empty());
        // Gives the window a product to save, so that an unchanged set of names after Close shows
        // the save was held back.
        window->Table().AddProduct("SR605");
        Close(window);
        EXPECT_EQ(StoredFuturesUsers(), std::vector<std::string>{"F1"});
    }
    FuturesUser("F1");
    window = Open();
    // The names alone would not show a change inside F1's lists, so the contents are compared too.
    EXPECT_EQ(window->Lists()[0].Products, std::vector<std::string>{"ag2602"});
    Close(window);
}

// A moving price repaints its own cells, each on its own, and a record that
// moves nothing shown repaints nothing.
TEST_F(CtpPriceWindowTest, AMovingPriceRepaintsItsCellsAlone)
{
    TfrmCtpPrice* window = Open();
    window->Table().AddProduct("CF605");
    window->Table().AddProduct("SR605");
    window->Table().RefillRows();
    // Brings the first price onto the screen and clears its flags before the spy exists, so the
    // first painting is not counted.
    Depth("SR605", 5600);
    window->RefreshAll();
    CtpClearUpdateFlags();
    QSignalSpy changed(window->tblPrice->Model(), &QAbstractItemModel::dataChanged);

    // The same price comes in again: the record passes through the ring and the store, yet no
    // cell's text changes.
    Depth("SR605", 5600);
    window->RefreshAll();
    CtpClearUpdateFlags();
    EXPECT_EQ(changed.size(), 0) << "nothing shown moved";

    Depth("SR605", 5655);
    window->RefreshAll();
    std::vector<int> columns;
    for (const QList<QVariant>& signal : changed) {
        // The two arguments are the top-left and bottom-right cells of the changed area. Equal
        // cells mean the signal covers exactly one.
        const QModelIndex cell = signal[0].toModelIndex();
        EXPECT_EQ(cell, signal[1].toModelIndex()) << "one cell per signal";
        // Row 0 is the header and CF605 has row 1, so SR605 is in row 2.
        EXPECT_EQ(cell.row(), 2) << "the code's row under the header";
        columns.push_back(cell.column());
    }
    // The three columns follow from the last price. The comparison also fixes the order, left to
    // right.
    EXPECT_EQ(columns, (std::vector<int>{3, 4, 19})) << "the price, the change and the change ratio";
    EXPECT_EQ(window->tblPrice->Cell(3, 2), QStringLiteral("5655"));
    Close(window);
}

} // namespace
