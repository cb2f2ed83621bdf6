/*
 * Runs the price list window: a market tree and a market web page on the left, pages of products
 * in a price grid on the right. Broadcast events enter through the handlers tied in Register and
 * mostly go on to table_, which draws the grid and reports column, product and sort changes back
 * through callbacks that store them in pages_. The tree is built as TPriceNode objects under
 * treeRoot_ and then mirrored into widget items that hold the nodes' addresses. syncing_ marks
 * changes the code makes itself, so the widgets' signals are not taken for the user's. Mode 1
 * links the first page to the DDE price server.
 */
#include "prices/ui/Treepricebox.h"

#include "base/registry/Reginifile.h"
#include "core/Commondata.h"
#include "core/Commonio.h"
#include "core/Langtext.h"
#include "core/Options.h"
#include "core/Regini.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "links/Pricedata.h"
#include "platform/gui/Captionbtns.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Formplace.h"
#include "platform/gui/Grid.h"
#include "platform/gui/Registry.h"
#include "platform/web/Webbrowser.h"
#include "prices/Markettitle.h"
#include "prices/Pricesort.h"
#include "prices/ui/Fxfuture.h"
#include "prices/ui/Pricealert.h"
#include "prices/ui/Pricedepth.h"
#include "prices/ui/Pricedetail.h"
#include "prices/ui/Pricetbl.h"
#include "prices/ui/Tickerbox.h"
#include "services/Shareddlgs.h"
#include "services/Weblinks.h"
#include "services/Webopeners.h"
#include "session/Webquery.h"
#include "shell/ui/Fanoutevents.h"
#include "shell/ui/Shareddlghost.h"
#include "shell/ui/Webbox.h"
#include "shell/ui/Webhelpbox.h"
#include "shell/ui/Windowfactory.h"

#include <QApplication>
#include <QComboBox>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <utility>

using namespace qm::wm;

namespace {

// Section of the user's ini file that keeps the lists between sessions; a saved desktop passes its
// own section instead.
constexpr const char* kDefaultSection = "Default";
// Given to the grid when a row drag starts. The drop side decides by the drag's source widget, not
// by this type.
constexpr const char* kRowMime = "application/x-quelmont-pricerow";
// Item data role under which a tree item stores the address of its TPriceNode; NodeOf reads it
// back.
constexpr int kNodeRole = Qt::UserRole + 1;
constexpr int32_t kTreePanelWidth = 160;
// Indexes of the caption buttons. They must follow the order of the Add calls in the constructor,
// since OnClick, SetDown and SetHint go by position.
enum : int { kTreePriceBtnHelp, kTreePriceBtnChangeProduct };
constexpr int32_t kWebPanelWidth = 260;
// The web link category of the market information page.
constexpr int32_t kMarketPageCategory = 20;

// Set-up for windows the factory opens: an ordinary list, mode 0. SetListMode comes first because
// it loads the pages and makes the tabs that ShowFirstPage needs. OpenDdePriceInfo makes its
// window itself and runs the same steps with mode 1.
void OpenPriceInfoSetUp(qm::gui::Form& form)
{
    auto& window = static_cast<TfrmTreePriceBox&>(form);
    window.SetListMode(0);
    window.ApplyDisplaySettings();
    window.ShowFirstPage();
}

} // namespace

// Ties the class to the window factory and each broadcast event to one method. Apart from the null
// check on the trade class, the handlers only unpack the event, so the behaviour belongs in the
// methods.
void TfrmTreePriceBox::Register()
{
    RegisterWindowClass<TfrmTreePriceBox>({.setUp = OpenPriceInfoSetUp});
    Answer<PollDataChgEvent, TfrmTreePriceBox>(
        [](TfrmTreePriceBox& w, PollDataChgEvent&) { w.PollDataChg(); });
    Answer<PriceReadyEvent, TfrmTreePriceBox>(
        [](TfrmTreePriceBox& w, PriceReadyEvent&) { w.PriceReadyUpdate(); });
    Answer<TradeClassLoadedEvent, TfrmTreePriceBox>([](TfrmTreePriceBox& w, TradeClassLoadedEvent& e) {
        // The event can come without a trade class; there is then no code to look up in the tree
        // and nothing is done.
        if (e.tradeClass)
            w.TradeClassLoaded(qm::CodeText(e.tradeClass->InstrumentCode));
    });
    Answer<InstrumentInfoEvent, TfrmTreePriceBox>(
        [](TfrmTreePriceBox& w, InstrumentInfoEvent&) { w.TradeClassListReady(); });
    Answer<DisplaySettingsEvent, TfrmTreePriceBox>(
        [](TfrmTreePriceBox& w, DisplaySettingsEvent&) { w.DisplaySettingsChanged(); });
    Answer<LanguageEvent, TfrmTreePriceBox>([](TfrmTreePriceBox& w, LanguageEvent&) { w.UpdateLanguage(); });
    Answer<LinkStateEvent<LinkKind::Price>, TfrmTreePriceBox>(
        [](TfrmTreePriceBox& w, LinkStateEvent<LinkKind::Price>& e) { w.SetPriceLinkState(e.up); });
    Answer<InsertProductEvent, TfrmTreePriceBox>([](TfrmTreePriceBox& w, InsertProductEvent& e) {
        w.InsertProduct(e.product.Text(), e.secondProduct.Text());
    });
    Answer<WebLinkChangedEvent, TfrmTreePriceBox>(
        [](TfrmTreePriceBox& w, WebLinkChangedEvent& e) { w.WebLinkChanged(e.category); });
    Answer<SaveDesktopEvent, TfrmTreePriceBox>(
        [](TfrmTreePriceBox& w, SaveDesktopEvent& e) { w.SaveSettings(*e.file, e.section); });
    Answer<LoadDesktopEvent, TfrmTreePriceBox>(
        [](TfrmTreePriceBox& w, LoadDesktopEvent& e) { w.LoadSettings(*e.file, e.section); });
}

// Returns the list linked to the DDE server, reusing an open one so that a second call does not
// make a second linked window. A window restored from a desktop with LinkToDde set is found too,
// as it also has mode 1. Gives nullptr when no user is logged in, so callers must check.
TfrmTreePriceBox* OpenDdePriceInfo()
{
    if (!IsUserLoggedIn())
        return nullptr;
    for (const QPointer<qm::gui::Form>& child : qm::gui::MdiChildren()) {
        auto* window = qobject_cast<TfrmTreePriceBox*>(child.data());
        // A window already closing is passed over: it is about to be freed and could not serve the
        // caller.
        if (window && !window->Closing() && window->Mode() == 1) {
            window->BringToFront();
            window->SetFocus();
            return window;
        }
    }
    auto* window = new TfrmTreePriceBox(qm::gui::MainForm());
    window->Show();
    window->SetListMode(1);
    window->ApplyDisplaySettings();
    window->ShowFirstPage();
    return window;
}

