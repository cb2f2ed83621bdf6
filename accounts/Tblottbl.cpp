/*
 * Turns trade blotter records into cell texts, compares and filters them, and keeps the rows of a
 * filtered view. BlotterFieldText is the base: filters, the caption and the text comparison all
 * use the text it makes for a column. TBlotterRows stores no records, only ascending store indexes
 * in matched_, and without filters it bypasses that list and shows the store as it is. ApplyFilter
 * must run after the filters or the view settings change; from then on OnRecord keeps the list
 * right one record at a time and returns the row change to show.
 */
#include "accounts/Tblottbl.h"

#include "core/Kvttimer.h"
#include "core/Langtext.h"
#include "core/Textids.h"
#include "links/Clientacc.h"
#include "links/Pricedata.h"
#include "links/Valuetext.h"
#include "orders/Ordercells.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

// Indexed by column id, so the order must match the bc constants. The column lists below hold the
// same ids.
constexpr TextId kBlotterTitleIds[kBlotterColumnCount] = {
    txt::TbNo,         txt::OrderListId,   txt::NameLabel,       txt::BlotterAcc,     txt::BlotterOrderPrc,
    txt::Valid,        txt::OrderListCond, txt::OrderListStatus, txt::TradedQty,      txt::OrderListRef,
    txt::UpdateTime,   txt::ExtOrderNo,    txt::Initiator,       txt::BlotterOrderNo, txt::GatewayCode,
    txt::BuySellShort, txt::RemainQty,     txt::OriginalQty,     txt::MarginCallAe,   txt::BlotterReport};
constexpr uint32_t kBlotFlagReported = 0x100;

template <size_t Size> std::string BlotterField(const char (&field)[Size])
{
    // The fields are fixed arrays that may be filled to the last byte without a terminator, so the
    // length is bounded by the array size. Taking the array by reference keeps that size; a plain
    // pointer would not compile.
    return std::string(field, strnlen(field, Size));
}

// Lists the columns that have no meaning until an order number exists. BlotterFieldText shows
// "***" for them while the number is 0, but still shows the price, side or status.
bool BlotterNeedsOrder(int32_t column)
{
    switch (column) {
    case bcValid:
    case bcCond:
    case bcTradedQty:
    case bcRef:
    case bcUpdateTime:
    case bcExtOrder:
    case bcInitiator:
    case bcRemainQty:
    case bcOriginalQty:
        return true;
    default:
        return false;
    }
}

std::string BlotterQtyText(int64_t quantity, const TAccOrder& order)
{
    return ScaledQtyStr(quantity, GetTradeClassMultiplierByCode(order.ProdCode));
}

std::string BlotterTimeText(int64_t seconds)
{
    char text[32];
    return FormatDateTime(static_cast<time_t>(seconds), text, sizeof text);
}

std::string BlotterPriceText(const TAccOrder& order)
{
    if (order.OrderType == kOrderTypeMarket)
        return GetLangText(txt::MarketOrder);
    // INT32_MAX stands for "no price" and must be caught before formatting, or it would appear as
    // a very large number.
    if (order.OrderType == kOrderTypeAuction || order.Price == INT32_MAX)
        return GetLangText(txt::Auction);
    return FormatOrderPriceByTypeTick(order.Price, order.DecInPrice, GetProductTickByCode(order.ProdCode),
                                      order.OrderType);
}

std::string BlotterNameText(const TAccOrder& order)
{
    if (!PriceList)
        return "???";
    const TProduct* product = FindProduct(BlotterField(order.ProdCode).c_str());
    return product ? BlotterField(product->ProductName) : "***";
}

// With access flag 0 the number stands alone; with flag 1 it follows Ref2, so Ref2 "AB" and number
// 57 give "AB:57". The precision argument stops the print at the end of Ref2 even without a
// terminator. Other flags give an empty text.
std::string BlotterOrderNoText(const TAccOrder& order)
{
    char text[64];
    switch (OrderListState.accountAccessFlag) {
    case 0:
        std::snprintf(text, sizeof text, "%d", order.OrderNo);
        return text;
    case 1:
        std::snprintf(text, sizeof text, "%.*s:%d", static_cast<int>(strnlen(order.Ref2, sizeof order.Ref2)),
                      order.Ref2, order.OrderNo);
        return text;
    default:
        return {};
    }
}

// The words that stand for an empty field, used both on screen and in filters, so a user can
// filter for empty fields by the word shown.
TextId BlotterPlaceholderId(int32_t column)
{
    switch (column) {
    case bcCond:
        return txt::UnCond;
    case bcRef:
        return txt::EmptyRef;
    case bcGateway:
        return txt::EmptyGateway;
    default:
        return txt::Empty;
    }
}

