/*
 * Shows a tree of futures instruments beside a grid of price rows and turns drags between the two
 * into edits of the current list. lists_ holds the lists, the tab bar picks the current one, and
 * table_ is handed its products and columns; the grid asks table_ for cell text, and table_ calls
 * back for layout and repaints. Drops edit lists_ directly and then apply it to the table again.
 * building_ silences the tab and tree signals while code rebuilds those widgets. Setup has to run
 * after construction, since it supplies the grid's callbacks.
 */
#include "ctp/ui/Ctpprice.h"

#include <QApplication>
#include <QComboBox>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/registry/Reginifile.h"
#include "core/Commonio.h"
#include "core/Desktopprop.h"
#include "core/Langtext.h"
#include "core/Options.h"
#include "core/Regini.h"
#include "core/Textids.h"
#include "core/ui/Basetbl.h"
#include "ctp/Ctpstore.h"
#include "platform/gui/Captionbtns.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Dragcursor.h"
#include "platform/gui/Formplace.h"
#include "platform/gui/Grid.h"
#include "services/Webopeners.h"
#include "shell/ui/Desktopanswers.h"
#include "shell/ui/Fanoutevents.h"
#include "shell/ui/Windowfactory.h"

using namespace qm::wm;
using qm::gui::FromUtf8;
using qm::gui::LangText;

namespace {

constexpr const char* kCtpRowMime = "application/x-quelmont-ctppricerow";
constexpr const char* kCtpNodeMime = "application/x-quelmont-ctpnode";
constexpr int32_t kCtpTreePanelWidth = 170;
constexpr size_t kInputCodeMax = 30;

void OpenCtpPriceSetUp(qm::gui::Form& form)
{
    static_cast<TfrmCtpPrice&>(form).Setup();
}

// Counts the ancestors of a node, which tells its kind: 0 for a product, 1 for a product class, 2
// for an instrument. The expanding and dropping code relies on these three depths.
int32_t LevelOf(const QTreeWidgetItem* item)
{
    int32_t level = 0;
    for (const QTreeWidgetItem* up = item->parent(); up; up = up->parent())
        ++level;
    return level;
}

std::string TextOf(const QTreeWidgetItem* item)
{
    return item->text(0).toStdString();
}

std::string FuturesUserId()
{
    const TCtpDataLink* data = CtpData();
    return data ? std::string(data->LoginRecord().UserID) : std::string();
}

// The settings key of the user's lists; none (logged when the id is not
// fit to be a key) while there is no usable user id.
std::optional<std::string> UserListRoot()
{
    const std::string user = FuturesUserId();
    // An empty id ends here without a log line; only an id that cannot form a key is logged.
    if (user.empty())
        return std::nullopt;
    auto root = CtpPriceListRoot(user.c_str());
    if (!root)
        WriteLog("CTP Market Price: user id not usable as a settings key, lists not loaded or saved");
    return root;
}

} // namespace

void TfrmCtpPrice::Register()
{
    RegisterWindowClass<TfrmCtpPrice>({.setUp = OpenCtpPriceSetUp});
    Answer<PollDataChgEvent, TfrmCtpPrice>([](TfrmCtpPrice& w, PollDataChgEvent&) { w.RefreshAll(); });
    Answer<LanguageEvent, TfrmCtpPrice>([](TfrmCtpPrice& w, LanguageEvent&) { w.UpdateLanguage(); });
    Answer<CtpLogoutEvent, TfrmCtpPrice>([](TfrmCtpPrice& w, CtpLogoutEvent&) { w.Close(); });
    AnswerDesktop<TfrmCtpPrice>();
}

