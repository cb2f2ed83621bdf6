/*
 * Keeps a price ladder for one product as a flat grid of text cells, header rows first, then one
 * price per row, and turns clicks on it into order requests. Poll watches the price and order
 * lists and redraws through Refresh and RefreshHeader. Drawing leaves a mark on each notable row,
 * and RowPrice and CellStyle read that mark later, so clicks and colours depend on the last
 * drawing. A topPrice_ of 0 asks the next Refresh to centre again. When the product's prices come
 * from the CTP source, the main entry points pass to their Ctp counterparts instead.
 */
#include "accounts/Mousetradetbl.h"

#include "core/Commondata.h"
#include "core/Commonio.h"
#include "core/Langtext.h"
#include "core/Options.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "ctp/Ctpsubscribe.h"
#include "links/Clientacc.h"
#include "links/Loginstate.h"
#include "links/Multireq.h"
#include "links/Pricereq.h"
#include "links/Pricetext.h"
#include "links/Pricetick.h"
#include "links/Replymsg.h"
#include "links/Tccdata.h"
#include "links/Updateacc.h"
#include "links/Valuetext.h"
#include "orders/Orderchecks.h"
#include "orders/Orderconfirm.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

constexpr const char* kLadderRef = "@CLICK2TRD";
constexpr double kLadderAutoCentreSeconds = 1.0;
// JumpTo restarts the auto-centre timer with this longer time, so the view stays at the chosen
// price for a while before Poll may centre it again.
constexpr double kLadderJumpHoldSeconds = 3.0;

// Ignores case. The length bound ends the comparison for a code that fills all kCodeSize
// characters, where no terminating zero need follow.
bool LadderSameCode(const char* a, const char* b)
{
    return strncasecmp(a, b, kCodeSize) == 0;
}

// Each caller passes its own pair of columns (add, delete or own orders). The result 0 means the
// column belongs to neither side, and callers then do nothing.
char LadderSideOfColumn(int32_t col, int32_t buyCol, int32_t sellCol)
{
    return col == buyCol ? 'B' : col == sellCol ? 'S' : 0;
}

// Working plain and other order quantities by side.
struct TLadderSums {
    int64_t buy = 0, otherBuy = 0, sell = 0, otherSell = 0;

    // An order whose side is neither 'B' nor 'S' is left out of all four sums. The sums are 64-bit
    // because many 32-bit quantities may add up beyond that range.
    void Add(const TAccOrder& order)
    {
        const bool working = IsWorkingPlainOrder(order);
        if (order.BuySell == 'B')
            (working ? buy : otherBuy) += order.Qty;
        else if (order.BuySell == 'S')
            (working ? sell : otherSell) += order.Qty;
    }
};

// "n(m)": the working sum, then the other sum in parentheses; each left out at 0.
std::string LadderOrderText(int64_t working, int64_t other, double multiplier)
{
    std::string text;
    if (working != 0)
        text = FormatTurnover64(working, multiplier);
    if (other != 0) {
        char part[128];
        // The number is cut at 100 characters so that the closing parenthesis still fits in the
        // buffer.
        std::snprintf(part, sizeof part, "(%.100s)", FormatTurnover64(other, multiplier).c_str());
        text += part;
    }
    return text;
}

// Working 3 and other 3 give "Buy 3(3)"; with no working orders the title keeps a trailing space,
// as in "Buy (3)". The working sum is already written here, so 0 is passed on to add just the part
// in parentheses.
std::string LadderHeaderText(TextId titleId, int64_t working, int64_t other, double multiplier)
{
    char text[256];
    if (working != 0)
        std::snprintf(text, sizeof text, "%.50s %.50s", GetLangText(titleId),
                      FormatTurnover64(working, multiplier).c_str());
    else
        std::snprintf(text, sizeof text, "%s ", GetLangText(titleId));
    return text + LadderOrderText(0, other, multiplier);
}

// Takes the deeper side of the book. A product that reports 1 level is still searched for 5, one
// that reports none gets 0, and the clamp needs kDepthLevels to be at least 5.
int32_t LadderLevelCount(const TProduct& product)
{
    int32_t levels = std::max<int32_t>(product.BidLevels, product.AskLevels);
    if (levels <= 0)
        return 0;
    return std::clamp<int32_t>(levels, 5, kDepthLevels);
}

} // namespace

