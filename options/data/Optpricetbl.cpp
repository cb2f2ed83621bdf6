/*
 * Fills a grid with an option series, calls left of the strike column and puts right of it, with
 * the underlying on a row of its own above the strikes. Load collects the strikes into all_,
 * copies the part to display into shown_, subscribes to their prices and paints. After that,
 * MarkPriceChanges notes which codes changed and PollPriceChanges paints them on a timer, while
 * PollPositions and PollAtTheMoney handle position changes and a late reference price. Painting
 * goes through columns_, which maps column roles to grid columns for the current mode, so
 * BuildColumns has to run before a paint whenever the mode changes. Cell queries and clicks use
 * the same map and shown_ to turn a grid position back into a product code.
 */
#include "options/data/Optpricetbl.h"

#include "core/Commonio.h"
#include "core/Langtext.h"
#include "core/Options.h"
#include "core/Textids.h"
#include "links/Accvalue.h"
#include "links/Clientacc.h"
#include "links/Optioncache.h"
#include "links/Pricedata.h"
#include "links/Pricereq.h"
#include "links/Pricetext.h"
#include "links/Pricetick.h"
#include "links/Valuetext.h"
#include "pricing/Vqoption.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

constexpr int32_t kOptPriceKind = 5; // the price link's subscriptions
// Changes arriving between two ticks are gathered as marks and painted together at the next tick.
constexpr double kOptRefreshSeconds = 0.5;

std::string OptCodeOf(const char* field)
{
    return qm::CodeText(field);
}

// Compares fixed-width code fields without regard to case. The length limit matters because a code
// that fills its field may have no terminating zero.
bool OptSameCode(const char* a, const char* b)
{
    return strncasecmp(a, b, kCodeSize) == 0;
}

// Returns a pointer into PriceList, or null for an empty code, a missing list or an unknown
// product. Callers test for null before reading fields.
const TProduct* OptProduct(const std::string& code)
{
    if (code.empty() || PriceList == nullptr)
        return nullptr;
    char key[kCodeSize];
    qm::CopyCode(key, code.c_str());
    return PriceList->FindRecord(key);
}

TOptionData* OptRecord(const std::string& code)
{
    if (code.empty() || OptionList == nullptr)
        return nullptr;
    char key[kCodeSize];
    qm::CopyCode(key, code.c_str());
    return OptionList->FindRecord(key);
}

const TAccPos* OptPosition(const std::string& code)
{
    if (code.empty() || ClientAcc.AccPosList == nullptr)
        return nullptr;
    char key[kCodeSize];
    qm::CopyCode(key, code.c_str());
    return ClientAcc.AccPosList->FindRecord(key);
}

// The net position, bought positive; 0 without an account or a record.
int64_t OptNetPosition(const std::string& code)
{
    const TAccPos* pos = OptPosition(code);
    if (pos == nullptr)
        return 0;
    char side = 'B';
    int64_t qty = 0;
    GetNetPosition(*pos, &side, &qty, nullptr);
    // GetNetPosition reports the side apart from the quantity, so side 'S' with 30 becomes -30
    // here.
    return side == 'S' ? -qty : qty;
}

// True when either the price record or the option record of the code was updated, since a painted
// row draws on both lists.
bool OptUpdated(const std::string& code)
{
    if (code.empty())
        return false;
    char key[kCodeSize];
    qm::CopyCode(key, code.c_str());
    return (PriceList != nullptr && PriceList->IsUpdatedByKey(key) > 0) ||
           (OptionList != nullptr && OptionList->IsUpdatedByKey(key) > 0);
}

bool OptPositionUpdated(const std::string& code)
{
    if (code.empty() || ClientAcc.AccPosList == nullptr)
        return false;
    char key[kCodeSize];
    qm::CopyCode(key, code.c_str());
    return ClientAcc.AccPosList->IsUpdatedByKey(key) > 0;
}

// Blank when not shown or 0; "-" for the no-value mark; else the value and,
// with a quantity, the value times the quantity in brackets.
std::string OptGreekText(double value, int64_t qty, int decimals, bool show)
{
    if (!show || value == 0)
        return "";
    if (value == kNoOptionValue)
        return "-";
    char text[96];
    // A quantity of 0 means the plain value: 0.5 at 4 decimals gives "0.5000". With a quantity of
    // -4 the same value gives "0.5000(-2.0000)".
    if (qty == 0)
        std::snprintf(text, sizeof text, "%.*f", decimals, value);
    else
        std::snprintf(text, sizeof text, "%.*f(%.*f)", decimals, value, decimals,
                      value * static_cast<double>(qty));
    return text;
}

std::string OptPriceText(int32_t price, const TProduct& product)
{
    return PriceStrEx(price, product.Decimals, GetProductTick(product));
}

std::string OptQtyText(int32_t qty, const TProduct& product)
{
    return ScaledValueStr(qty, GetTradeClassMultiplier(product));
}

// Gives the profit or loss of the code's position as an amount, or blank when there is no
// position, no product type or no computable result. A net quantity of 0 is also blank unless
// evenWhenFlat is set.
std::string OptPLText(const TProduct& product, const std::string& code, bool evenWhenFlat)
{
    const TAccPos* pos = OptPosition(code);
    if (pos == nullptr || product.ProductType == 0)
        return "";
    // The option that hides the average price of stocks blanks their P/L here as well.
    if (IsSecuritiesType(product.ProductType) && WindowOptions.HideStockAveragePrice)
        return "";
    char side = 'B';
    int64_t qty = 0, amount = 0;
    GetNetPosition(*pos, &side, &qty, &amount);
    if (qty == 0 && !evenWhenFlat)
        return "";
    int32_t price = 0;
    int64_t pl = 0;
    if (GetPosRecordPL(product, *pos, side, qty, amount, &price, &pl) != 0)
        return "";
    // The P/L comes back as an integer scaled by the position's price decimals. With pl 1250,
    // DecInPrice 2 and ContractSize 50 the amount is 12.50 * 50 = 625.
    return AmountStrComma(static_cast<double>(pl) / static_cast<double>(Pow10(pos->DecInPrice)) *
                          product.ContractSize);
}

