/*
 * Keeps the bounded list of program orders, ties each to an account order by a reference text,
 * judges what each wants from its cell texts, and stores them in the user's settings.
 * UpdateProgramOrderInfo parses the cells and copies the account order's state into the record.
 * CheckOppositeOrders, CheckOtherProgramOrders and NeedsOrderChange read those fields, so the
 * update has to come first. Orders and positions are looked up in the shared ClientAcc, where a
 * missing list counts as no order or no position.
 */
#include "strategy/Programorderdata.h"

#include "core/Regini.h"
#include "links/Pricedata.h"
#include "links/Valuetext.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* kSection = "ProgramOrder";
// Eleven characters; with the underscore they leave four of the 16 in Ref for the number.
constexpr const char* kRefPrefix = "@ProgramOrd";

// Entries count from 1, so the list's first order is stored under "ProgramOrder\Order1".
std::string OrderSection(int32_t i)
{
    return std::string(kSection) + "\\Order" + std::to_string(i);
}

// Stops at 16 characters because a code that fills its field has no terminator.
bool SameCode16(const char* a, const char* b)
{
    return std::strncmp(a, b, 16) == 0;
}

// Compared with the terminator: the whole cell text must be the word.
bool PosValueIs(const TProgramOrder& po, const char* word)
{
    return std::strncmp(po.PosValue, word, sizeof po.PosValue) == 0;
}

// Text that does not start with a number gives 0, which as a price limit means no bound.
double StoredDecimal(const std::string& text)
{
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    return end != text.c_str() ? value : 0.0;
}

} // namespace

// --- The list ---------------------------------------------------------------------

TProgramOrder* TProgramOrderList::At(int32_t index)
{
    // The pointer leads into the vector's storage: after Append, RemoveAt or Clear it may dangle,
    // so fetch it again.
    return index >= 0 && index < Count() ? &orders_[static_cast<size_t>(index)] : nullptr;
}

const TProgramOrder* TProgramOrderList::At(int32_t index) const
{
    return index >= 0 && index < Count() ? &orders_[static_cast<size_t>(index)] : nullptr;
}

int32_t TProgramOrderList::IndexOf(int32_t progOrderNo) const
{
    for (int32_t i = 0; i < Count(); ++i)
        if (orders_[static_cast<size_t>(i)].ProgOrderNo == progOrderNo)
            return i;
    return -1;
}

// An unknown number gives index -1, which At turns into a null pointer.
TProgramOrder* TProgramOrderList::Find(int32_t progOrderNo)
{
    return At(IndexOf(progOrderNo));
}

int TProgramOrderList::Append(const TProgramOrder& order)
{
    // Capacity is tested first, so a full list answers -2 even for a number it already holds.
    if (Count() >= kProgramOrderCapacity)
        return -2;
    if (IndexOf(order.ProgOrderNo) >= 0)
        return -3;
    orders_.push_back(order);
    return 0;
}

// Later orders move down by one, so indexes taken before the call no longer fit. An index out of
// range is ignored.
void TProgramOrderList::RemoveAt(int32_t index)
{
    if (index >= 0 && index < Count())
        orders_.erase(orders_.begin() + index);
}

int32_t TProgramOrderList::HighestNo() const
{
    int32_t highest = 0;
    for (const TProgramOrder& order : orders_)
        highest = std::max(highest, order.ProgOrderNo);
    return highest;
}

// A value outside the enum gives an empty text, not a null pointer.
const char* ProgramOrderStateName(uint8_t state)
{
    switch (state) {
    case kPoStop:
        return "Stop";
    case kPoTesting:
        return "Testing";
    case kPoRunning:
        return "Running";
    case kPoPaused:
        return "Paused";
    default:
        return "";
    }
}

// --- References and the account's orders ------------------------------------------

void MakeProgramOrderRef(int32_t progOrderNo, char (&ref)[16])
{
    char text[40];
    std::snprintf(text, sizeof text, "%.20s_%d", kRefPrefix, progOrderNo);
    // Zero-filled first, as a short reference must be padded: 12 gives 14 characters and two zero
    // bytes, while 9999 fills all 16 without a terminator. A fifth digit would be cut, making
    // 10000 look like 1000, hence kMaxProgramOrderNo.
    std::memset(ref, 0, sizeof ref);
    std::memcpy(ref, text, std::min(std::strlen(text), sizeof ref));
}