// Builds the widgets, then the table on the grid, then the menus. The signals are connected after
// the widgets they touch exist; the page tabs stay empty until SetListMode or LoadSettings fills
// them.
TfrmTreePriceBox::TfrmTreePriceBox(QWidget* owner)
    : Form({.style = qm::gui::FormStyle::MdiChild}, owner), pages_(MakePricePages()),
      treeRoot_(std::make_unique<TPriceNode>())
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    captionButtons = new qm::gui::CaptionButtons(this);
    captionButtons->Add(QStringLiteral("?"), QString());
    captionButtons->Add(QStringLiteral("I"), QString(), true);
    // The tree starts visible, so its button starts pressed; ShowTree keeps the two in step
    // afterwards.
    captionButtons->SetDown(kTreePriceBtnChangeProduct, true);
    captionButtons->OnClick = [this](int index, bool down) {
        if (index == kTreePriceBtnHelp)
            OpenHelp();
        else if (index == kTreePriceBtnChangeProduct)
            ShowTree(down);
    };
    layout->addWidget(captionButtons, 0, Qt::AlignRight);
    splPrice = new QSplitter(Qt::Horizontal, this);
    layout->addWidget(splPrice, 1);

    PageControl1 = new QTabWidget(splPrice);
    tabTreeFilter = new QWidget(PageControl1);
    auto* treeLayout = new QVBoxLayout(tabTreeFilter);
    treeLayout->setContentsMargins(0, 0, 0, 0);
    cboMarketCode = new QComboBox(tabTreeFilter);
    cboMarketCode->setMaxVisibleItems(100);
    tvwPrice = new QTreeWidget(tabTreeFilter);
    tvwPrice->setHeaderHidden(true);
    tvwPrice->setDragEnabled(true);
    tvwPrice->setAcceptDrops(true);
    treeViewport_ = tvwPrice->viewport();
    // Mouse and drop events of a scrolling view reach its viewport, not the view itself, so the
    // filter is set there, here and for the grid below.
    treeViewport_->installEventFilter(this);
    treeLayout->addWidget(cboMarketCode);
    treeLayout->addWidget(tvwPrice);
    PageControl1->addTab(tabTreeFilter, QString());
    tabWebSearch = new QWidget(PageControl1);
    new QVBoxLayout(tabWebSearch);
    tabWebSearch->layout()->setContentsMargins(0, 0, 0, 0);
    PageControl1->addTab(tabWebSearch, QString());
    // Connected only after both tabs are added. Adding the first tab already changes the current
    // one, and AdjustTreePanel would then ask for a splitter handle that does not exist before the
    // right side is made.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int) {
        AdjustTreePanel();
        if (PageControl1->currentWidget() == tabWebSearch)
            NavigateMarketPage();
    });

    auto* right = new QWidget(splPrice);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(0);
    tbcPrice = new QTabBar(right);
    tblPrice = new qm::gui::Grid(right);
    tblPrice->setAcceptDrops(true);
    tblPrice->viewport()->setAcceptDrops(true);
    gridViewport_ = tblPrice->viewport();
    gridViewport_->installEventFilter(this);
    // Without tracking, moves arrive only while a button is held, and eventFilter could not tell
    // the table which column the pointer is over.
    tblPrice->viewport()->setMouseTracking(true);
    rightLayout->addWidget(tbcPrice);
    rightLayout->addWidget(tblPrice);
    // 160 and 600 make up the 760 width set at the end of the constructor.
    splPrice->setSizes({kTreePanelWidth, 600});

    // The table reports what the user changes in the grid; the callbacks write it into the current
    // page, so pages_ stays the copy that is saved and shown again.
    table_ = std::make_unique<TPriceTbl>(tblPrice);
    table_->OnColumnsChanged = [this](const std::vector<int32_t>& ids, int32_t lock) {
        OnPageColumnsChanged(ids, lock);
    };
    table_->OnProductsChanged = [this](const std::vector<std::string>& p) { OnPageProductsChanged(p); };
    table_->OnSortRequest = [this](const std::vector<std::string>& p, int32_t id, int32_t state) {
        SortPage(p, id, state);
    };

    // Tabs removed, added or selected by the code also fire this signal; syncing_ keeps those from
    // showing a page halfway through.
    connect(tbcPrice, &QTabBar::currentChanged, this, [this](int index) {
        if (!syncing_)
            ShowPage(index);
    });
    // Children are fetched when an item is first opened. If ExpandItem refuses, for instance
    // because the products were only just requested, the item is folded again, so that a later
    // click raises this signal once more.
    connect(tvwPrice, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
        if (!syncing_ && !ExpandItem(item)) {
            syncing_ = true;
            item->setExpanded(false);
            syncing_ = false;
        }
    });
    // The activated signal comes only from a choice of the user. Refilling the combo in
    // FillMarketCombo therefore does not overwrite selectedMarket_.
    connect(cboMarketCode, &QComboBox::activated, this, [this](int) {
        selectedMarket_ = cboMarketCode->currentText().toStdString().substr(0, kCodeSize);
        BuildTradeClassTree();
    });
    // Needs both the grid and table_: the menus are handed to the table and their actions are
    // added to the grid.
    BuildMenus();
    SetBounds(0, 0, 760, 420);
}

// The DDE server was given this window's pointer, so the link is dropped before the window goes.
TfrmTreePriceBox::~TfrmTreePriceBox()
{
    if (ddeLinked_)
        SetDdeLink(false);
    // The children outlive this body: no event of theirs may reach it.
    gridViewport_->removeEventFilter(this);
    treeViewport_->removeEventFilter(this);
    gridViewport_ = treeViewport_ = nullptr;
}

// The popup's entries in their order: each with its text and, for those
// the user's rights decide, the rule that shows it.
namespace {

// One row for each entry whose text or visibility is set by rule. The name must equal the object
// name given in BuildMenus: ApplyRights and ApplyCaptions look the action up by it and silently
// skip a name they do not find.
struct TPricePopupEntry {
    const char* name;
    TextId text;
    bool (*shown)();
};

bool PricePopupEntryAlways()
{
    return true;
}

const TPricePopupEntry kPricePopupEntries[] = {
    {"mnuInsertProduct", txt::InsertPrice, PricePopupEntryAlways},
    {"mnuDeleteProduct", txt::RemovePrice, PricePopupEntryAlways},
    {"mnuClearPriceList", txt::PriceInfoClearPriceList, PricePopupEntryAlways},
    {"mnuRenamePriceList", txt::PriceInfoRenamePriceList, PricePopupEntryAlways},
    {"mnuNewPriceDepth", txt::PriceInfoPriceDepth, PricePopupEntryAlways},
    {"mnuNewPriceDetail", txt::PriceInfoQuotePrice, [] { return HasRight(Right::PriceDetail); }},
    {"mnuNewTicker", txt::PriceTicker, PricePopupEntryAlways},
    {"mnuNewOrderEntry", txt::PriceEnterOrder,
     [] {
         // Shown unless the user is limited to booking without a right to book. BookingOnly alone
         // hides the entry; BookingOnly with TradeBooking or with ManualTrade shows it.
         return !HasRight(Right::BookingOnly) || HasRight(Right::TradeBooking) ||
                HasRight(Right::ManualTrade);
     }},
    {"mnuNewMouseTrade", txt::ClickToTrade, [] { return HasRight(Right::ClickToTrade); }},
    {"mnuOddLotTradeInput", txt::OddLotMarket, [] { return HasRight(Right::OddLotTradeInput); }},
    {"mnuQuoteRequest", txt::QuoteRequest, [] { return HasRight(Right::QuoteRequest); }},
    {"mnuOptPrice", txt::PriceDezivaDevevo, [] { return HasRight(Right::OptionTrading); }},
    {"mnuFXFuture", txt::PriceFxFuture, [] { return HasRight(Right::FxFuture); }},
    {"mnuPosChange", txt::PricePosChange,
     [] { return HasRight(Right::Administrator) && HasRight(Right::PositionChange); }},
    {"mnuAddPriceAlert", txt::AddPriceAlert, [] { return HasRight(Right::PriceAlert); }},
    {"mnuNewPriceDepthMM", txt::MarketMakerPriceDepth, [] { return HasRight(Right::MarketMaker); }},
    {"mnuNewOrderEntryMM", txt::MarketMakerEnterOrder, [] { return HasRight(Right::MarketMaker); }},
    {"mnuOrderChart", txt::PriceOrderChart, PricePopupEntryAlways},
    {"mnuPriceChartPro", txt::OptChartAnalysisPro, [] { return HasRight(Right::ProChart); }},
    {"mnuHKStockChart", txt::NoText, [] { return HasRight(Right::ChartFeed); }},
    {"mnuWebChart", txt::PriceWebChart, [] { return HasRight(Right::WebChart); }},
    {"mnuProductDesc", txt::PriceProductInformation, PricePopupEntryAlways},
};

} // namespace