// Builds the widgets, the table model and the connections, but leaves captions, stored lists and
// grid callbacks to Setup.
TfrmCtpPrice::TfrmCtpPrice(QWidget* owner)
    : Form({.style = qm::gui::FormStyle::MdiChild}, owner), lists_(MakeCtpPriceLists())
{
    setObjectName("frmCtpPrice");
    auto* frame = new QVBoxLayout(this);
    frame->setContentsMargins(QMargins());
    frame->setSpacing(0);
    btnHelp = new qm::gui::CaptionButtons(this);
    btnHelp->Add("?", QString());
    btnHelp->OnClick = [](int, bool) { OpenWebHelp("help=16010002"); };
    frame->addWidget(btnHelp, 0, Qt::AlignRight);
    splPrice = new QSplitter(Qt::Horizontal, this);
    frame->addWidget(splPrice, 1);

    // Left: the market page with the exchange filter above the tree.
    PageControl1 = new QTabWidget(splPrice);
    tabTreeFilter = new QWidget(PageControl1);
    cboCtpMarketCode = new QComboBox(tabTreeFilter);
    tvwPrice = new QTreeWidget(tabTreeFilter);
    auto* market = new QVBoxLayout(tabTreeFilter);
    market->setContentsMargins(QMargins());
    market->addWidget(cboCtpMarketCode);
    market->addWidget(tvwPrice);
    PageControl1->addTab(tabTreeFilter, QString());
    cboCtpMarketCode->setObjectName("cboCtpMarketCode");
    cboCtpMarketCode->setMaxVisibleItems(100);
    tvwPrice->setObjectName("tvwPrice");
    tvwPrice->setHeaderHidden(true);
    // The window starts the tree's drags itself, with its own cursors.
    tvwPrice->setDragEnabled(false);
    tvwPrice->setAcceptDrops(true);
    tvwPrice->setContextMenuPolicy(Qt::PreventContextMenu);
    treeViewport_ = tvwPrice->viewport();
    // The filter sits on the viewport because a scroll area's mouse and drag events arrive there,
    // not at the tree itself.
    treeViewport_->installEventFilter(this);

    // Right: the list tabs above the grid.
    auto* right = new QWidget(splPrice);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(QMargins());
    rightLayout->setSpacing(0);
    tbcPrice = new QTabBar(right);
    tbcPrice->setObjectName("tbcPrice");
    tblPrice = new qm::gui::Grid(right);
    tblPrice->setObjectName("tblPrice");
    tblPrice->setAcceptDrops(true);
    tblPrice->viewport()->setAcceptDrops(true);
    gridViewport_ = tblPrice->viewport();
    gridViewport_->installEventFilter(this);
    rightLayout->addWidget(tbcPrice);
    rightLayout->addWidget(tblPrice);
    splPrice->setSizes({kCtpTreePanelWidth, 640});

    table_ = std::make_unique<TCtpPriceTbl>(static_cast<TCtpPriceGridView&>(*this));
    // Column and product changes reported by the table are stored in the current list, so that a
    // later save or tab change finds them.
    table_->OnColumnsChanged = [this](const std::vector<int32_t>& ids, int32_t lock) {
        TTabCtpPriceItem& item = CurrentItem();
        item.Col = ids;
        item.LockColumnCount = lock;
    };
    table_->OnProductsChanged = [this](const std::vector<std::string>& codes) {
        CurrentItem().Products = codes;
    };
    ApplyColours();

    // Rebuilding the tabs moves the current index; building_ keeps those signals from applying a
    // list halfway through, and BuildTabs applies the right one at its end.
    connect(tbcPrice, &QTabBar::currentChanged, this, [this](int) {
        if (!building_)
            ApplyCurrentList();
    });
    connect(cboCtpMarketCode, &QComboBox::activated, this, [this](int) { BuildTree(); });
    connect(tvwPrice, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
        if (!building_)
            ExpandNode(item);
    });
    BuildMenus();
    SetBounds(0, 0, 820, 420);
}