// This test does two jobs: it splits the sums shown on the ladder, and it picks the orders that
// deletes and moves may touch. In the ladder's own mode an order shown in parentheses is therefore
// left alone by both.
bool IsWorkingPlainOrder(const TAccOrder& order)
{
    return (order.Status == 1 || order.Status == 8) && order.CondType == 0 && order.OrderType == 0;
}

// The division comes first and drops the remainder, so the height grows by 3 for every two font
// sizes: 8 and 9 give 21, 10 gives 24, 12 gives 27.
int32_t LadderRowHeight(int32_t fontSize)
{
    return (fontSize - 8) / 2 * 3 + 21;
}

TMouseTradeTbl::TMouseTradeTbl()
{
    autoCentreTimer_.Init();
    // The grid must have its size before UpdateLanguage runs, since that writes through At, which
    // checks no bounds.
    cells_.assign(static_cast<size_t>(RowCount()) * kLadderColumnCount, std::string());
    UpdateLanguage();
}

TMouseTradeTbl::~TMouseTradeTbl()
{
    Release();
}

void TMouseTradeTbl::Subscribe()
{
    if (code_[0] == '\0')
        return;
    if (CtpMode())
        SubscribeArbLegPrice(code_, kPriceSourceCtp);
    else
        SubscribePrice(code_, kPriceKindFull);
    subscribed_ = true;
}

// Works with code_ and the mode as they stand, so it has to run before either changes; otherwise
// the release would name a different subscription from the one taken. The flag makes a second call
// harmless.
void TMouseTradeTbl::Release()
{
    if (!subscribed_)
        return;
    if (CtpMode())
        ReleaseArbLegPrice(code_, kPriceSourceCtp);
    else
        ReleasePrice(code_, kPriceKindFull);
    subscribed_ = false;
}

// Covers a product whose source turns out to be CTP after it was chosen. The switch goes one way,
// and the old subscription is dropped while priceSource_ still names the old source.
bool TMouseTradeTbl::RecheckCtpMode()
{
    if (CtpMode() || code_[0] == '\0' || CtpPriceSourceOf(code_) != kPriceSourceCtp)
        return false;
    Release();
    priceSource_ = kPriceSourceCtp;
    Subscribe();
    Centre();
    return true;
}

// Cells lie row after row. Neither index is checked, and the reference is lost once
// SetDataRowCount rebuilds the grid.
std::string& TMouseTradeTbl::At(int32_t col, int32_t row)
{
    return cells_[static_cast<size_t>(row) * kLadderColumnCount + col];
}

// Unlike At, this accepts any position and gives an empty text outside the grid, so callers may
// pass a row straight from the mouse.
const std::string& TMouseTradeTbl::Cell(int32_t col, int32_t row) const
{
    static const std::string empty;
    if (col < 0 || col >= kLadderColumnCount || row < 0 || row >= RowCount())
        return empty;
    return cells_[static_cast<size_t>(row) * kLadderColumnCount + col];
}

void TMouseTradeTbl::SetDataRowCount(int32_t rows)
{
    dataRows_ = std::max<int32_t>(rows, 1);
    // The assign below blanks every cell, and Refresh in the ladder's own mode redraws data rows
    // alone, so the header rows are saved and copied back. topPrice_ is kept, so the view grows or
    // shrinks at its lower end.
    std::vector<std::string> header(cells_.begin(), cells_.begin() + kLadderFixedRows * kLadderColumnCount);
    cells_.assign(static_cast<size_t>(RowCount()) * kLadderColumnCount, std::string());
    std::copy(header.begin(), header.end(), cells_.begin());
    Refresh();
}

void TMouseTradeTbl::UpdateLanguage()
{
    static constexpr TextId titles[kLadderColumnCount] = {
        txt::ClickTradeDel,  txt::Buy,           txt::ClickTradeMarket, txt::ClickTradeAdd,
        txt::OrderListPrice, txt::ClickTradeAdd, txt::ClickTradeMarket, txt::Sell,
        txt::ClickTradeDel,  txt::NoText};
    // Titles go to row 1 and must stay in column order; row 0 holds the order sums, which
    // RefreshHeader writes in the new language.
    for (int32_t col = 0; col < kLadderColumnCount; ++col)
        At(col, 1) = GetLangText(titles[col]);
    RefreshHeader();
}

