/*
 * Turns the store's futures quotes and instrument records into the cell texts of a price grid and
 * keeps them in step with the store. SetList and the product methods decide which codes are rows,
 * and a code holds a price subscription for as long as it is listed. ShowHeaders and then
 * RefillRows rebuild the grid; Refresh refills all rows after a status or list change, otherwise
 * just the rows whose price or instrument was updated. FillRow looks up the code, CtpPriceCellText
 * formats each column by its id, and the view hears only of changed texts. A pending flag and a
 * timer govern the column widths.
 */
#include "ctp/Ctppricetbl.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/Langtext.h"
#include "core/Options.h"
#include "core/Textids.h"
#include "ctp/Ctpcodetext.h"
#include "ctp/Ctplookup.h"
#include "ctp/Ctpscriptfuncs.h"
#include "ctp/Ctpstore.h"
#include "ctp/Ctpsubscribe.h"
#include "links/Valuetext.h"

namespace {

// Spaces out the column fits that follow partial fills; RequestAutoSize expires the timer to get
// round the wait.
constexpr double kAutoSizeIntervalSeconds = 3.0;

// The position in this table is the column id. The same ids are the case labels of the two cell
// text functions, the entries of the default order and the values saved with a price list, so
// inserting or reordering entries would change the meaning of stored columns.
constexpr TextId kCtpPriceColumnTexts[kCtpPriceColumnCount] = {
    txt::CtpColProdCode,
    txt::State,
    txt::CtpColName,
    txt::CtpColPrice,
    txt::CtpColChange,
    txt::CtpColBidQty,
    txt::CtpColBid,
    txt::CtpColAsk,
    txt::CtpColAskQty,
    txt::CtpColEp,
    txt::CtpColChangePct,
    txt::CtpColHigh,
    txt::CtpColLow,
    txt::CtpColOpen,
    txt::CtpColPrvClose,
    txt::UpdateTime,
    txt::CtpColTradQty,
    txt::CtpColPosQty,
    txt::CtpColUpLimitPrice,
    txt::CtpColLoLimitPrice,
    txt::CtpColPreSettlement,
    txt::CtpColExistingNumber,
    txt::CtpColTurnover,
    txt::CtpColPreOpenQty,
    txt::CtpColSettPrice,
    txt::CtpColClosePrice,
    txt::CtpColPosUpLo,
    txt::CtpColExchangeId,
    txt::CtpColExchangeInstId,
    txt::CtpColProductId,
    txt::CtpColProductClass,
    txt::CtpColDeliveryYear,
    txt::CtpColDeliveryMonth,
    txt::CtpColMaxMarketOrderVolume,
    txt::CtpColMinMarketOrderVolume,
    txt::CtpColMaxLimitOrderVolume,
    txt::CtpColMinLimitOrderVolume,
    txt::CtpColVolumeMultiple,
    txt::CtpColPriceTick,
    txt::CtpColCreateDate,
    txt::CtpColOpenDate,
    txt::CtpColExpireDate,
    txt::CtpColStartDelivDate,
    txt::CtpColEndDelivDate,
    txt::CtpColInstLifePhase,
    txt::CtpColIsTrading,
    txt::CtpColPositionType,
    txt::CtpColPositionDateType,
    txt::CtpColExcLongMarginRatio,
    txt::CtpColExcShortMarginRatio,
    txt::CtpColLongMarginRatio,
    txt::CtpColShortMarginRatio,
    txt::CtpColOpenRatioByMoney,
    txt::CtpColCloseRatioByMoney,
    txt::CtpColCloseTodayRatioByMoney,
    txt::CtpColLongMarginRatioByVolume,
    txt::CtpColShortMarginRatioByVolume,
    txt::CtpColOpenRatioByVolume,
    txt::CtpColCloseRatioByVolume,
    txt::CtpColCloseTodayRatioByVolume,
};

using TCtpPriceKey = char[kCtpCodeSize];

// Zeroing the whole buffer and copying at most one byte less than its size leaves the key
// terminated and gives equal codes equal bytes. A longer code is cut.
void CtpPriceKeyOf(const std::string& code, TCtpPriceKey& key)
{
    std::memset(key, 0, sizeof key);
    std::memcpy(key, code.data(), std::min(code.size(), sizeof key - 1));
}

std::string IntText(int64_t value)
{
    return std::to_string(value);
}

// Both real texts plain numbers, else "- -".
std::string PlainDifferenceText(double value, double base)
{
    // The texts are tested, but the difference is taken from the numbers themselves, so nothing is
    // lost to formatting first.
    if (!IsNumberText(CtpRealText(value)) || !IsNumberText(CtpRealText(base)))
        return "- -";
    return CtpRealText(value - base);
}

// The contract size is the divisor, hence the early answer for 0, which is also what an instrument
// not found in the store has. A reported 35000 with a size of 10 shows as 3500.
std::string AveragePriceText(const CThostFtdcDepthMarketDataField& depth,
                             const CThostFtdcInstrumentField& instrument)
{
    if (instrument.VolumeMultiple == 0)
        return "- -";
    // The exchanges other than this one report the average price times the
    // contract size.
    if (std::strcmp(instrument.ExchangeID, "CZCE") == 0)
        return FormatFloat("0.##", depth.AveragePrice);
    return FormatFloat("0.##", depth.AveragePrice / instrument.VolumeMultiple);
}

// Formats the columns that depend on the quote, ids 0 to 26. Any other id gives an empty text.
std::string MarketCellText(int32_t id, const char* code, const TCtpProduct& product,
                           const TCtpInstCodeData& record, bool hasDepth)
{
    const CThostFtdcDepthMarketDataField& depth = product.Depth;
    const CThostFtdcInstrumentField& instrument = record.Instrument;
    // Prices are checked against the decimals of the instrument's price tick, while the open
    // interest columns use 0 decimals.
    const int32_t d = CtpDecimalsOf(instrument.PriceTick);
    double change = 0;
    double ratio = 0;
    CtpPriceChange(product, change, ratio);
    switch (id) {
    case 0:
        // Without a quote the row's own code is shown, so a code the store does not know still has
        // text in its code column, which CodeOfRow and LinkProduct depend on.
        return hasDepth ? std::string(product.Code) : std::string(code);
    case 1:
        return CtpInstStatusText(instrument.ExchangeID);
    case 2:
        return CtpTextToDisplay(instrument.InstrumentName);
    case 3:
        return CtpPriceText(depth.LastPrice, d);
    case 4:
        return FormatFloat("0.##", change);
    case 5:
        return IntText(depth.BidVolume1);
    case 6:
        return CtpPriceText(depth.BidPrice1, d);
    case 7:
        return CtpPriceText(depth.AskPrice1, d);
    case 8:
        return IntText(depth.AskVolume1);
    case 9:
        return AveragePriceText(depth, instrument);
    case 10:
        return PercentStr1(ratio);
    case 11:
        return CtpPriceText(depth.HighestPrice, d);
    case 12:
        return CtpPriceText(depth.LowestPrice, d);
    case 13:
        return CtpPriceText(depth.OpenPrice, d);
    case 14:
        return CtpPriceText(depth.PreClosePrice, d);
    case 15:
        return depth.UpdateTime;
    case 16:
        return IntText(depth.Volume);
    case 17:
        return CtpPriceText(depth.OpenInterest, 0);
    case 18:
        return CtpPriceText(depth.UpperLimitPrice, d);
    case 19:
        return CtpPriceText(depth.LowerLimitPrice, d);
    case 20:
        return CtpPriceText(depth.PreSettlementPrice, d);
    case 21: {
        // Nothing traded yet reads as none rather than as the no-value mark.
        const int32_t last = hasDepth ? GetCtpQty(code, "L1") : 0;
        return IntText(last == kCtpNoValue ? 0 : last);
    }
    case 22:
        return IsNumberText(CtpRealText(depth.Turnover)) ? QtyStrComma3(depth.Turnover) : "- -";
    case 23:
        return CtpPriceText(depth.PreOpenInterest, 0);
    case 24:
        return CtpPriceText(depth.SettlementPrice, d);
    case 25:
        return CtpPriceText(depth.ClosePrice, d);
    case 26:
        return PlainDifferenceText(depth.OpenInterest, depth.PreOpenInterest);
    default:
        return {};
    }
}

// Formats the columns taken from the instrument record alone, from id 27 on. Ratios by money
// appear as percentages, those by volume as plain numbers without decimals.
std::string InstrumentCellText(int32_t id, const TCtpInstCodeData& record)
{
    const CThostFtdcInstrumentField& instrument = record.Instrument;
    switch (id) {
    case 27:
        return CtpExchangeText(instrument.ExchangeID);
    case 28:
        return instrument.ExchangeInstID;
    case 29:
        return instrument.ProductID;
    case 30:
        return CtpProductClassText(instrument.ProductClass);
    case 31:
        return IntText(instrument.DeliveryYear);
    case 32:
        return IntText(instrument.DeliveryMonth);
    case 33:
        return IntText(instrument.MaxMarketOrderVolume);
    case 34:
        return IntText(instrument.MinMarketOrderVolume);
    case 35:
        return IntText(instrument.MaxLimitOrderVolume);
    case 36:
        return IntText(instrument.MinLimitOrderVolume);
    case 37:
        return IntText(instrument.VolumeMultiple);
    case 38:
        return CtpRealText(instrument.PriceTick);
    case 39:
        return instrument.CreateDate;
    case 40:
        return instrument.OpenDate;
    case 41:
        return instrument.ExpireDate;
    case 42:
        return instrument.StartDelivDate;
    case 43:
        return instrument.EndDelivDate;
    case 44:
        return CtpInstLifePhaseText(instrument.InstLifePhase);
    case 45:
        return IntText(instrument.IsTrading);
    case 46:
        return CtpPositionTypeText(instrument.PositionType);
    case 47:
        return CtpPositionDateTypeText(instrument.PositionDateType);
    case 48:
        return CtpRatioText(instrument.LongMarginRatio);
    case 49:
        return CtpRatioText(instrument.ShortMarginRatio);
    case 50:
        return CtpRatioText(record.LongMarginRatioByMoney);
    case 51:
        return CtpRatioText(record.ShortMarginRatioByMoney);
    case 52:
        return CtpRatioText(record.OpenRatioByMoney);
    case 53:
        return CtpRatioText(record.CloseRatioByMoney);
    case 54:
        return CtpRatioText(record.CloseTodayRatioByMoney);
    case 55:
        return CtpPriceText(record.LongMarginRatioByVolume, 0);
    case 56:
        return CtpPriceText(record.ShortMarginRatioByVolume, 0);
    case 57:
        return CtpPriceText(record.OpenRatioByVolume, 0);
    case 58:
        return CtpPriceText(record.CloseRatioByVolume, 0);
    case 59:
        return CtpPriceText(record.CloseTodayRatioByVolume, 0);
    default:
        return {};
    }
}

// Header and Cell return references, so their out-of-range answer needs a string that outlives the
// call.
const std::string& EmptyText()
{
    static const std::string empty;
    return empty;
}

} // namespace