// The child widgets outlive table_, because the QWidget base deletes them after the members are
// gone. The event filters and cell callbacks that reach into table_ are therefore taken off first.
TfrmCtpPrice::~TfrmCtpPrice()
{
    gridViewport_->removeEventFilter(this);
    treeViewport_->removeEventFilter(this);
    tblPrice->OnGetCellText = nullptr;
    tblPrice->OnClickCell = nullptr;
    tblPrice->OnDblClickCell = nullptr;
    tblPrice->OnRightClickCell = nullptr;
}

// ApplyCaptions finds the actions by position, so the order of the addAction calls here has to
// match the indexes used there.
void TfrmCtpPrice::BuildMenus()
{
    popPrice = new QMenu(this);
    popPrice->setObjectName("popPrice");
    auto* insert = popPrice->addAction(QString(), this, [this] { InsertByInput(); });
    insert->setObjectName("mnuInsertPrice");
    insert->setShortcut(QKeySequence(Qt::Key_Insert));
    auto* remove = popPrice->addAction(QString(), this, [this] { DeleteSelected(); });
    remove->setObjectName("mnuRemovePrice");
    remove->setShortcut(QKeySequence(Qt::Key_Delete));
    popPrice->addAction(QString(), this, [this] { ClearPriceList(); })->setObjectName("mnuClearPriceList");
    popPrice->addAction(QString(), this, [this] { RenamePriceList(); })->setObjectName("mnuRenamePriceList");
    // Adding the actions to the window as well lets Insert and Delete work without the menu open;
    // the shortcut context then limits them to times when the focus is in this window or one of
    // its children.
    addActions(popPrice->actions());
    for (QAction* action : popPrice->actions())
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    popEditColumn = new QMenu(this);
    popEditColumn->setObjectName("popEditColumn");
    popEditColumn->addAction(QString(), this, [this] { EditColumns(); })->setObjectName("mnuEditColumns");
}

void TfrmCtpPrice::ApplyCaptions()
{
    SetCaption(LangText(txt::CtpMarketPrice));
    PageControl1->setTabText(0, LangText(txt::PriceInfoMarket));
    const QList<QAction*> items = popPrice->actions();
    items[0]->setText(LangText(txt::InsertPrice));
    items[1]->setText(LangText(txt::RemovePrice));
    items[2]->setText(LangText(txt::PriceInfoClearPriceList));
    items[3]->setText(LangText(txt::PriceInfoRenamePriceList));
    popEditColumn->actions()[0]->setText(LangText(txt::EditColumns));
}

void TfrmCtpPrice::ApplyColours()
{
    const TGridScheme& scheme = DesktopColors.priceGrid;
    tblPrice->SetFontColor(DesktopColors.foreground);
    tblPrice->SetColor(DesktopColors.background);
    tblPrice->SetFixedFontColor(scheme.colors[3]);
    tblPrice->SetFixedColor(scheme.colors[4]);
    tblPrice->SetBands(true, DesktopColors.background, DesktopColors.background2);
}

