/*
 * Turns the cells of a spreadsheet into order requests. Poll acts only between LinkOpened and
 * LinkClosed; a due cycle reads and decides every program order, weighs them against each other,
 * then checks and queues. RequestSent ties the cycle to the replies: a queued request sets it,
 * OnOrderReply clears it, and while it is set the cycle queues nothing more for that program
 * order. A failed reply leads to a retry, a pause or a wait, which DecideAction ends by time or by
 * a changed position.
 */
#include "strategy/Programorderengine.h"

#include "base/dde/Ddelink.h"
#include "core/Commonio.h"
#include "core/Kvttimer.h"
#include "core/Langtext.h"
#include "core/Textids.h"
#include "links/Multireq.h"
#include "links/Pricedata.h"
#include "links/Pricetick.h"
#include "links/Updateacc.h"
#include "links/Valuetext.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

namespace {

constexpr double kPollSeconds = 0.2;
constexpr size_t kMaxCellText = 999;

// The cut comes first, so blanks it leaves at the end are trimmed too. In "12.5" followed by a
// blank and a line end, the last kept character is at index 3, so the erase starts at 4; a text of
// blanks alone becomes empty.
std::string TrimmedCell(std::string text)
{
    if (text.size() > kMaxCellText)
        text.resize(kMaxCellText);
    const size_t end = text.find_last_not_of(" \t\r\n");
    text.erase(end == std::string::npos ? 0 : end + 1);
    return text;
}

// Reads one cell into its field; true when the stored text changed.
template <size_t N> int ReadCell(TProgramOrderCells& cells, const char* link, char (&field)[N], bool& changed)
{
    changed = false;
    if (link[0] == '\0')
        return 0; // no link: the value stays empty
    std::string text;
    if (cells.Read(link, text) != 0)
        return -1;
    // An empty text means nothing has arrived, so the stored value stays. A cell of blanks passes
    // this test and is trimmed to empty, which clears the field.
    if (text.empty())
        return 0;
    text = TrimmedCell(std::move(text));
    // Cut to the field before comparing, with one byte left for the terminator; otherwise a text
    // too long for the field would count as changed at every poll.
    if (text.size() > N - 1)
        text.resize(N - 1);
    if (text != FieldText(field)) {
        CopyField(field, text);
        changed = true;
    }
    return 0;
}

std::string AccountText()
{
    return std::string(ClientAcc.AccNo, strnlen(ClientAcc.AccNo, sizeof ClientAcc.AccNo));
}

std::string CodeOf(const TProgramOrder& po)
{
    return std::string(po.ProdCode, strnlen(po.ProdCode, sizeof po.ProdCode));
}

} // namespace

int TDdeLinkCells::Read(const std::string& item, std::string& text)
{
    switch (link_.Value(item, text)) {
    case qm::dde::Link::Read::Value:
        return 0;
    // A pending cell succeeds with empty text, which ReadCell takes as no news; a missing one
    // fails the whole read of that program order.
    case qm::dde::Link::Read::Pending:
        text.clear();
        return 0;
    case qm::dde::Link::Read::Missing:
        break;
    }
    return -1;
}

bool IsRetriedReplyCode(int32_t code)
{
    // kErrorWaitReplyCode is not in this list: it starts a wait, whereas these codes leave the
    // state alone so that a later poll can send again.
    static constexpr std::array kRetried{-90009028, -90009022, -90009021, -15270033, -15230000, -1};
    return std::find(kRetried.begin(), kRetried.end(), code) != kRetried.end();
}

std::string ProgramOrderLogLine(const std::string& text)
{
    char clock[16];
    FormatTime(GetNow(), clock, sizeof clock);
    char line[200];
    // At most 50 + 2 + 100 characters and the terminator, 153 bytes, so the line fits in 200.
    std::snprintf(line, sizeof line, "%.50s: %.100s", clock, text.c_str());
    return line;
}

TProgramOrderEngine::TProgramOrderEngine(TProgramOrderView& view) : view_(view)
{
    pollTimer_.Set(kPollSeconds);
    pollTimer_.Expire();
}

void TProgramOrderEngine::LinkOpened(bool useErrorTimer, bool checkPosition)
{
    linkOpen_ = true;
    useErrorTimer_ = useErrorTimer;
    checkPosition_ = checkPosition;
}