std::array<std::string, kCtpPriceColumnCount> CtpPriceColumnNames()
{
    std::array<std::string, kCtpPriceColumnCount> names;
    for (int32_t id = 0; id < kCtpPriceColumnCount; ++id)
        names[id] = GetLangText(kCtpPriceColumnTexts[id]);
    return names;
}

const std::array<int32_t, kCtpDefaultPriceColumnCount>& CtpDefaultPriceColumns()
{
    // The array is static because a reference to it is returned. The order is that of display, not
    // of ids: the bid price, 6, comes before its quantity, 5.
    static constexpr std::array<int32_t, kCtpDefaultPriceColumnCount> ids = {
        0, 1, 2, 3, 4, 6, 5, 7, 8, 9, 16, 17, 18, 19, 13, 20, 11, 12, 21, 10, 14, 22, 15};
    return ids;
}

// Fifteen significant digits hide binary rounding, so 0.1 + 0.2 reads "0.3", and trailing zeros
// are dropped.
std::string CtpRealText(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.15g", value);
    return text;
}

// The decimals only decide whether the text is accepted. They do not pad it: 3500 with 2 decimals
// stays "3500".
std::string CtpPriceText(double value, int32_t decimals)
{
    const std::string text = CtpRealText(value);
    return IsNumberTextDec(text, decimals) ? text : "- -";
}