// Compares with the exact text MakeProgramOrderRef writes, so "@ProgramOrd_007" does not match 7
// although ParseProgramOrderRef reads it as 7.
bool IsProgramOrderRef(int32_t progOrderNo, const char* ref16)
{
    char ref[16];
    MakeProgramOrderRef(progOrderNo, ref);
    return std::strncmp(ref, ref16, 16) == 0;
}

bool ParseProgramOrderRef(const char* ref16, int32_t& progOrderNo)
{
    // Length-limited because a four-digit reference has no terminator.
    const std::string ref(ref16, strnlen(ref16, 16));
    const size_t underscore = ref.find('_');
    if (underscore == std::string::npos || ref.substr(0, underscore) != kRefPrefix)
        return false;
    const std::string digits = ref.substr(underscore + 1);
    // Digits alone are accepted, and at most nine of them, so atoi cannot overflow.
    if (digits.empty() || digits.size() > 9 ||
        !std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return c >= '0' && c <= '9'; }))
        return false;
    progOrderNo = std::atoi(digits.c_str());
    return true;
}

// Copies the first account order that carries the reference, whatever its status. Without a match
// or without a list it returns -1 and leaves out as it was.
int FindProgramOrderOrder(int32_t progOrderNo, TAccOrder& out)
{
    TAccOrderList* orders = ClientAcc.AccOrderList.get();
    if (orders == nullptr)
        return -1;
    for (int32_t i = 0; i < orders->Count(); ++i) {
        const TAccOrder* order = orders->At(i);
        if (IsProgramOrderRef(progOrderNo, order->Ref)) {
            out = *order;
            return 0;
        }
    }
    return -1;
}

bool HasProgramOrderOrder(int32_t progOrderNo)
{
    TAccOrder order;
    return FindProgramOrderOrder(progOrderNo, order) == 0;
}

// CheckOtherProgramOrders relies on this too: an opposite order in some other status blocks
// whatever its price.
bool IsDeletableStatus(uint8_t status)
{
    return status == 1 || status == 2 || status == 8; // Work, Inactive, Partial Traded
}

bool IsOrderDeletable(const TAccOrder& order)
{
    return IsDeletableStatus(order.Status);
}

// --- Position ---------------------------------------------------------------------

int GetProgramOrderPosition(const TProgramOrder& po, int32_t& position)
{
    // Zeroed before the lookups, so a caller that ignores the result code sees a flat position.
    position = 0;
    TAccPosList* positions = ClientAcc.AccPosList.get();
    if (positions == nullptr)
        return -1;
    char key[16];
    std::memcpy(key, po.ProdCode, sizeof key);
    const TAccPos* record = positions->FindRecord(key);
    if (record == nullptr)
        return -2;
    char side = 'B';
    int64_t qty = 0;
    int64_t amount = 0;
    GetNetPosition(*record, &side, &qty, &amount);
    // Side and quantity come apart; a net sold 3 becomes -3.
    position = static_cast<int32_t>(side == 'S' ? -qty : qty);
    return 0;
}

// Without a position record the lookup leaves 0, so the cell "0" matches. The comparison is by
// text: for a position of 3, "3" matches but "+3" and "03" do not.
bool ProgramOrderPositionMatches(const TProgramOrder& po)
{
    int32_t position = 0;
    (void)GetProgramOrderPosition(po, position);
    char text[20];
    std::snprintf(text, sizeof text, "%d", position);
    return std::strncmp(po.PosValue, text, sizeof po.PosValue) == 0;
}

// Ends the wait on a remembered position once the account shows a different one. A failed lookup
// proves no change, so it leaves both fields alone and just returns its code.
int CheckWaitPosition(TProgramOrder& po)
{
    int32_t position = 0;
    const int result = GetProgramOrderPosition(po, position);
    if (result == 0 && position != po.WaitPosition) {
        po.PositionUnchanged = 0;
        po.WaitPosition = 0;
    }
    return result;
}

// Case counts for the command words: "del" is no command.
bool IsDelCommand(const TProgramOrder& po)
{
    return PosValueIs(po, "DEL");
}