// Creates the popups of the grid, the column header and the tree. The entries get no text here,
// apart from one with a fixed text; ApplyCaptions sets the rest, so a change of language needs no
// new menu.
void TfrmTreePriceBox::BuildMenus()
{
    popPrice = new QMenu(this);
    // Each product entry acts on the current row's product, when the store knows it.
    const auto forSelected = [this](std::function<void(const std::string&)> action) {
        // The product is read when the entry is triggered, not when the menu is built. With no
        // current row, or a product the store does not know, the action does nothing.
        return [this, action = std::move(action)] {
            const std::string code = GetSelectedProduct();
            if (!code.empty())
                action(code);
        };
    };
    // Opens a window of the class on the product.
    const auto openWindowFor = [](const char* windowClass) {
        // OpenWindow may give no window; the product is delivered only to one that was opened.
        return [windowClass](const std::string& code) {
            if (qm::gui::Form* window = qm::wm::OpenWindow(windowClass)) {
                qm::wm::OpenForProductEvent open{qm::wm::ProductCode(code.c_str())};
                qm::wm::Deliver(*window, open);
            }
        };
    };
    // Creates the action and names it. The name is the link to kPricePopupEntries, so a new entry
    // needs the same name in both places.
    const auto add = [this](const char* name, std::function<void()> action) {
        QAction* item = popPrice->addAction(QString(), this, std::move(action));
        item->setObjectName(QString::fromLatin1(name));
        return item;
    };
    // The size is checked before asking, so the user does not type a product for a full page. With
    // no current page the same message is queued.
    add("mnuInsertProduct", [this] {
        const TTabPriceItem* page = CurrentPage();
        if (page && int32_t(page->products.size()) < table_->Limit())
            table_->AskInsertProduct();
        else
            QueuePopupMsg(GetLangText(txt::ProductListTooLongRemove), Caption().toStdString().c_str());
    })->setShortcut(Qt::Key_Insert);
    add("mnuDeleteProduct", [this] {
        // Read before the deletion, because afterwards the current row may hold another product.
        // The server is told only in mode 1 and only when DeleteSelected returns 0.
        const std::string current = table_->CurrentProduct();
        if (table_->DeleteSelected() == 0 && mode_ == 1)
            DdePrcSvrRemoveProduct(current);
    })->setShortcut(Qt::Key_Delete);
    add("mnuClearPriceList", [this] { ClearPriceList(); });
    add("mnuRenamePriceList", [this] { RenamePriceList(); });
    add("mnuNewPriceDepth", forSelected([](const std::string& code) { OpenPriceDepthFor(code); }));
    add("mnuNewPriceDetail", forSelected([](const std::string& code) { OpenPriceDetailFor(code); }));
    add("mnuNewTicker", forSelected([](const std::string& code) { OpenTicker2For(code); }));
    add("mnuNewOrderEntry", forSelected([openWindowFor](const std::string& code) {
            // The right is looked up at each use, so the choice of order window follows the user's
            // present rights.
            openWindowFor(HasRight(Right::OldStyleOrderEntry) ? "TfrmOrderEntry2" : "TfrmOrderEntry3")(code);
        }));
    add("mnuNewMouseTrade", forSelected(openWindowFor("TfrmMouseTrade")));
    add("mnuOddLotTradeInput",
        forSelected([](const std::string& code) { qm::wm::ShowOddLotTrade(code.c_str()); }));
    add("mnuQuoteRequest",
        forSelected([](const std::string& code) { OrderForms->OpenQuoteRequest(code.c_str()); }));
    add("mnuOptPrice", forSelected(openWindowFor("TfrmOptPrice")));
    add("mnuFXFuture", forSelected([](const std::string& code) { OpenFXFutChildFor(code); }));
    add("mnuPosChange", forSelected([](const std::string& code) { qm::wm::ShowPosChange(code.c_str()); }));
    QAction* addAlert = add("mnuAddPriceAlert", forSelected(OpenPriceAlertSettingFor));
    mnuSepMM = popPrice->addSeparator();
    // The market maker's depth is the depth window locked on the product.
    add("mnuNewPriceDepthMM", forSelected([](const std::string& code) { OpenPriceDepthFor(code); }));
    add("mnuNewOrderEntryMM", forSelected(openWindowFor("TfrmOrderEntryMM2")));
    add("mnuOrderChart", forSelected(openWindowFor("TfrmOrderChart")));
    mnuSepChart = popPrice->addSeparator();
    // Price Chart: a daily chart of the data set locked to the selected product.
    mnuPriceChart = popPrice->addMenu(QString());
    mnuPriceChart->menuAction()->setObjectName(QStringLiteral("mnuPriceChart"));
    // Builds the action for one data set: 0 for the intraday entry, 1 for the price and volume
    // entry, 2 for the ticker entry. The window is told its data set first and its product second.
    const auto openDailyChart = [this](int32_t dataSet) {
        return [this, dataSet] {
            const std::string code = GetSelectedProduct();
            if (code.empty())
                return;
            if (qm::gui::Form* window = qm::wm::OpenWindow("TfrmDailyChart")) {
                qm::wm::DailyChartDataSetEvent kind{dataSet};
                qm::wm::Deliver(*window, kind);
                qm::wm::OpenForProductEvent open{qm::wm::ProductCode(code.c_str())};
                qm::wm::Deliver(*window, open);
            }
        };
    };
    mnuPriceChart->addAction(QString(), this, openDailyChart(0))
        ->setObjectName(QStringLiteral("mnuIntradayChart"));
    QAction* volatilityChart = mnuPriceChart->addAction(QString(), this, openDailyChart(1));
    volatilityChart->setObjectName(QStringLiteral("mnuPriceVolChart"));
    mnuPriceChart->addAction(QString(), this, openDailyChart(2))
        ->setObjectName(QStringLiteral("mnuTickerChart"));
    add("mnuPriceChartPro", forSelected(openWindowFor("TfrmNewVQChart")));
    // The outside chart program's feed of the selected product.
    add("mnuHKStockChart",
        forSelected([](const std::string& code) { qm::wm::StartChartProgramFor(code.c_str()); }))
        ->setText(QStringLiteral("ZADoriz Uvoro"));
    add("mnuWebChart", forSelected([](const std::string& code) {
            // The cast gives null both for no window and for a window of another class, so one
            // check covers both.
            if (auto* box = qobject_cast<TfrmWebBox*>(qm::wm::OpenWindow("TfrmWebBox")))
                box->OpenOnProduct(code.c_str());
        }));
    add("mnuProductDesc",
        forSelected([](const std::string& code) { OpenProductInfoPage("", "", code.c_str()); }));
    // Rights are read again each time the popup opens, so a change of rights shows without
    // rebuilding the menu.
    connect(popPrice, &QMenu::aboutToShow, this, [this, addAlert, volatilityChart] {
        ApplyRights();
        // Needs both the user's right and the machine's test menu option; either one alone leaves
        // the entry hidden.
        volatilityChart->setVisible(HasRight(Right::VolatilityChart) && MachineOptions.EnableTestMenu);
        // Alerts live with their window: without it there is nothing to add to.
        addAlert->setEnabled(PriceAlertWindow() != nullptr);
    });
    // The actions are also added to the grid so that Insert and Delete work without opening the
    // popup. The context limits the keys to the grid and its children; in the tree or another
    // window they do nothing here.
    for (QAction* action : popPrice->actions())
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    tblPrice->addActions(popPrice->actions());

    popEditColumn = new QMenu(this);
    popEditColumn->addAction(QString(), this, [this] { table_->EditColumns(); })
        ->setObjectName(QStringLiteral("mnuEditColumn"));
    table_->SetPopupMenus(popPrice, popEditColumn);

    // The tree's menu: the product information of a market's instrument.
    popTree = new QMenu(this);
    popTree
        ->addAction(QString(), this,
                    [this] {
                        // Only a top-level item is an instrument of the market. A child item is
                        // left alone, as is a click with no current item.
                        const QTreeWidgetItem* item = tvwPrice->currentItem();
                        if (item == nullptr || item->parent() != nullptr)
                            return;
                        OpenProductInfoPage(cboMarketCode->currentText().toStdString().c_str(),
                                            item->text(0).toStdString().c_str(), "");
                    })
        ->setObjectName(QStringLiteral("mnuTreeProductDesc"));
    tvwPrice->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tvwPrice, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { popTree->popup(tvwPrice->viewport()->mapToGlobal(at)); });
}