std::string OptSignedQty(int64_t qty)
{
    return qty == 0 ? "" : std::to_string(qty);
}

// Sums of the summary: a no-value Greek poisons its sum for good.
void OptAddGreek(double& sum, double greek, int64_t qty)
{
    // Once the mark is in the sum, adding to it would turn it into an ordinary-looking number, so
    // the sum is left as it is. Otherwise a sum of 3.0 with a Greek of 0.5 and a quantity of -4
    // becomes 1.0.
    if (sum == kNoOptionValue)
        return;
    sum = greek == kNoOptionValue ? kNoOptionValue : sum + greek * static_cast<double>(qty);
}

} // namespace

// Prepares the timer and the headings but loads no strikes; that starts with SetSeries. The grid
// is held by reference and must outlive this object.
TOptPriceTbl::TOptPriceTbl(TOptPriceGridPort& grid, int initialMode) : grid_(grid), mode_(initialMode)
{
    refreshTimer_.Start(kOptRefreshSeconds);
    BuildColumns();
}

// Gives back the price subscriptions still held, which would otherwise stay open after the table
// is gone.
TOptPriceTbl::~TOptPriceTbl()
{
    ReleaseAll();
}

// Rebuilds the role-to-column map and the headings for mode_. Strike cells are not touched, so a
// caller that changes the mode must repaint afterwards, as SetColumnMode does.
void TOptPriceTbl::BuildColumns()
{
    // The fixed rows are cleared over the old column count, before the resize, so that captions of
    // the previous layout don't linger in columns that take on another role.
    for (int row = 0; row < kOptFixedRows && row < grid_.RowCount(); ++row)
        for (int col = 0; col < grid_.ColCount(); ++col)
            grid_.SetCell(col, row, "");
    const bool simple = mode_ == kOptModeSimple;
    // In simple mode the run from ocCallBidQty to ocPutAskQty moves to the left edge, so
    // ocCallBidQty gets column 0 and ocCallBid its distance from there. Other roles get -1, which
    // WriteCell ignores. In the remaining modes a role is its own column number, so the enum order
    // is the screen order.
    for (int role = 0; role < ocColumnCount; ++role)
        columns_[role] =
            simple ? (role >= ocCallBidQty && role <= ocPutAskQty ? role - ocCallBidQty : -1) : role;
    grid_.SetColCount(simple ? 9 : ocColumnCount);
    if (grid_.RowCount() < kOptFixedRows + 1)
        grid_.SetRowCount(kOptFixedRows + 1);

    const bool greeks = mode_ == kOptModeOptParm || mode_ == kOptModePosParm;
    const auto caption = [&](TOptColumn role, TextId id) {
        if (columns_[role] >= 0)
            grid_.SetCell(columns_[role], 1, GetLangText(id));
    };
    // The four group columns on either side serve two purposes: price figures or Greeks, depending
    // on the mode. The pairing here must match what PaintSide and PaintUnderlyingRow write into
    // the same roles.
    const struct {
        TOptColumn call, put;
        TextId priceText, greekText;
    } groups[] = {{ocCallGroup3, ocPutGroup3, txt::Volume, txt::Vega},
                  {ocCallGroup2, ocPutGroup2, txt::Low, txt::Theta},
                  {ocCallGroup1, ocPutGroup1, txt::High, txt::Gamma},
                  {ocCallGroup0, ocPutGroup0, txt::PrvClose, txt::Delta}};
    for (const auto& g : groups) {
        caption(g.call, greeks ? g.greekText : g.priceText);
        caption(g.put, greeks ? g.greekText : g.priceText);
    }
    for (TOptColumn role : {ocCallPL, ocPutPL})
        caption(role, txt::PL);
    for (TOptColumn role : {ocCallPos, ocPutPos})
        caption(role, txt::OptionPos);
    for (TOptColumn role : {ocCallOpenInt, ocPutOpenInt})
        caption(role, txt::OpenInt);
    for (TOptColumn role : {ocCallLast, ocPutLast})
        caption(role, txt::Last);
    for (TOptColumn role : {ocCallBidQty, ocPutBidQty})
        caption(role, txt::OptionBQty);
    for (TOptColumn role : {ocCallAskQty, ocPutAskQty})
        caption(role, txt::OptionAQty);
    for (TOptColumn role : {ocCallBid, ocPutBid})
        caption(role, greeks ? txt::OptionBidVol : txt::Bid);
    for (TOptColumn role : {ocCallAsk, ocPutAsk})
        caption(role, greeks ? txt::OptionAskVol : txt::Ask);
    caption(ocStrike, txt::Strike);
    grid_.SetCell(0, 0, GetLangText(txt::CallOption));
    grid_.SetCell(columns_[ocStrike], 0, GetLangText(txt::Center));
    grid_.SetCell(columns_[ocStrike] + 1, 0, GetLangText(txt::PutOption));
}

// Ignores a mode outside the range, which relies on kOptModePrice being the lowest value and
// kOptModeSimple the highest. Subscriptions are kept, as the strikes shown don't change.
void TOptPriceTbl::SetColumnMode(int mode)
{
    if (mode < kOptModePrice || mode > kOptModeSimple)
        return;
    mode_ = mode;
    BuildColumns();
    RefreshAll(true);
}

// Selects the series and loads it, centred on the price. A null instrument is stored as empty,
// which collects no strikes and leaves one blank row. A day of 0 stands for a series named by year
// and month alone.
void TOptPriceTbl::SetSeries(const char* instrument, int year, int month, int day)
{
    instrument_ = instrument != nullptr ? instrument : "";
    year_ = year;
    month_ = month;
    day_ = day;
    Load(true);
}

