/*
 * Keeps the user's custom price lists and shows the one picked on the tab bar in the category
 * table. Choosing a tab runs through tbcPriceChange to ShowList, which fills the table; changes
 * made in the table come back through the OnCategory handlers into the same list. Edits first ask
 * Current(), which yields a list only while the custom page is up, so other pages leave the lists
 * alone. The event filter turns presses on a tab into a rename and drags in the grid into a new
 * product order. Changes stay in memory until one of the save methods runs.
 */
#include "charts/ui/Chartcustomlists.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMouseEvent>
#include <QTabBar>

#include <chrono>
#include <cstring>
#include <utility>

#include "base/registry/Reginifile.h"
#include "charts/Chartbrowser.h"
#include "charts/ui/Chartcategorytbl.h"
#include "core/Commonio.h"
#include "core/Langtext.h"
#include "core/Regini.h"
#include "core/Textids.h"
#include "links/Pricedata.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Grid.h"

namespace {

constexpr char kDefaultListsSection[] = "Default";
constexpr char kCustomRowMime[] = "application/x-quelmont-custom-row";

// A steady clock, so that setting the system time cannot distort the gap between two presses.
int64_t MonotonicMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

TChartCustomLists::TChartCustomLists(TVQChartCategoryTbl& table, QTabBar& tabs, qm::gui::Grid& grid,
                                     std::function<bool()> customPage,
                                     std::function<void(const std::string&)> firstProduct)
    : table_(table), tabs_(tabs), grid_(grid), customPage_(std::move(customPage)),
      firstProduct_(std::move(firstProduct))
{
    // Mouse and drop events of an item view arrive at its viewport, so the filter sits there and
    // not on the grid itself.
    tabs_.installEventFilter(this);
    grid_.setAcceptDrops(true);
    grid_.viewport()->setAcceptDrops(true);
    grid_.viewport()->installEventFilter(this);
}

TChartCustomLists::~TChartCustomLists() = default;

void TChartCustomLists::LoadPriceLists(const TRegIniFile& ini, const std::string& section)
{
    LoadChartPriceLists(ini, section, lists_);
}

void TChartCustomLists::SavePriceLists(TRegIniFile& ini, const std::string& section) const
{
    SaveChartPriceLists(ini, section, lists_);
}

void TChartCustomLists::LoadDefaultPriceLists()
{
    // When the settings cannot be opened, the lists keep their present contents.
    if (TRegIniPtr ini = OpenUserIni()) {
        LoadPriceLists(*ini, kDefaultListsSection);
        (void)CloseIni(std::move(ini));
    }
}

void TChartCustomLists::SaveDefaultPriceLists() const
{
    if (TRegIniPtr ini = OpenUserIni()) {
        SavePriceLists(*ini, kDefaultListsSection);
        if (!CloseIni(std::move(ini)))
            WriteLog("Chart: the custom price lists could not be saved");
    }
}

// The list of the current tab, or null when another page shows or the index lies outside the
// lists; QTabBar gives -1 when it has no tabs.
TChartPriceList* TChartCustomLists::Current()
{
    const int index = tabs_.currentIndex();
    return customPage_() && index >= 0 && index < kChartPriceListCount ? &lists_[size_t(index)] : nullptr;
}

void TChartCustomLists::LoadPriceListTabs(const std::function<void(const QString&)>& addTab)
{
    // Tabs go in list order because a tab's index is used directly as the index into lists_.
    for (const TChartPriceList& list : lists_)
        addTab(QString::fromStdString(list.Name));
    if (rememberedTab_ < 0 || rememberedTab_ >= kChartPriceListCount)
        rememberedTab_ = 0;
    tabs_.setCurrentIndex(rememberedTab_);
    // Setting the index that is already current emits no change signal, so the list is shown
    // explicitly.
    ShowList(rememberedTab_);
}

void TChartCustomLists::ShowList(int32_t index)
{
    if (index < 0 || index >= kChartPriceListCount)
        return;
    const TChartPriceList& list = lists_[size_t(index)];
    tabPress_.Reset();
    // Only the first ColumnCount entries of Columns are in use; the rest may be left over from a
    // wider layout.
    const std::vector<int32_t> ids(list.Columns.begin(), list.Columns.begin() + list.ColumnCount);
    table_.SetProductListAndColumns(list.Products, ids, list.LockColumnCount);
    if (!list.Products.empty() && firstProduct_)
        firstProduct_(list.Products.front());
}

void TChartCustomLists::tbcPriceChange(int32_t index)
{
    // Even an index of -1 is remembered: ShowList ignores it, and LoadPriceListTabs turns it into
    // 0.
    rememberedTab_ = index;
    ShowList(index);
}

void TChartCustomLists::OnCategoryListChanged(const std::vector<std::string>& codes)
{
    if (TChartPriceList* list = Current())
        list->Products = codes;
}

// Returns 0 once the layout is stored and -1 when no custom list is current.
int TChartCustomLists::OnCategoryColumnsChanged(const std::vector<int32_t>& ids, int32_t lockCount)
{
    TChartPriceList* list = Current();
    if (!list)
        return -1;
    list->ColumnCount = static_cast<int32_t>(std::min<size_t>(ids.size(), kCatalogueColumnIds));
    std::copy_n(ids.begin(), list->ColumnCount, list->Columns.begin());
    // Clamped after ColumnCount is set, as that is its upper limit: 4 stored columns with a
    // lockCount of 6 give 4, and a negative count gives 0.
    list->LockColumnCount = std::clamp(lockCount, 0, list->ColumnCount);
    return 0;
}

void TChartCustomLists::mnuClearPriceListClick()
{
    if (!Current())
        return;
    if (AppMessageBox(GetLangText(txt::ReallyWantClearPriceList), GetLangText(txt::ClearPriceList),
                      kMbYesNo) != kIdYes)
        return;
    // The box may have let the page change: the list is looked up again.
    if (TChartPriceList* list = Current()) {
        list->Products.clear();
        table_.SetProductList(list->Products);
    }
}

void TChartCustomLists::mnuRenamePriceListClick()
{
    TChartPriceList* list = Current();
    if (!list)
        return;
    // Index and list are both taken before the box opens, so the new name and the tab text belong
    // to the same list.
    const int index = tabs_.currentIndex();
    QString name = QString::fromStdString(list->Name);
    if (!qm::gui::InputQuery(QString::fromUtf8(GetLangText(txt::RenamePriceList)),
                             QString::fromUtf8(GetLangText(txt::Name)), name))
        return;
    list->Name = ChartPriceListName(name.toStdString());
    // The tab shows the name as ChartPriceListName returned it, not the raw input.
    tabs_.setTabText(index, QString::fromStdString(list->Name));
}

void TChartCustomLists::ReplacePriceListFromCatalog(const std::string& id,
                                                    const std::vector<std::string>& lines)
{
    TCatagoryData node{};
    if (!Current() || !FindCatalogNode(id, node))
        return;
    if (!AskYesNoPopup(GetLangText(txt::ReplaceAllProductsContinue), "Quelmont"))
        return;
    TChartPriceList* list = Current();
    if (!list)
        return;
    list->Products = CatalogLineCodes(lines);
    table_.SetProductList(list->Products);
    if (!list->Products.empty() && firstProduct_)
        firstProduct_(list->Products.front());
    // Title is a fixed array, and strnlen keeps the read inside it even when no terminating zero
    // is present.
    list->Name = ChartPriceListName(std::string(node.Title, strnlen(node.Title, sizeof node.Title)));
    tabs_.setTabText(tabs_.currentIndex(), QString::fromStdString(list->Name));
}

void TChartCustomLists::TabPressed(int64_t nowMs)
{
    if (!customPage_() || !tabs_.isVisible())
        return;
    // The count is cleared before the rename box opens, so the next press starts a new one.
    if (tabPress_.Press(nowMs)) {
        tabPress_.Reset();
        mnuRenamePriceListClick();
    }
}

// Moves the grid's current row to the given grid row. Row 0 is the heading, so row r holds product
// r - 1, and a negative row, below the last one, means the end of the list. With 5 products,
// dragging row 2 below the last gives from 1 and to 4, and row 5 is selected afterwards.
bool TChartCustomLists::DropOnRow(int row)
{
    TChartPriceList* list = Current();
    if (!list || row == 0)
        return false;
    const int32_t from = grid_.Row() - 1;
    const int32_t to = row < 0 ? static_cast<int32_t>(list->Products.size()) - 1 : row - 1;
    if (!MoveChartListProduct(list->Products, from, to))
        return false;
    table_.SetProductList(list->Products);
    grid_.SetRow(std::clamp(to, 0, static_cast<int32_t>(list->Products.size()) - 1) + 1);
    return true;
}

bool TChartCustomLists::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &tabs_) {
        // The window system delivers a quick second press as a double click.
        const bool press =
            event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
        // The press counts once the tab bar has taken it: a press that
        // changes the tab shows another list, which starts the count afresh.
        if (press && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            QMetaObject::invokeMethod(
                this, [this, now = MonotonicMs()] { TabPressed(now); }, Qt::QueuedConnection);
        return false;
    }
    if (watched != grid_.viewport() || !customPage_())
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QModelIndex index = grid_.indexAt(mouse->position().toPoint());
        // Only a left press in the first column of a product row arms a drag; any other press
        // disarms it.
        dragStartRow_ =
            mouse->button() == Qt::LeftButton && index.isValid() && index.column() == 0 && index.row() >= 1
                ? index.row()
                : -1;
        return false;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (dragStartRow_ >= 1 && (mouse->buttons() & Qt::LeftButton)) {
            // The start row is cleared before the drag begins, so further mouse moves cannot start
            // a second one.
            grid_.DragRow(kCustomRowMime, std::exchange(dragStartRow_, -1));
            return true;
        }
        return false;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // Only the grid's own rows move, onto another product row.
        auto* drag = static_cast<QDragMoveEvent*>(event);
        const int over = grid_.rowAt(drag->position().toPoint().y());
        drag->setDropAction(Qt::MoveAction);
        // With row 3 current, rows 2 and 4 and the space below the last row (-1) accept the drop,
        // while rows 0 and 3 refuse it.
        drag->setAccepted(drag->source() == &grid_ && over != 0 && over != grid_.Row());
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const bool moved = drop->source() == &grid_ && DropOnRow(grid_.rowAt(drop->position().toPoint().y()));
        drop->setDropAction(Qt::MoveAction);
        drop->setAccepted(moved);
        // Returning true keeps the grid's own drop handling from running as well.
        return true;
    }
    default:
        return false;
    }
}