// Applies each entry's rule and works out the two separators on the way, so that neither is left
// standing above an empty group.
void TfrmTreePriceBox::ApplyRights()
{
    bool marketMaker = false;
    // Starts from the rights of the chart submenu; the loop adds the three single chart entries. A
    // user with only WebChart gets no submenu but still gets the separator.
    bool chart = HasRight(Right::PriceCharts) || HasRight(Right::PriceChartsSecond);
    mnuPriceChart->menuAction()->setVisible(chart);
    for (const TPricePopupEntry& entry : kPricePopupEntries) {
        QAction* item = popPrice->findChild<QAction*>(QString::fromLatin1(entry.name));
        if (item == nullptr)
            continue;
        const bool shown = entry.shown();
        item->setVisible(shown);
        const std::string_view name = entry.name;
        if (name == "mnuNewPriceDepthMM" || name == "mnuNewOrderEntryMM")
            marketMaker = marketMaker || shown;
        if (name == "mnuPriceChartPro" || name == "mnuHKStockChart" || name == "mnuWebChart")
            chart = chart || shown;
    }
    mnuSepMM->setVisible(marketMaker);
    mnuSepChart->setVisible(chart);
}

// Picks the help page by focus: the tree, then neither tree nor grid, then the grid with a known
// product, and last the grid without one.
void TfrmTreePriceBox::OpenHelp()
{
    if (tvwPrice->hasFocus()) {
        OpenWebHelp("help=02010001");
    } else if (!tblPrice->hasFocus()) {
        OpenWebHelp("help=02010000");
    } else if (const std::string code = GetSelectedProduct(); !code.empty()) {
        char help[128];
        // The fixed part is 24 characters and the code is cut at 100, so 124 and the terminator
        // fit the 128 bytes.
        snprintf(help, sizeof help, "help=02010002&prod_code=%.100s", code.c_str());
        OpenWebHelp(help);
    } else {
        OpenWebHelp("help=02010002");
    }
}

// --- Opening -----------------------------------------------------------------

void TfrmTreePriceBox::SetListMode(int32_t mode)
{
    mode_ = mode;
    ApplyCaptions();
    // Must come before the link and the tabs: SetDdeLink hands over the products of the first
    // page, and FillPageTabs takes the tab texts from the page names.
    LoadDefaultLists();
    table_->SetDdeMode(mode == 1);
    if (mode == 1)
        SetDdeLink(true);
    FillPageTabs();
    table_->SetupGrid();
    table_->SetRowPopupTag(0);
    ShowTree(true);
    PageControl1->setTabVisible(PageControl1->indexOf(tabWebSearch), HasRight(Right::MarketPage));
    // The market preselected until the user picks another or LoadSettings restores one. It is set
    // before FillMarketCombo, which looks it up.
    selectedMarket_ = "HKIF";
    if (MachineOptions.NewPriceTree)
        FillMarketCombo();
    else
        BuildInstrumentTree();
}

void TfrmTreePriceBox::ApplyDisplaySettings()
{
    table_->ApplyColors();
}

// Sets the texts that depend on the language. It runs at set-up and again from UpdateLanguage, so
// it must not rely on a page being shown.
void TfrmTreePriceBox::ApplyCaptions()
{
    UpdateCaption();
    PageControl1->setTabText(PageControl1->indexOf(tabTreeFilter), qm::gui::LangText(txt::PriceInfoMarket));
    PageControl1->setTabText(PageControl1->indexOf(tabWebSearch), qm::gui::LangText(txt::Category));
    for (const TPricePopupEntry& entry : kPricePopupEntries)
        if (entry.text != txt::NoText)
            if (QAction* item = popPrice->findChild<QAction*>(QString::fromLatin1(entry.name)))
                item->setText(qm::gui::LangText(entry.text));
    mnuPriceChart->setTitle(qm::gui::LangText(txt::PriceChartSubmenu));
    // Items and texts are paired by position, so chartIds must keep the order in which BuildMenus
    // adds the submenu's entries. The double bound stops at the shorter of the two.
    const auto chartItems = mnuPriceChart->actions();
    const TextId chartIds[] = {txt::IntradayChartItem, txt::VolatilityChartItem, txt::TickerChartItem};
    for (int i = 0; i < chartItems.size() && i < int(std::size(chartIds)); ++i)
        chartItems[i]->setText(qm::gui::LangText(chartIds[i]));
    // Relies on BuildMenus having put one entry in this menu, as does the column menu below; on an
    // empty menu front() would be undefined.
    popTree->actions().front()->setText(qm::gui::LangText(txt::PriceProductInformation));
    captionButtons->SetHint(kTreePriceBtnHelp, qm::gui::LangText(txt::Help));
    captionButtons->SetHint(kTreePriceBtnChangeProduct, qm::gui::LangText(txt::PriceChangeProduct));
    popEditColumn->actions().front()->setText(qm::gui::LangText(txt::EditColumns));
}