void TProgramOrderEngine::LinkClosed()
{
    if (!linkOpen_)
        return;
    StopAll();
    linkOpen_ = false;
}

void TProgramOrderEngine::Poll(TProgramOrderCells& cells)
{
    if (linkOpen_ && pollTimer_.CheckDue())
        PollOrders(cells);
}

void TProgramOrderEngine::PollOrders(TProgramOrderCells& cells)
{
    // All actions are settled before the next pass, because CheckOtherProgramOrders is handed the
    // whole list and not just this row.
    for (int32_t i = 0; i < list_.Count(); ++i) {
        TProgramOrder& po = *list_.At(i);
        if (RequestDdeValues(po, cells))
            view_.RedrawRow(i);
        DecideAction(po, i);
    }
    for (int32_t i = 0; i < list_.Count(); ++i) {
        TProgramOrder& po = *list_.At(i);
        if (!po.Eligible)
            continue;
        if (po.RequestSent || (po.HasOrder && !IsDeletableStatus(po.OrderStatus)))
            po.Eligible = 0;
        else
            po.Eligible = CheckOtherProgramOrders(list_, po, i) ? 1 : 0;
    }
    for (int32_t i = 0; i < list_.Count(); ++i) {
        TProgramOrder& po = *list_.At(i);
        if (po.Action == kPoPlace && po.Eligible) {
            // A quantity command is kept in QtyCommand until the program order may place, then
            // used up here as a request for this one cycle. UpdateQtyRequest is dropped at the end
            // of each cycle, used or not.
            if (po.QtyCommand) {
                po.UpdateQtyRequest = 1;
                po.QtyCommand = 0;
            }
            const bool updateQty = po.UpdateQtyRequest || autoQtyMode_;
            if (CheckProgramOrder(po, i))
                SendProgramOrder(po, i, updateQty);
        } else if (po.Action == kPoDelete && !po.RequestSent) {
            DeleteOrder(po);
        }
        po.UpdateQtyRequest = 0;
    }
}

bool TProgramOrderEngine::RequestDdeValues(TProgramOrder& po, TProgramOrderCells& cells)
{
    bool posChanged = false;
    bool priceChanged = false;
    bool qtyChanged = false;
    if (ReadCell(cells, po.PosLink, po.PosValue, posChanged) != 0 ||
        ReadCell(cells, po.PriceLink, po.PriceValue, priceChanged) != 0 ||
        ReadCell(cells, po.QtyLink, po.QtyValue, qtyChanged) != 0) {
        DebugPrint("GetDdeValue Error!");
        return false;
    }
    return (priceChanged || qtyChanged) && std::strcmp(po.PriceValue, "0") != 0;
}

// The branches are in order of priority and the first match decides. Eligible starts at 0 and is
// raised only for a running or testing program order, so a place action kept from an earlier poll
// is not sent in a poll that ends in another branch.
void TProgramOrderEngine::DecideAction(TProgramOrder& po, int32_t index)
{
    po.Eligible = 0;
    if (IsDelCommand(po)) {
        po.Action = HasProgramOrderOrder(po.ProgOrderNo) ? kPoDelete : kPoNothing;
    } else if (IsRunCommand(po) && po.State != kPoRunning) {
        // Only the state changes in this poll; the next one finds it running and can choose to
        // place.
        po.State = kPoRunning;
        po.Action = kPoNothing;
        view_.RedrawRow(index);
    } else if (IsQtyCommand(po)) {
        po.QtyCommand = 1; // the action of the last poll stays
    } else if (!ProgramOrderPositionMatches(po)) {
        po.Action = kPoNothing;
    } else if (po.State == kPoStop) {
        po.Action = kPoDelete;
    } else if (po.State == kPoPaused) {
        po.Action = kPoNothing;
    } else if (useErrorTimer_ && po.Waiting) {
        // Nothing is placed in the poll that ends the wait. With checkPosition_ on, the wait lasts
        // only while PositionUnchanged is set; the timer can end it as well, but an ErrorTimeout
        // of 0 sets no time limit.
        po.Action = kPoNothing;
        if (checkPosition_) {
            (void)CheckWaitPosition(po);
            po.Waiting = po.PositionUnchanged;
        }
        if (po.ErrorTimeout > 0 && po.WaitTimer.IsDue()) {
            po.Waiting = 0;
            po.PositionUnchanged = 0;
            po.WaitOrderNo = 0;
            po.WaitPosition = 0;
        }
    } else if (po.State == kPoRunning || po.State == kPoTesting) {
        po.Eligible = 1;
        UpdateProgramOrderInfo(po);
        if (CheckOppositeOrders(po) == 1) {
            po.Action = kPoNothing;
            po.Eligible = 0;
        } else {
            po.Action = kPoPlace;
        }
    }
}

