/*
 * Builds the category panel of a chart window: a group column with a catalogue page and a Custom
 * page, and a tab bar and price table that both pages share. On the catalogue page one level leads
 * to the next: groups, catalogue entries, tabs, then product codes, with the catalogue's callbacks
 * carrying each reply to the method that fills the next control. On the Custom page customLists_
 * fills the same bar and table. fillingTabs_ marks the times when code rebuilds the bar, so that
 * its signals are not taken for a tab choice.
 */
#include "charts/ui/Chartcategorypanel.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>
#include <exception>
#include <functional>

#include "charts/Chartbrowser.h"
#include "charts/Chartcategorymenus.h"
#include "charts/Newvqchart.h"
#include "charts/ui/Chartcataloguebrowser.h"
#include "charts/ui/Chartcategorytbl.h"
#include "charts/ui/Chartcustomlists.h"
#include "charts/ui/Chartframe.h"
#include "core/Commondata.h"
#include "core/Commonio.h"
#include "core/Langtext.h"
#include "core/Options.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "links/Pricedata.h"
#include "orders/ui/Orderentry2.h"
#include "orders/ui/Orderentry3.h"
#include "platform/gui/Form.h"
#include "platform/gui/Grid.h"
#include "prices/ui/Fxfuture.h"
#include "prices/ui/Pricealert.h"
#include "prices/ui/Pricedepth.h"
#include "prices/ui/Pricedetail.h"
#include "services/Shareddlgs.h"
#include "services/Webopeners.h"
#include "session/Cloudstate.h"
#include "shell/ui/Entrypoints.h"
#include "shell/ui/Fanoutevents.h"
#include "shell/ui/Mainwin.h"
#include "shell/ui/Shareddlghost.h"
#include "shell/ui/Windowfactory.h"

namespace {

// Both the open width of the group column and the value pnlLinkClick compares with to tell open
// from folded.
constexpr int kGroupPanelWidth = 225;
constexpr int kListLineHeight = 16;

// A title field of a catalogue record in the current language.
template <class Record> QString TitleOf(const Record& record)
{
    const char* fields[3] = {record.Title0, record.Title1, record.Title2};
    const int32_t language = CurrentLanguage();
    // A language outside 0 to 2 falls back to Title0; language 3, for example, reads fields[0].
    const char* title = fields[language >= 0 && language <= 2 ? language : 0];
    // strnlen stops at the field's end, so a title that fills its field needs no terminating zero.
    // The size of Title0 serves for all three fields, which must therefore be equally long.
    return QString::fromUtf8(title, static_cast<int>(strnlen(title, sizeof record.Title0)));
}

// The order entry locked on the product: the old-style form for the users
// who have it.
void OpenCategoryOrderEntry(const std::string& code)
{
    // The right alone picks the form. If the old-style form does not open, nothing happens; the
    // other form is not tried instead.
    if (HasRight(Right::OldStyleOrderEntry)) {
        if (auto* entry = qobject_cast<TfrmOrderEntry2*>(qm::wm::OpenWindow("TfrmOrderEntry2")))
            entry->LockOnProduct(code);
    } else if (auto* entry = qobject_cast<TfrmOrderEntry3*>(qm::wm::OpenWindow("TfrmOrderEntry3"))) {
        entry->LockOnProduct(code);
    }
}

QListWidget* MakeCatalogueList(QWidget* parent, const char* name)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setStyleSheet(QStringLiteral("QListWidget { background: black; color: white; }"));
    list->setUniformItemSizes(true);
    list->setSpacing(0);
    QFont font = list->font();
    font.setPixelSize(kListLineHeight - 3);
    list->setFont(font);
    return list;
}

} // namespace

// Runs a step and writes a std::exception to the log with the label in front; other exceptions
// pass through. Guards nest: a failure inside LoadCataGroup is caught there, so LoadCataGory still
// goes on to fill the custom browser.
template <class F> void TChartCategoryPanel::Logged(const char* label, F&& step)
{
    try {
        step();
    } catch (const std::exception& error) {
        WriteLog("%s%s", label, error.what());
    }
}