std::string CtpRatioText(double ratio)
{
    const double percent = ratio * 100;
    // Written as a negated comparison so that NaN gives an empty text too, along with zero and
    // negative ratios.
    if (!(percent > 0))
        return {};
    char text[32];
    // A ratio of 0.07 gives "7%". The number is held to 20 characters, which with the percent sign
    // and terminator fits the buffer.
    std::snprintf(text, sizeof text, "%.20s%%", CtpRealText(percent).c_str());
    return text;
}

void CtpPriceChange(const TCtpProduct& product, double& change, double& changeRatio)
{
    const CThostFtdcDepthMarketDataField& depth = product.Depth;
    change = 0;
    changeRatio = 0;
    // Also keeps the divisor below from being 0. If either price is missing, change and ratio both
    // stay 0.
    if (depth.PreClosePrice != 0 && depth.LastPrice != 0) {
        change = depth.LastPrice - depth.PreSettlementPrice;
        changeRatio = change / depth.PreClosePrice;
    }
}

// Id 27 is the border between the two groups and has to move with their case labels.
std::string CtpPriceCellText(int32_t columnId, const char* code, const TCtpProduct& product,
                             const TCtpInstCodeData& instrument, bool hasDepth)
{
    if (columnId < 27)
        return MarketCellText(columnId, code, product, instrument, hasDepth);
    return InstrumentCellText(columnId, instrument);
}