void TfrmTreePriceBox::UpdateCaption()
{
    // No tab is selected while the window is being set up; the caption is then the window title
    // alone.
    const int index = tbcPrice->currentIndex();
    if (index < 0) {
        SetCaption(qm::gui::LangText(txt::PriceInfoMarketPrice));
        return;
    }
    char caption[256];
    // Each part is cut at 100 bytes: 100 + 3 + 100 leaves room for the terminator in 256.
    snprintf(caption, sizeof caption, "%.100s - %.100s", GetLangText(txt::PriceInfoMarketPrice),
             tbcPrice->tabText(index).toStdString().c_str());
    SetCaption(QString::fromUtf8(caption));
}

void TfrmTreePriceBox::ShowTree(bool show)
{
    PageControl1->setVisible(show);
    captionButtons->SetDown(kTreePriceBtnChangeProduct, show);
}

// Gives the current row's product only if the store knows it, else an empty string, so callers
// need to test just for empty.
std::string TfrmTreePriceBox::GetSelectedProduct() const
{
    const std::string code = table_->CurrentProduct();
    return !code.empty() && FindProduct(code.c_str()) ? code : std::string();
}

// --- Entry points ---------------------------------------------------------------

void TfrmTreePriceBox::PollDataChg()
{
    table_->PollChanges();
}

// The option decides which kind of tree the window has: trade classes of a chosen market, or
// instruments. Both paths end in SyncTopLevel, which builds the items anew and so folds the tree.
void TfrmTreePriceBox::PriceReadyUpdate()
{
    if (!MachineOptions.NewPriceTree)
        BuildInstrumentTree();
    else
        FillMarketCombo();
}

void TfrmTreePriceBox::TradeClassListReady()
{
    if (MachineOptions.NewPriceTree)
        FillMarketCombo();
}

// Second half of opening a trade class whose products were not there yet. CanExpandNode asked for
// them, refused and greyed the tree; now the children are built, mirrored into items, the item is
// opened and the grey is taken away. A code that is not in the tree is ignored.
void TfrmTreePriceBox::TradeClassLoaded(const std::string& code)
{
    TPriceNode* node = FindTreeNode(*treeRoot_, code);
    QTreeWidgetItem* item = node ? ItemOf(*node) : nullptr;
    if (!item)
        return;
    BuildNodeChildren(*node, TPriceTreeStyle::Market);
    SyncChildren(item, *node);
    // Set again because SyncChildren clears the flag when it ends. Without it, opening the item
    // would run ExpandItem a second time.
    syncing_ = true;
    item->setExpanded(true);
    syncing_ = false;
    tvwPrice->setStyleSheet(QString());
}

void TfrmTreePriceBox::DisplaySettingsChanged()
{
    ApplyDisplaySettings();
    table_->RefreshAll();
}

// Captions come first, then the colours and cells. The trade class tree is rebuilt as well when
// the new tree is in use.
void TfrmTreePriceBox::UpdateLanguage()
{
    ApplyCaptions();
    table_->RefreshCaptions();
    DisplaySettingsChanged();
    if (MachineOptions.NewPriceTree)
        BuildTradeClassTree();
}

void TfrmTreePriceBox::SetPriceLinkState(bool up)
{
    table_->SetLinkState(up);
}

// In mode 1 the DDE server keeps its own list of products, so it is told about the addition too.
void TfrmTreePriceBox::InsertProduct(const std::string& code, const std::string& secondCode)
{
    table_->InsertProduct(code, secondCode);
    if (mode_ == 1)
        DdePrcSvrAddProduct(code);
}

int32_t TfrmTreePriceBox::FindProductRow(const std::string& code)
{
    return table_->FindProductRow(code);
}

int32_t TfrmTreePriceBox::DdeRowText(int32_t row, std::string& text)
{
    // The row arrives counted from 1 and the table is asked from 0: row 1 becomes 0.
    return table_->DdeRowText(row - 1, text);
}

// The server gets this window and the first page's products, because the linked mode shows that
// page alone. The state is kept in ddeLinked_ so that the destructor knows whether there is a link
// to drop.
void TfrmTreePriceBox::SetDdeLink(bool on)
{
    ddeLinked_ = on;
    if (on)
        DdePrcSvrLinkPriceList(this, pages_[0].products);
    else
        DdePrcSvrLinkPriceList(nullptr, {});
}

// --- Market web tab -------------------------------------------------------------

void TfrmTreePriceBox::AdjustTreePanel()
{
    const bool web = PageControl1->currentWidget() == tabWebSearch;
    const int32_t panel = web ? kWebPanelWidth : kTreePanelWidth;
    splPrice->setSizes({panel, std::max(splPrice->width() - panel, 1)});
    // The splitter can be dragged beside the tree but not beside the web page, whose width stays
    // fixed.
    splPrice->handle(1)->setEnabled(!web);
}

void TfrmTreePriceBox::WebLinkChanged(int32_t category)
{
    if (category != kMarketPageCategory)
        return;
    AdjustTreePanel();
    NavigateMarketPage();
}

void TfrmTreePriceBox::NavigateMarketPage()
{
    const std::string& link = WebLink(kMarketPageCategory);
    if (link.empty())
        return;
    std::string shown;
    // Kept as a member because MarketTitleChange compares the page that sends a title with this
    // address.
    marketPageAddress_ = BuildMarketPageAddress(link, shown);
    DebugPrint("Market URL:%s", shown.c_str());
    // The browser is created on the first visit to the page and reused afterwards, so a window
    // that does not load the market page never creates one.
    if (!CppWebBrowser1) {
        CppWebBrowser1 = new qm::web::TCppWebBrowser(tabWebSearch);
        tabWebSearch->layout()->addWidget(CppWebBrowser1);
        CppWebBrowser1->OnTitleChange = [this](const std::string& title) { MarketTitleChange(title); };
    }
    CppWebBrowser1->Navigate(marketPageAddress_);
}

// The market page sends its commands through its title. A title is parsed into a replace or an
// insert of product codes; anything else does nothing. An empty title, or the same one twice in a
// row, is ignored, so a repeated notice does not repeat the command.
void TfrmTreePriceBox::MarketTitleChange(const std::string& title)
{
    if (title.empty() || title == lastWebTitle_)
        return;
    lastWebTitle_ = title;
    // Only the page that was loaded may change the lists, not one it led to.
    if (!CppWebBrowser1 || !TitleFromLoadedOrigin(*CppWebBrowser1, marketPageAddress_))
        return;
    const TMarketTitleCommand command = ParseMarketTitle(title);
    switch (command.kind) {
    case TMarketTitleCommand::Kind::Replace:
        // Replacing discards the whole page's list, so the user is asked first; an insert only
        // adds and goes ahead without a question.
        if (AskYesNoPopup(GetLangText(txt::ReplaceAllProductsContinue), "Quelmont"))
            ReplacePageProducts(command.codes, command.listName);
        break;
    case TMarketTitleCommand::Kind::Insert:
        for (const std::string& code : command.codes)
            table_->InsertProduct(code);
        break;
    case TMarketTitleCommand::Kind::None:
        break;
    }
}

// --- Pages ----------------------------------------------------------------------

TTabPriceItem* TfrmTreePriceBox::CurrentPage()
{
    const int index = tbcPrice->currentIndex();
    return index >= 0 && index < kPricePageCount ? &pages_[size_t(index)] : nullptr;
}