// Gives a copy, or an all-zero product when no code is set or none is found. Callers need no null
// check then: prices of 0 lead to an empty ladder.
TProduct TMouseTradeTbl::Record() const
{
    const TProduct* product = code_[0] != '\0' ? FindProduct(code_) : nullptr;
    if (product != nullptr)
        return *product;
    TProduct none{};
    return none;
}

// The order is fixed: release under the old code, store the new one, find its price source, and
// then subscribe, because Subscribe picks its call by that source.
void TMouseTradeTbl::SetProduct(const char* code)
{
    Release();
    // The copy below adds no terminating zero, so without this a short code would keep the tail of
    // a longer one before it.
    std::memset(code_, 0, sizeof code_);
    std::memcpy(code_, code, strnlen(code, kCodeSize));
    priceSource_ = code_[0] != '\0' ? CtpPriceSourceOf(code_) : kPriceSourceOwn;
    Subscribe();
    Centre();
}

void TMouseTradeTbl::SetAutoCentre(bool on)
{
    autoCentre_ = on;
    if (on)
        autoCentreTimer_.Start(kLadderAutoCentreSeconds);
}

// Asks for the tick again at each step, because the tick may change with the price level.
int32_t TMouseTradeTbl::MoveUp(int32_t price, int32_t ticks) const
{
    for (int32_t i = 0; i < ticks; ++i)
        price += GetTickForProductPrice(code_, price, kStepUp);
    return price;
}

void TMouseTradeTbl::PlaceCentre()
{
    const TProduct product = Record();
    const int32_t bid = GetBestBid(product), ask = GetBestAsk(product);
    int32_t centre = 0;
    if (bid != 0 && ask != 0) {
        // Halving before adding keeps the sum within 32 bits at the cost of a unit: 105 and 115
        // give 52 + 57 = 109, and a tick of 5 brings that down to 105. With 31 rows the top is
        // then 105 + 15 x 5 = 180.
        const int32_t mid = bid / 2 + ask / 2;
        const int32_t tick = GetTickForProductPrice(code_, mid, kStepDown);
        centre = tick != 0 ? mid - mid % tick : mid;
    } else {
        // With one side quoted that side is the centre, and with none the last trade. If that is 0
        // too, topPrice_ stays 0, the rows stay blank and the next Refresh tries again.
        centre = bid != 0 ? bid : ask != 0 ? ask : product.TradePrice[0];
    }
    topPrice_ = centre != 0 ? MoveUp(centre, dataRows_ / 2) : 0;
}

void TMouseTradeTbl::Centre()
{
    topPrice_ = 0;
    Refresh();
}

void TMouseTradeTbl::Scroll(int32_t direction)
{
    if (CtpMode())
        return ScrollCtp(direction);
    if (topPrice_ != 0 && direction > 0) {
        topPrice_ += GetTickForProductPrice(code_, topPrice_, kStepUp);
    } else if (topPrice_ != 0 && direction < 0) {
        const int32_t tick = GetTickForProductPrice(code_, topPrice_, kStepDown);
        // The top may not step down to 0, since 0 means "centre again" and the view would jump: a
        // top of 5 with a tick of 5 stays where it is.
        if (tick < topPrice_)
            topPrice_ -= tick;
    }
    Refresh();
}

void TMouseTradeTbl::JumpTo(char letter)
{
    if (CtpMode())
        return JumpToCtp(letter);
    const TProduct product = Record();
    int32_t price = letter == 'O'   ? product.OpenPrice
                    : letter == 'H' ? product.HighPrice
                    : letter == 'L' ? product.LowPrice
                    : letter == 'C' ? product.PrevClose
                                    : 0;
    if (price != 0) {
        const int32_t tick = GetTickForProductPrice(code_, price, kStepDown);
        if (tick != 0)
            price -= price % tick;
    } else {
        // Reached for any other letter and for a figure that is still 0; the jump then goes to the
        // last trade.
        price = product.TradePrice[0];
    }
    topPrice_ = price != 0 ? MoveUp(price, dataRows_ / 2) : 0;
    autoCentreTimer_.Start(kLadderJumpHoldSeconds);
    Refresh();
}