TChartCategoryPanel::TChartCategoryPanel(TChartFrame& frame, QWidget* host, TChartCatalogueSetup setup)
    : QWidget(host), frame_(frame)
{
    setObjectName(QStringLiteral("pnlCategoryBody"));
    // Must come first: the table, the custom lists and the browser below are built on the controls
    // it makes.
    BuildControls(host);
    table_ = std::make_unique<TVQChartCategoryTbl>(tblCataPrice_, true, std::move(setup));
    TChartCatalogue& catalogue = table_->Catalogue();
    catalogue.OnCatalogReady = [this] { LoadCataLog(); };
    catalogue.OnSubcatalogReady = [this] { LoadTabList(); };
    catalogue.OnProductList = [this](const std::vector<std::string>& codes) {
        UpdateProductListEvent(codes);
    };
    // Status reports are dropped here; the loading label follows CloudState in PollBars instead.
    catalogue.OnStatus = [](int32_t) {};
    customLists_ = std::make_unique<TChartCustomLists>(
        *table_, *tbcPrice_, *tblCataPrice_, [this] { return CustomPage(); },
        [this](const std::string& code) { frame_.PasteCataProduct(code, 1); });
    browser_ = std::make_unique<TChartCatalogueBrowser>(
        *lbCustom_, catalogue,
        TChartCatalogueBrowser::Actions{
            .addProduct = [this](const std::string& code) { (void)table_->AddCustomProduct(code); },
            .replaceList =
                [this](const std::string& id, const std::vector<std::string>& lines) {
                    customLists_->ReplacePriceListFromCatalog(id, lines);
                }});
    // Set after browser_ exists, because the callback uses it.
    catalogue.OnCustomNode = [this](const std::string& kind, const std::string& id, const std::string& back) {
        browser_->ShowCatalogNode(kind, id, back);
    };
    table_->OnCustomListChanged = [this](const std::vector<std::string>& codes) {
        customLists_->OnCategoryListChanged(codes);
    };
    // On the Custom page the new columns go to customLists_. On the catalogue page they are noted
    // in the current tab's item, from which ShowCategoryTab lays out the table when that tab is
    // shown again.
    table_->OnColumnsChanged = [this](const std::vector<int32_t>& ids, int32_t lockCount) {
        if (CustomPage()) {
            (void)customLists_->OnCategoryColumnsChanged(ids, lockCount);
            return;
        }
        TTabCatagroyItem* tab = table_->Catalogue().TabAt(tbcPrice_->currentIndex());
        if (tab == nullptr)
            return;
        // The item has room for kCatalogueColumnIds ids, and further ones are dropped. Slots after
        // ColumnCount keep old values, which ShowCategoryTab does not read.
        tab->ColumnCount = static_cast<int32_t>(std::min<size_t>(ids.size(), kCatalogueColumnIds));
        std::copy_n(ids.begin(), tab->ColumnCount, tab->Columns.begin());
        // No more columns can be locked than are kept: with 4 columns and a lock count of 6, 4 are
        // locked.
        tab->LockColumnCount = std::min(lockCount, tab->ColumnCount);
    };
    table_->ApplyColours();
    BuildPriceMenu();
    SetLanguage();
    // Needs the menu from BuildPriceMenu, whose actions it looks up.
    UpdateCategoryMenus();
}

void TChartCategoryPanel::SetLanguage()
{
    pgcCatagroy_->setTabText(0, QString::fromUtf8(GetLangText(txt::CatagroyPage)));
    pgcCatagroy_->setTabText(1, QString::fromUtf8(GetLangText(txt::CustomPage)));
    pnlCataLoading_->setText(QString::fromUtf8(GetLangText(txt::Loading)));
    sbtnBackChart_->setText(QStringLiteral("<<< ") + QString::fromUtf8(GetLangText(txt::Chart)));
    SetCategoryButtonText();
    table_->SetLanguage();
}

void TChartCategoryPanel::SetCategoryButtonText()
{
    btnCata_->setText(QString::fromUtf8(GetLangText(CustomPage() ? txt::CustomPage : txt::CatagroyPage)));
}

TChartCategoryPanel::~TChartCategoryPanel() = default;