// Runs in every cycle in which the program order may place, even if nothing is to be sent, so
// LastError follows the present values: the first broken rule sets it and a pass clears it. An
// unknown product fails without a message.
bool TProgramOrderEngine::CheckProgramOrder(TProgramOrder& po, int32_t index)
{
    const TProduct* product = FindProduct(CodeOf(po).c_str());
    if (product == nullptr)
        return false;
    if (ClientAcc.AccNo[0] == '\0') {
        ReportError(po, index, GetLangText(txt::AccountNotLoggedIn));
        return false;
    }
    const double multiplier = GetTradeClassMultiplier(*product);
    const std::string posText = FieldText(po.PosValue);
    bool posValid = false;
    const int64_t position = ParseScaledQtyText(posText, multiplier, &posValid);
    if (!posValid) {
        ReportError(po, index, "Invalid Position!");
        return false;
    }
    const int32_t priceMin = PriceToInt(po.PriceMin, product->Decimals);
    const int32_t priceMax = PriceToInt(po.PriceMax, product->Decimals);
    // The first failing bound is the one reported, and a bound of 0 is off. Price and quantity may
    // equal their bounds, position may not: a DdeQty of 5 passes a QtyMax of 5, but a position of
    // 5 fails a PosMax of 5.
    const char* failed = nullptr;
    if (priceMin != 0 && po.DdePrice < priceMin)
        failed = "Price too low";
    else if (priceMax != 0 && po.DdePrice > priceMax)
        failed = "Price too high";
    else if (po.QtyMin != 0 && po.DdeQty < po.QtyMin)
        failed = "Quantity too low";
    else if (po.QtyMax != 0 && po.DdeQty > po.QtyMax)
        failed = "Quantity too high";
    else if (po.PosMin != 0 && position <= po.PosMin)
        failed = "Position too low";
    else if (po.PosMax != 0 && position >= po.PosMax)
        failed = "Position too high";
    if (failed != nullptr) {
        ReportError(po, index, failed);
        return false;
    }
    po.LastError[0] = '\0';
    po.LastRetCode = 0;
    view_.RedrawRow(index);
    return true;
}

void TProgramOrderEngine::ReportError(TProgramOrder& po, int32_t index, const char* message)
{
    CopyField(po.LastError, message);
    po.LastRetCode = -1;
    view_.RedrawRow(index);
}

void TProgramOrderEngine::SendProgramOrder(TProgramOrder& po, int32_t /*index*/, bool updateQty)
{
    // An existing order is changed only if NeedsOrderChange says so. A first order needs
    // updateQty, so with automatic quantity off nothing is placed until a quantity update is asked
    // for.
    if (po.HasOrder) {
        if (NeedsOrderChange(po, updateQty) && !po.RequestSent)
            ChangeOrder(po, updateQty);
    } else if (updateQty && !po.RequestSent) {
        PlaceOrder(po);
    }
}

// The newest order of the program order that can still be changed or deleted.
static const TAccOrder* NewestLiveOrder(int32_t progOrderNo)
{
    TAccOrderList* orders = ClientAcc.AccOrderList.get();
    if (orders == nullptr)
        return nullptr;
    for (int32_t i = orders->Count() - 1; i >= 0; --i) {
        const TAccOrder* order = orders->At(i);
        if (IsOrderDeletable(*order) && IsProgramOrderRef(progOrderNo, order->Ref))
            return order;
    }
    return nullptr;
}