// Order matters: the lists are loaded before BuildTabs names the tabs and applies the current one,
// and the cell callbacks are in place before the table refills its rows.
void TfrmCtpPrice::Setup()
{
    ApplyCaptions();
    LoadUserLists();
    tblPrice->SetFixedCols(0);
    tblPrice->SetFixedRows(1);
    tblPrice->SetGridLineWidth(0);
    tblPrice->SetHintsForLongTexts(true);
    tblPrice->SetRangeSelect(true);
    // Prices come and grow after the columns were sized: a column narrower
    // than its new text widens to it.
    tblPrice->SetColumnsGrowToTexts(WindowOptions.AutoColumnPadding);
    // Grid row 0 is the header, so grid row 3 asks the table for data row 2. The same shift by one
    // appears wherever the grid and the table meet.
    tblPrice->OnGetCellText = [this](int col, int row) -> std::optional<QString> {
        if (row == 0)
            return FromUtf8(table_->Header(col));
        return FromUtf8(table_->Cell(col, row - 1));
    };
    tblPrice->OnClickCell = [this](int, int row) {
        if (row < 1)
            return;
        tblPrice->SetRow(row);
        table_->ClickRow(row - 1, WindowOptions.ClickMethod);
    };
    tblPrice->OnDblClickCell = [this](int, int row) {
        if (row >= 1)
            table_->DoubleClickRow(row - 1);
    };
    // The header gets the column menu, anything else the price menu. A data cell also becomes the
    // current one, so that an insert uses the row under the mouse; a click outside the data rows
    // leaves the current row as it was.
    tblPrice->OnRightClickCell = [this](int col, int row) {
        if (row == 0) {
            tblPrice->SetPopupMenu(popEditColumn);
            return;
        }
        tblPrice->SetPopupMenu(popPrice);
        if (row >= tblPrice->FixedRows())
            tblPrice->SetRow(row);
        if (col >= tblPrice->FixedCols())
            tblPrice->SetCol(col);
    };
    BuildTabs();
    FillExchangeFilter();
    table_->RefillRows();
    ApplyColours();
}

void TfrmCtpPrice::UpdateLanguage()
{
    ApplyCaptions();
    table_->ReloadColumnNames();
    FillExchangeFilter();
    table_->RefillRows();
}

void TfrmCtpPrice::RefreshAll()
{
    table_->Refresh();
}

// --- The grid view -----------------------------------------------------------

void TfrmCtpPrice::LayoutChanged()
{
    tblPrice->SetRowCount(1 + table_->RowCount());
    tblPrice->SetColCount(std::max(table_->ColumnCount(), 1));
    tblPrice->SetFixedRows(1);
    // At least one column stays scrollable: with 3 columns and 5 to be fixed, min(5, 2) fixes 2,
    // and with one column or none nothing is fixed.
    tblPrice->SetFixedCols(std::min(table_->FixedColumns(), std::max(table_->ColumnCount() - 1, 0)));
    const bool codes = table_->HasCodes();
    tblPrice->SetGridLineWidth(codes ? 1 : 0);
    tblPrice->SetSelectionVisible(codes);
    tblPrice->RepaintAll();
}

void TfrmCtpPrice::CellChanged(int32_t col, int32_t dataRow)
{
    tblPrice->RepaintCell(col, dataRow + 1);
}

void TfrmCtpPrice::AutoSizeColumns()
{
    tblPrice->AutoSizeColumns(true, WindowOptions.AutoColumnPadding);
}

// --- Lists -------------------------------------------------------------------

int32_t TfrmCtpPrice::ListIndex() const
{
    // QTabBar reports -1 while it has no tabs; the clamp turns that into list 0, so CurrentItem
    // can index lists_ without a check of its own.
    return std::clamp(tbcPrice->currentIndex(), 0, kCtpPriceListCount - 1);
}

TTabCtpPriceItem& TfrmCtpPrice::CurrentItem()
{
    return lists_[size_t(ListIndex())];
}

void TfrmCtpPrice::ShowList(int32_t index)
{
    tbcPrice->setCurrentIndex(index);
}

// Replaces the tabs with the current list names and keeps the selected position. The index is read
// first, because removing tabs moves it; an index that no longer fits falls back to 0.
// ApplyCurrentList then runs once, even if the selected tab did not change.
void TfrmCtpPrice::BuildTabs()
{
    const int index = tbcPrice->currentIndex();
    building_ = true;
    while (tbcPrice->count() > 0)
        tbcPrice->removeTab(0);
    for (const TTabCtpPriceItem& item : lists_)
        tbcPrice->addTab(FromUtf8(item.Name));
    tbcPrice->setCurrentIndex(index >= 0 && index < tbcPrice->count() ? index : 0);
    building_ = false;
    ApplyCurrentList();
}