// The marks must go with the texts: WriteRow sets ">" or "<" just where the mark is empty, and a
// leftover mark would give RowPrice the wrong field.
void TMouseTradeTbl::BlankDataRows()
{
    for (int32_t row = kLadderFixedRows; row < RowCount(); ++row)
        for (int32_t col : {lcBuy, lcBid, lcPrice, lcAsk, lcSell, lcMark})
            At(col, row).clear();
}

// Rows at or below zero carry no price unless the product is a spread, whose
// prices may be negative; a click there then finds no price to trade at.
bool TMouseTradeTbl::MayPriceRow(int32_t price, const TProduct& product) const
{
    return price > 0 || IsSpreadType(product.ProductType);
}

void TMouseTradeTbl::Refresh()
{
    if (CtpMode())
        return RefreshCtp();
    if (PriceList == nullptr)
        return;
    if (topPrice_ == 0)
        PlaceCentre();
    const TProduct product = Record();
    const bool enabled = IsTradeClassEnabled(product.InstrumentCode, product.ProductType);
    const double multiplier = GetTradeClassMultiplier(product);
    const int32_t levels = LadderLevelCount(product);
    BlankDataRows();
    if (topPrice_ == 0)
        return;
    // Assumed true before the walk; WriteRow clears it when it draws the best bid or the best ask,
    // and either one is enough.
    bestOutOfView_ = true;
    int32_t price = topPrice_;
    for (int32_t row = kLadderFixedRows; row < RowCount(); ++row) {
        if (MayPriceRow(price, product))
            WriteRow(row, price, product, enabled, multiplier, levels);
        // The price steps down even past rows that may not show it, so row and price stay in line.
        price -= GetTickForProductPrice(code_, price, kStepDown);
    }
}

void TMouseTradeTbl::WriteRow(int32_t row, int32_t price, const TProduct& product, bool enabled,
                              double multiplier, int32_t levels)
{
    std::string text = FormatPrice(price, product.Decimals, product.TickSize);
    std::string& mark = At(lcMark, row);
    if (enabled) {
        if (price == product.TradePrice[0]) {
            text += " x" + FormatTurnover(product.TradeQty[0], multiplier);
            mark = "x";
        }
        const struct {
            // The text collects every letter that fits, but the mark keeps the last one written. A
            // last trade at the day's high reads " x10 H" with the mark "H"; if the high and low
            // are equal the mark ends as "L".
            int32_t value;
            const char* letter;
        } stats[] = {{product.HighPrice, "H"}, {product.LowPrice, "L"}, {product.OpenPrice, "O"}};
        for (const auto& stat : stats) {
            if (price == stat.value) {
                text += std::string(" ") + stat.letter;
                mark = stat.letter;
            }
        }
        if (price == product.PrevClose) {
            text += " C";
            mark = "C";
        } else if (mark.empty()) {
            mark = price > product.PrevClose ? ">" : "<";
        }
    }
    At(lcPrice, row) = text;
    if (enabled) {
        for (int32_t level = 0; level < levels; ++level) {
            if (product.BidPrice[level] == price) {
                At(lcBid, row) = FormatTurnover(product.BidQty[level], multiplier);
                if (level == 0) {
                    // Written after the other marks, so the best bid or ask wins over a last trade
                    // or day figure at the same price.
                    mark = "B";
                    bestOutOfView_ = false;
                }
                break;
            }
            if (product.AskPrice[level] == price) {
                At(lcAsk, row) = FormatTurnover(product.AskQty[level], multiplier);
                if (level == 0) {
                    mark = "S";
                    bestOutOfView_ = false;
                }
                break;
            }
        }
    }
    // Own orders are drawn even when the trade class is not enabled; that switch affects the marks
    // and the market depth.
    if (ClientAcc.AccOrderList == nullptr)
        return;
    TLadderSums sums;
    for (int32_t i = 0; i < ClientAcc.AccOrderList->Count(); ++i) {
        const TAccOrder& order = *ClientAcc.AccOrderList->At(i);
        if (order.Price == price && LadderSameCode(order.ProdCode, code_))
            sums.Add(order);
    }
    At(lcBuy, row) = LadderOrderText(sums.buy, sums.otherBuy, multiplier);
    At(lcSell, row) = LadderOrderText(sums.sell, sums.otherSell, multiplier);
}

