/*
 * Presents the AE trade list as grid rows, either one row a trade or one row for each order of an
 * account. The flat view keeps only list positions and builds a cell's text when it is read; the
 * grouped view stores finished texts and has to redraw them. Both share scanPos_, the count of
 * list entries already read: Poll appends what lies beyond it, and UpdateChanged looks at what
 * lies before it. Rows to repaint collect in changedRows_ until TakeChangedRows hands them out.
 * Changing the view or a filter needs a Refresh, which builds everything again.
 */
#include "dealer/Aetraderows.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/Kvttimer.h"
#include "core/Langtext.h"
#include "core/Options.h"
#include "core/Textids.h"
#include "dealer/Keyedrows.h"
#include "links/Clientlog.h"
#include "links/Pricedata.h"
#include "links/Pricetext.h"
#include "links/Pricetick.h"
#include "links/Valuetext.h"
#include "session/Loginreq.h"

namespace {

// Indexed by column id, so the order must follow the column enum. The two NoText entries come out
// of Title as empty strings.
constexpr TextId kAETradeTitles[kAETradeColumnCount] = {
    txt::BlotterReport, txt::TradeLogInitiator,  txt::AETradeAcc,     txt::TradeLogId,  txt::TradeLogBQty,
    txt::SQty,          txt::TradePrc,           txt::TradeLogTime,   txt::TradeLogRef, txt::TradeNo,
    txt::OrderNo,       txt::TradeLogExtOrderNo, txt::TradeLogStatus, txt::NoText,      txt::NoText};

constexpr TextId kAETradeGroupTitles[kAETradeGroupColumnCount] = {
    txt::BlotterReport, txt::AETradeAcc, txt::TradeLogId, txt::BuySellShort,
    txt::TradedQty,     txt::AvgTrdPrc,  txt::OrderNo};

// The compact form has no Report and no Initiator column.
constexpr int32_t kCompactSkipped = 2;

// Stored positions can outlive the entries they pointed to, so a position outside the list, or no
// list at all, gives null here.
const TTradeLogData* TradeAt(int32_t position)
{
    return AeTradeList && position >= 0 && position < AeTradeList->Count() ? AeTradeList->At(position)
                                                                           : nullptr;
}

bool Reported(const TTradeLogData& trade)
{
    return trade.Order.Status == kTradeStatusReported;
}

} // namespace

TAETradeRows::TAETradeRows(bool compact) : compact_(compact)
{
    // Due at once: the first poll appends what came before the window.
    updateTimer_.Set(MachineOptions.TradeTableUpdateInterval);
    updateTimer_.Expire();
    rebuildTimer_.Init();
}

int32_t TAETradeRows::ColumnCount() const
{
    if (grouped_)
        return kAETradeGroupColumnCount;
    return compact_ ? kAETradeColumnCount - kCompactSkipped : kAETradeColumnCount;
}

// Maps a grid column to the id used by the titles and cells. Compact column 0 becomes id 2, the
// account; the grouped view has its own ids and ignores the compact form. Columns out of range
// give -1.
int32_t TAETradeRows::ColumnId(int32_t col) const
{
    if (col < 0 || col >= ColumnCount())
        return -1;
    return grouped_ || !compact_ ? col : col + kCompactSkipped;
}

bool TAETradeRows::IsHiddenColumn(int32_t col) const
{
    const int32_t id = ColumnId(col);
    // Grouped ids count from 0 in their own enum, so the same number means another column there
    // and must not be tested against the flat ids.
    return !grouped_ && (id == atCode548 || id == atPosition);
}

std::string TAETradeRows::Title(int32_t col) const
{
    const int32_t id = ColumnId(col);
    if (id < 0)
        return {};
    const TextId text = grouped_ ? kAETradeGroupTitles[id] : kAETradeTitles[id];
    return text == txt::NoText ? std::string() : std::string(GetLangText(text));
}