void TfrmCtpPrice::ApplyCurrentList()
{
    // The copy keeps SetList's arguments apart from lists_: the table's callbacks write into that
    // same item, and a reference could change under the call.
    const TTabCtpPriceItem item = CurrentItem();
    table_->SetList(item.Products, item.Col, item.LockColumnCount);
}

// Leaves lists_ as it is when there is no usable user id or the settings cannot be opened.
void TfrmCtpPrice::LoadUserLists()
{
    const auto root = UserListRoot();
    if (!root)
        return;
    TRegIniPtr ini = OpenUserIni();
    if (ini)
        LoadCtpPriceLists(*ini, *root, lists_);
}

void TfrmCtpPrice::SaveUserLists()
{
    const auto root = UserListRoot();
    if (!root)
        return;
    TRegIniPtr ini = OpenUserIni();
    if (!ini)
        return;
    SaveCtpPriceLists(*ini, *root, lists_);
    if (!CloseIni(std::move(ini)))
        WriteLog("CTP Market Price: the price lists could not be saved");
}

void TfrmCtpPrice::SaveDesktop(TRegIniFile& ini, const std::string& section)
{
    SaveFormBounds(*this, ini, section);
    // The lists go under the user's root key, not into the section that takes the window's bounds.
    if (const auto root = UserListRoot())
        SaveCtpPriceLists(ini, *root, lists_);
}

void TfrmCtpPrice::LoadDesktop(const TRegIniFile& ini, const std::string& section)
{
    SetBounds(ini.ReadInteger(section, "Left", Left()), ini.ReadInteger(section, "Top", Top()),
              ini.ReadInteger(section, "Width", Width()), ini.ReadInteger(section, "Height", Height()));
    SetWindowState(ini.ReadInteger(section, "WindowState", WindowState()));
    if (const auto root = UserListRoot())
        LoadCtpPriceLists(ini, *root, lists_);
    // Runs even when no lists were read, so the tabs and the table match lists_ either way.
    BuildTabs();
}

// Setup skips the stored lists while no user id is known, so they are loaded again here. The first
// tab is selected with signals silenced; BuildTabs then finds index 0 as the one to keep and
// applies that list once.
void TfrmCtpPrice::InstrumentsLoaded()
{
    FillExchangeFilter();
    LoadUserLists();
    building_ = true;
    tbcPrice->setCurrentIndex(0);
    building_ = false;
    BuildTabs();
}

void TfrmCtpPrice::FormClose(qm::gui::CloseAction& action)
{
    SaveUserLists();
    action = qm::gui::CloseAction::Free;
}

void TfrmCtpPrice::InsertByInput()
{
    QString answer;
    if (!qm::gui::InputQuery(LangText(txt::PriceTableInputProduct), LangText(txt::Id), answer))
        return;
    // substr cuts bytes of the UTF-8 text, so the limit equals a number of characters only for
    // plain ASCII codes.
    const std::string code = answer.toStdString().substr(0, kInputCodeMax);
    if (code.empty())
        return;
    table_->InsertProduct(tblPrice->Row() - 1, code);
    table_->RefillRows();
}

void TfrmCtpPrice::DeleteSelected()
{
    const std::vector<int> rows = tblPrice->SelectedRows();
    if (rows.empty() || rows.front() < 1 || rows.front() > static_cast<int>(table_->Products().size()))
        return;
    if (qm::gui::MessageBox(LangText(txt::ConfirmRemovePriceFromList), LangText(txt::PriceInfoMarketPrice),
                            qm::gui::MB_YESNO) == qm::gui::mrNo)
        return;
    std::vector<int32_t> dataRows;
    for (int row : rows)
        if (row >= 1)
            dataRows.push_back(row - 1);
    table_->RemoveRows(dataRows);
}

// Empties the products only; the list's name, columns and lock count stay. Any answer but Yes
// leaves the list alone.
void TfrmCtpPrice::ClearPriceList()
{
    if (AppMessageBox(GetLangText(txt::ReallyWantClearPriceList), GetLangText(txt::ClearPriceList),
                      kMbYesNo) != kIdYes)
        return;
    CurrentItem().Products.clear();
    ApplyCurrentList();
}