// Builds the table's popup once. Its commands ask MenuProduct for the code when they run, not when
// the menu is built, so they follow the selection.
void TChartCategoryPanel::BuildPriceMenu()
{
    popPrice_ = new QMenu(this);
    popPrice_->setObjectName(QStringLiteral("popPrice"));
    // The object name is the key by which UpdateCategoryMenus finds the action. A name changed
    // here but not in the visibility rules would leave the item out of them.
    const auto item = [this](const char* name, const char* text, std::function<void()> run) {
        QAction* action = popPrice_->addAction(QString::fromUtf8(text), this, std::move(run));
        action->setObjectName(QString::fromLatin1(name));
    };
    // Opens a window of the class on the selected product.
    const auto openForSelected = [this](const char* windowClass) {
        // Only the pointer to the class name is captured, so it must live as long as the menu; the
        // calls below pass literals.
        return [this, windowClass] {
            const std::string code = MenuProduct();
            if (code.empty())
                return;
            if (qm::gui::Form* window = qm::wm::OpenWindow(windowClass)) {
                qm::wm::OpenForProductEvent open{qm::wm::ProductCode(code.c_str())};
                qm::wm::Deliver(*window, open);
            }
        };
    };
    // Takes a plain function pointer, so a lambda passed to it must capture nothing.
    const auto forSelected = [this](void (*open)(const std::string&)) {
        return [this, open] {
            if (const std::string code = MenuProduct(); !code.empty())
                open(code);
        };
    };
    item("mnuInsertProduct", "Input Product", [this] { table_->PromptAddProduct(); });
    item("mnuDeleteProduct", "Delete", [this] { (void)table_->DeleteSelected(); });
    item("mnuClearPriceList", "Clear Price List", [this] { customLists_->mnuClearPriceListClick(); });
    item("mnuRenamePriceList", "Rename Price List", [this] { customLists_->mnuRenamePriceListClick(); });
    item("mnuPriceVolChart", "Volatility Chart", [this] {
        const std::string code = MenuProduct();
        if (code.empty())
            return;
        if (qm::gui::Form* window = qm::wm::OpenWindow("TfrmDailyChart")) {
            // The data set goes ahead of the product, so the window has been told which one to use
            // when the code arrives.
            qm::wm::DailyChartDataSetEvent kind{1};
            qm::wm::Deliver(*window, kind);
            qm::wm::OpenForProductEvent open{qm::wm::ProductCode(code.c_str())};
            qm::wm::Deliver(*window, open);
        }
    });
    item("mnuNewPriceDepth", "Price Depth",
         forSelected([](const std::string& code) { (void)OpenPriceDepthFor(code); }));
    item("mnuNewPriceDetail", "Price Details",
         forSelected([](const std::string& code) { (void)OpenPriceDetailFor(code); }));
    item("mnuNewTicker", "Ticker", openForSelected("TfrmTicker2"));
    item("mnuNewOrderEntry", "Enter Order", forSelected(OpenCategoryOrderEntry));
    item("mnuNewMouseTrade", "Click To Trade", openForSelected("TfrmMouseTrade"));
    item("mnuOddLotTradeInput", "&Odd Lot Trade",
         forSelected([](const std::string& code) { qm::wm::ShowOddLotTrade(code.c_str()); }));
    item("mnuQuoteRequest", "Quote Request",
         forSelected([](const std::string& code) { (void)OrderForms->OpenQuoteRequest(code.c_str()); }));
    item("mnuOptPrice", "Option Price", openForSelected("TfrmOptPrice"));
    item("mnuFXFuture", "FX Future",
         forSelected([](const std::string& code) { (void)OpenFXFutChildFor(code); }));
    item("mnuPosChange", "Stock/Commodity In/Out",
         forSelected([](const std::string& code) { qm::wm::ShowPosChange(code.c_str()); }));
    item("mnuAddPriceAlert", "Add Price Alert", forSelected(OpenPriceAlertSettingFor));
    item("mnuNewOrderEntryMM", "Market Maker Enter Order", openForSelected("TfrmOrderEntryMM2"));
    // The option tools (column sets, snapping theoretical volatilities) are
    // not offered by the chart windows: captioned, and hidden by the menu's
    // rules with their separator.
    popPrice_->addSeparator()->setObjectName(QStringLiteral("mnuSepOpTools"));
    popPrice_->addAction(QStringLiteral("Predefined Columns"))
        ->setObjectName(QStringLiteral("mnuPredefinedCols"));
    QMenu* copyVol = popPrice_->addMenu(QStringLiteral("Snap Theo.Vol%"));
    copyVol->setObjectName(QStringLiteral("mnuCopyVol"));
    // UpdateCategoryMenus searches for actions only, and a submenu is shown or hidden through its
    // menu action. The action therefore bears the name as well as the menu.
    copyVol->menuAction()->setObjectName(QStringLiteral("mnuCopyVol"));
    copyVol->addAction(QStringLiteral("Using Last Vol%"))->setObjectName(QStringLiteral("mnuLastVol"));
    copyVol->addAction(QStringLiteral("Using Bid Vol%"))->setObjectName(QStringLiteral("mnuBidVol"));
    copyVol->addAction(QStringLiteral("Using Ask Vol%"))->setObjectName(QStringLiteral("mnuAskVol"));
    item("mnuPriceChartPro", "VQ Chart Analysis (Pro)", openForSelected("TfrmNewVQChart"));
    item("mnuOrderChart", "Order Chart", openForSelected("TfrmOrderChart"));
    item("mnuHKStockChart", "Chart Program",
         forSelected([](const std::string& code) { qm::wm::StartChartProgramFor(code.c_str()); }));
    item("mnuProductDesc", "Product Information",
         forSelected([](const std::string& code) { OpenProductInfoPage("", "", code.c_str()); }));
    table_->SetPopupMenus(nullptr, popPrice_);
    // Row 0 counts as the header and leaves the current cell alone. A right click on row 1 or
    // below first moves the current cell there, before a menu command asks for the selected
    // product.
    tblCataPrice_->OnRightClickCell = [this](int col, int row) {
        table_->ChoosePopup(row < 1);
        if (row >= 1) {
            tblCataPrice_->SetRow(row);
            tblCataPrice_->SetCol(col);
        }
    };
}