bool TAETradeRows::IsOwnTrade(const TTradeLogData& trade) const
{
    // The comparison stops at a terminator or after 16 characters, so a name that fills the whole
    // field needs no terminator.
    return std::strncmp(trade.Order.Initiator, LoginSession.userId, 16) == 0;
}

// --- Flat view ------------------------------------------------------------------

void TAETradeRows::RebuildFlat()
{
    // These four go back together: ownScanPos_ is a place in index_, and without Own the size of
    // shown_ is one too.
    scanPos_ = 0;
    ownScanPos_ = 0;
    index_.clear();
    shown_.clear();
    AppendTrades();
    DrawNewRows();
}

// Moves past hidden trades as well, so a trade left out here is looked at again only by a rebuild.
// Positions are added in ascending order, on which RowOfPosition depends.
void TAETradeRows::AppendTrades()
{
    const int32_t count = AeTradeList ? AeTradeList->Count() : 0;
    for (; scanPos_ < count; ++scanPos_) {
        const TTradeLogData* trade = AeTradeList->At(scanPos_);
        if (trade && !(hideConfirmed_ && Reported(*trade)))
            index_.push_back(scanPos_);
    }
}

void TAETradeRows::DrawNewRows()
{
    // Without Own, shown_ is a copy of the front of index_, so its size tells where the new
    // entries begin: with 5 shown and 7 indexed, the last two are added. This holds only if a
    // change of `own` is followed by Refresh.
    if (!own) {
        shown_.insert(shown_.end(), index_.begin() + static_cast<std::ptrdiff_t>(shown_.size()),
                      index_.end());
        return;
    }
    // With Own on, shown_ can be shorter than index_, so the progress needs its own counter.
    for (; ownScanPos_ < static_cast<int32_t>(index_.size()); ++ownScanPos_) {
        const int32_t position = index_[static_cast<size_t>(ownScanPos_)];
        if (const TTradeLogData* trade = TradeAt(position); trade && IsOwnTrade(*trade))
            shown_.push_back(position);
    }
}

// Binary search over ascending positions; the result counts from 1 because row 0 is the header.
// With shown_ {2, 5, 9}, position 5 is row 2 and position 6 gives -1.
int32_t TAETradeRows::RowOfPosition(int32_t position) const
{
    const auto found = std::lower_bound(shown_.begin(), shown_.end(), position);
    return found != shown_.end() && *found == position ? static_cast<int32_t>(found - shown_.begin()) + 1
                                                       : -1;
}

// Reads the list at the time of the call, so after an update or late product data a flat row only
// needs repainting.
std::string TAETradeRows::FlatCell(int32_t id, int32_t position) const
{
    const TTradeLogData* trade = TradeAt(position);
    if (!trade)
        return {};
    const TAccOrder& order = trade->Order;
    switch (id) {
    case atReport:
        return Reported(*trade) ? GetLangText(txt::BlotterReported) : "";
    case atInitiator:
        return KeyedField16(order.Initiator);
    case atAcc:
        return KeyedField16(trade->AccNo);
    case atId:
        return KeyedField16(order.ProdCode);
    case atBQty:
    case atSQty:
        // The quantity appears under its own side only; any other side letter leaves both cells
        // empty.
        if (order.BuySell != (id == atBQty ? 'B' : 'S'))
            return {};
        return ScaledQtyStr(order.Qty, GetTradeClassMultiplierByCode(order.ProdCode));
    case atTradePrc:
        return FormatPrice(order.Price, order.DecInPrice, GetProductTickByCode(order.ProdCode));
    case atTime: {
        char text[32];
        return FormatDateTime(trade->Time, text, sizeof text);
    }
    case atRef:
        return KeyedField16(order.Ref) + KeyedField16(order.Ref2);
    case atTradeNo:
        return std::to_string(trade->TradeNo);
    case atOrderNo:
        return order.OrderNo == 0 ? std::string() : std::to_string(order.OrderNo);
    case atExtOrderNo:
        return FormatOrderId(order.ExtOrderNo);
    case atStatus:
        return TradeStatusText(order.Status, order.Flags);
    case atCode548:
        return KeyedField16(order.Code548);
    case atPosition:
        return std::to_string(position);
    default:
        return {};
    }
}