// --- The model ---------------------------------------------------------------

TCtpPriceTbl::TCtpPriceTbl(TCtpPriceGridView& view) : view_(view)
{
    autoSizeTimer_.Set(kAutoSizeIntervalSeconds);
    names_ = CtpPriceColumnNames();
    const auto& defaults = CtpDefaultPriceColumns();
    columns_.assign(defaults.begin(), defaults.end());
    // Matches the default columns, which begin with id 0, the code.
    codeColumn_ = 0;
    // One blank row stands for an empty list; RefillRows and Refresh count on the same minimum of
    // one.
    cells_.assign(1, std::vector<std::string>(columns_.size()));
}

// Gives back the subscription of each code still listed.
TCtpPriceTbl::~TCtpPriceTbl()
{
    for (const std::string& code : products_)
        Release(code);
}

void TCtpPriceTbl::Subscribe(const std::string& code)
{
    SubscribeArbLegPrice(code.c_str(), kPriceSourceCtp);
}

void TCtpPriceTbl::Release(const std::string& code)
{
    ReleaseArbLegPrice(code.c_str(), kPriceSourceCtp);
}

bool TCtpPriceTbl::Contains(const std::string& code) const
{
    return std::find(products_.begin(), products_.end(), code) != products_.end();
}

void TCtpPriceTbl::ProductsChanged()
{
    if (OnProductsChanged)
        OnProductsChanged(products_);
}

// The order matters. The lock count is set before SetColumns, which may reset it to 1 with the
// default columns, and ShowHeaders finds the code column and empties the cells before RefillRows
// writes them. OnProductsChanged is not called here.
void TCtpPriceTbl::SetList(const std::vector<std::string>& codes, const std::vector<int32_t>& ids,
                           int32_t lockCount)
{
    SetProducts(codes);
    lockCount_ = lockCount;
    SetColumns(ids);
    ShowHeaders();
    RefillRows();
}

void TCtpPriceTbl::SetProducts(const std::vector<std::string>& codes)
{
    // The subscriptions belong to the codes in products_, so they are released before the vector
    // is replaced.
    for (const std::string& code : products_)
        Release(code);
    products_ = codes;
    for (const std::string& code : products_)
        Subscribe(code);
}

// Ids out of range are dropped and the number is limited. If none is left, as with a list saved
// without columns, the default columns take over with one locked column, and OnColumnsChanged
// reports them.
void TCtpPriceTbl::SetColumns(const std::vector<int32_t>& ids)
{
    columns_.clear();
    for (int32_t id : ids) {
        if (static_cast<int32_t>(columns_.size()) >= kCtpPriceColumnCount)
            break;
        if (id >= 0 && id < kCtpPriceColumnCount)
            columns_.push_back(id);
    }
    if (!columns_.empty())
        return;
    const auto& defaults = CtpDefaultPriceColumns();
    columns_.assign(defaults.begin(), defaults.end());
    lockCount_ = 1;
    if (OnColumnsChanged)
        OnColumnsChanged(columns_, lockCount_);
}

// Codes already present are ignored, so the subscription is not taken twice. The new row appears
// with the next fill, which Refresh starts once it sees that the row count differs.
void TCtpPriceTbl::AddProduct(const std::string& code)
{
    if (Contains(code))
        return;
    products_.push_back(code);
    Subscribe(code);
    ProductsChanged();
}

void TCtpPriceTbl::InsertProduct(int32_t row, const std::string& code)
{
    if (Contains(code))
        return;
    // A row equal to the number of products is not an insertion point; that code goes through
    // AddProduct to the end.
    if (row >= 0 && row < static_cast<int32_t>(products_.size())) {
        products_.insert(products_.begin() + row, code);
        Subscribe(code);
        ProductsChanged();
        return;
    }
    AddProduct(code);
}