void TProgramOrderEngine::ChangeOrder(TProgramOrder& po, bool updateQty)
{
    const TAccOrder* live = NewestLiveOrder(po.ProgOrderNo);
    if (live == nullptr)
        return;
    // Edited as a copy, so the account's list keeps the present price and quantity.
    TAccOrder order = *live;
    const int32_t oldPrice = order.Price;
    const int32_t oldQty = order.Qty;
    order.Price = PriceTextToInt(FieldText(po.PriceValue), order.DecInPrice);
    if (updateQty)
        order.Qty = static_cast<int32_t>(
            ScaledQtyTextToInt64(FieldText(po.QtyValue), GetTradeClassMultiplierByCode(CodeOf(po).c_str())));
    const std::string account = AccountText();
    // The differences are old minus new: a price going from 100 to 105 gives -5, a quantity from 3
    // to 2 gives 1. If queuing fails, RequestSent stays 0 and a later cycle can try again.
    if (AddReq(kReqChangeOrder, account.c_str(), order, oldPrice - order.Price, oldQty - order.Qty, nullptr,
               0) != 0)
        return;
    po.RequestSent = 1;
    po.OrderPrice = order.Price;
    po.OrderQty = order.Qty;
}

void TProgramOrderEngine::PlaceOrder(TProgramOrder& po)
{
    TAccOrder order = BuildOrder(po);
    const std::string account = AccountText();
    const uint8_t type = po.State == kPoTesting ? kReqAddInactive : kReqAddOrder;
    if (AddReq(type, account.c_str(), order, 0, 0, nullptr, 0) != 0)
        return;
    po.RequestSent = 1;
    po.OrderPrice = order.Price;
    po.OrderQty = order.Qty;
}

void TProgramOrderEngine::DeleteOrder(TProgramOrder& po)
{
    const TAccOrder* live = NewestLiveOrder(po.ProgOrderNo);
    if (live == nullptr)
        return;
    TAccOrder order = *live;
    const std::string account = AccountText();
    if (AddReq(kReqDeleteOrder, account.c_str(), order, 0, 0, nullptr, 0) != 0)
        return;
    po.RequestSent = 1;
    po.OrderPrice = 0;
    po.OrderQty = 0;
}

void TProgramOrderEngine::CancelPending(TProgramOrder& po)
{
    if (!po.RequestSent)
        DeleteOrder(po);
}

TAccOrder TProgramOrderEngine::BuildOrder(const TProgramOrder& po) const
{
    TAccOrder order{};
    // The size is that of the target, so po.ProdCode must be at least as long.
    std::memcpy(order.ProdCode, po.ProdCode, sizeof order.ProdCode);
    const std::string code = CodeOf(po);
    const TProduct* product = FindProduct(code.c_str());
    const uint8_t decimals = product != nullptr ? product->Decimals : GetProductDecimals(code.c_str());
    order.DecInPrice = decimals;
    order.BuySell = po.BuySell;
    order.Price = PriceTextToInt(FieldText(po.PriceValue), decimals);
    const double multiplier = product != nullptr ? GetTradeClassMultiplier(*product) : 1.0;
    order.Qty = static_cast<int32_t>(ScaledQtyTextToInt64(FieldText(po.QtyValue), multiplier));
    // This reference leads back to the program order: NewestLiveOrder, OnOrderReply and
    // OnOrderUpdate match orders by it.
    MakeProgramOrderRef(po.ProgOrderNo, order.Ref);
    order.OrderType = kOrderTypeLimit;
    order.ValidType = po.Validity;
    order.Flags = po.OrderFlags;
    return order;
}

void TProgramOrderEngine::StartErrorWait(TProgramOrder& po, int32_t orderNo)
{
    po.Waiting = 1;
    po.PositionUnchanged = 1;
    po.WaitOrderNo = orderNo;
    // The position at the start is the base for the wait; it stays 0 if the lookup writes none.
    int32_t position = 0;
    (void)GetProgramOrderPosition(po, position);
    po.WaitPosition = position;
    po.WaitTimer.Start(po.ErrorTimeout);
}