bool IsRunCommand(const TProgramOrder& po)
{
    return PosValueIs(po, "RUN");
}

bool IsQtyCommand(const TProgramOrder& po)
{
    return PosValueIs(po, "QTY");
}

// --- Evaluation -------------------------------------------------------------------

bool ParseProgramOrderValues(const TProgramOrder& po, int32_t& price, int32_t& qty)
{
    // The seventeenth byte stays zero and terminates a code that fills all 16.
    char code[17] = {};
    std::memcpy(code, po.ProdCode, 16);
    const TProduct* product = FindProduct(code);
    if (product == nullptr)
        return false;
    const std::string priceText = FieldText(po.PriceValue);
    // The product's decimals decide what is a price and how it scales: with two decimals "10.05"
    // becomes 1005.
    if (priceText.empty() || !IsPriceText(priceText, product->Decimals))
        return false;
    const int32_t parsedPrice = PriceTextToInt(priceText, product->Decimals);
    if (parsedPrice <= 0)
        return false;
    const std::string qtyText = FieldText(po.QtyValue);
    const double multiplier = GetTradeClassMultiplier(*product);
    if (qtyText.empty() || !IsScaledQtyText(qtyText, multiplier))
        return false;
    // Kept in 64 bits until the range is checked, so that a huge quantity is refused instead of
    // wrapping when narrowed.
    const int64_t parsedQty = ScaledQtyTextToInt64(qtyText, multiplier);
    if (parsedQty < 1 || parsedQty > 999999999)
        return false;
    // Written after the last check, so a refused text leaves the caller's values untouched;
    // UpdateProgramOrderInfo counts on that.
    price = parsedPrice;
    qty = static_cast<int32_t>(parsedQty);
    return true;
}

void UpdateProgramOrderInfo(TProgramOrder& po)
{
    // These zeros survive a failed parse, so stale cell values do not linger in DdePrice and
    // DdeQty.
    int32_t price = 0;
    int32_t qty = 0;
    po.ValuesValid = ParseProgramOrderValues(po, price, qty) ? 1 : 0;
    po.DdePrice = price;
    po.DdeQty = qty;
    if (!po.ValuesValid)
        po.Eligible = 0;
    // If 19905 was asked for while the account still lists 19900, OrderPrice stays 19905 and
    // NeedsOrderChange does not ask for the same price again. The status is taken fresh on each
    // call.
    TAccOrder order;
    if (FindProgramOrderOrder(po.ProgOrderNo, order) == 0) {
        // What this program order asked for itself stays until its order goes.
        if (po.OrderPrice <= 0)
            po.OrderPrice = order.Price;
        po.OrderStatus = order.Status;
        po.HasOrder = 1;
        if (po.OrderQty == 0)
            po.OrderQty = order.Qty;
    } else {
        // Back to zero, which is what lets the next account order's price and quantity be taken
        // over.
        po.OrderPrice = 0;
        po.OrderStatus = 0;
        po.HasOrder = 0;
        po.OrderQty = 0;
    }
    // The trend tells where the cell's price lies from the order's, not how it moved over time:
    // 19910 against 19905 is kTrendAbove.
    if (po.ValuesValid && po.HasOrder)
        po.PriceTrend = po.DdePrice > po.OrderPrice   ? kTrendAbove
                        : po.DdePrice < po.OrderPrice ? kTrendBelow
                                                      : kTrendEqual;
    else
        po.PriceTrend = kTrendNone;
}

// Returns 1 when the account lists an order of the other side that this price would meet. Buying
// at 19900 meets a sell at 19900 or 19890, but not one at 19910.
int CheckOppositeOrders(const TProgramOrder& po)
{
    TAccOrderList* orders = ClientAcc.AccOrderList.get();
    if (orders == nullptr)
        return 0;
    for (int32_t i = 0; i < orders->Count(); ++i) {
        const TAccOrder& order = *orders->At(i);
        if (!SameCode16(order.ProdCode, po.ProdCode) || order.BuySell == po.BuySell)
            continue;
        // Old traded or deleted orders count too: they are still listed.
        if (po.BuySell == 'B' ? order.Price <= po.DdePrice : order.Price >= po.DdePrice)
            return 1;
    }
    return 0;
}