std::string TOptPriceTbl::MonthText() const
{
    if (year_ == 0 && month_ == 0)
        return "";
    char text[24];
    // The remainders bound the width of the numbers so the text fits its buffer. 2025, 3, 0 gives
    // "2025/03", and with day 21 it gives "2025/03/21".
    if (day_ != 0)
        std::snprintf(text, sizeof text, "%04d/%02d/%02d", year_ % 10000, month_ % 100, day_ % 100);
    else
        std::snprintf(text, sizeof text, "%04d/%02d", year_ % 10000, month_ % 100);
    return text;
}

// Rereads the strikes of the current series without moving the scroll position, unlike SetSeries.
void TOptPriceTbl::Reload()
{
    Load(false);
}

// Stores the rates without repainting; they are passed to the option calculations at the next
// paint.
void TOptPriceTbl::SetRates(double interestRate, double dividendYield)
{
    interestRate_ = interestRate;
    dividendYield_ = dividendYield;
}

// With reload false the strikes shown stay as they are until the next load applies the new
// setting.
void TOptPriceTbl::SetAtTheMoneyMode(bool on, bool reload)
{
    atTheMoneyMode_ = on;
    if (reload) {
        Reload();
        DebugPrint("ChangeAtTheMoneyMode, Reload");
    }
}

// Releases one subscription for each entry in subscribed_, so a code that was subscribed twice is
// also released twice. Working from this list, rather than from shown_, keeps it correct after the
// strikes have changed.
void TOptPriceTbl::ReleaseAll()
{
    for (const std::string& code : subscribed_)
        ReleasePrice(code.c_str(), kOptPriceKind);
    subscribed_.clear();
}

void TOptPriceTbl::Subscribe(const std::string& code)
{
    if (code.empty())
        return;
    SubscribePrice(code.c_str(), kOptPriceKind);
    subscribed_.push_back(code);
}

// Fills all_ from the web series instead of PriceList, in the order the series has them. The
// strike text becomes an integer with the instrument's decimals, or 0 decimals if the instrument
// is unknown, so that it compares with prices on the same scale.
void TOptPriceTbl::CollectWebStrikes()
{
    if (instrument_.empty())
        return;
    if (!webUnderlying_.empty() && (year_ != 0 || month_ != 0))
        underlying_ = webUnderlying_;
    char key[kCodeSize];
    qm::CopyCode(key, instrument_.c_str());
    const TInstrument* inst = InstList != nullptr ? InstList->FindRecord(key) : nullptr;
    const int32_t decimals = inst != nullptr ? inst->Decimals : 0;
    for (const TOptCodeListData& strike : web_->series) {
        // The row starts zeroed and the copies are cut to the field size, so a short code is
        // zero-padded and a long one can't overrun its field.
        TOptCode row{};
        std::memcpy(row.key, strike.key.data(), std::min(strike.key.size(), sizeof row.key));
        std::memcpy(row.call, strike.callCode.data(), std::min(strike.callCode.size(), sizeof row.call));
        std::memcpy(row.put, strike.putCode.data(), std::min(strike.putCode.size(), sizeof row.put));
        row.strike = PriceTextToInt(strike.strikeText, decimals);
        all_.push_back(row);
    }
}

// Builds one row per strike of the chosen series. Calls drive the search and puts are looked up
// for them, so a strike with a put but no call gets no row, while a call without a put gets a row
// with an empty put code.
void TOptPriceTbl::CollectStrikes()
{
    if (web_ != nullptr) {
        CollectWebStrikes();
        return;
    }
    if (PriceList == nullptr || instrument_.empty())
        return;
    for (int32_t i = 0; i < PriceList->Count(); ++i) {
        const TProduct& call = *PriceList->At(i);
        if (!IsOptionType(call.ProductType) || call.CallPut != 'C' ||
            !OptSameCode(call.InstrumentCode, qm::CodeText(instrument_.c_str()).c_str()))
            continue;
        // ExpiryMonth packs year, month and day as decimal digits: 20250300 splits into 2025, 3
        // and 0, which matches a series without a day.
        const int32_t contract = call.ExpiryMonth;
        if (contract / 10000 != year_ || contract / 100 % 100 != month_ || contract % 100 != day_)
            continue;
        // The first call found for a strike wins; later ones with the same strike are skipped.
        if (std::any_of(all_.begin(), all_.end(),
                        [&](const TOptCode& c) { return c.strike == call.StrikePrice; }))
            continue;
        TOptCode row{};
        char key[24];
        // The key is the strike padded with zeros to eight digits, so 12500 becomes "00012500".
        std::snprintf(key, sizeof key, "%08d", call.StrikePrice);
        std::memcpy(row.key, key, std::min<size_t>(strlen(key), sizeof row.key));
        std::memcpy(row.call, call.ProductCode, kCodeSize);
        row.strike = call.StrikePrice;
        // The put must agree on strike, both expiry fields, instrument and underlying; a match on
        // strike alone could pair it with a different series.
        for (int32_t j = 0; j < PriceList->Count(); ++j) {
            const TProduct& put = *PriceList->At(j);
            if (IsOptionType(put.ProductType) && put.CallPut == 'P' && put.StrikePrice == call.StrikePrice &&
                put.ExpiryDate == call.ExpiryDate && put.ExpiryMonth == call.ExpiryMonth &&
                OptSameCode(put.InstrumentCode, call.InstrumentCode) &&
                OptSameCode(put.UnderlyingCode, call.UnderlyingCode)) {
                std::memcpy(row.put, put.ProductCode, kCodeSize);
                break;
            }
        }
        // A call without an underlying code leaves the one already found in place.
        if (call.UnderlyingCode[0] != 0)
            underlying_ = OptCodeOf(call.UnderlyingCode);
        all_.push_back(row);
    }
    // By the strike's value: the text keys sort alike only while no strike is negative.
    std::sort(all_.begin(), all_.end(),
              [](const TOptCode& a, const TOptCode& b) { return a.strike < b.strike; });
}