// --- Grouped view ---------------------------------------------------------------

void TAETradeRows::RebuildGroups()
{
    // Neither Own nor the hiding of confirmed trades applies to groups: every trade in the list is
    // counted in.
    groups_.clear();
    groupOfKey_.clear();
    const int32_t count = AeTradeList ? AeTradeList->Count() : 0;
    for (int32_t i = 0; i < count; ++i)
        AddToGroup(i, false);
    // All trades are collected before any drawing, so each group is drawn once, and scanPos_ then
    // lets AppendGroups go on from here.
    scanPos_ = count;
    for (Group& group : groups_)
        DrawGroup(group);
}

void TAETradeRows::AppendGroups()
{
    const int32_t count = AeTradeList ? AeTradeList->Count() : 0;
    for (; scanPos_ < count; ++scanPos_)
        AddToGroup(scanPos_, true);
}

// A trade joins the group of its account and order; a trade without an
// order number is a group of its own.
void TAETradeRows::AddToGroup(int32_t position, bool draw)
{
    const TTradeLogData* trade = TradeAt(position);
    if (!trade)
        return;
    const std::string account = KeyedField16(trade->AccNo);
    // The negated position keeps trades without an order number apart from each other and from
    // positive order numbers: one at position 12 gets the key "-12@" plus its account. Position 0
    // gives 0, which no other trade can get.
    const int32_t number = trade->Order.OrderNo != 0 ? trade->Order.OrderNo : -position;
    const std::string key = std::to_string(number) + "@" + account;
    // The map holds an index, not a pointer, because groups_ may move its elements as it grows.
    // The size before the push is the index of the new group; for a known key the old index stays.
    auto [found, added] = groupOfKey_.try_emplace(key, groups_.size());
    if (added)
        groups_.push_back(Group{account, number, {}, {}});
    // Taken only after the push_back above, which could have left an earlier reference dangling.
    Group& group = groups_[found->second];
    group.positions.push_back(position);
    if (draw) {
        DrawGroup(group);
        changedRows_.push_back(static_cast<int32_t>(found->second) + 1);
    }
}

// Works the whole group out again from its trades rather than adding to old totals, so it serves
// updated trades as well as new ones.
void TAETradeRows::DrawGroup(Group& group) const
{
    int64_t totalQty = 0;
    int64_t totalAmount = 0;
    int32_t reported = 0;
    int32_t counted = 0;
    const TAccOrder* last = nullptr;
    for (int32_t position : group.positions) {
        const TTradeLogData* trade = TradeAt(position);
        if (!trade)
            continue;
        ++counted;
        totalQty += trade->Order.Qty;
        // Widened before multiplying: 300000 lots at 20150 make 6045000000, more than 32 bits
        // hold.
        totalAmount += static_cast<int64_t>(trade->Order.Qty) * trade->Order.Price;
        reported += Reported(*trade) ? 1 : 0;
        last = &trade->Order;
    }
    auto& c = group.cells;
    c.fill({});
    // Account and order number come from the group itself, so they remain even when none of its
    // positions holds a trade any more.
    c[agAcc] = group.account;
    c[agOrderNo] = group.number > 0 ? std::to_string(group.number) : "";
    if (!last)
        return;
    // Of three trades, none reported leaves the cell empty, three give the reported text, and one
    // or two the partial text. `counted` leaves out positions without a trade, which would
    // otherwise keep a group partial.
    c[agReport] = reported == 0         ? ""
                  : reported == counted ? GetLangText(txt::BlotterReported)
                                        : GetLangText(txt::PartialReported);
    c[agId] = KeyedField16(last->ProdCode);
    c[agSide] = SideTextUpper(last->BuySell);
    // Guards the division below; with a zero total, quantity and average stay blank.
    if (totalQty != 0) {
        c[agTradedQty] = std::to_string(totalQty);
        const int32_t decimals = last->DecInPrice;
        char average[64];
        // The average weighted by quantity, with two decimals more than the price has. With
        // DecInPrice 0, 1 lot at 20150 and 2 at 20151 give 60452 / 3, shown as 20150.67.
        std::snprintf(average, sizeof average, "%.*f", decimals + 2,
                      Int64ToPrice(totalAmount, decimals) / static_cast<double>(totalQty));
        c[agAvgPrice] = average;
    }
}