template <class T> bool BlotterCompareValues(const T& a, const T& b, char op)
{
    // Anything other than '<' or '>' means equality. Only < and == are asked of the type, which is
    // enough for both numbers and texts.
    return op == '<' ? a < b : op == '>' ? b < a : a == b;
}

// The leading decimal digits with an optional sign, as a 32-bit number.
int32_t BlotterLeadingNumber(const std::string& text)
{
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    // Capped after each digit, so a long run of digits stays at INT32_MAX and never overflows the
    // 64-bit value. "-12x" gives -12, and a text without leading digits gives 0.
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min<int64_t>(value * 10 + (text[i] - '0'), INT32_MAX);
    return static_cast<int32_t>(negative ? -value : value);
}

// The first character of a text: two bytes of a plain text, the first
// character of a translated one (a Chinese character takes three bytes).
std::string BlotterLeadOf(const std::string& text)
{
    if (text.empty())
        return {};
    const auto first = static_cast<unsigned char>(text[0]);
    // In UTF-8 the first byte tells how long the character is, so a translated one is never cut in
    // half. "Bull" gives "Bu".
    size_t length = 2;
    if (first >= 0xF0)
        length = 4;
    else if (first >= 0xE0)
        length = 3;
    else if (first >= 0xC0)
        length = 2;
    return text.substr(0, std::min(length, text.size()));
}

bool BlotterStartsWith(const std::string& text, const std::string& prefix)
{
    // An empty prefix would match every text, so it is refused; an empty translated marker then
    // lets nothing through.
    return !prefix.empty() && text.compare(0, prefix.size(), prefix) == 0;
}

// The filter value is usually the name of a kind of condition, while the text is a full condition
// that begins with a short marker. After the exact match, the value picks the marker and the text
// must start with it. Texts under two bytes can pass only by the exact match.
bool BlotterConditionPasses(const std::string& text, const std::string& value)
{
    if (text == value)
        return true;
    if (text.size() < 2)
        return false;
    const auto is = [&value](TextId id) { return value == GetLangText(id); };
    const auto lead = [&text](const std::string& marker) { return BlotterStartsWith(text, marker); };
    // The text may carry the plain or the translated marker, so both are tried.
    if (is(txt::Bull))
        return lead("Bu") || lead(BlotterLeadOf(GetLangText(txt::Bull)));
    if (is(txt::Bear))
        return lead("Be") || lead(BlotterLeadOf(GetLangText(txt::Bear)));
    if (is(txt::UpTrigger))
        return lead(GetLangText(txt::UpShort));
    if (is(txt::DownTrigger))
        return lead(GetLangText(txt::DownShort));
    if (is(txt::TakeProfitShort))
        return lead(GetLangText(txt::TakeProfitShort));
    if (is(txt::StopLoss))
        return lead(GetLangText(txt::StopLossShort));
    if (is(txt::BlotterOpenClose))
        return lead(GetLangText(txt::OpenShort));
    if (is(txt::BlotterTimeToSend))
        return lead(">=");
    if (is(txt::BlotterOco))
        return lead(BlotterLeadOf(GetLangText(txt::BlotterOco)));
    return false;
}