// Returns the selected code, or an empty string when nothing is selected, there is no price list
// or the product is not in it. The menu commands take an empty string as a sign to do nothing.
std::string TChartCategoryPanel::MenuProduct() const
{
    std::string code = table_->GetSelectedProduct();
    if (code.empty() || !PriceList || FindProduct(code.c_str()) == nullptr)
        return {};
    return code;
}

// Works out each item's visibility from the open page, the window mode, the test option and the
// user's rights. It must run again when one of these changes, as the page handler does. Rules for
// names the menu does not have are passed over.
void TChartCategoryPanel::UpdateCategoryMenus()
{
    const TCategoryMenuState state{.customPage = CustomPage(),
                                   .singleWindow = CategorySingleWindow(),
                                   .testMenu = MachineOptions.EnableTestMenu,
                                   .right = [](int bit) { return HasRight(bit); }};
    for (const TCategoryMenuItem& item : CategoryMenuVisibility(state))
        if (auto* action =
                popPrice_->findChild<QAction*>(QString::fromLatin1(item.name.data(), int(item.name.size()))))
            action->setVisible(item.visible);
}

// Toggles the panel for F4. On the way back to the chart the product box gets the chart's own code
// again, unless the chart has none.
void TChartCategoryPanel::actCategoryExecute()
{
    const bool show = !frame_.CategoryShown();
    frame_.ShowCategoryPanel(show);
    if (!show && !frame_.Chart()->ProdCode.empty()) {
        frame_.ProductBox()->setText(QString::fromStdString(frame_.Chart()->ProdCode));
        // The next order poll marks the product's latest order again.
        frame_.SetLastOrderLine(0);
    }
}

// The strip beside the group column folds the column away for a wider
// price table and opens it again.
void TChartCategoryPanel::BuildLinkStrip(QHBoxLayout& row)
{
    auto* pnlLink = new QWidget(this);
    pnlLink->setObjectName(QStringLiteral("pnlLink"));
    pnlLink->setFixedWidth(12);
    // A plain widget has no clicked signal, so eventFilter watches the strip for the mouse
    // release.
    pnlLink->installEventFilter(this);
    auto* column = new QVBoxLayout(pnlLink);
    column->setContentsMargins(0, 0, 0, 0);
    const auto image = [this, pnlLink](const char* name, Qt::ArrowType arrow) {
        auto* button = new QToolButton(pnlLink);
        button->setObjectName(QString::fromLatin1(name));
        button->setArrowType(arrow);
        button->setAutoRaise(true);
        button->setFixedWidth(12);
        connect(button, &QToolButton::clicked, this, [this] { pnlLinkClick(); });
        return button;
    };
    imgCataHide_ = image("imgCataHide", Qt::LeftArrow);
    imgCataOpen_ = image("imgCataOpen", Qt::RightArrow);
    // The column starts open, so only the arrow that folds it is shown.
    imgCataOpen_->hide();
    column->addStretch(1);
    column->addWidget(imgCataHide_);
    column->addWidget(imgCataOpen_);
    column->addStretch(1);
    row.addWidget(pnlLink);
}