// True means free to go, the reverse of CheckOppositeOrders, where 1 reports a conflict. The index
// is po's own place in the list, so that it is not compared with itself.
bool CheckOtherProgramOrders(const TProgramOrderList& list, const TProgramOrder& po, int32_t index)
{
    const bool buyer = po.BuySell == 'B';
    // Equal prices cross too: a buyer at 19900 crosses a seller at 19900 or 19895, not one at
    // 19910.
    const auto crosses = [buyer](int32_t own, int32_t other) { return buyer ? own >= other : own <= other; };
    for (int32_t i = 0; i < list.Count(); ++i) {
        if (i == index)
            continue;
        const TProgramOrder& other = *list.At(i);
        // An opponent counts if it is running or testing and has an action set; a stopped or
        // paused one holds nobody back.
        if (!SameCode16(other.ProdCode, po.ProdCode) || other.BuySell == po.BuySell ||
            (other.State != kPoRunning && other.State != kPoTesting) || other.Action == kPoNothing)
            continue;
        // Both prices of the opponent matter: the one its cell asks for now, and below, the one
        // its order still has.
        if (other.ValuesValid && crosses(po.DdePrice, other.DdePrice))
            return false;
        if (other.HasOrder && !IsDeletableStatus(other.OrderStatus))
            return false;
        if (other.HasOrder && crosses(po.DdePrice, other.OrderPrice))
            return false;
        // Moving towards each other: the one that would cross waits for the other.
        if (po.PriceTrend == other.PriceTrend && po.PriceTrend == (buyer ? kTrendAbove : kTrendBelow))
            return false;
        // Of two opponents with the same trend just one waits by the test above, the buyer when
        // both are above and the seller when both are below, so that test cannot block both.
        if (other.RequestSent)
            return false;
    }
    return true;
}

// Having no order yet counts as a change. A differing quantity alone counts only when updateQty is
// set.
bool NeedsOrderChange(const TProgramOrder& po, bool updateQty)
{
    return po.ValuesValid &&
           (!po.HasOrder || po.OrderPrice != po.DdePrice || (updateQty && po.OrderQty != po.DdeQty));
}

// --- Stored form ------------------------------------------------------------------

bool LoadProgramOrders(TProgramOrderList& list, TProgramOrderSettings& settings)
{
    TRegIniPtr ini = OpenUserIni();
    if (!ini)
        return false;
    list.Clear();
    settings.service = ini->ReadString(kSection, "Service", "");
    settings.topic = ini->ReadString(kSection, "Topic", "");
    settings.errorTimer = ini->ReadInteger(kSection, "ErrorTimer", 5);
    // Falls back to the caller's value, unlike the other settings, which have fixed defaults.
    settings.autoQtyMode = ini->ReadBool(kSection, "AutoQtyMode", settings.autoQtyMode);
    settings.useErrorTimer = ini->ReadBool(kSection, "UseErrorTimer", false);
    settings.checkDoneTrade = ini->ReadBool(kSection, "CheckDoneTrade", true);
    settings.checkPosition = ini->ReadBool(kSection, "CheckPosition", true);
    const int32_t count = ini->ReadInteger(kSection, "Count", 0);
    // The limit is on orders loaded, not entries read, so a skipped entry makes room for a later
    // one.
    for (int32_t i = 1; i <= count && list.Count() < kProgramOrderCapacity; ++i) {
        const std::string key = OrderSection(i);
        // A missing side reads as "B"; just a side stored as empty text skips the entry.
        const std::string side = ini->ReadString(key, "BuySell", "B");
        if (side.empty())
            continue;
        // Zeroed, because State, Validity and OrderFlags are not stored and must start as Stop,
        // Today and no flags.
        TProgramOrder po{};
        po.ProgOrderNo = ini->ReadInteger(key, "ProgOrderNo", i);
        // A larger number would not fit the order reference whole.
        if (po.ProgOrderNo < 1 || po.ProgOrderNo > kMaxProgramOrderNo)
            continue;
        const std::string code = ini->ReadString(key, "ProdCode", "");
        // Copied without CopyField, which would give up the last of the 16 characters to a
        // terminator.
        std::memcpy(po.ProdCode, code.data(), std::min(code.size(), sizeof po.ProdCode));
        CopyField(po.PriceLink, ini->ReadString(key, "PriceLink", ""));
        CopyField(po.QtyLink, ini->ReadString(key, "QtyLink", ""));
        CopyField(po.PosLink, ini->ReadString(key, "PosLink", ""));
        po.PriceMax = StoredDecimal(ini->ReadString(key, "PriceMax", ""));
        po.PriceMin = StoredDecimal(ini->ReadString(key, "PriceMin", ""));
        po.QtyMax = ini->ReadInteger(key, "QtyMax", 0);
        po.QtyMin = ini->ReadInteger(key, "QtyMin", 0);
        po.PosMax = ini->ReadInteger(key, "PosMax", 0);
        po.PosMin = ini->ReadInteger(key, "PosMin", 0);
        po.BuySell = side[0];
        // Needs setting by hand, as the zero from above would mean kTrendEqual.
        po.PriceTrend = kTrendNone;
        (void)list.Append(po);
    }
    return CloseIni(std::move(ini));
}