void TfrmCtpPrice::RenamePriceList()
{
    QString name = FromUtf8(CurrentItem().Name);
    if (!qm::gui::InputQuery(LangText(txt::RenamePriceList), LangText(txt::Name), name))
        return;
    CurrentItem().Name = name.toStdString().substr(0, 99);
    tbcPrice->setTabText(ListIndex(), FromUtf8(CurrentItem().Name));
}

void TfrmCtpPrice::EditColumns()
{
    TEditColumnsRequest request;
    const auto names = CtpPriceColumnNames();
    request.titles.assign(names.begin(), names.end());
    request.shownIds = table_->Columns();
    request.keyColumnId = 0;
    request.maxShown = kCtpPriceColumnCount;
    request.lockCount = table_->LockCount();
    const auto& defaults = CtpDefaultPriceColumns();
    request.defaultIds.assign(defaults.begin(), defaults.end());
    // The dialog's choice comes back in the request itself, in shownIds and lockCount. The table
    // is told of a cancelled dialog as well, through ok.
    const bool ok = RunEditColumnsDialog(request) == 1;
    table_->ApplyColumnChoice(ok, request.shownIds, request.lockCount);
}

// --- Tree ----------------------------------------------------------------------

void TfrmCtpPrice::FillExchangeFilter()
{
    // The choice is remembered by its text, since clear() drops it and the exchange may sit at
    // another index afterwards. If it is gone, the first exchange is taken.
    const QString selected = cboCtpMarketCode->currentText();
    cboCtpMarketCode->clear();
    for (const std::string& exchange : CtpTreeExchanges())
        cboCtpMarketCode->addItem(FromUtf8(exchange));
    if (cboCtpMarketCode->count() > 0) {
        const int index = cboCtpMarketCode->findText(selected);
        cboCtpMarketCode->setCurrentIndex(index >= 0 ? index : 0);
    }
    // Setting the index from code does not emit activated, so the tree has to be rebuilt by an
    // explicit call.
    BuildTree();
}

// Makes the product nodes only; ExpandNode adds classes and instruments later. While the store has
// no instrument list the existing tree stays untouched, as the return comes before clear().
void TfrmCtpPrice::BuildTree()
{
    const TCtpDataLink* data = CtpData();
    if (!data || !data->InstrumentList)
        return;
    building_ = true;
    tvwPrice->clear();
    for (const std::string& product : CtpTreeProducts(cboCtpMarketCode->currentText().toStdString())) {
        auto* item = new QTreeWidgetItem(tvwPrice, {FromUtf8(product)});
        // A node without children normally shows no arrow; the forced indicator lets the user open
        // it, and that opening triggers ExpandNode.
        item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    }
    building_ = false;
}

// A node that already has children is left alone, and so is an instrument at level 2. A product
// gets its classes; a class asks for instruments by its parent's product text and its own text. A
// node for which nothing is found loses its arrow.
void TfrmCtpPrice::ExpandNode(QTreeWidgetItem* item)
{
    if (!item || item->childCount() > 0 || LevelOf(item) > 1)
        return;
    building_ = true;
    if (LevelOf(item) == 0) {
        for (const std::string& text : CtpTreeClasses(TextOf(item))) {
            auto* child = new QTreeWidgetItem(item, {FromUtf8(text)});
            child->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
        }
    } else {
        for (const std::string& code : CtpTreeInstruments(TextOf(item->parent()), TextOf(item))) {
            auto* child = new QTreeWidgetItem(item, {FromUtf8(code)});
            child->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
        }
    }
    item->setChildIndicatorPolicy(item->childCount() > 0 ? QTreeWidgetItem::ShowIndicator
                                                         : QTreeWidgetItem::DontShowIndicator);
    building_ = false;
}