int32_t TfrmTreePriceBox::PageIndex() const
{
    return tbcPrice->currentIndex();
}

// Rebuilds the tabs for the mode: one in mode 1, else one for each page. It only selects a tab;
// showing the page is left to the caller, as syncing_ blocks ShowPage throughout.
void TfrmTreePriceBox::FillPageTabs()
{
    syncing_ = true;
    const int remembered = tbcPrice->currentIndex();
    while (tbcPrice->count() > 0)
        tbcPrice->removeTab(0);
    if (mode_ == 1) {
        tbcPrice->addTab(qm::gui::LangText(txt::DdeProgramPriceMenu));
    } else {
        for (const TTabPriceItem& page : pages_)
            tbcPrice->addTab(QString::fromStdString(page.name));
    }
    // Keeps the earlier choice if that tab still exists. Coming from tab 3 into mode 1, where one
    // tab is left, gives 0.
    tbcPrice->setCurrentIndex(remembered >= 0 && remembered < tbcPrice->count() ? remembered : 0);
    syncing_ = false;
}

// Puts a stored page into the grid: sort mark, products, columns, then the captions, which depend
// on them. An index outside the pages is ignored.
void TfrmTreePriceBox::ShowPage(int32_t index)
{
    if (index < 0 || index >= kPricePageCount)
        return;
    // When the call comes from the tab bar the tab is already right. From elsewhere it is moved
    // under syncing_, or its signal would call this method again.
    if (tbcPrice->currentIndex() != index) {
        syncing_ = true;
        tbcPrice->setCurrentIndex(index);
        syncing_ = false;
    }
    const TTabPriceItem& page = pages_[size_t(index)];
    table_->SetRowPopupTag(index);
    table_->SetSortState(page.tblSort, page.tblCol);
    table_->ShowList(page.ShownProducts(), page.columnIds, page.lockColumnCount);
    table_->RefreshCaptions();
    UpdateCaption();
}

void TfrmTreePriceBox::OnPageColumnsChanged(const std::vector<int32_t>& ids, int32_t lockCount)
{
    if (TTabPriceItem* page = CurrentPage()) {
        page->columnIds = ids;
        page->lockColumnCount = lockCount;
    }
}

// The grid's list becomes both the page's own order and its shown order, so the two hold the same
// products again.
void TfrmTreePriceBox::OnPageProductsChanged(const std::vector<std::string>& products)
{
    if (TTabPriceItem* page = CurrentPage()) {
        page->products = products;
        page->displayOrder = products;
    }
}

void TfrmTreePriceBox::ShowPageProducts()
{
    if (const TTabPriceItem* page = CurrentPage())
        table_->ShowList(page->ShownProducts(), page->columnIds, page->lockColumnCount);
}

// Called by the table when the user asks for a sort. The sort changes only displayOrder; products
// keeps the user's own order, which is why psNone can bring it back without undoing anything.
void TfrmTreePriceBox::SortPage(const std::vector<std::string>& products, int32_t columnId, int32_t state)
{
    TTabPriceItem* page = CurrentPage();
    if (!page)
        return;
    // Stored with the page so that ShowPage can restore the sort mark when the user returns to
    // this tab.
    page->tblCol = columnId;
    page->tblSort = state;
    if (state == psNone) {
        table_->ShowList(page->products, page->columnIds, page->lockColumnCount);
    } else {
        page->displayOrder = SortPriceCodes(products, columnId, state);
        table_->ShowList(page->displayOrder, page->columnIds, page->lockColumnCount);
    }
    table_->SetSortState(state, columnId);
    table_->RefreshCaptions();
}

void TfrmTreePriceBox::ReplacePageProducts(const std::vector<std::string>& products, const std::string& name)
{
    TTabPriceItem* page = CurrentPage();
    if (!page)
        return;
    page->products = products;
    page->displayOrder = products;
    table_->SetSortState(psNone, -1);
    table_->ShowList(page->products, page->columnIds, page->lockColumnCount);
    table_->RefreshCaptions();
    page->name = PageName(name);
    // The tab text comes before UpdateCaption, which builds the window caption from it.
    tbcPrice->setTabText(tbcPrice->currentIndex(), QString::fromStdString(page->name));
    UpdateCaption();
}

void TfrmTreePriceBox::ClearPriceList()
{
    TTabPriceItem* page = CurrentPage();
    // Asks only when there is a page to clear; a refusal leaves the page as it was.
    if (!page || !AskYesNo(GetLangText(txt::ReallyWantClearPriceList), GetLangText(txt::ClearPriceList)))
        return;
    page->products.clear();
    page->displayOrder.clear();
    table_->SetProducts({});
}

void TfrmTreePriceBox::RenamePriceList()
{
    TTabPriceItem* page = CurrentPage();
    if (!page)
        return;
    QString name = QString::fromStdString(page->name);
    if (!qm::gui::InputQuery(qm::gui::LangText(txt::RenamePriceList), qm::gui::LangText(txt::Name), name))
        return;
    page->name = PageName(name.toStdString());
    tbcPrice->setTabText(tbcPrice->currentIndex(), QString::fromStdString(page->name));
}

// Without an ini file nothing is written. Closing can fail as well, and that is logged, since the
// lists would otherwise be lost unnoticed.
void TfrmTreePriceBox::SaveDefaultLists()
{
    TRegIniPtr ini = OpenUserIni();
    if (!ini)
        return;
    SavePriceLists(*ini, kDefaultSection, pages_);
    if (!CloseIni(std::move(ini)))
        WriteLog("Price lists not saved");
}

// If the ini file cannot be opened, the pages stay as they are.
void TfrmTreePriceBox::LoadDefaultLists()
{
    if (TRegIniPtr ini = OpenUserIni())
        LoadPriceLists(*ini, kDefaultSection, pages_);
}

void TfrmTreePriceBox::SaveSettings(TRegIniFile& ini, const std::string& section)
{
    SaveFormBounds(*this, ini, section);
    ini.WriteInteger(section, "PageIndex", PageIndex());
    // The width of the tree is stored, not that of the panel around it; PlaceTreeSplit adds the
    // difference back when loading.
    ini.WriteInteger(section, "TreeHSplitPos", tvwPrice->width());
    ini.WriteInteger(section, "ShowTree", PageControl1->isVisible() ? 1 : 0);
    ini.WriteString(section, "SelectedMarket", selectedMarket_);
    ini.WriteBool(section, "LinkToDde", mode_ == 1);
    SavePriceLists(ini, section, pages_);
}

// Restores what SaveSettings wrote. Each value read here directly falls back to the window's
// present one, so a section that lacks a key leaves that setting unchanged.
void TfrmTreePriceBox::LoadSettings(const TRegIniFile& ini, const std::string& section)
{
    SetBounds(ini.ReadInteger(section, "Left", Left()), ini.ReadInteger(section, "Top", Top()),
              ini.ReadInteger(section, "Width", Width()), ini.ReadInteger(section, "Height", Height()));
    SetWindowState(ini.ReadInteger(section, "WindowState", WindowState()));
    mode_ = ini.ReadBool(section, "LinkToDde", mode_ == 1) ? 1 : 0;
    const int32_t pageIndex = ini.ReadInteger(section, "PageIndex", PageIndex());
    PlaceTreeSplit(ini.ReadInteger(section, "TreeHSplitPos", tvwPrice->width()));
    const bool showTree = ini.ReadInteger(section, "ShowTree", PageControl1->isVisible() ? 1 : 0) != 0;
    selectedMarket_ = ini.ReadString(section, "SelectedMarket", selectedMarket_).substr(0, kCodeSize);
    // The lists must be in place before SetDdeLink passes the first page on and before
    // FillPageTabs reads the page names.
    LoadPriceLists(ini, section, pages_);
    table_->SetDdeMode(mode_ == 1);
    if (mode_ == 1)
        SetDdeLink(true);
    FillPageTabs();
    // The linked mode has the one tab. Otherwise the stored index is held within the pages, so -1,
    // saved when no tab was selected, shows the first page.
    ShowPage(mode_ == 1 ? 0 : std::clamp(pageIndex, 0, kPricePageCount - 1));
    ShowTree(showTree);
}