void TChartCategoryPanel::pnlLinkClick()
{
    // setFixedWidth also sets the maximum width, which thus serves as the fold state: 225 means
    // open and becomes 1, and 1 becomes 225. No separate flag is kept.
    const bool fold = pnlCataGroup_->maximumWidth() == kGroupPanelWidth;
    pnlCataGroup_->setFixedWidth(fold ? 1 : kGroupPanelWidth);
    imgCataOpen_->setVisible(fold);
    imgCataHide_->setVisible(!fold);
}

bool TChartCategoryPanel::eventFilter(QObject* watched, QEvent* event)
{
    // Covers the bare part of the strip. A left click on an arrow is taken by the button itself
    // and arrives through its clicked signal, so the column does not fold and open again in one
    // click.
    if (event->type() == QEvent::MouseButtonRelease && watched->objectName() == QLatin1String("pnlLink")) {
        pnlLinkClick();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TChartCategoryPanel::BuildControls(QWidget* host)
{
    auto* outer = new QHBoxLayout(host);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(this);
    // The rule matches by object name, so the host must be called pnlCategory for the black
    // background to apply.
    host->setStyleSheet(QStringLiteral("#pnlCategory { background: black; }"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto* pnlCataGroup = new QWidget(this);
    pnlCataGroup->setObjectName(QStringLiteral("pnlCataGroup"));
    pnlCataGroup->setFixedWidth(kGroupPanelWidth);
    auto* groupColumn = new QVBoxLayout(pnlCataGroup);
    groupColumn->setContentsMargins(0, 0, 0, 0);
    pgcCatagroy_ = new QTabWidget(pnlCataGroup);
    pgcCatagroy_->setObjectName(QStringLiteral("pgcCatagroy"));
    auto* tabCatagroy = new QWidget(pgcCatagroy_);
    tabCatagroy->setObjectName(QStringLiteral("tabCatagroy"));
    auto* catagroyColumn = new QVBoxLayout(tabCatagroy);
    catagroyColumn->setContentsMargins(0, 0, 0, 0);
    cboCataGroup_ = new QComboBox(tabCatagroy);
    cboCataGroup_->setObjectName(QStringLiteral("cboCataGroup"));
    // Stays hidden until LoadCataGroup finds more than one group to choose from.
    cboCataGroup_->hide();
    lbCataLog_ = MakeCatalogueList(tabCatagroy, "lbCataLog");
    catagroyColumn->addWidget(cboCataGroup_);
    catagroyColumn->addWidget(lbCataLog_, 1);
    // The order of the pages matters: the catalogue must be page 0 and Custom page 1, as
    // CustomPage, SetLanguage and pgcCatagroyChange count on these indexes. The tab texts come
    // later from SetLanguage.
    pgcCatagroy_->addTab(tabCatagroy, QString());
    auto* tabCustom = new QWidget(pgcCatagroy_);
    tabCustom->setObjectName(QStringLiteral("tabCustom"));
    auto* customColumn = new QVBoxLayout(tabCustom);
    customColumn->setContentsMargins(0, 0, 0, 0);
    lbCustom_ = MakeCatalogueList(tabCustom, "lbCustom");
    customColumn->addWidget(lbCustom_, 1);
    pgcCatagroy_->addTab(tabCustom, QString());
    groupColumn->addWidget(pgcCatagroy_, 1);
    pnlCataLoading_ = new QLabel(pnlCataGroup);
    pnlCataLoading_->setObjectName(QStringLiteral("pnlCataLoading"));
    pnlCataLoading_->hide();
    groupColumn->addWidget(pnlCataLoading_);
    sbtnBackChart_ = new QToolButton(pnlCataGroup);
    sbtnBackChart_->setObjectName(QStringLiteral("sbtnBackChart"));
    sbtnBackChart_->setAutoRaise(true);
    groupColumn->addWidget(sbtnBackChart_);
    row->addWidget(pnlCataGroup);
    pnlCataGroup_ = pnlCataGroup;
    BuildLinkStrip(*row);

    auto* pnlPrice = new QWidget(this);
    pnlPrice->setObjectName(QStringLiteral("pnlPrice"));
    auto* priceColumn = new QVBoxLayout(pnlPrice);
    priceColumn->setContentsMargins(0, 0, 0, 0);
    priceColumn->setSpacing(0);
    tbcPrice_ = new QTabBar(pnlPrice);
    tbcPrice_->setObjectName(QStringLiteral("tbcPrice"));
    tbcPrice_->setExpanding(false);
    tblCataPrice_ = new qm::gui::Grid(pnlPrice);
    tblCataPrice_->setObjectName(QStringLiteral("tblCataPrice"));
    priceColumn->addWidget(tbcPrice_);
    priceColumn->addWidget(tblCataPrice_, 1);
    row->addWidget(pnlPrice, 1);

    // The button belongs to the frame and not to this panel, so it stays in reach while the panel
    // is hidden.
    btnCata_ = new QToolButton(&frame_);
    btnCata_->setObjectName(QStringLiteral("btnCata"));
    SetCategoryButtonText();
    frame_.AddToolBarControl(btnCata_);
    // The plain chart window reaches its panel with F4 only.
    btnCata_->setVisible(frame_.Traits().kind != TChartWindowKind::Plain);

    auto* actCategory = new QAction(&frame_);
    actCategory->setObjectName(QStringLiteral("actCategory"));
    actCategory->setShortcut(Qt::Key_F4);
    // The action is added to the frame, so F4 also works with the panel hidden. This context
    // limits the key to the frame that holds the focus, and two chart windows do not compete for
    // it.
    actCategory->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    frame_.addAction(actCategory);
    connect(actCategory, &QAction::triggered, this, [this] { actCategoryExecute(); });
    connect(btnCata_, &QToolButton::clicked, this, [this] { btnCataClick(); });
    connect(sbtnBackChart_, &QToolButton::clicked, this, [this] { btnCataClick(); });
    // activated reports only a choice by the user, so the setCurrentIndex in LoadCataGroup does
    // not send a second request.
    connect(cboCataGroup_, &QComboBox::activated, this, [this](int index) { cboCataGroupChange(index); });
    connect(lbCataLog_, &QListWidget::itemDoubleClicked, this, [this] { lbCataLogDblClick(); });
    // currentChanged also fires when code adds, removes or selects tabs, hence the test of
    // fillingTabs_.
    connect(tbcPrice_, &QTabBar::currentChanged, this, [this](int index) {
        if (!fillingTabs_)
            tbcPriceChange(index);
    });
    // Connected after both pages are added: the first addTab changes the current page, and the
    // handler would then run before table_ exists.
    connect(pgcCatagroy_, &QTabWidget::currentChanged, this, [this](int index) { pgcCatagroyChange(index); });
}

bool TChartCategoryPanel::CustomPage() const
{
    return pgcCatagroy_->currentIndex() == 1;
}

void TChartCategoryPanel::ShowPage(int32_t index)
{
    if (pgcCatagroy_->currentIndex() != index)
        pgcCatagroy_->setCurrentIndex(index);
}

// Loads the product data before the two views that start from it: the groups of the catalogue page
// and the top level of the custom browser.
void TChartCategoryPanel::LoadCataGory()
{
    Logged("Chart LoadCataGory Exception: ", [this] {
        table_->Catalogue().LoadProductData();
        LoadCataGroup();
        browser_->ShowCatalogNode("group", "", "");
    });
}

// Fills the group box and asks for the first group's catalogue. With no groups, or no list at all,
// nothing is requested; with one the box stays hidden but group 0 is still requested; with three
// the box appears on group 0.
void TChartCategoryPanel::LoadCataGroup()
{
    Logged("Chart LoadCataGroup Exception: ", [this] {
        cboCataGroup_->clear();
        cboCataGroup_->hide();
        const int32_t count = CataGroupDataList ? CataGroupDataList->Count() : 0;
        for (int32_t i = 0; i < count; ++i)
            cboCataGroup_->addItem(TitleOf(*CataGroupDataList->At(i)));
        if (count == 0)
            return;
        if (count > 1) {
            cboCataGroup_->show();
            cboCataGroup_->setCurrentIndex(0);
        }
        table_->Catalogue().RequestCatalog(0);
    });
}

void TChartCategoryPanel::cboCataGroupChange(int index)
{
    table_->Catalogue().RequestCatalog(index);
    lbCataLog_->setFocus();
}

// Runs when a group's catalogue has arrived. It selects the first entry and requests its tabs,
// whose arrival calls LoadTabList; an empty catalogue ends the chain here.
void TChartCategoryPanel::LoadCataLog()
{
    Logged("Chart LoadCataLog Exception: ", [this] {
        lbCataLog_->clear();
        const int32_t count = CataLogDataList ? CataLogDataList->Count() : 0;
        for (int32_t i = 0; i < count; ++i)
            lbCataLog_->addItem(TitleOf(*CataLogDataList->At(i)));
        if (count == 0)
            return;
        lbCataLog_->setCurrentRow(0);
        table_->Catalogue().RequestSubcatalog(0);
    });
}

void TChartCategoryPanel::lbCataLogDblClick()
{
    table_->Catalogue().RequestSubcatalog(lbCataLog_->currentRow());
}

void TChartCategoryPanel::LoadTabList()
{
    // A reply can arrive after the user has gone to the Custom page, where the bar holds the
    // user's lists and must not be refilled.
    if (CustomPage())
        return;
    Logged("Chart LoadTabList Exception: ", [this] {
        // Noted before the tabs are removed, so the user stays on the same position after a
        // refill.
        const int noted = tbcPrice_->currentIndex();
        const std::vector<TTabCatagroyItem>& tabs = table_->Catalogue().Tabs();
        fillingTabs_ = true;
        while (tbcPrice_->count() > 0)
            tbcPrice_->removeTab(0);
        for (const TTabCatagroyItem& tab : tabs)
            tbcPrice_->addTab(QString::fromStdString(tab.Title()));
        // A noted index of 2 is kept when the new bar has four tabs, but becomes 0 when it has
        // only two. A bar that was empty gives -1, which also becomes 0.
        const int current = noted >= 0 && noted < tbcPrice_->count() ? noted : 0;
        tbcPrice_->setCurrentIndex(current);
        fillingTabs_ = false;
        if (!tabs.empty()) {
            // Empties the tab before the request, so that old products do not stand in the table
            // while the new ones are on their way.
            ResetCatalogTabProducts();
            table_->Catalogue().RequestCatalogProducts(current);
        }
        ShowCategoryTab(current);
    });
}

void TChartCategoryPanel::ResetCatalogTabProducts()
{
    if (TTabCatagroyItem* tab = table_->Catalogue().TabAt(tbcPrice_->currentIndex())) {
        tab->Products.clear();
        table_->SetProductList(tab->Products);
    }
}

// Takes the codes that have arrived into the current tab's item and the table, then puts the first
// one on the chart. The item keeps its copy, from which ShowCategoryTab fills the table.
void TChartCategoryPanel::UpdateProductListEvent(const std::vector<std::string>& codes)
{
    Logged("Chart UpdateProductListEvent Exception: ", [this, &codes] {
        TTabCatagroyItem* tab = table_->Catalogue().TabAt(tbcPrice_->currentIndex());
        if (tab == nullptr)
            return;
        tab->Products = codes;
        table_->SetProductList(tab->Products);
        // front() on an empty list is undefined, so an empty reply leaves the chart's product
        // alone.
        if (!tab->Products.empty())
            frame_.PasteCataProduct(tab->Products.front(), 1);
    });
}

// Shows a catalogue tab from its stored item, products and columns together. An index without an
// item empties the table, so the products of an earlier tab do not remain.
void TChartCategoryPanel::ShowCategoryTab(int32_t index)
{
    if (CustomPage())
        return;
    TTabCatagroyItem* tab = table_->Catalogue().TabAt(index);
    if (tab == nullptr) {
        table_->SetProductList({});
        return;
    }
    // Columns is a fixed array of which only the first ColumnCount ids are in use.
    const std::vector<int32_t> ids(tab->Columns.begin(), tab->Columns.begin() + tab->ColumnCount);
    table_->SetProductListAndColumns(tab->Products, ids, tab->LockColumnCount);
}

// Handles a tab choice for both pages. On the catalogue page the bar has already moved to the new
// tab, so ResetCatalogTabProducts clears that tab and not the one just left.
void TChartCategoryPanel::tbcPriceChange(int index)
{
    if (CustomPage()) {
        customLists_->tbcPriceChange(index);
        return;
    }
    ResetCatalogTabProducts();
    table_->Catalogue().RequestCatalogProducts(index);
    ShowCategoryTab(index);
}

void TChartCategoryPanel::pgcCatagroyChange(int index)
{
    // The pages share one bar, so the tabs of the page being left are removed first. The flag
    // keeps each removal from loading a list.
    fillingTabs_ = true;
    while (tbcPrice_->count() > 0)
        tbcPrice_->removeTab(0);
    fillingTabs_ = false;
    if (index == 1) {
        // The mode changes before the table is emptied and the user's lists are loaded, so the
        // table already works for the new page.
        table_->catalogueMode = false;
        table_->SetProductList({});
        fillingTabs_ = true;
        customLists_->LoadPriceListTabs([this](const QString& name) { tbcPrice_->addTab(name); });
        fillingTabs_ = false;
        // A lone group opens by itself.
        if (CountCatalogGroups() == 1 && lbCustom_->count() == 1) {
            // lbCustomDblClick acts on the list's current item, so the row must be set before the
            // call.
            lbCustom_->setCurrentRow(0);
            browser_->lbCustomDblClick();
        }
        SetCategoryButtonText();
        UpdateCategoryMenus();
        return;
    }
    table_->catalogueMode = true;
    // An entry chosen earlier is kept on returning to this page; the first is taken only when none
    // is current.
    if (lbCataLog_->currentRow() < 0 && lbCataLog_->count() > 0)
        lbCataLog_->setCurrentRow(0);
    // The bar is still empty here. LoadTabList fills it when the reply arrives.
    table_->Catalogue().RequestSubcatalog(lbCataLog_->currentRow());
    SetCategoryButtonText();
    UpdateCategoryMenus();
}

void TChartCategoryPanel::InsertProductIntoPriceList(const std::string& code, const std::string& second)
{
    // The page change runs pgcCatagroyChange before this returns, so the user's lists are loaded
    // when the product is added below.
    if (!CustomPage())
        pgcCatagroy_->setCurrentIndex(1);
    (void)table_->AddCustomProduct(code, second);
}

// Toggles the panel for the toolbar button and the back button. In both directions it also gives a
// failed catalogue another try, which F4 does not do.
void TChartCategoryPanel::btnCataClick()
{
    const bool show = !frame_.CategoryShown();
    frame_.ShowCategoryPanel(show);
    (void)RetryFailedCatalogue();
    // Back on the chart with a product loading, the keys typed next go to
    // the cursor box.
    if (!show && frame_.ProductBoxEnter())
        frame_.OnChartMouseDown();
}

// Turns a noted failure into a wish to load again. It only resets the shared CloudState and sends
// no request itself; the result tells whether there was a failure to clear.
bool TChartCategoryPanel::RetryFailedCatalogue()
{
    if (!CloudState.catalogueUnavailable)
        return false;
    CloudState.catalogueUnavailable = false;
    CloudState.catalogueReload = true;
    CloudState.catalogueState = CatalogueState::None;
    return true;
}

void TChartCategoryPanel::ApplyColours(bool whiteStyle)
{
    // The style must be set before ApplyColours, which otherwise would run with the old one.
    table_->whiteStyle = whiteStyle;
    table_->ApplyColours();
}

void TChartCategoryPanel::ApplyFont(const QFont& font)
{
    tblCataPrice_->setFont(font);
    table_->ApplyColours();
    UpdateCategoryMenus();
}

void TChartCategoryPanel::Poll()
{
    table_->Poll();
}

void TChartCategoryPanel::PollBars()
{
    if (!frame_.CategoryShown())
        return;
    // A failed catalogue brings back a hidden toolbar, because the category button sits there and
    // a click on it starts the retry.
    if (!CategorySingleWindow() && CloudState.catalogueUnavailable && frame_.ToolBar()->isHidden())
        frame_.SetToolBarVisible(true);
    const bool loading = CloudState.catalogueState == CatalogueState::Requested;
    // Equal values mean the label is in the wrong state: hidden while loading, or shown while not.
    // Otherwise it is left alone, so a poll without a change does not touch the layout. isHidden
    // looks at the label's own setting, whereas isVisible would also be false under a hidden
    // parent.
    if (pnlCataLoading_->isHidden() == loading)
        pnlCataLoading_->setVisible(loading);
}