void TMouseTradeTbl::RefreshHeader()
{
    if (CtpMode())
        return RefreshHeaderCtp();
    TLadderSums sums;
    if (ClientAcc.AccOrderList != nullptr && code_[0] != '\0') {
        for (int32_t i = 0; i < ClientAcc.AccOrderList->Count(); ++i) {
            const TAccOrder& order = *ClientAcc.AccOrderList->At(i);
            if (LadderSameCode(order.ProdCode, code_))
                sums.Add(order);
        }
    }
    // Without a product there is no class to ask, and 1.0 leaves the quantities unscaled.
    const double multiplier = code_[0] != '\0' ? GetTradeClassMultiplierByCode(code_) : 1.0;
    At(0, 0) = LadderHeaderText(txt::Buy, sums.buy, sums.otherBuy, multiplier);
    At(5, 0) = LadderHeaderText(txt::Sell, sums.sell, sums.otherSell, multiplier);
}

bool TMouseTradeTbl::Poll()
{
    if (CtpMode())
        return PollCtp();
    bool redrawn = false;
    // Both lists are asked before the test below, so a price update does not keep the order list
    // from being asked in the same poll.
    const bool quoteChanged =
        PriceList != nullptr && code_[0] != '\0' && PriceList->IsUpdatedByKey(code_) > 0;
    const bool ordersChanged = ClientAcc.AccOrderList != nullptr && ClientAcc.AccOrderList->IsChanged() > 0;
    if (quoteChanged || ordersChanged) {
        Refresh();
        RefreshHeader();
        redrawn = true;
    }
    if (bestOutOfView_ && autoCentre_ && autoCentreTimer_.CheckDue()) {
        // Cleared first because Centre draws at once and sets the flag again if the best prices
        // still miss the view.
        bestOutOfView_ = false;
        Centre();
        redrawn = true;
    }
    return redrawn;
}

// A marked row answers with the product's current field and not with its text, which may carry a
// suffix such as " x10". The result 0 stands for no price, and callers treat it as a refusal.
int32_t TMouseTradeTbl::RowPrice(int32_t row) const
{
    if (!IsDataRow(row) || PriceList == nullptr || code_[0] == '\0')
        return 0;
    const TProduct* product = FindProduct(code_);
    if (product == nullptr)
        return 0;
    const std::string& mark = Cell(lcMark, row);
    if (mark == "x")
        return product->TradePrice[0];
    if (mark == "H")
        return product->HighPrice;
    if (mark == "L")
        return product->LowPrice;
    if (mark == "O")
        return product->OpenPrice;
    if (mark == "C")
        return product->PrevClose;
    if (mark == "B")
        return product->BidPrice[0];
    if (mark == "S")
        return product->AskPrice[0];
    // Rows that get here are marked ">" or "<" or not at all. Their text has no suffix, so it can
    // be read as a plain price.
    const std::string& text = Cell(lcPrice, row);
    return text.empty() ? 0 : PriceTextToInt(text, product->Decimals);
}

bool TMouseTradeTbl::CheckAccount() const
{
    const char* title = GetLangText(txt::ClickToTrade);
    if (AccLoginStatus != AccStatus::Accessed || ClientAcc.AccNo[0] == '\0') {
        QueuePopupMsg(GetLangText(txt::AccountNotLoggedIn), title);
        return false;
    }
    char box[kCodeSize] = {};
    // The whole zero-filled box is compared, so the typed account must match to its full length
    // and in case. A text longer than the box is refused by its size, so a matching beginning is
    // not enough.
    std::memcpy(box, accountText.data(), std::min(accountText.size(), sizeof box));
    if (box[0] == '\0' || accountText.size() > sizeof box ||
        std::memcmp(box, ClientAcc.AccNo, sizeof box) != 0) {
        QueuePopupMsg(GetLangText(txt::ChangeAccountFirst), title);
        return false;
    }
    return true;
}