void TProgramOrderEngine::OnOrderReply(uint8_t requestType, const TAccOrder& order, int32_t code,
                                       const char* text, bool& handled)
{
    int32_t no = 0;
    if (!ParseProgramOrderRef(order.Ref, no))
        return;
    const int32_t index = list_.IndexOf(no);
    if (index < 0)
        return;
    TProgramOrder& po = *list_.At(index);
    // Cleared on failure too; otherwise a retried code would leave the program order blocked.
    po.RequestSent = 0;
    bool wait = false;
    if (code != 0) {
        char line[400];
        std::snprintf(line, sizeof line, "%.100s Error %d: DDEOrder#%d %.*s/%.100s!",
                      RequestTypeText(requestType), code, no, 16, order.ProdCode, SideText(order.BuySell));
        WriteLog(line);
        if (IsRetriedReplyCode(code)) {
            handled = true;
        } else if (code == kErrorWaitReplyCode) {
            handled = true;
            wait = true;
        } else {
            // Codes in neither group pause the program order, and DecideAction then places nothing
            // until its state changes. handled stays as it came.
            po.State = kPoPaused;
        }
        CopyField(po.LastError, text != nullptr ? text : "");
        po.LastRetCode = code;
    } else {
        po.LastError[0] = '\0';
        po.LastRetCode = 0;
    }
    // A reply to a delete starts the wait whether it succeeded or not; a removal reported later
    // starts it afresh from the position at that time.
    if (wait || requestType == kReqDeleteOrder)
        StartErrorWait(po, order.OrderNo);
    view_.RedrawRow(index);
}

void TProgramOrderEngine::OnOrderUpdate(uint8_t kind, const TAccOrder& order)
{
    constexpr uint8_t kOrderRemoved = 3;
    int32_t no = 0;
    if (kind != kOrderRemoved || !ParseProgramOrderRef(order.Ref, no))
        return;
    if (TProgramOrder* po = list_.Find(no))
        StartErrorWait(*po, order.OrderNo);
}

void TProgramOrderEngine::RunAll(int32_t errorTimeout)
{
    for (int32_t i = 0; i < list_.Count(); ++i) {
        TProgramOrder& po = *list_.At(i);
        // A delete queued here leaves RequestSent set, so no new order goes out until its reply
        // arrives.
        CancelPending(po);
        po.PriceValue[0] = '\0';
        po.State = kPoRunning;
        po.Waiting = 0;
        po.PositionUnchanged = 0;
        po.ErrorTimeout = errorTimeout;
        view_.RedrawRow(i);
        WriteLog("DDEOrder#" + std::to_string(po.ProgOrderNo) + " Started to Run!");
    }
}

void TProgramOrderEngine::StopAll()
{
    for (int32_t i = 0; i < list_.Count(); ++i) {
        TProgramOrder& po = *list_.At(i);
        if (po.State != kPoStop) {
            po.State = kPoStop;
            // Comes before RequestSent is cleared below, since CancelPending tests it.
            CancelPending(po);
        }
        po.PriceValue[0] = '\0';
        po.QtyValue[0] = '\0';
        po.PosValue[0] = '\0';
        po.RequestSent = 0;
        po.PriceTrend = kTrendNone;
        po.ErrorTimeout = 0;
        po.Waiting = 0;
        po.PositionUnchanged = 0;
        view_.RedrawRow(i);
    }
}

void TProgramOrderEngine::SetState(int32_t index, uint8_t state, int32_t errorTimeout)
{
    TProgramOrder* po = list_.At(index);
    if (po == nullptr)
        return;
    CancelPending(*po);
    po->PriceValue[0] = '\0';
    po->State = state;
    po->OrderPrice = 0;
    po->OrderQty = 0;
    po->Waiting = 0;
    po->PositionUnchanged = 0;
    po->ErrorTimeout = errorTimeout;
    if (state == kPoStop) {
        // Cleared after CancelPending, so that the next poll, which can turn kPoStop into a
        // delete, may act on an order still live.
        po->RequestSent = 0;
        po->PriceTrend = kTrendNone;
        po->ErrorTimeout = 0;
    }
    view_.RedrawRow(index);
    const char* what = state == kPoRunning   ? " Started to Run!"
                       : state == kPoTesting ? " Started to Test!"
                                             : " Stopped!";
    WriteLog("DDEOrder#" + std::to_string(po->ProgOrderNo) + what);
}

void TProgramOrderEngine::RequestQtyUpdate(int32_t index)
{
    TProgramOrder* po = list_.At(index);
    if (po != nullptr && (po->State == kPoRunning || po->State == kPoTesting))
        po->UpdateQtyRequest = 1;
}

void TProgramOrderEngine::WriteLog(const std::string& text)
{
    const std::string line = ProgramOrderLogLine(text);
    (void)AppendWeeklyLogLine("ddeorder", line.c_str());
    view_.LogLine(line);
}