// An instrument can be dropped as it is, a class only if it has instruments, and a product not at
// all. A class that was never opened is filled here first, since its child count would otherwise
// read 0.
bool TfrmCtpPrice::CanDropNode(QTreeWidgetItem* item)
{
    if (!item)
        return false;
    const int32_t level = LevelOf(item);
    if (level == 2)
        return true;
    if (level != 1)
        return false;
    ExpandNode(item);
    return item->childCount() > 0;
}

std::vector<std::string> TfrmCtpPrice::ChildCodes(QTreeWidgetItem* item)
{
    if (LevelOf(item) == 2)
        return {TextOf(item)};
    ExpandNode(item);
    std::vector<std::string> codes;
    for (int i = 0; i < item->childCount(); ++i)
        codes.push_back(TextOf(item->child(i)));
    return codes;
}

void TfrmCtpPrice::DropNode(QTreeWidgetItem* item, int32_t gridRow)
{
    if (!CanDropNode(item))
        return;
    TTabCtpPriceItem& list = CurrentItem();
    const std::string caption = Caption().toStdString();
    // Grid row 1 becomes data position 0; the header and the space below the rows both become -1.
    const int32_t target = gridRow < 1 ? -1 : gridRow - 1;
    const TCtpDropResult result = CtpDropCodes(list.Products, target, ChildCodes(item));
    // ListFull ends without applying the list again; SomeSkipped shows its message and goes on to
    // apply it.
    if (result == TCtpDropResult::ListFull) {
        QueuePopupMsg(GetLangText(txt::ProductListTooLongRemove), caption.c_str());
        return;
    }
    if (result == TCtpDropResult::SomeSkipped)
        QueuePopupMsg(GetLangText(txt::ProductListTooLongSome), caption.c_str());
    ApplyCurrentList();
}

// A drop of the row on itself does nothing, nor does one whose current row lies outside the
// products. Moving grid row 2 onto grid row 5 calls CtpMoveCode with 1 and 4.
void TfrmCtpPrice::MoveCurrentRow(int32_t gridRow)
{
    TTabCtpPriceItem& list = CurrentItem();
    const int32_t from = tblPrice->Row() - 1;
    if (from < 0 || from >= static_cast<int32_t>(list.Products.size()) || gridRow - 1 == from)
        return;
    CtpMoveCode(list.Products, from, gridRow < 1 ? -1 : gridRow - 1);
    ApplyCurrentList();
}

// Erases from the highest row down, so that the lower indexes stay right: with A B C D E and grid
// rows 2 and 4 selected, D goes first, then B, leaving A C E. Unlike DeleteSelected it asks no
// question and edits lists_ directly.
void TfrmCtpPrice::RemoveSelectedRows()
{
    TTabCtpPriceItem& list = CurrentItem();
    std::vector<int> rows = tblPrice->SelectedRows();
    std::sort(rows.begin(), rows.end());
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        if (*it >= 1 && *it <= static_cast<int>(list.Products.size()))
            list.Products.erase(list.Products.begin() + (*it - 1));
    ApplyCurrentList();
}

// The node's text travels as mime data, but the drop code in this window goes by the drag's source
// and the tree's current item.
void TfrmCtpPrice::DragTreeNode(QTreeWidgetItem* item)
{
    auto* drag = new QDrag(tvwPrice);
    auto* data = new QMimeData;
    data->setData(kCtpNodeMime, item->text(0).toUtf8());
    drag->setMimeData(data);
    // Products and classes carry several instruments, an instrument one.
    drag->setDragCursor(qm::gui::ItemDragCursor(LevelOf(item) < 2), Qt::MoveAction);
    drag->exec(Qt::MoveAction);
}