// The underlying's RefPrice, or its default price when that is 0. A result of 0 means no price
// yet, which Load and AtTheMoneyIndex treat as a reason to wait.
int32_t TOptPriceTbl::ReferencePrice() const
{
    const TProduct* ul = OptProduct(underlying_);
    if (ul == nullptr)
        return 0;
    if (ul->RefPrice != 0)
        return ul->RefPrice;
    int32_t price = 0;
    return GetProductDefaultPrice(*ul, 0, &price, 0) == 0 ? price : 0;
}

// Index in all_ of the first strike above the reference price, or -1 while the underlying, the
// instrument or the price is missing. If no strike is higher, the result is all_.size(), one past
// the end, so it must not be used directly as a subscript. The search expects strikes in ascending
// order.
int TOptPriceTbl::AtTheMoneyIndex() const
{
    const TProduct* ul = OptProduct(underlying_);
    char key[kCodeSize];
    qm::CopyCode(key, instrument_.c_str());
    const TInstrument* inst = InstList != nullptr ? InstList->FindRecord(key) : nullptr;
    const int32_t reference = ReferencePrice();
    if (ul == nullptr || inst == nullptr || reference == 0)
        return -1;
    // Strikes carry the instrument's decimals, so the price is converted first. A reference of
    // 10150 with 2 decimals becomes 101500 at 3; among strikes 100000, 102500 and 105000 the index
    // is then 1.
    const int32_t price = RescalePrice(reference, ul->Decimals, inst->Decimals);
    const auto above =
        std::find_if(all_.begin(), all_.end(), [&](const TOptCode& c) { return c.strike > price; });
    return static_cast<int>(above - all_.begin());
}

// Replaces the whole content of the table. The old subscriptions go first, then the strikes are
// collected, cut to the part to show, subscribed and painted. The order matters: CollectStrikes
// sets underlying_, which the window and the subscriptions depend on.
void TOptPriceTbl::Load(bool centre)
{
    ReleaseAll();
    underlying_.clear();
    all_.clear();
    shown_.clear();
    CollectStrikes();

    size_t first = 0, last = all_.size();
    if (atTheMoneyMode_ && !all_.empty()) {
        int index = AtTheMoneyIndex();
        atTheMoneyPending_ = index < 0;
        // Without a reference price the middle of the list stands in, and atTheMoneyPending_ lets
        // PollAtTheMoney reload once the real index is known.
        if (index < 0)
            index = static_cast<int>(all_.size()) / 2;
        // The window is cut at both ends of the list. If kOptShownAround were 5, index 1 of 40
        // strikes would give first 0 and last 7, hence seven rows. An index equal to the size is
        // fine too, as last is capped.
        first = static_cast<size_t>(std::max(0, index - kOptShownAround));
        last = std::min(all_.size(), static_cast<size_t>(index + kOptShownAround + 1));
    }
    shown_.assign(all_.begin() + static_cast<std::ptrdiff_t>(first),
                  all_.begin() + static_cast<std::ptrdiff_t>(last));
    // The marks run parallel to shown_ and must be resized with it, since MarkPriceChanges and
    // PaintMarked use one index for both.
    callMarks_.assign(shown_.size(), 0);
    putMarks_.assign(shown_.size(), 0);

    Subscribe(underlying_);
    for (const TOptCode& row : shown_) {
        Subscribe(OptCodeOf(row.call));
        Subscribe(OptCodeOf(row.put));
    }
    if (mode_ == kOptModeOptParm || mode_ == kOptModePosParm)
        UpdateOptionUnderlyingPrices(true);
    // The flag stays set until the next load, so a later RefreshAll, such as the one after a mode
    // change, centres the grid again.
    centre_ = centre;
    RefreshAll(false);
    // While the underlying has no price, PaintMarked reloads on its timer until a reference price
    // appears.
    reloadPending_ = atTheMoneyMode_ && ReferencePrice() == 0;
}

// Sizes the grid and paints every part of it. One strike row remains even without strikes and is
// blanked, so the old content doesn't stay on screen. The flag recompute is handed on to the
// option calculations.
void TOptPriceTbl::RefreshAll(bool recompute)
{
    const int rows = kOptFixedRows + std::max<int>(1, static_cast<int>(shown_.size()));
    grid_.SetRowCount(rows);
    if (shown_.empty())
        for (int col = 0; col < grid_.ColCount(); ++col)
            WriteCell(col, kOptFixedRows, "");
    PaintUnderlyingRow();
    for (size_t i = 0; i < shown_.size(); ++i) {
        PaintSide(static_cast<int>(i), true, recompute);
        PaintSide(static_cast<int>(i), false, recompute);
    }
    PaintSummary();
    if (centre_)
        Centre();
}

// Scrolls so that the first strike above the underlying's default order price lies mid-screen, or
// the middle strike if there is no such price. Nothing moves when the instrument is unknown.
void TOptPriceTbl::Centre()
{
    if (shown_.empty())
        return;
    const TProduct* ul = OptProduct(underlying_);
    char key[kCodeSize];
    qm::CopyCode(key, instrument_.c_str());
    const TInstrument* inst = InstList != nullptr ? InstList->FindRecord(key) : nullptr;
    if (inst == nullptr)
        return;
    int index = static_cast<int>(shown_.size()) / 2;
    int32_t price = 0;
    if (ul != nullptr && GetDefaultOrderPrice(ul->ProductCode, 0, &price, 0) == 0 && price != 0) {
        const int32_t scaled = RescalePrice(price, ul->Decimals, inst->Decimals);
        const auto above =
            std::find_if(shown_.begin(), shown_.end(), [&](const TOptCode& c) { return c.strike > scaled; });
        index = static_cast<int>(above - shown_.begin());
    }
    const int visible = grid_.VisibleRows();
    // With 40 strikes, index 20 and 10 visible rows, top is 15 rows below the first strike row.
    // The next line stops the last page at the final strike. A top above the first strike row, as
    // with 8 strikes and 10 visible rows, leaves the scroll position alone.
    int top = kOptFixedRows + index - visible / 2;
    top = std::min(top, kOptFixedRows + static_cast<int>(shown_.size()) - visible);
    if (top >= kOptFixedRows && top < kOptFixedRows + static_cast<int>(shown_.size()))
        grid_.SetTopRow(top);
}