// --- Both views -----------------------------------------------------------------

void TAETradeRows::SetHideConfirmed(bool on)
{
    hideConfirmed_ = on;
    Refresh();
}

void TAETradeRows::GroupOn()
{
    grouped_ = true;
    Refresh();
}

void TAETradeRows::GroupOff()
{
    // The flag must change before Refresh, which chooses the view to build by it.
    grouped_ = false;
    groups_.clear();
    groupOfKey_.clear();
    Refresh();
}

void TAETradeRows::Refresh()
{
    // Row numbers noted earlier belong to the old layout. A pending rebuild is dropped too, since
    // this one does its work.
    changedRows_.clear();
    rebuildPending_ = false;
    if (grouped_)
        RebuildGroups();
    else
        RebuildFlat();
}

// True means that the number of rows changed or that everything was rebuilt. A new trade that
// joins an existing group answers false and is reported through TakeChangedRows instead.
bool TAETradeRows::Poll()
{
    bool rows = false;
    const int32_t count = AeTradeList ? AeTradeList->Count() : 0;
    if (updateTimer_.CheckDue() && count > scanPos_) {
        const size_t before = grouped_ ? groups_.size() : shown_.size();
        if (grouped_)
            AppendGroups();
        else {
            AppendTrades();
            DrawNewRows();
        }
        // New trades may all be filtered out or join old groups, so the row counts are compared
        // rather than assuming growth.
        rows = (grouped_ ? groups_.size() : shown_.size()) != before;
    }
    if (rebuildPending_ && rebuildTimer_.IsDue()) {
        Refresh();
        rows = true;
    }
    return rows;
}

// True only after a full rebuild; single changed rows are left for TakeChangedRows while the
// answer is false.
bool TAETradeRows::UpdateChanged()
{
    if (!AeTradeList || !AeTradeList->IsChanged())
        return false;
    // An emptied list (a new login) leaves positions that no longer hold
    // the trades they held: start again.
    if (AeTradeList->Count() < scanPos_) {
        Refresh();
        return true;
    }
    // Stops at scanPos_ because later entries have no row yet; Poll will append them in their
    // current state.
    for (int32_t i = 0; i < scanPos_; ++i) {
        if (!AeTradeList->IsUpdated(i))
            continue;
        if (grouped_) {
            const TTradeLogData* trade = TradeAt(i);
            const int32_t number = trade->Order.OrderNo != 0 ? trade->Order.OrderNo : -i;
            // The key must be formed exactly as in AddToGroup, including the negated position for
            // a trade without an order number, or the group is not found.
            const auto found = groupOfKey_.find(std::to_string(number) + "@" + KeyedField16(trade->AccNo));
            if (found != groupOfKey_.end()) {
                DrawGroup(groups_[found->second]);
                changedRows_.push_back(static_cast<int32_t>(found->second) + 1);
            }
            continue;
        }
        // Noting the row is enough, as FlatCell reads the new values itself. A trade that the
        // filters left out has no row and gives -1.
        if (const int32_t row = RowOfPosition(i); row > 0)
            changedRows_.push_back(row);
        // A trade just reported leaves a view that hides them a little later.
        if (hideConfirmed_)
            ScheduleRebuild();
    }
    return false;
}