void TMouseTradeTbl::AddOrder(int32_t row, int32_t col)
{
    if (CtpMode())
        return AddOrderCtp(row, col);
    const char side = LadderSideOfColumn(col, lcAddBuy, lcAddSell);
    if (side == 0 || !IsDataRow(row) || !CheckAccount())
        return;
    const TProduct* found = FindProduct(code_);
    if (found == nullptr)
        return;
    // The checks work on one copy, so they all judge the same figures even if the record is
    // updated meanwhile.
    const TProduct product = *found;
    const double multiplier = GetTradeClassMultiplier(product);
    TAccOrder order{};
    qm::CopyCode(order.ProdCode, code_);
    order.BuySell = side;
    order.Price = RowPrice(row);
    const TCheckPrompt prompt{.caption = GetLangText(txt::ClickToTrade)};
    // A spread may trade below zero, so MayPriceRow lets 0 through for it; the separate test for 0
    // stops a row without a price.
    if (!MayPriceRow(order.Price, product) || order.Price == 0 ||
        !CheckOrderPrice(prompt, std::to_string(order.Price), product, true))
        return;
    // A quantity of 0 would only be refused by the server.
    if (!CheckOrderQty(prompt, quantityText, product, false))
        return;
    const int64_t qty = ScaledQtyTextToInt64(quantityText, multiplier);
    // Tested while still 64-bit, because the cast below would turn a scaled quantity above
    // INT32_MAX into a wrong one.
    if (qty <= 0 || qty > INT32_MAX)
        return;
    order.Qty = static_cast<int32_t>(qty);
    order.CondType = kCondNone;
    order.OrderType = kOrderTypeLimit;
    order.ValidType = 0;
    order.DecInPrice = product.Decimals;
    // Copies no terminating zero and relies on the order having been zeroed above.
    std::memcpy(order.Ref, kLadderRef, std::strlen(kLadderRef));
    if (tPlus1_)
        order.Flags |= kOrderFlagTPlus1;
    if (HasRight(Right::CrossCheck) && CheckCrossTrade(order))
        return;
    char account[17] = {};
    std::memcpy(account, ClientAcc.AccNo, sizeof ClientAcc.AccNo);
    // The request goes out last: a cross trade, a declined confirmation or a short-sell finding
    // each ends the add before anything is sent.
    if (!ConfirmRequest(kReqAddOrder, account, order) || CheckShortSell(order))
        return;
    AddReq(kReqAddOrder, account, order, 0, 0, nullptr, 0);
}

// Side 0 takes both sides, and anyPrice makes the price argument irrelevant. The action gets
// copies, so it may change an order without touching the list, and the context is used during the
// call alone, so it may be a local of the caller.
void TMouseTradeTbl::ForEachWorkingOrder(char side, int32_t price, bool anyPrice,
                                         void (*action)(TAccOrder&, void*), void* context) const
{
    if (ClientAcc.AccOrderList == nullptr)
        return;
    // Copies first: a request may change the list under the walk.
    std::vector<TAccOrder> chosen;
    for (int32_t i = 0; i < ClientAcc.AccOrderList->Count(); ++i) {
        const TAccOrder& order = *ClientAcc.AccOrderList->At(i);
        if (IsWorkingPlainOrder(order) && LadderSameCode(order.ProdCode, code_) &&
            (side == 0 || order.BuySell == side) && (anyPrice || order.Price == price))
            chosen.push_back(order);
    }
    for (TAccOrder& order : chosen)
        action(order, context);
}

void TMouseTradeTbl::DeleteOrders(char side, int32_t price, bool anyPrice) const
{
    char account[17] = {};
    std::memcpy(account, ClientAcc.AccNo, sizeof ClientAcc.AccNo);
    ForEachWorkingOrder(
        side, price, anyPrice,
        [](TAccOrder& order, void* context) {
            // The action is a plain function pointer and its lambda can capture nothing, so the
            // account comes in through the context.
            AddReq(kReqDeleteOrder, static_cast<const char*>(context), order, 0, 0, nullptr, 0);
        },
        account);
}

void TMouseTradeTbl::DeleteAt(int32_t row, int32_t col)
{
    if (CtpMode())
        return DeleteAtCtp(row, col);
    const char side = LadderSideOfColumn(col, lcDelBuy, lcDelSell);
    const int32_t price = RowPrice(row);
    // RowPrice gives 0 for a row without a price, so the delete stops here instead of looking for
    // orders at price 0.
    if (side == 0 || price == 0 || ClientAcc.AccOrderList == nullptr)
        return;
    DeleteOrders(side, price, false);
}

void TMouseTradeTbl::DeleteSelected(int32_t row, int32_t col)
{
    const char side = LadderSideOfColumn(col, lcBuy, lcSell);
    if (side == 0 || !IsDataRow(row))
        return;
    // Turns the own-orders column into the delete column of the same side, so a selected cell and
    // a click on delete take the same path in both modes.
    DeleteAt(row, side == 'B' ? lcDelBuy : lcDelSell);
}