// The common exit for painted text. A role absent from the mode arrives as column -1 and is
// dropped, so painters needn't check for it. A cell being edited keeps the user's input, and
// unchanged text is not written again.
void TOptPriceTbl::WriteCell(int col, int row, const std::string& text)
{
    if (col < 0 || row < 0 || col >= grid_.ColCount() || row >= grid_.RowCount())
        return;
    if (grid_.IsEditing(col, row) || grid_.Cell(col, row) == text)
        return;
    grid_.SetCell(col, row, text);
}

// Relies on the enum order of the roles: the call side runs from ocCallPL up to and including
// ocStrike, the put side from ocPutBidQty to ocPutPL. The strike thus belongs to the call side, as
// in PaintSide.
void TOptPriceTbl::BlankSide(int row, bool call)
{
    const int firstRole = call ? ocCallPL : ocPutBidQty;
    const int lastRole = call ? ocStrike : ocPutPL;
    for (int role = firstRole; role <= lastRole; ++role)
        WriteCell(columns_[role], row, "");
}

// Paints the call or put half of one strike row; index counts within shown_, not grid rows. A half
// without a code or without an option record is blanked. The strike cell is written with the call
// half alone, so painting a put never touches it.
void TOptPriceTbl::PaintSide(int index, bool call, bool recompute)
{
    const int row = kOptFixedRows + index;
    const TOptCode& strike = shown_[static_cast<size_t>(index)];
    const std::string code = OptCodeOf(call ? strike.call : strike.put);
    const auto col = [&](TOptColumn callRole, TOptColumn putRole) {
        return columns_[call ? callRole : putRole];
    };
    if (code.empty()) {
        BlankSide(row, call);
        if (call)
            WriteCell(columns_[ocStrike], row, "");
        return;
    }
    const TProduct* found = OptProduct(code);
    const bool refused = found == nullptr || found->SubscribeResult < 0;
    // A missing or refused product is replaced by a zeroed one, so the code below can format its
    // fields without further null checks.
    const TProduct product = refused ? TProduct{} : *found;
    const bool errorText = refused && ProductDataComplete != 0;
    TOptionData* option = OptRecord(code);
    if (option == nullptr) {
        WriteLog(call ? "OptionList No Product [C]:%s" : "OptionList No Product [P]:%s", code.c_str());
        BlankSide(row, call);
        return;
    }
    const int64_t net = OptNetPosition(code);
    if (mode_ != kOptModeSimple) {
        WriteCell(col(ocCallPL, ocPutPL), row, refused ? "" : OptPLText(product, code, false));
        WriteCell(col(ocCallPos, ocPutPos), row, OptSignedQty(net));
        WriteCell(col(ocCallOpenInt, ocPutOpenInt), row,
                  ValueShortStr(static_cast<uint32_t>(std::max(0, product.OpenInterest))));
        WriteCell(col(ocCallLast, ocPutLast), row, OptPriceText(product.TradePrice[0], product));
    }
    const bool greeks = mode_ == kOptModeOptParm || mode_ == kOptModePosParm;
    if (greeks) {
        // With neither a bid nor an ask the Greeks are left blank.
        const bool show = product.BidPrice[0] != 0 || product.AskPrice[0] != 0;
        // A quantity of 0 makes OptGreekText give the plain value; in kOptModePosParm the net
        // position adds the total in brackets.
        const int64_t qty = mode_ == kOptModePosParm ? net : 0;
        const TOptionGreeks g = GetOptionGreeks(*option, recompute, interestRate_, dividendYield_);
        WriteCell(col(ocCallGroup3, ocPutGroup3), row, OptGreekText(g.vega, qty, 4, show));
        WriteCell(col(ocCallGroup2, ocPutGroup2), row, OptGreekText(g.theta, qty, 4, show));
        WriteCell(col(ocCallGroup1, ocPutGroup1), row, OptGreekText(g.gamma, qty, 4, show));
        WriteCell(col(ocCallGroup0, ocPutGroup0), row, OptGreekText(g.delta, qty, 4, show));
    } else if (mode_ == kOptModePrice) {
        WriteCell(col(ocCallGroup3, ocPutGroup3), row,
                  ScaledInt64Str(product.Volume, GetTradeClassMultiplier(product)));
        WriteCell(col(ocCallGroup2, ocPutGroup2), row, OptPriceText(product.LowPrice, product));
        WriteCell(col(ocCallGroup1, ocPutGroup1), row, OptPriceText(product.HighPrice, product));
        WriteCell(col(ocCallGroup0, ocPutGroup0), row, OptPriceText(product.PrevClose, product));
    }
    const int32_t bid = GetBestBid(product), ask = GetBestAsk(product);
    std::string bidText = OptPriceText(bid, product), askText = OptPriceText(ask, product);
    if (greeks) {
        const double bidVol = GetOptionBidVolatility(*option, recompute, interestRate_, dividendYield_);
        const double askVol = GetOptionAskVolatility(*option, recompute, interestRate_, dividendYield_);
        // The volatility is appended when it has a value and there is a price on that side for it
        // to describe.
        if (bidVol != kNoOptionValue && bid != 0)
            bidText += " (" + FormatPercent(bidVol).substr(0, 50) + "%)";
        if (askVol != kNoOptionValue && ask != 0)
            askText += " (" + FormatPercent(askVol).substr(0, 50) + "%)";
    }
    WriteCell(col(ocCallBid, ocPutBid), row, bidText);
    WriteCell(col(ocCallAsk, ocPutAsk), row, askText);
    WriteCell(col(ocCallBidQty, ocPutBidQty), row, OptQtyText(product.BidQty[0], product));
    WriteCell(col(ocCallAskQty, ocPutAskQty), row, OptQtyText(product.AskQty[0], product));
    if (call) {
        std::string strikeText = PriceStrEx(strike.strike, found != nullptr ? found->Decimals : 0,
                                            found != nullptr ? GetProductTick(*found) : 1);
        // A refusal replaces the strike text once the product data is complete; before that, a
        // missing product may simply not have arrived.
        if (errorText) {
            const std::string refusal = PriceRefusalText();
            strikeText = refusal.empty() ? "???" : refusal;
        }
        WriteCell(columns_[ocStrike], row, strikeText);
    }
}