// The erase comes before Release uses the code, so the argument must not refer to an element of
// products_. RemoveRow passes its own copy.
void TCtpPriceTbl::RemoveProduct(const std::string& code)
{
    const auto found = std::find(products_.begin(), products_.end(), code);
    if (found == products_.end())
        return;
    products_.erase(found);
    Release(code);
    ProductsChanged();
}

// The code is read from the shown text, so the result is empty when the code column is not among
// the columns or the row is blank.
std::string TCtpPriceTbl::CodeOfRow(int32_t row) const
{
    if (codeColumn_ < 0)
        return {};
    return Cell(codeColumn_, row);
}

void TCtpPriceTbl::RemoveRow(int32_t row)
{
    const std::string code = CodeOfRow(row);
    if (!code.empty())
        RemoveProduct(code);
}

// RemoveRow works from the shown cells and does not shift them, so the row numbers hold until the
// single refill at the end. Going from the bottom up keeps the smaller numbers valid even if an
// OnProductsChanged handler refills in between.
void TCtpPriceTbl::RemoveRows(std::vector<int32_t> rows)
{
    std::sort(rows.begin(), rows.end());
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        RemoveRow(*it);
    RefillRows();
}

void TCtpPriceTbl::ApplyColumnChoice(bool ok, const std::vector<int32_t>& ids, int32_t lockCount)
{
    // Taken over whether or not the choice was confirmed, and ahead of SetColumns, which may
    // replace it; the columns themselves change only with `ok`.
    lockCount_ = lockCount;
    if (ok) {
        SetColumns(ids);
        ShowHeaders();
        RefillRows();
    }
    if (OnColumnsChanged)
        OnColumnsChanged(ids, lockCount_);
}

void TCtpPriceTbl::ReloadColumnNames()
{
    // names_ holds copies of the language texts, so Header shows a changed language only after
    // they are fetched again.
    names_ = CtpPriceColumnNames();
    ShowHeaders();
}

int32_t TCtpPriceTbl::FixedColumns() const
{
    if (products_.empty())
        return 1;
    int32_t fixed = lockCount_;
    // Locking 3 of 3 columns gives 2, which leaves one column to scroll.
    if (fixed >= ColumnCount())
        --fixed;
    return std::max(fixed, 0);
}

const std::string& TCtpPriceTbl::Header(int32_t col) const
{
    if (col < 0 || col >= ColumnCount())
        return EmptyText();
    return names_[columns_[col]];
}

const std::string& TCtpPriceTbl::Cell(int32_t col, int32_t row) const
{
    // The column is checked against the row's own cells, not the column list, since the two can
    // differ in length between a column change and the next fill.
    if (row < 0 || row >= RowCount() || col < 0 || col >= static_cast<int32_t>(cells_[row].size()))
        return EmptyText();
    return cells_[row][col];
}

void TCtpPriceTbl::ShowHeaders()
{
    // Stays -1 when the code column is not shown, which turns CodeOfRow, RemoveRow and LinkProduct
    // into calls without effect.
    codeColumn_ = -1;
    for (int32_t col = 0; col < ColumnCount(); ++col)
        if (columns_[col] == 0) {
            codeColumn_ = col;
            break;
        }
    // Texts of the former columns would stand under the wrong headers, so all cells are emptied at
    // their new width.
    for (auto& row : cells_)
        row.assign(columns_.size(), std::string());
    view_.LayoutChanged();
    RequestAutoSize();
}

// The row must exist in both products_ and cells_. RefillRows sizes the cells first, and Refresh
// does a full refill when the sizes differ.
void TCtpPriceTbl::FillRow(int32_t row)
{
    TCtpDataLink* data = CtpData();
    const std::string& code = products_[row];
    TCtpPriceKey key;
    CtpPriceKeyOf(code, key);
    // Both records start zeroed, so a code missing from the store is formatted from zeros and
    // empty fields.
    TCtpProduct product{};
    TCtpInstCodeData instrument{};
    const bool hasDepth = data && data->PriceList && data->PriceList->GetByKey(key, product) >= 0;
    if (data && data->InstrumentList)
        (void)data->InstrumentList->GetByKey(key, instrument);
    std::vector<std::string>& cells = cells_[row];
    cells.resize(columns_.size());
    for (int32_t col = 0; col < ColumnCount(); ++col) {
        const int32_t id = columns_[col];
        std::string text = CtpPriceCellText(id, code.c_str(), product, instrument, hasDepth);
        if (text == cells[col])
            continue;
        // Text arriving in an empty code, state or name cell marks a row filled for the first
        // time; AutoSizeAfterPartialFill then fits the columns even with the option off.
        if (id <= 2 && cells[col].empty())
            newRow_ = true;
        cells[col] = std::move(text);
        view_.CellChanged(col, row);
    }
}