void TMouseTradeTbl::MoveOrders(int32_t fromRow, int32_t toRow, int32_t col)
{
    if (CtpMode())
        return MoveOrdersCtp(fromRow, toRow, col);
    const char side = LadderSideOfColumn(col, lcBuy, lcSell);
    if (side == 0 || !IsDataRow(fromRow) || !IsDataRow(toRow) || !CheckAccount())
        return;
    const TProduct* found = FindProduct(code_);
    if (found == nullptr)
        return;
    const TProduct product = *found;
    const int32_t oldPrice = RowPrice(fromRow), newPrice = RowPrice(toRow);
    if (oldPrice == 0 || newPrice == 0 || oldPrice == newPrice || !MayPriceRow(newPrice, product))
        return;
    const TCheckPrompt prompt{.caption = GetLangText(txt::ClickToTrade)};
    if (!CheckOrderPrice(prompt, std::to_string(newPrice), product, true))
        return;
    struct Move {
        char account[17];
        int32_t newPrice;
        int32_t oldPrice;
    } move{{}, newPrice, oldPrice};
    std::memcpy(move.account, ClientAcc.AccNo, sizeof ClientAcc.AccNo);
    ForEachWorkingOrder(
        side, oldPrice, false,
        [](TAccOrder& order, void* context) {
            const auto& m = *static_cast<const Move*>(context);
            order.Price = m.newPrice;
            // The order already carries the new price, so the request also gets old minus new: a
            // move from 105 to 100 sends 5, from which the old price can be worked out.
            AddReq(kReqChangeOrder, m.account, order, m.oldPrice - m.newPrice, 0, nullptr, 0);
        },
        &move);
}

void TMouseTradeTbl::PullOut(char side)
{
    if (CtpMode())
        return PullOutCtp(side);
    // The price of 0 is ignored because anyPrice is true. Side 0 pulls both sides in this mode.
    DeleteOrders(side, 0, true);
}

void TMouseTradeTbl::ClickCell(int32_t col, int32_t row, bool doubleClick)
{
    // Method 1 acts on single clicks and method 2 on double clicks, so one gesture cannot trigger
    // both; with any other value the ladder ignores clicks.
    const bool acts = doubleClick ? WindowOptions.ClickMethod == 2 : WindowOptions.ClickMethod == 1;
    if (!acts || !IsDataRow(row) || col < 0 || col >= kLadderColumnCount)
        return;
    if (col == lcAddBuy || col == lcAddSell)
        AddOrder(row, col);
    else if (col == lcDelBuy || col == lcDelSell)
        DeleteAt(row, col);
    else if (col == lcPrice)
        Centre();
}

TLadderCellStyle TMouseTradeTbl::CellStyle(int32_t col, int32_t row, const TDesktopColors& colors) const
{
    TLadderCellStyle style;
    if (!IsDataRow(row))
        return style;
    const std::string& mark = Cell(lcMark, row);
    if (col == lcBuy || col == lcBid) {
        style.fontColor = colors.bid;
        style.bold = col == lcBuy;
    } else if (col == lcSell || col == lcAsk) {
        style.fontColor = colors.ask;
        style.bold = col == lcSell;
    } else if (col == lcPrice) {
        if (mark == "H" || mark == "L" || mark == "O" || mark == "C")
            style.italic = style.underline = true;
        else if (mark == ">")
            style.fontColor = kLadderMaroon;
        else if (mark == "<")
            style.fontColor = kLadderGreen;
    }
    // Not tied to a column, so the last-trade row is bold all the way across.
    if (mark == "x")
        style.bold = true;
    // Comes after the font colours above so that the best bid and ask replace them with white on
    // the side's colour.
    if (col == lcPrice && (mark == "B" || mark == "S")) {
        style.background = mark == "B" ? colors.bid : colors.ask;
        style.fontColor = kLadderWhite;
    }
    if (col == lcBid)
        style.background = kLadderBidBack;
    else if (col == lcAsk)
        style.background = kLadderAskBack;
    // Until the orders are loaded the own-order columns get a separate background, so an empty
    // cell is not taken for having no orders.
    if ((col == lcBuy || col == lcSell) && !AccLoadFlags.orders)
        style.background = kLadderLoadingBack;
    return style;
}