void TAETradeRows::RefreshProduct(const std::string& code)
{
    // Groups keep their texts, so they must be drawn again with the late product data; flat rows
    // are only marked for repainting.
    if (grouped_) {
        for (size_t g = 0; g < groups_.size(); ++g)
            if (groups_[g].cells[agId] == code) {
                DrawGroup(groups_[g]);
                changedRows_.push_back(static_cast<int32_t>(g) + 1);
            }
        return;
    }
    for (size_t r = 0; r < shown_.size(); ++r)
        if (const TTradeLogData* trade = TradeAt(shown_[r]);
            trade && KeyedField16(trade->Order.ProdCode) == code)
            changedRows_.push_back(static_cast<int32_t>(r) + 1);
}

// An empty view still counts one blank row. Cell finds no data behind row 1 then and returns an
// empty text, and HasRows tells the two cases apart.
int32_t TAETradeRows::DataRowCount() const
{
    const size_t rows = grouped_ ? groups_.size() : shown_.size();
    return rows == 0 ? 1 : static_cast<int32_t>(rows);
}

bool TAETradeRows::HasRows() const
{
    return grouped_ ? !groups_.empty() : !shown_.empty();
}

std::string TAETradeRows::Cell(int32_t col, int32_t row) const
{
    const int32_t id = ColumnId(col);
    if (id < 0)
        return {};
    if (row == 0)
        return Title(col);
    if (grouped_)
        return row >= 1 && row <= static_cast<int32_t>(groups_.size())
                   ? groups_[static_cast<size_t>(row - 1)].cells[static_cast<size_t>(id)]
                   : std::string();
    return row >= 1 && row <= static_cast<int32_t>(shown_.size())
               ? FlatCell(id, shown_[static_cast<size_t>(row - 1)])
               : std::string();
}

std::string TAETradeRows::AccountOfRow(int32_t row) const
{
    if (grouped_)
        return row >= 1 && row <= static_cast<int32_t>(groups_.size())
                   ? groups_[static_cast<size_t>(row - 1)].account
                   : std::string();
    return row >= 1 && row <= static_cast<int32_t>(shown_.size())
               ? FlatCell(atAcc, shown_[static_cast<size_t>(row - 1)])
               : std::string();
}

// A row can be noted several times between two calls, and unique removes only neighbours, hence
// the sort: {3, 1, 3} comes out as {1, 3}. The swap leaves the member empty for the next round.
std::vector<int32_t> TAETradeRows::TakeChangedRows()
{
    std::vector<int32_t> changed;
    changed.swap(changedRows_);
    std::sort(changed.begin(), changed.end());
    changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
    return changed;
}

// Copies the trade out, so the caller's copy does not change with the list; on false `trade` is
// left untouched. The header and the blank row are refused by the range checks.
bool TAETradeRows::ConfirmationTrade(int32_t row, TTradeLogData& trade) const
{
    const TTradeLogData* found = nullptr;
    if (grouped_) {
        if (row < 1 || row > static_cast<int32_t>(groups_.size()))
            return false;
        const Group& group = groups_[static_cast<size_t>(row - 1)];
        // The first trade of the order, or the row's own trade.
        for (int32_t position : group.positions)
            if ((found = TradeAt(position)) != nullptr)
                break;
    } else {
        if (row < 1 || row > static_cast<int32_t>(shown_.size()))
            return false;
        found = TradeAt(shown_[static_cast<size_t>(row - 1)]);
        // In the flat view a trade with a quantity below 1 offers no confirmation; the grouped
        // view takes the first trade it finds, whatever its quantity.
        if (found && found->Order.Qty < 1)
            found = nullptr;
    }
    if (!found)
        return false;
    trade = *found;
    return true;
}

void TAETradeRows::ConfirmationClosed()
{
    confirmationOpen = false;
    // Only the flat view hides reported trades, so only there can a row have to leave after the
    // confirmation closes.
    if (hideConfirmed_ && !grouped_)
        ScheduleRebuild();
}

// Rebuilds nothing itself: Poll does so once the timer is due. Several calls before that lead to a
// single rebuild, because the request is just one flag.
void TAETradeRows::ScheduleRebuild()
{
    rebuildPending_ = true;
    rebuildTimer_.Start(kDelayedRebuildSeconds);
}