int32_t NextProgramOrderNo(const TProgramOrderList& list)
{
    TRegIniPtr ini = OpenUserIni();
    if (!ini)
        return 0;
    const int32_t stored = ini->ReadInteger(kSection, "NextProgramOrderNo", 1);
    // Takes the highest of the three: with 3 stored and 7 in the list the new number is 8, and 9
    // is stored.
    const int32_t no = std::max({stored, 1, list.HighestNo() + 1});
    // 9999 is still given out and 10000 stored; the next call then finds no number left.
    const bool left = no <= kMaxProgramOrderNo;
    if (left)
        ini->WriteInteger(kSection, "NextProgramOrderNo", no + 1);
    // CloseIni stands first so that the settings are closed even when no number is left. If it
    // reports failure, no number is given.
    return CloseIni(std::move(ini)) && left ? no : 0;
}

bool SaveProgramOrders(const TProgramOrderList& list, const TProgramOrderSettings& settings)
{
    TRegIniPtr ini = OpenUserIni();
    if (!ini)
        return false;
    ini->WriteString(kSection, "Service", settings.service);
    ini->WriteString(kSection, "Topic", settings.topic);
    ini->WriteInteger(kSection, "ErrorTimer", settings.errorTimer);
    ini->WriteBool(kSection, "AutoQtyMode", settings.autoQtyMode);
    ini->WriteBool(kSection, "UseErrorTimer", settings.useErrorTimer);
    ini->WriteBool(kSection, "CheckDoneTrade", settings.checkDoneTrade);
    ini->WriteBool(kSection, "CheckPosition", settings.checkPosition);
    // LoadProgramOrders reads no entry beyond Count, so entries left from a longer list are
    // ignored.
    ini->WriteInteger(kSection, "Count", list.Count());
    char number[40];
    for (int32_t i = 0; i < list.Count(); ++i) {
        const TProgramOrder& po = *list.At(i);
        const std::string key = OrderSection(i + 1);
        ini->WriteInteger(key, "ProgOrderNo", po.ProgOrderNo);
        // Bounded at 16, since a full code has no terminator.
        ini->WriteString(key, "ProdCode", std::string(po.ProdCode, strnlen(po.ProdCode, 16)));
        ini->WriteString(key, "PriceLink", FieldText(po.PriceLink));
        ini->WriteString(key, "QtyLink", FieldText(po.QtyLink));
        std::snprintf(number, sizeof number, "%g", po.PriceMax);
        ini->WriteString(key, "PriceMax", number);
        std::snprintf(number, sizeof number, "%g", po.PriceMin);
        ini->WriteString(key, "PriceMin", number);
        ini->WriteInteger(key, "QtyMax", po.QtyMax);
        ini->WriteInteger(key, "QtyMin", po.QtyMin);
        ini->WriteString(key, "BuySell", std::string(1, po.BuySell));
        ini->WriteString(key, "PosLink", FieldText(po.PosLink));
        ini->WriteInteger(key, "PosMax", po.PosMax);
        ini->WriteInteger(key, "PosMin", po.PosMin);
    }
    return CloseIni(std::move(ini));
}