// The tree takes only grid rows, which the drop then removes; the grid takes its own rows and tree
// nodes. The header refuses everything and the current row refuses itself, while -1, below the
// rows, is allowed. A drag from another application has no source object and matches neither case.
bool TfrmCtpPrice::DropAccepted(bool onGrid, const QObject* source, int gridRow)
{
    if (!onGrid)
        return source == tblPrice;
    if (gridRow == 0)
        return false;
    if (source == tblPrice)
        return gridRow != tblPrice->Row();
    return source == tvwPrice && CanDropNode(tvwPrice->currentItem());
}

void TfrmCtpPrice::Dropped(bool onGrid, const QObject* source, int gridRow)
{
    if (!onGrid && source == tblPrice)
        RemoveSelectedRows();
    else if (onGrid && source == tblPrice)
        MoveCurrentRow(gridRow);
    else if (onGrid && source == tvwPrice)
        DropNode(tvwPrice->currentItem(), gridRow);
}

// Sees the events of both viewports before the widgets' own handling, and a true result keeps an
// event from them. Presses are only noted and passed on, so that the tree and the grid can still
// react to them; the drag starts from a later move.
bool TfrmCtpPrice::eventFilter(QObject* watched, QEvent* event)
{
    const bool onGrid = watched == gridViewport_;
    if (!onGrid && watched != treeViewport_)
        return Form::eventFilter(watched, event);
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonPress && !onGrid) {
        const auto* press = static_cast<QMouseEvent*>(event);
        treePressAt_ = press->button() == Qt::LeftButton ? press->position().toPoint() : QPoint(-1, -1);
    } else if (type == QEvent::MouseMove && !onGrid && treePressAt_.x() >= 0) {
        const auto* move = static_cast<QMouseEvent*>(event);
        // manhattanLength adds both distances: with a start distance of 10, a move of 6 across and
        // 5 down makes 11 and starts the drag.
        if ((move->buttons() & Qt::LeftButton) && tvwPrice->currentItem() &&
            (move->position().toPoint() - treePressAt_).manhattanLength() >=
                QApplication::startDragDistance()) {
            // Cleared before the drag starts, because exec runs its own event loop and further
            // moves could otherwise find the press still waiting.
            treePressAt_ = QPoint(-1, -1);
            DragTreeNode(tvwPrice->currentItem());
            return true;
        }
    } else if (type == QEvent::MouseButtonPress && onGrid) {
        // A drag of the grid starts on a filled data cell only.
        const auto* press = static_cast<QMouseEvent*>(event);
        const QModelIndex cell = tblPrice->indexAt(press->position().toPoint());
        // The row test comes before the table is asked, so the header and the space below the rows
        // never reach Cell as a negative row.
        const bool filled = press->button() == Qt::LeftButton && cell.isValid() && cell.row() >= 1 &&
                            !table_->Cell(cell.column(), cell.row() - 1).empty();
        dragStartRow_ = filled ? cell.row() : -1;
    } else if (type == QEvent::MouseMove && onGrid && dragStartRow_ >= 1) {
        if (static_cast<QMouseEvent*>(event)->buttons() & Qt::LeftButton) {
            // exchange hands over the start row and resets it in one step, so one press starts at
            // most one drag.
            tblPrice->DragRow(kCtpRowMime, std::exchange(dragStartRow_, -1));
            return true;
        }
    } else if (type == QEvent::DragEnter || type == QEvent::DragMove) {
        auto* over = static_cast<QDragMoveEvent*>(event);
        if (DropAccepted(onGrid, over->source(), tblPrice->rowAt(over->position().toPoint().y())))
            over->acceptProposedAction();
        else
            over->ignore();
        return true;
    } else if (type == QEvent::Drop) {
        auto* drop = static_cast<QDropEvent*>(event);
        Dropped(onGrid, drop->source(), tblPrice->rowAt(drop->position().toPoint().y()));
        drop->acceptProposedAction();
        return true;
    }
    return Form::eventFilter(watched, event);
}