// Puts the underlying's figures under the call columns. The put half of the same row belongs to
// PaintSummary.
void TOptPriceTbl::PaintUnderlyingRow()
{
    const int row = kOptUnderlyingRow;
    WriteCell(columns_[ocStrike], row, underlying_);
    const TProduct* found = OptProduct(underlying_);
    const TProduct product = found != nullptr ? *found : TProduct{};
    const int64_t net = OptNetPosition(underlying_);
    if (mode_ != kOptModeSimple) {
        WriteCell(columns_[ocCallPL], row,
                  found != nullptr ? OptPLText(product, underlying_, !IsDerivativeType(product.ProductType))
                                   : "");
        WriteCell(columns_[ocCallPos], row, OptSignedQty(net));
        WriteCell(columns_[ocCallOpenInt], row,
                  ValueShortStr(static_cast<uint32_t>(std::max(0, product.OpenInterest))));
        WriteCell(columns_[ocCallLast], row, OptPriceText(product.TradePrice[0], product));
    }
    WriteCell(columns_[ocCallBid], row, OptPriceText(GetBestBid(product), product));
    WriteCell(columns_[ocCallAsk], row, OptPriceText(GetBestAsk(product), product));
    WriteCell(columns_[ocCallBidQty], row, OptQtyText(product.BidQty[0], product));
    WriteCell(columns_[ocCallAskQty], row, OptQtyText(product.AskQty[0], product));
    if (mode_ == kOptModeOptParm || mode_ == kOptModePosParm) {
        // One unit of the underlying has a delta of 1 by definition and no other Greeks here. A
        // net position of 300 shows as "1.00(300.00)" in kOptModePosParm.
        WriteCell(columns_[ocCallGroup0], row,
                  OptGreekText(1.0, mode_ == kOptModePosParm ? net : 0, 2, true));
        for (TOptColumn role : {ocCallGroup1, ocCallGroup2, ocCallGroup3})
            WriteCell(columns_[role], row, "");
    } else if (mode_ == kOptModePrice) {
        WriteCell(columns_[ocCallGroup0], row, OptPriceText(product.PrevClose, product));
        WriteCell(columns_[ocCallGroup1], row, OptPriceText(product.HighPrice, product));
        WriteCell(columns_[ocCallGroup2], row, OptPriceText(product.LowPrice, product));
        WriteCell(columns_[ocCallGroup3], row,
                  ScaledInt64Str(product.Volume, GetTradeClassMultiplier(product)));
    }
}

// Writes the position's summed Greeks into the put half of the underlying row. Simple mode has no
// room for them, and price mode blanks the cells so sums from a Greek mode don't remain. The sums
// cover the strikes in shown_, not those cut off by the at-the-money window.
void TOptPriceTbl::PaintSummary()
{
    const int row = kOptUnderlyingRow;
    const TOptColumn sums[] = {ocPutGroup0, ocPutGroup1, ocPutGroup2, ocPutGroup3};
    if (mode_ == kOptModeSimple)
        return;
    if (mode_ == kOptModePrice) {
        WriteCell(columns_[ocPutBidQty], row, "");
        for (TOptColumn role : sums)
            WriteCell(columns_[role], row, "");
        return;
    }
    const bool account = ClientAcc.AccPosList != nullptr;
    const int64_t ulNet = account ? OptNetPosition(underlying_) : 0;
    // The underlying counts with delta 1 per unit, so its net position is the starting value. Long
    // 100 units and short 4 options with delta 0.5 give 100 - 2 = 98. This start applies to a
    // selection of rows too.
    double delta = static_cast<double>(ulNet), gamma = 0, theta = 0, vega = 0, callDelta = 0, putDelta = 0;
    // A selection of several strike rows sums those rows alone.
    std::vector<size_t> range;
    const std::vector<int> selectedRows = grid_.SelectedStrikeRows();
    for (int row : selectedRows)
        if (row >= kOptFixedRows && row < kOptFixedRows + static_cast<int>(shown_.size()))
            range.push_back(static_cast<size_t>(row - kOptFixedRows));
    // A single selected row counts as no selection, and the sums then cover all shown strikes.
    const bool selected = selectedRows.size() > 1;
    if (!selected) {
        range.clear();
        for (size_t i = 0; i < shown_.size(); ++i)
            range.push_back(i);
    }
    for (bool call : {true, false}) {
        double& sideDelta = call ? callDelta : putDelta;
        for (size_t index : range) {
            const TOptCode& strike = shown_[index];
            const std::string code = OptCodeOf(call ? strike.call : strike.put);
            const int64_t net = account ? OptNetPosition(code) : 0;
            TOptionData* option = OptRecord(code);
            // Options without a position are skipped before their Greeks are added, so a no-value
            // Greek on one of them can't spoil the sums.
            if (net == 0 || option == nullptr)
                continue;
            const TOptionGreeks g = GetOptionGreeks(*option, false, interestRate_, dividendYield_);
            OptAddGreek(delta, g.delta, net);
            OptAddGreek(sideDelta, g.delta, net);
            OptAddGreek(gamma, g.gamma, net);
            OptAddGreek(theta, g.theta, net);
            OptAddGreek(vega, g.vega, net);
        }
    }
    const TProduct* ul = OptProduct(underlying_);
    const std::string text = std::string(selected ? "(Select Delta)" : "(Delta)") +
                             " UL: " + ScaledQtyStr(ulNet, ul != nullptr ? GetTradeClassMultiplier(*ul) : 0) +
                             "  Call: " + FormatDouble(callDelta, 2) + "  Put: " + FormatDouble(putDelta, 2) +
                             "  " + GetLangText(txt::OptionSum);
    WriteCell(columns_[ocPutBidQty], row, text);
    WriteCell(columns_[ocPutGroup0], row, FormatDouble(delta, 2));
    WriteCell(columns_[ocPutGroup1], row, FormatDouble(gamma, 4));
    WriteCell(columns_[ocPutGroup2], row, FormatDouble(theta, 2));
    WriteCell(columns_[ocPutGroup3], row, FormatDouble(vega, 2));
}