void TfrmTreePriceBox::PlaceTreeSplit(int32_t treeWidth)
{
    // A splitter scales the sizes it is given to its width at the time; a
    // window just restored is not laid out yet, so the split is placed again
    // once it is.
    const auto place = [this, treeWidth] {
        // The tree sits in a tab, whose frame the panel adds to its width.
        const int32_t panel = treeWidth + std::max(splPrice->sizes().value(0) - tvwPrice->width(), 0);
        splPrice->setSizes({panel, std::max(splPrice->width() - splPrice->handleWidth() - panel, 1)});
    };
    place();
    // With this window as its context the delayed call is dropped if the window is destroyed
    // first.
    QTimer::singleShot(0, this, place);
}

// Closing is the point at which the lists are written to the user's ini file; the window is then
// freed rather than hidden.
void TfrmTreePriceBox::FormClose(qm::gui::CloseAction& action)
{
    SaveDefaultLists();
    action = qm::gui::CloseAction::Free;
}

// --- Drag and drop ----------------------------------------------------------------

// The page index a drop on grid row `dropRow` goes to; -1 for the header.
int32_t TfrmTreePriceBox::DropIndex(int32_t dropRow) const
{
    if (dropRow == 0)
        return -1;
    const TTabPriceItem& page = pages_[size_t(std::max(PageIndex(), 0))];
    if (dropRow < 0 || size_t(dropRow) > page.products.size())
        return int32_t(page.products.size());
    return dropRow - 1;
}

// Moves the current row to the row it is dropped on and tells whether anything moved. Refused are
// a drop on the header or on the row itself, and a current row that holds no product.
bool TfrmTreePriceBox::MoveCurrentRow(int32_t dropRow)
{
    TTabPriceItem* page = CurrentPage();
    const int32_t from = tblPrice->Row() - 1;
    if (!page || dropRow == 0 || dropRow - 1 == from || from < 0 || size_t(from) >= page->products.size())
        return false;
    // The code comes from the order on the screen, which may be sorted, and is then searched for
    // in each list, because its place can differ between them.
    const std::string code = table_->Products()[size_t(from)];
    for (auto* list : {&page->products, &page->displayOrder}) {
        auto it = std::find(list->begin(), list->end(), code);
        if (it == list->end())
            continue;
        list->erase(it);
        // Counted after the removal, so the product ends on the row it was dropped on. With A B C
        // D, moving A to row 3 leaves B C D and inserts at 2: B C A D. A negative row means the
        // end.
        const size_t to = dropRow < 0 ? list->size() : std::min(size_t(dropRow - 1), list->size());
        list->insert(list->begin() + std::ptrdiff_t(to), code);
    }
    table_->SetProducts(page->ShownProducts());
    return true;
}

// Adds a tree node to the page: a leaf as one product, a node directly above leaves as all its
// products. Returns false when nothing was tried: no page, a drop on the header, a node higher up
// the tree or not yet loaded, or a full page.
bool TfrmTreePriceBox::DropTreeNode(TPriceNode& node, int32_t dropRow)
{
    TTabPriceItem* page = CurrentPage();
    if (!page || dropRow == 0)
        return false;
    std::vector<std::string> codes;
    if (!node.hasChildren) {
        codes.push_back(node.text);
    } else {
        // CanExpandNode also fills the children, hence the second test for an empty list after it.
        // When it has to request them it refuses, and the drop must be repeated once they have
        // arrived.
        if (node.children.empty() && !CanExpandNode(node))
            return false;
        if (node.children.empty() || node.children.front()->hasChildren)
            return false;
        for (const auto& child : node.children)
            codes.push_back(child->text);
    }
    const int32_t limit = table_->Limit();
    if (int32_t(page->products.size()) >= limit) {
        QueuePopupMsg(GetLangText(txt::ProductListTooLongRemove), Caption().toStdString().c_str());
        return false;
    }
    const int32_t at = DropIndex(dropRow);
    const bool below = size_t(at) >= page->products.size();
    for (size_t i = 0; i < codes.size(); ++i) {
        // Checked again for each product, as the page can fill up on the way. With a limit of 100
        // and 98 products present, five new ones give two additions and then the message; those
        // two stay.
        if (int32_t(page->products.size()) >= limit) {
            QueuePopupMsg(GetLangText(txt::ProductListTooLongSome), Caption().toStdString().c_str());
            break;
        }
        const std::string& code = codes[i];
        // A product already on the page is skipped and neither moves nor counts towards the limit.
        if (std::find(page->products.begin(), page->products.end(), code) != page->products.end())
            continue;
        if (below)
            page->products.push_back(code);
        else
            page->products.insert(page->products.begin() + at, code);
        if (mode_ == 1)
            DdePrcSvrAddProduct(code);
        // The shown order is kept apart from the list, so it is searched for itself; this keeps a
        // product from appearing twice in a sorted page.
        if (std::find(page->displayOrder.begin(), page->displayOrder.end(), code) ==
            page->displayOrder.end()) {
            if (!below && size_t(at) < page->displayOrder.size())
                page->displayOrder.insert(page->displayOrder.begin() + at, code);
            else
                page->displayOrder.push_back(code);
        }
    }
    table_->SetProducts(page->ShownProducts());
    return true;
}

// Removes the grid rows first to last, both included, from the page and, in mode 1, from the DDE
// server. Row 0, the header, and rows past the end are skipped.
void TfrmTreePriceBox::RemoveRows(int32_t first, int32_t last)
{
    TTabPriceItem* page = CurrentPage();
    if (!page)
        return;
    for (int32_t row = last; row >= first; --row) {
        const size_t index = size_t(row - 1);
        if (row < 1 || index >= table_->Products().size())
            continue;
        // The table's list is not touched until SetProducts at the end, so the row numbers stay
        // valid throughout the loop. Removal goes by code, since the position in products may
        // differ from the one on the screen.
        const std::string code = table_->Products()[index];
        for (auto* list : {&page->products, &page->displayOrder}) {
            auto it = std::find(list->begin(), list->end(), code);
            if (it != list->end())
                list->erase(it);
        }
        if (mode_ == 1)
            DdePrcSvrRemoveProduct(code);
    }
    table_->SetProducts(page->ShownProducts());
}