// Leaves the grid as it is while the store has no price list.
void TCtpPriceTbl::RefillRows()
{
    const TCtpDataLink* data = CtpData();
    if (!data || !data->PriceList)
        return;
    const size_t rows = std::max<size_t>(products_.size(), 1);
    cells_.resize(rows);
    for (auto& row : cells_)
        row.resize(columns_.size());
    if (products_.empty())
        std::fill(cells_[0].begin(), cells_[0].end(), std::string());
    // The view learns of the new row count before FillRow reports single cells in those rows.
    view_.LayoutChanged();
    for (int32_t row = 0; row < static_cast<int32_t>(products_.size()); ++row)
        FillRow(row);
    RequestAutoSize();
}

void TCtpPriceTbl::Refresh()
{
    // Comes first so that a pending fit is carried out even when no price has moved.
    CheckAutoSize();
    TCtpDataLink* data = CtpData();
    if (!data || !data->PriceList)
        return;
    // A status change, or a list changed since the last fill (a code added
    // or removed without its refill), fills every row.
    const bool listChanged = cells_.size() != std::max<size_t>(products_.size(), 1);
    if (listChanged || (data->InstStatusList && data->InstStatusList->IsChanged())) {
        RefillRows();
        return;
    }
    const bool pricesChanged = data->PriceList->IsChanged();
    const bool instrumentsChanged = data->InstrumentList && data->InstrumentList->IsChanged();
    if (!pricesChanged && !instrumentsChanged)
        return;
    bool refilled = false;
    for (int32_t row = 0; row < static_cast<int32_t>(products_.size()); ++row) {
        TCtpPriceKey key;
        CtpPriceKeyOf(products_[row], key);
        // The changed flags are read once before the loop and spare the lookup by key in a list
        // that did not change.
        const bool updated = (pricesChanged && data->PriceList->IsUpdatedByKey(key) > 0) ||
                             (instrumentsChanged && data->InstrumentList->IsUpdatedByKey(key) > 0);
        if (!updated)
            continue;
        FillRow(row);
        refilled = true;
    }
    if (refilled)
        AutoSizeAfterPartialFill();
}

// Expiring the timer first lets the check go ahead without waiting out the interval.
void TCtpPriceTbl::RequestAutoSize()
{
    autoSizePending_ = true;
    autoSizeTimer_.Expire();
    CheckAutoSize();
}

void TCtpPriceTbl::CheckAutoSize()
{
    if (!autoSizePending_ || !autoSizeTimer_.CheckDue())
        return;
    view_.AutoSizeColumns();
    // Cleared only after a fit, so a request that comes too early stays pending until a later
    // Refresh finds the timer due.
    autoSizePending_ = false;
}

void TCtpPriceTbl::AutoSizeAfterPartialFill()
{
    if (MachineOptions.AutoSize) {
        // With the option on, each partial fill asks for a fit but waits for the timer, so fast
        // quotes do not resize the columns at every tick.
        autoSizePending_ = true;
        CheckAutoSize();
    } else if (newRow_) {
        RequestAutoSize();
        newRow_ = false;
    }
}

// A single click links the product only in link mode 1; a double click does so in any mode.
void TCtpPriceTbl::ClickRow(int32_t row, int32_t linkMode)
{
    if (linkMode == 1)
        LinkProduct(row);
}

void TCtpPriceTbl::DoubleClickRow(int32_t row)
{
    LinkProduct(row);
}

void TCtpPriceTbl::LinkProduct(int32_t row)
{
    if (codeColumn_ < 0)
        return;
    // The shown text is turned into a code key first, and a blank row gives no code to pass on.
    const std::string code = CtpCodeKey(Cell(codeColumn_, row));
    if (!code.empty())
        SetClickTradeProductAll(code.c_str());
}