// Records which sides changed but paints nothing. The marks add up over several calls until
// PaintMarked clears them, so updates between two timer ticks are not lost.
void TOptPriceTbl::MarkPriceChanges()
{
    const bool changed = (PriceList != nullptr && PriceList->IsChanged() > 0) ||
                         (OptionList != nullptr && OptionList->IsChanged() > 0);
    if (!changed)
        return;
    if (OptUpdated(underlying_))
        underlyingChanged_ = true;
    // Strikes from kOptMarkedRows on are not tracked; PaintMarked repaints them at every tick
    // instead.
    const size_t marked = std::min<size_t>(shown_.size(), kOptMarkedRows);
    for (size_t i = 0; i < marked; ++i) {
        if (OptUpdated(OptCodeOf(shown_[i].call)))
            callMarks_[i] = 1;
        if (OptUpdated(OptCodeOf(shown_[i].put)))
            putMarks_[i] = 1;
    }
}

void TOptPriceTbl::PollPriceChanges()
{
    if (refreshTimer_.CheckDue())
        PaintMarked();
}

// Paints what was marked, recomputing the option values, then clears the marks.
void TOptPriceTbl::PaintMarked()
{
    bool painted = false;
    if (underlyingChanged_) {
        PaintUnderlyingRow();
        painted = true;
    }
    for (size_t i = 0; i < shown_.size(); ++i) {
        const bool full = i >= kOptMarkedRows;
        if (full || callMarks_[i] != 0) {
            PaintSide(static_cast<int>(i), true, true);
            painted = true;
        }
        if (full || putMarks_[i] != 0) {
            PaintSide(static_cast<int>(i), false, true);
            painted = true;
        }
    }
    underlyingChanged_ = false;
    std::fill(callMarks_.begin(), callMarks_.end(), 0);
    std::fill(putMarks_.begin(), putMarks_.end(), 0);
    // Reload replaces shown_ and both mark lists, so it has to wait until the loop over them has
    // ended.
    if (reloadPending_)
        Reload();
    // The summary depends on the Greeks of many rows, so it is painted once after them rather than
    // per row.
    if (painted)
        PaintSummary();
}

// Reloads once the price, underlying and instrument allow a real index, replacing the provisional
// window around the middle strike. The flag is cleared first, and Load sets it again if the index
// is still missing.
void TOptPriceTbl::PollAtTheMoney()
{
    if (atTheMoneyMode_ && atTheMoneyPending_ && AtTheMoneyIndex() >= 0) {
        atTheMoneyPending_ = false;
        Reload();
    }
}

// Repaints the sides whose position changed, without asking for a recalculation: a new quantity
// alters the totals, not the option values per unit.
void TOptPriceTbl::PollPositions()
{
    if (ClientAcc.AccPosList == nullptr || ClientAcc.AccPosList->IsChanged() <= 0 || shown_.empty())
        return;
    bool painted = false;
    if (OptPositionUpdated(underlying_)) {
        PaintUnderlyingRow();
        painted = true;
    }
    for (size_t i = 0; i < shown_.size(); ++i) {
        for (bool call : {true, false}) {
            if (OptPositionUpdated(OptCodeOf(call ? shown_[i].call : shown_[i].put))) {
                PaintSide(static_cast<int>(i), call, false);
                painted = true;
            }
        }
    }
    if (painted)
        PaintSummary();
}

// Returns the text and cell colours for a grid position. The order of the tests decides overlaps:
// the strike column comes before the underlying row, so their common cell has the strike colours.
TOptCellColours TOptPriceTbl::CellColours(int col, int row) const
{
    constexpr uint32_t black = 0, white = OptRgb(255, 255, 255), red = OptRgb(255, 0, 0),
                       green = OptRgb(0, 128, 0), blue = OptRgb(0, 0, 255), yellow = OptRgb(255, 255, 0);
    const uint32_t strikeText = blackStyle_ ? OptRgb(0, 153, 227) : black;
    const uint32_t strikeCell = blackStyle_ ? black : OptRgb(192, 220, 192);
    const uint32_t headerCell = blackStyle_ ? OptRgb(34, 51, 34) : white;
    const int strike = columns_[ocStrike];
    const auto isRole = [&](std::initializer_list<TOptColumn> roles) {
        return std::any_of(roles.begin(), roles.end(), [&](TOptColumn r) { return columns_[r] == col; });
    };
    const bool bid = isRole({ocCallBid, ocCallBidQty, ocPutBid, ocPutBidQty});
    const bool ask = isRole({ocCallAsk, ocCallAskQty, ocPutAsk, ocPutAskQty});
    if (row < kOptUnderlyingRow)
        return {kOptColourNone, kOptColourNone};
    if (col == strike)
        return {strikeText, strikeCell};
    if (row == kOptUnderlyingRow) {
        // This half holds the summary, so its bid and ask columns don't get the usual bid and ask
        // colours.
        if (col > strike)
            return {blackStyle_ ? white : black, blackStyle_ ? OptRgb(34, 51, 34) : OptRgb(166, 202, 240)};
        if (bid)
            return {green, headerCell};
        if (ask)
            return {red, headerCell};
        return {blackStyle_ ? white : black, headerCell};
    }
    if (bid)
        return {blackStyle_ ? green : blue, kOptColourNone};
    if (ask)
        return {red, kOptColourNone};
    return {blackStyle_ ? yellow : black, kOptColourNone};
}