bool BlotterAEPasses(const std::string& text, const std::string& value)
{
    if (text == value)
        return true;
    if (value.find(',') == std::string::npos)
        return false;
    size_t start = 0;
    // The end is clipped to the length, and the step past it stops the loop. For "A1,B2" the
    // entries are 0 to 2 and 3 to 5, then start becomes 6 and the loop ends. Entries are compared
    // whole, so "A1" does not match "A12", and spaces count.
    while (start <= value.size()) {
        const size_t end = std::min(value.find(',', start), value.size());
        if (value.compare(start, end - start, text) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

// The operator matters only for the price and the three quantities; the other columns ignore it
// and use a match of their own kind. The order is needed for its decimals.
bool BlotterTextPasses(int32_t column, char op, const std::string& text, const std::string& value,
                       const TAccOrder& order)
{
    switch (column) {
    case bcId:
        return BlotterStartsWith(text, value);
    case bcOrderPrice:
        // Both texts are converted with the decimals of this record, so the two integers have the
        // same scale.
        return BlotterCompareValues(PriceTextToInt(text, order.DecInPrice),
                                    PriceTextToInt(value, order.DecInPrice), op);
    case bcTradedQty:
    case bcRemainQty:
    case bcOriginalQty:
        return BlotterCompareValues(QtyTextToInt64(text), int64_t{BlotterLeadingNumber(value)}, op);
    case bcValid:
        if (value == GetLangText(txt::AllTPlus1))
            return text.find("T+1") != std::string::npos;
        if (value == GetLangText(txt::NonTPlus1))
            return text.find("T+1") == std::string::npos;
        return text == value;
    case bcCond:
        return BlotterConditionPasses(text, value);
    case bcUpdateTime:
        // Compares the date part only. The value must be exactly the first ten characters, so the
        // time of day plays no part.
        return text.size() > 9 && text.compare(0, 10, value) == 0;
    case bcAE:
        return BlotterAEPasses(text, value);
    default:
        return text == value;
    }
}

// Turns an index outside the store into a null pointer, so callers need only test for null.
const TTradeBlotter* BlotterRecord(int32_t index)
{
    return index >= 0 && index < TradeBlotterCount() ? TradeBlotterAt(index) : nullptr;
}

} // namespace

std::vector<int32_t> BlotterDefaultColumns()
{
    // These are column ids in display order: 7 puts the status title first. Ids 0 and 19 are left
    // out.
    return {7, 3, 13, 1, 2, 15, 17, 16, 8, 4, 5, 6, 12, 9, 10, 11, 18, 14};
}

std::vector<int32_t> BlotterWorkingColumns()
{
    return {3, 13, 1, 15, 17, 8, 4, 5, 6, 7, 8, 12, 9, 10, 11};
}

std::vector<int32_t> BlotterTradedColumns()
{
    return {19, 12, 3, 1, 15, 17, 8, 4, 10, 9, 13, 11, 7};
}

// Also the statuses that pass the working view of the confirm filter in Matches. None of them is a
// status that BlotterOrderFinished accepts.
std::vector<uint8_t> BlotterWorkingStatuses()
{
    return {0, 1, 2, 3, 4, 5, 7, 8, 14, 18, 19, 22, 24};
}

std::vector<std::string> BlotterColumnTitles()
{
    std::vector<std::string> titles;
    for (TextId id : kBlotterTitleIds)
        titles.emplace_back(GetLangText(id));
    return titles;
}

// Cases that return give their text as it is; those that break can be empty and take a placeholder
// at the end if asked. Filtering and comparing pass false, so that they see the real text.
std::string BlotterFieldText(int32_t column, const TTradeBlotter& record, bool placeholder)
{
    const TAccOrder& order = record.Order;
    std::string text;
    if (order.OrderNo == 0 && BlotterNeedsOrder(column))
        return "***";
    char number[32];
    switch (column) {
    case bcBlotterId:
        std::snprintf(number, sizeof number, "%d", record.BlotterId);
        return number;
    case bcId:
        return BlotterField(order.ProdCode);
    case bcName:
        return BlotterNameText(order);
    case bcAcc:
        return BlotterField(record.AccNo);
    case bcOrderPrice:
        return BlotterPriceText(order);
    case bcValid:
        return ValidityText(order.ValidType, order.SpecTime, order.Flags);
    case bcCond:
        text = ConditionText(order);
        break;
    case bcStatus:
        return OrderStatusText(order.Status, order.Flags);
    case bcTradedQty:
        return BlotterQtyText(order.TradedQty, order);
    case bcRef:
        text = BlotterField(order.Ref) + BlotterField(order.Ref2);
        break;
    case bcUpdateTime:
        return BlotterTimeText(record.UpdateTime);
    case bcExtOrder:
        // A zero number leaves the text empty, so the cell shows the placeholder and not an id
        // made from 0.
        if (order.ExtOrderNo != 0)
            text = FormatOrderId(order.ExtOrderNo);
        break;
    case bcInitiator:
        return BlotterField(order.Initiator);
    case bcOrderNo:
        return order.OrderNo == 0 ? std::string(GetLangText(txt::New)) : BlotterOrderNoText(order);
    case bcGateway:
        text = BlotterField(order.Code548);
        break;
    case bcSide:
        return order.BuySell == 'B'   ? GetLangText(txt::Buy)
               : order.BuySell == 'S' ? GetLangText(txt::Sell)
                                      : "";
    case bcRemainQty:
        return BlotterQtyText(order.Qty, order);
    case bcOriginalQty:
        // Qty is what remains, so 30 remaining and 70 traded give 100. It is widened before the
        // addition to keep the sum from overflowing.
        return BlotterQtyText(int64_t{order.Qty} + order.TradedQty, order);
    case bcAE:
        return BlotterField(record.AENo);
    case bcReport:
        return (order.Flags & kBlotFlagReported) != 0 ? GetLangText(txt::BlotterReported) : "";
    default:
        return {};
    }
    if (placeholder && text.empty())
        return GetLangText(BlotterPlaceholderId(column));
    return text;
}

bool BlotterCompareRecords(const TTradeBlotter* a, const TTradeBlotter* b, int32_t column, char op)
{
    // The name and the columns after the AE are not compared: the result is false for each
    // operator, even for a record against itself.
    if (!a || !b || column < 0 || column > bcAE || column == bcName)
        return false;
    const TAccOrder& x = a->Order;
    const TAccOrder& y = b->Order;
    // Numbers are compared only when both records have an order number. Otherwise at least one
    // cell reads "***", and the switch falls through to the comparison of the texts.
    const bool bothOrders = x.OrderNo != 0 && y.OrderNo != 0;
    switch (column) {
    case bcBlotterId:
        return BlotterCompareValues(a->BlotterId, b->BlotterId, op);
    case bcOrderPrice:
        // Raw prices may have different decimals, so each is scaled first: 12345 with 2 decimals
        // is 123.45 and ranks above 1234 with 1 decimal, 123.4. A zero price leaves it to the
        // texts.
        if (x.Price != 0 && y.Price != 0)
            return BlotterCompareValues(x.Price / std::pow(10.0, x.DecInPrice),
                                        y.Price / std::pow(10.0, y.DecInPrice), op);
        break;
    case bcTradedQty:
        if (bothOrders)
            return BlotterCompareValues(x.TradedQty, y.TradedQty, op);
        break;
    case bcRemainQty:
        if (bothOrders)
            return BlotterCompareValues(x.Qty, y.Qty, op);
        break;
    case bcOriginalQty:
        if (bothOrders)
            return BlotterCompareValues(int64_t{x.Qty} + x.TradedQty, int64_t{y.Qty} + y.TradedQty, op);
        break;
    case bcOrderNo:
        // With any other access flag the number is not shown alone, so the order follows the text
        // on screen.
        if (bothOrders && OrderListState.accountAccessFlag == 0)
            return BlotterCompareValues(x.OrderNo, y.OrderNo, op);
        break;
    default:
        break;
    }
    // Byte order of the texts (std::string compares as unsigned characters).
    return BlotterCompareValues(BlotterFieldText(column, *a, false), BlotterFieldText(column, *b, false), op);
}

bool BlotterFilterPasses(const TBlotterFilter& filter, const TTradeBlotter& record)
{
    // An empty value means the filter compares with its template record, column by column type.
    // With a value, the comparison runs on the cell text.
    if (filter.value.empty())
        return BlotterCompareRecords(&record, &filter.templ, filter.column, filter.op);
    std::string text = BlotterFieldText(filter.column, record, false);
    // Unlike the display, this replaces an empty text in any column, so the word for an empty
    // field also finds a record without an AE.
    if (text.empty())
        text = GetLangText(BlotterPlaceholderId(filter.column));
    return BlotterTextPasses(filter.column, filter.op, text, filter.value, record.Order);
}

bool BlotterOrderFinished(uint8_t status)
{
    return status == 6 || status == 9 || status == 10 || status == 28 || status == 29;
}

// The background is written only on a match; on false the caller's colour stays as it was.
bool BlotterStatusColor(uint8_t status, uint32_t& background)
{
    struct Entry {
        uint8_t status;
        uint32_t color;
    };
    static constexpr Entry kColors[] = {
        {1, 0x1BAAFB},  {2, 0x808080},  {3, 0x08F9F6},  {4, 0xCFD5D0},  {8, 0x117410},  {9, 0x33FFBA},
        {10, 0x0000FF}, {18, 0xFCFA08}, {20, 0x808000}, {21, 0xCFC6FF}, {28, 0xC0DCC0}, {29, 0xFFFF00},
    };
    for (const Entry& entry : kColors) {
        if (entry.status == status) {
            background = entry.color;
            return true;
        }
    }
    return false;
}

// --- Rows ----------------------------------------------------------------

bool TBlotterRows::Matches(int32_t index) const
{
    const TTradeBlotter* record = BlotterRecord(index);
    // False without filters, because the unfiltered view never asks this method.
    if (filters.empty() || !record)
        return false;
    if (confirmFilter) {
        // Drops records whose initiator is the account itself. All bytes of AccNo are compared,
        // including those after a terminator, so Initiator must be at least as long.
        if (std::memcmp(record->AccNo, record->Order.Initiator, sizeof record->AccNo) == 0)
            return false;
        const uint8_t status = record->Order.Status;
        if (viewKind == kBlotterViewTraded) {
            if (status != 9 && status != 28)
                return false;
        } else if (viewKind == kBlotterViewWorking) {
            const std::vector<uint8_t> working = BlotterWorkingStatuses();
            if (std::find(working.begin(), working.end(), status) == working.end())
                return false;
        } else {
            return false;
        }
    }
    for (const TBlotterFilter& filter : filters) {
        const bool passes = BlotterFilterPasses(filter, *record);
        if (matchAll && !passes)
            return false;
        if (!matchAll && passes)
            return true;
    }
    // Reaching the end means no filter failed when all must pass, or none passed when one is
    // enough, so matchAll is the answer in both cases.
    return matchAll;
}

void TBlotterRows::ApplyFilter()
{
    matched_.clear();
    if (filters.empty())
        return;
    const int32_t count = TradeBlotterCount();
    // Going up through the store leaves matched_ sorted without duplicates, which the binary
    // search in OnRecord needs.
    for (int32_t index = 0; index < count; ++index)
        if (Matches(index))
            matched_.push_back(index);
}

int32_t TBlotterRows::RowCount() const
{
    return filters.empty() ? TradeBlotterCount() : static_cast<int32_t>(matched_.size());
}

// A key is a row of the view. Without filters it equals the store index and has no upper check
// here; RecordOfKey gets that from BlotterRecord.
int32_t TBlotterRows::IndexOfKey(int32_t key) const
{
    if (key < 0)
        return -1;
    if (filters.empty())
        return key;
    return static_cast<size_t>(key) < matched_.size() ? matched_[static_cast<size_t>(key)] : -1;
}

const TTradeBlotter* TBlotterRows::RecordOfKey(int32_t key) const
{
    return BlotterRecord(IndexOfKey(key));
}

// Compares whether the record was listed with whether it passes now. With matched_ {2, 5, 9},
// record 5 failing gives Remove at row 1 and leaves {2, 9}; record 7 then passing gives Append at
// row 1 and {2, 7, 9}.
TBlotterRowChange TBlotterRows::OnRecord(int32_t index)
{
    if (filters.empty())
        return {TBlotterRowChange::Repaint, index};
    const auto it = std::lower_bound(matched_.begin(), matched_.end(), index);
    const bool listed = it != matched_.end() && *it == index;
    const bool passes = Matches(index);
    if (listed && passes)
        return {TBlotterRowChange::Repaint, static_cast<int32_t>(it - matched_.begin())};
    if (listed) {
        // The row is worked out before the erase, which invalidates the iterator.
        const auto key = static_cast<int32_t>(it - matched_.begin());
        matched_.erase(it);
        return {TBlotterRowChange::Remove, key};
    }
    if (!passes)
        return {};
    // Store order: a changed entry that now passes goes to its place, which
    // is the end for a new entry.
    if (it != matched_.end()) {
        const auto key = static_cast<int32_t>(it - matched_.begin());
        matched_.insert(it, index);
        // Append is also used for a place in the middle, so the receiver must go by the key and
        // not assume the last row.
        return {TBlotterRowChange::Append, key};
    }
    matched_.push_back(index);
    return {TBlotterRowChange::Append, static_cast<int32_t>(matched_.size()) - 1};
}

std::string BlotterCaption(const std::vector<TBlotterFilter>& filters, bool busy, bool confirmMode)
{
    std::string caption = std::string(GetLangText(txt::TradeBlotter)).substr(0, 100);
    // Loading comes before the filters, so they are not named until the load is over.
    if (busy)
        return caption + " " + GetLangText(txt::BlotterLoading);
    if (confirmMode || filters.empty())
        return caption;
    const std::vector<std::string> titles = BlotterColumnTitles();
    caption += " (";
    for (size_t i = 0; i < filters.size(); ++i) {
        const TBlotterFilter& filter = filters[i];
        // A column outside the table is moved to the nearest valid one, so the title lookup cannot
        // leave the array.
        const int32_t column = std::clamp(filter.column, 0, kBlotterColumnCount - 1);
        caption += titles[static_cast<size_t>(column)];
        caption += filter.op;
        // A filter without a value names the field of its template record, with the placeholder,
        // so that the operator is not followed by nothing.
        caption += filter.value.empty() ? BlotterFieldText(column, filter.templ, true) : filter.value;
        caption += i + 1 < filters.size() ? ", " : ")";
    }
    if (caption.size() > 1000)
        caption.resize(1000);
    return caption;
}