// Handles the pointer and drag events of both viewports; events of other objects go to the base
// class. Dropping a grid row on the grid moves it, dropping a tree node there adds products, and
// dropping grid rows on the tree removes them.
bool TfrmTreePriceBox::eventFilter(QObject* watched, QEvent* event)
{
    const bool onGrid = watched == gridViewport_;
    const bool onTree = watched == treeViewport_;
    if (!onGrid && !onTree)
        return Form::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (onGrid && mouse->button() == Qt::LeftButton) {
            const QModelIndex index = tblPrice->indexAt(mouse->position().toPoint());
            // A drag may start only in the first column and below the header; -1 means that this
            // press cannot start one.
            dragStartRow_ = index.isValid() && index.column() == 0 && index.row() >= 1 ? index.row() : -1;
        }
        break;
    }
    case QEvent::Leave:
        if (onGrid)
            table_->PointerMoved(-1);
        break;
    case QEvent::MouseMove: {
        IdleTime.NoteAction();
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Tells the table which column is under the pointer; the Leave case passes -1 for none.
        if (onGrid)
            table_->PointerMoved(tblPrice->columnAt(mouse->position().toPoint().x()));
        if (onGrid && dragStartRow_ >= 1 && (mouse->buttons() & Qt::LeftButton)) {
            // Cleared as it is read, so one press starts one drag and not another with each
            // further move. Returning true keeps this move from the grid's own handling.
            const int row = std::exchange(dragStartRow_, -1);
            tblPrice->DragRow(kRowMime, row);
            return true;
        }
        break;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // A drag enter event is a kind of move event in Qt, so one cast serves both cases.
        auto* drag = static_cast<QDragMoveEvent*>(event);
        const bool fromGrid = drag->source() == tblPrice;
        const bool fromTree = drag->source() == tvwPrice;
        const int row = tblPrice->rowAt(drag->position().toPoint().y());
        // The grid takes drags from itself and from the tree, except on the header row. Empty
        // space gives row -1 and is accepted, meaning the end of the list. The tree takes only
        // rows from the grid.
        const bool accept = onGrid ? (fromGrid || fromTree) && row != 0 : fromGrid;
        if (accept)
            drag->acceptProposedAction();
        else
            drag->ignore();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const int row = tblPrice->rowAt(drop->position().toPoint().y());
        if (onTree && drop->source() == tblPrice) {
            const std::vector<int> rows = tblPrice->SelectedRows();
            if (!rows.empty())
                RemoveRows(rows.front(), rows.back());
        } else if (onGrid && drop->source() == tblPrice) {
            MoveCurrentRow(row);
        } else if (onGrid && drop->source() == tvwPrice) {
            if (TPriceNode* node = NodeOf(tvwPrice->currentItem()))
                DropTreeNode(*node, row);
        }
        drop->acceptProposedAction();
        return true;
    }
    default:
        break;
    }
    return Form::eventFilter(watched, event);
}

// --- Market tree ----------------------------------------------------------------------

void TfrmTreePriceBox::FillMarketCombo()
{
    cboMarketCode->clear();
    for (const std::string& market : TradeClassMarkets())
        cboMarketCode->addItem(QString::fromStdString(market));
    cboMarketCode->setEnabled(cboMarketCode->count() > 0);
    if (cboMarketCode->isEnabled()) {
        const int index = cboMarketCode->findText(QString::fromStdString(selectedMarket_));
        cboMarketCode->setCurrentIndex(index >= 0 ? index : 0);
    }
    BuildTradeClassTree();
}

void TfrmTreePriceBox::BuildTradeClassTree()
{
    // Until the trade classes have arrived the tree stays as it is.
    if (!TradeClassList)
        return;
    ::BuildTradeClassTree(*treeRoot_, cboMarketCode->isEnabled(), cboMarketCode->currentText().toStdString(),
                          false);
    // The items hold plain addresses of nodes, so they must be made anew whenever the nodes are
    // rebuilt, before anything reads an item through NodeOf.
    SyncTopLevel();
}

void TfrmTreePriceBox::BuildInstrumentTree()
{
    ::BuildInstrumentTree(*treeRoot_);
    SyncTopLevel();
}

// Makes sure a node's children are there, building them if need be. It has a side effect: a
// top-level trade class may be requested from the server, and then the tree turns silver and the
// answer is false until TradeClassLoaded runs.
bool TfrmTreePriceBox::CanExpandNode(TPriceNode& node)
{
    if (!node.children.empty())
        return true;
    if (MachineOptions.NewPriceTree && node.Level() == 0 && node.hasChildren &&
        !RequestTradeClassProducts(node.text.c_str())) {
        tvwPrice->setStyleSheet(QStringLiteral("QTreeWidget { background: silver; }"));
        return false;
    }
    BuildNodeChildren(node, TPriceTreeStyle::Market);
    return true;
}

bool TfrmTreePriceBox::ExpandItem(QTreeWidgetItem* item)
{
    TPriceNode* node = NodeOf(item);
    if (!node)
        return false;
    ClearTradeClassLoaded(node->text.c_str());
    const bool hadChildren = !node->children.empty();
    if (!CanExpandNode(*node))
        return false;
    // The second test covers a node whose children were already built by DropTreeNode, which makes
    // no items for them.
    if (!hadChildren || item->childCount() == 0)
        SyncChildren(item, *node);
    return true;
}

// Gives null for no item. The address is valid only as long as treeRoot_ still owns that node.
TPriceNode* TfrmTreePriceBox::NodeOf(QTreeWidgetItem* item) const
{
    return item ? reinterpret_cast<TPriceNode*>(item->data(0, kNodeRole).value<quintptr>()) : nullptr;
}

// Walks the items until one carries this node's address, so its cost grows with the tree; null
// when the node has no item yet.
QTreeWidgetItem* TfrmTreePriceBox::ItemOf(const TPriceNode& node) const
{
    QTreeWidgetItemIterator it(tvwPrice);
    for (; *it; ++it)
        if (NodeOf(*it) == &node)
            return *it;
    return nullptr;
}

// Replaces an item's children with one for each child node. It clears syncing_ at its end, so a
// caller that goes on changing the tree must set it again.
void TfrmTreePriceBox::SyncChildren(QTreeWidgetItem* item, TPriceNode& node)
{
    syncing_ = true;
    qDeleteAll(item->takeChildren());
    for (const auto& child : node.children) {
        auto* childItem = new QTreeWidgetItem(item, {QString::fromStdString(child->text)});
        childItem->setData(0, kNodeRole, QVariant::fromValue(quintptr(child.get())));
        // The arrow comes from the node's own flag, because the child's items do not exist yet and
        // Qt would otherwise show none.
        childItem->setChildIndicatorPolicy(child->hasChildren ? QTreeWidgetItem::ShowIndicator
                                                              : QTreeWidgetItem::DontShowIndicator);
    }
    syncing_ = false;
}

// Rebuilds the whole widget tree from the root's children, one level deep; deeper items follow
// when a node is opened. Painting is held back until the list is complete.
void TfrmTreePriceBox::SyncTopLevel()
{
    syncing_ = true;
    tvwPrice->setUpdatesEnabled(false);
    tvwPrice->clear();
    for (const auto& node : treeRoot_->children) {
        auto* item = new QTreeWidgetItem(tvwPrice, {QString::fromStdString(node->text)});
        item->setData(0, kNodeRole, QVariant::fromValue(quintptr(node.get())));
        // Each top-level item shows an arrow even without child items, since clicking it is what
        // fetches them.
        item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    }
    tvwPrice->setUpdatesEnabled(true);
    syncing_ = false;
}