// Finds the code behind a cell: the call left of the strike column, the put right of it, and the
// underlying for the strike column and the heading rows. Returns -1 with an empty code when there
// is none, as on the summary half of the underlying row.
int TOptPriceTbl::GetCellProduct(int col, int row, std::string& code) const
{
    code.clear();
    const int strikeCol = columns_[ocStrike];
    // The index is used for rows below the underlying row, which relies on that row being the last
    // of the fixed ones; otherwise it would be negative.
    const int index = row - kOptFixedRows;
    if (row >= kOptFixedRows && index >= static_cast<int>(shown_.size()))
        return -1;
    if (col >= 0 && col < strikeCol && row >= kOptUnderlyingRow)
        code = row == kOptUnderlyingRow ? underlying_ : OptCodeOf(shown_[static_cast<size_t>(index)].call);
    else if (col > strikeCol && row >= kOptUnderlyingRow)
        code = row == kOptUnderlyingRow ? "" : OptCodeOf(shown_[static_cast<size_t>(index)].put);
    else
        code = underlying_;
    return code.empty() ? -1 : 0;
}

// Adds a description to the code of a cell. An unknown product still returns 0, with the code set
// and the detail empty, so callers can't take 0 as proof of a description.
int TOptPriceTbl::GetCellInfo(int col, int row, std::string& code, std::string& detail) const
{
    detail.clear();
    if (GetCellProduct(col, row, code) != 0)
        return -1;
    const TProduct* product = OptProduct(code);
    if (product == nullptr)
        return 0;
    detail = qm::CodeText(product->ProductName, sizeof product->ProductName);
    TOptionData* option = OptRecord(code);
    const int64_t net = OptNetPosition(code);
    const bool quoted = product->BidPrice[0] != 0 || product->AskPrice[0] != 0;
    // The position totals are added in kOptModeOptParm, where the cells show plain values; in
    // kOptModePosParm the cells already have them in brackets.
    if (mode_ == kOptModeOptParm && option != nullptr && quoted && net != 0) {
        const auto effective = [&](const char* name, double greek, int decimals) {
            char text[64];
            if (greek == kNoOptionValue)
                std::snprintf(text, sizeof text, " %s=n/a", name);
            else
                std::snprintf(text, sizeof text, " %s=%.*f", name, decimals,
                              greek * static_cast<double>(net));
            return std::string(text);
        };
        detail += " Effective" + effective("Delta", option->Delta, 2) + effective("Gamma", option->Gamma, 4) +
                  effective("Theta", option->Theta, 2) + effective("Vega", option->Vega, 2);
    }
    if (product->ExpiryDate > 0) {
        char expiry[64];
        // ExpiryDate is split by its decimal digits: 20250321 becomes 2025/03/21.
        std::snprintf(expiry, sizeof expiry, " (%s: %04d/%02d/%02d)", GetLangText(txt::Expiry),
                      product->ExpiryDate / 10000, product->ExpiryDate / 100 % 100,
                      product->ExpiryDate % 100);
        detail += expiry;
    }
    return 0;
}

// Handles a click in two ways. Outside enterOrderMode_ it passes the product, price and quantity
// to the order entry and linked windows, even when the column gives no side. In enterOrderMode_ it
// opens a market order entry, but just for bid and ask columns with a price.
void TOptPriceTbl::CellAction(int col, int row)
{
    std::string code;
    if (GetCellProduct(col, row, code) != 0)
        return;
    const TProduct* product = OptProduct(code);
    if (product == nullptr)
        return;
    const bool bidQty = col == columns_[ocCallBidQty] || col == columns_[ocPutBidQty];
    const bool askQty = col == columns_[ocCallAskQty] || col == columns_[ocPutAskQty];
    const bool bid = bidQty || col == columns_[ocCallBid] || col == columns_[ocPutBid];
    const bool ask = askQty || col == columns_[ocCallAsk] || col == columns_[ocPutAsk];
    const char side = bid ? 'B' : ask ? 'S' : 0;
    const int32_t price = bid ? GetBestBid(*product) : ask ? GetBestAsk(*product) : 0;
    // Only the quantity columns supply a quantity; a click on a price leaves 0, which the order
    // path replaces with a default below.
    int64_t qty = bidQty ? product->BidQty[0] : askQty ? product->AskQty[0] : 0;
    if (!enterOrderMode_) {
        if (fillOrderEntries)
            fillOrderEntries(code.c_str(), price, static_cast<int32_t>(qty), side);
        if (showInLinkedWindows)
            showInLinkedWindows(code.c_str());
        return;
    }
    if (side == 0 || price == 0)
        return;
    const int64_t lot = GetLotSize(code.c_str());
    // The default and the limit are counted in lots, the quantity in units. With lot 100 and
    // MaxSnapQty 2 the default is 200; a MaxQty of 10 cuts a displayed 5000 to 1000, and a MaxQty
    // of 0 means no limit.
    if (qty == 0)
        qty = int64_t{OrderRequest.MaxSnapQty} * lot;
    if (OrderRequest.MaxQty != 0)
        qty = std::min<int64_t>(qty, int64_t{OrderRequest.MaxQty} * lot);
    // The order takes the other side of the quote that was clicked: a click on the bid opens a
    // sell, a click on the ask a buy.
    if (showMarketOrderEntry)
        showMarketOrderEntry(IsOptionType(product->ProductType) ? 1 : 2, code.c_str(), OppositeSide(side),
                             price, static_cast<int32_t>(qty));
}
