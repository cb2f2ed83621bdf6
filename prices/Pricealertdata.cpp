/*
 * Keeps two lists of price alerts, those being watched and those that have hit, and moves an alert
 * from the first to the second when its product's figure reaches a level. PriceAlertInit comes
 * first, as polling, adding, saving and loading do nothing without the lists. Each PriceAlertPoll
 * drops links to orders that have left the account and, on a hit, shows a message, activates the
 * linked orders or does both. Alerts in both lists are numbered from one counter, and what is
 * saved to the user's ini comes back stopped.
 */
#include "prices/Pricealertdata.h"

#include "core/Commonio.h"
#include "core/Kvttimer.h"
#include "core/Langtext.h"
#include "core/Modalcheck.h"
#include "core/Regini.h"
#include "core/Textids.h"
#include "links/Clientacc.h"
#include "links/Multireq.h"
#include "links/Pricedata.h"
#include "links/Pricereq.h"
#include "links/Pricetick.h"
#include "links/Replymsg.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Used both for the split question and for the request that follows it, so the two speak of the
// same action.
constexpr uint8_t kAlertActivateRequest = 8;
constexpr uint8_t kAlertOrderInactive = 2;
constexpr int32_t kMaxStoredDecimals = 9;

// These names form the paths of the stored nodes; changing one leaves alerts saved under the old
// name unread.
constexpr char kActiveSection[] = "PriceAlert";
constexpr char kActiveNode[] = "AlertNode";
constexpr char kAlertedSection[] = "PriceAlertedList()";
constexpr char kAlertedNode[] = "AlertedNode";

// Without this test a product that shows 0 would hit every lower level, since 0 is below any
// positive one.
bool IsNoValue(int32_t figure)
{
    return figure == 0 || figure == INT32_MAX || figure == INT32_MIN;
}

// A level of 0 is switched off, and reaching a level counts as a hit: an upper level of 20100 hits
// at 20100 as well as above it.
bool Hits(const TPriceAlertData& alert, int32_t figure)
{
    return (alert.UpLevel != 0 && figure >= alert.UpLevel) ||
           (alert.DownLevel != 0 && figure <= alert.DownLevel);
}

void ShowHitMessage(const TPriceAlertData& alert, int32_t figure)
{
    TPriceAlert message{};
    std::memcpy(message.productCode, alert.ProdCode, sizeof alert.ProdCode);
    message.upper = alert.UpLevel;
    message.lower = alert.DownLevel;
    message.priceKind = static_cast<uint8_t>(alert.AlertSide);
    (void)ShowPriceAlertMessage(message, figure);
}

// Places above 0 first, in their order; the rest -1.
void PackLinkOrders(int32_t (&places)[kAlertLinkedOrders])
{
    // For example {-1, 123, 0, 126, -1} becomes {123, 126, -1, -1, -1}. The write index cannot get
    // ahead of the read index, so packing in place loses nothing.
    int32_t used = 0;
    for (int32_t i = 0; i < kAlertLinkedOrders; ++i)
        if (places[i] > 0)
            places[used++] = places[i];
    std::fill(places + used, places + kAlertLinkedOrders, -1);
}

// The current account's order numbers, sorted once per pass and only when
// an alert asks: the account's list is searched from its start otherwise.
class TOrderNumbers {
  public:
    bool Has(int32_t orderNo)
    {
        // The caller must have made sure that the account has an order list, as CheckLinkedOrders
        // does. The flag, not an empty vector, marks the numbers as read, so an account without
        // orders is not walked again.
        if (!built_) {
            built_ = true;
            for (int32_t i = 0; i < ClientAcc.AccOrderList->Count(); ++i)
                numbers_.push_back(ClientAcc.AccOrderList->At(i)->OrderNo);
            // The binary search below needs the numbers in order.
            std::sort(numbers_.begin(), numbers_.end());
        }
        return std::binary_search(numbers_.begin(), numbers_.end(), orderNo);
    }
    // The links run under a question of the pass: the list may have moved.
    void Forget()
    {
        built_ = false;
        numbers_.clear();
    }

  private:
    bool built_ = false;
    std::vector<int32_t> numbers_;
};

// Drops linked orders that have left the current account's order list
// (setting `dropped`); true when the alert's places changed. An alert left
// without orders keeps only its message.
bool CheckLinkedOrders(TPriceAlertData& alert, TOrderNumbers& orders, bool& dropped)
{
    // Without an order list nothing can be said about the links, so they are kept rather than
    // dropped.
    if (!ClientAcc.AccOrderList)
        return false;
    bool changed = false;
    for (int32_t& place : alert.LinkOrder) {
        if (place > 0 && !orders.Has(place)) {
            place = -1;
            changed = true;
            dropped = true;
        }
    }
    if (!changed)
        return false;
    PackLinkOrders(alert.LinkOrder);
    // After packing, the first place alone tells whether any order is left.
    if (alert.LinkOrder[0] <= 0)
        alert.AlertAction = kAlertActionPopup;
    return true;
}

void ActivateLinkedOrders(const TPriceAlertData& alert)
{
    for (const int32_t orderNo : alert.LinkOrder)
        if (orderNo > 0)
            ActivateOrderByNo(orderNo);
}

// A full triggered list gives its oldest record up for the newest hit.
void AddTriggered(const TPriceAlertData& alert)
{
    // RemovePriceAlert also gives up the oldest record's price subscription, which a plain delete
    // from the list would leave behind.
    if (PriceAlertedList()->Count() >= kPriceAlertCapacity)
        (void)RemovePriceAlert(*PriceAlertedList(), PriceAlertedList()->At(0)->No);
    (void)PriceAlertedList()->AddRecord(alert);
}

// Takes the alert by value: its record in the active list is deleted below, and may already change
// while a question is open. The alert stays listed until its message or orders are done, and only
// then moves on.
void Trigger(TPriceAlertData alert, int32_t figure)
{
    if (alert.AlertAction == kAlertActionPopup)
        ShowHitMessage(alert, figure);
    else if (alert.AlertAction == kAlertActionActivate)
        ActivateLinkedOrders(alert);
    else if (alert.AlertAction == kAlertActionPopupAndActivate) {
        ActivateLinkedOrders(alert);
        ShowHitMessage(alert, figure);
    }
    alert.AlertPrice = figure;
    alert.AlertStatus = 1;
    alert.Running = 0;
    alert.AlertTime = static_cast<int32_t>(GetNow());
    PriceAlertHost->PlayHitSound();
    // The alert keeps its subscription: it moves from one list to the other.
    (void)PriceAlertList()->DeleteByKey(&alert.No);
    AddTriggered(alert);
}

// Checks one alert of the pass; true when the lists changed.
bool CheckAlert(TPriceAlertData* alert, TOrderNumbers& orders, bool& dropped)
{
    // The pointer is null when the alert has left the list since the pass began, for instance
    // while a question for an earlier alert was open.
    if (!alert || !alert->Running || alert->AlertStatus == 1)
        return false;
    const TProduct* product = FindProduct(qm::CodeText(alert->ProdCode).c_str());
    int32_t figure = 0;
    if (!product || !AlertFigure(*product, alert->AlertSide, figure) || IsNoValue(figure))
        return false;
    // Links are checked before the hit, so an order that is gone is not activated, and an alert
    // that has lost its last order falls back to its message on this very hit.
    bool changed = CheckLinkedOrders(*alert, orders, dropped);
    if (!Hits(*alert, figure))
        return changed;
    Trigger(*alert, figure);
    // The record behind the pointer has been deleted by now, so the alert must not be read after
    // Trigger.
    orders.Forget();
    return true;
}

void ReleaseCode(const char (&code)[16])
{
    ReleasePrice(qm::CodeText(code).c_str(), kPriceKindFull);
}

// Section "PriceAlert", node "AlertNode" and index 3 give "PriceAlert\AlertNode3".
std::string NodeName(const char* section, const char* node, int32_t index)
{
    char name[64];
    std::snprintf(name, sizeof name, "%s\\%s%d", section, node, static_cast<int>(index));
    return name;
}

void WriteNode(TRegIniFile& ini, const std::string& node, const TPriceAlertData& alert)
{
    // A kind or action is stored as the character of its code; code 0 as "".
    const auto codeText = [](int8_t code) {
        // A code of 49, for example, is stored as "1", the character with that ASCII value.
        return code == 0 ? std::string() : std::string(1, static_cast<char>(code));
    };
    ini.WriteString(node, "ProdCode", qm::CodeText(alert.ProdCode));
    ini.WriteInteger(node, "UpLevel", alert.UpLevel);
    ini.WriteInteger(node, "DownLevel", alert.DownLevel);
    ini.WriteString(node, "AlertSide", codeText(alert.AlertSide));
    ini.WriteString(node, "AlertAction", codeText(alert.AlertAction));
    ini.WriteInteger(node, "DecInPrice", alert.DecInPrice);
    ini.WriteInteger(node, "TickSize", alert.TickSize);
    ini.WriteInteger(node, "AlertStatus", alert.AlertStatus);
    ini.WriteInteger(node, "AlertTime", alert.AlertTime);
    ini.WriteInteger(node, "AlertPrice", alert.AlertPrice);
    // Neither the number nor the running state is stored: ReadList hands out new numbers and
    // ReadNode sets every alert to stopped.
    for (int32_t i = 0; i < kAlertLinkedOrders; ++i)
        ini.WriteInteger(node, "LinkOrder" + std::to_string(i), alert.LinkOrder[i]);
}

void WriteList(TRegIniFile& ini, TPriceAlertList& list, const char* section, const char* node)
{
    // The erase has to come first; done later it would take the new count with it.
    ini.EraseSection(section);
    ini.WriteInteger(section, "Count", list.Count());
    for (int32_t i = 0; i < list.Count(); ++i)
        WriteNode(ini, NodeName(section, node, i), *list.At(i));
}

// False for a node that cannot make a sound alert: no product code, a code
// longer than the field or decimals no product has.
bool ReadNode(const TRegIniFile& ini, const std::string& node, TPriceAlertData& alert)
{
    const std::string code = ini.ReadString(node, "ProdCode", "");
    if (code.empty() || code.size() > sizeof alert.ProdCode)
        return false;
    // A code of exactly 16 characters fills the field and leaves no terminator. A shorter one
    // relies on the record being zeroed by ReadList.
    std::memcpy(alert.ProdCode, code.data(), code.size());
    alert.UpLevel = ini.ReadInteger(node, "UpLevel", 0);
    alert.DownLevel = ini.ReadInteger(node, "DownLevel", 0);
    // The first character is the code; the defaults "0" and "2" give codes
    // that are neither a kind nor an action, so such an alert stays inert.
    const auto code0 = [](const std::string& text) {
        return text.empty() ? int8_t{0} : static_cast<int8_t>(text[0]);
    };
    alert.AlertSide = code0(ini.ReadString(node, "AlertSide", "0"));
    alert.AlertAction = code0(ini.ReadString(node, "AlertAction", "2"));
    alert.DecInPrice = ini.ReadInteger(node, "DecInPrice", 0);
    if (alert.DecInPrice < 0 || alert.DecInPrice > kMaxStoredDecimals)
        return false;
    alert.TickSize = ini.ReadInteger(node, "TickSize", 0);
    alert.AlertStatus = ini.ReadInteger(node, "AlertStatus", 0) != 0 ? 1 : 0;
    alert.AlertTime = ini.ReadInteger(node, "AlertTime", 0);
    alert.AlertPrice = ini.ReadInteger(node, "AlertPrice", 0);
    for (int32_t i = 0; i < kAlertLinkedOrders; ++i)
        alert.LinkOrder[i] = ini.ReadInteger(node, "LinkOrder" + std::to_string(i), -1);
    // Stored places may have gaps or hold 0; packing restores the form in which the orders come
    // first.
    PackLinkOrders(alert.LinkOrder);
    alert.Running = 0;
    return true;
}

void ReadList(const TRegIniFile& ini, TPriceAlertList& list, const char* section, const char* node)
{
    const int32_t count = ini.ReadInteger(section, "Count", 0);
    // A count beyond the stored nodes stops once every stored node was met.
    const size_t stored = ini.GetKeyNames(section).size();
    size_t met = 0;
    // With a count of 1000 and three stored nodes, the loop ends once the third has been met, not
    // after 1000 lookups. A full list ends it too.
    for (int32_t i = 0; i < count && met < stored && list.Count() < kPriceAlertCapacity; ++i) {
        const std::string name = NodeName(section, node, i);
        TPriceAlertData alert{};
        // A number is taken even if the node turns out to be missing or unsound; gaps do no harm,
        // since alerts are found by number and not by position.
        alert.No = PriceAlertStore->nextNo++;
        if (!ini.SectionExists(name))
            continue;
        ++met;
        if (!ReadNode(ini, name, alert) || list.AddRecord(alert) != 0)
            continue;
        // Subscribing comes after the record is in the list, so a refused node leaves no
        // subscription that nothing would release.
        SubscribePrice(qm::CodeText(alert.ProdCode).c_str(), kPriceKindFull);
    }
}

} // namespace

int PriceAlertInit()
{
    PriceAlertStore->active = std::make_unique<TPriceAlertList>(kPriceAlertCapacity, 0);
    PriceAlertStore->triggered = std::make_unique<TPriceAlertList>(kPriceAlertCapacity, 0);
    PriceAlertStore->nextNo = 1;
    // A list with less room than asked for counts as failure, and both are freed, so the caller is
    // not left with one of the two.
    if (PriceAlertList()->Capacity() < kPriceAlertCapacity ||
        PriceAlertedList()->Capacity() < kPriceAlertCapacity) {
        PriceAlertFree();
        return -1;
    }
    return 0;
}

// Drops the lists without releasing any price subscription; ClosePriceAlerts does that while the
// records still exist.
void PriceAlertFree()
{
    PriceAlertStore->active.reset();
    PriceAlertStore->triggered.reset();
}

// An unknown side returns false and leaves the figure as it was, so it may be used only after
// true.
bool AlertFigure(const TProduct& product, int8_t side, int32_t& figure)
{
    switch (side) {
    case kAlertSideLast:
        figure = product.TradePrice[0];
        return true;
    case kAlertSideBid:
        figure = product.BidPrice[0];
        return true;
    case kAlertSideAsk:
        figure = product.AskPrice[0];
        return true;
    case kAlertSideLastQty:
        figure = product.TradeQty[0];
        return true;
    default:
        return false;
    }
}

void PriceAlertPoll()
{
    // A call made while a pass is running returns at once. A nested pass could trigger an alert
    // again, as it is still listed while its question or message is open.
    if (!PriceAlertList() || !PriceAlertedList() || !PriceList || PriceAlertStore->passRunning)
        return;
    PriceAlertStore->passRunning = true;
    bool changed = false;
    bool dropped = false;
    // Alerts leave the list as they hit: the pass walks the numbers it began with.
    std::vector<int32_t> numbers;
    numbers.reserve(static_cast<size_t>(PriceAlertList()->Count()));
    for (int32_t i = 0; i < PriceAlertList()->Count(); ++i)
        numbers.push_back(PriceAlertList()->At(i)->No);
    TOrderNumbers orders;
    // Only hits leave, so an alert is mostly where the walk expects it.
    int32_t expectedAt = 0;
    const auto isAt = [](int32_t index, int32_t no) {
        return index < PriceAlertList()->Count() && PriceAlertList()->At(index)->No == no;
    };
    try {
        for (int32_t no : numbers) {
            // With alerts 4, 5 and 6, a hit on 5 leaves the expected place at 1, which is where 6
            // now stands. If the list moved in another way, the alert is looked up by its number
            // instead.
            TPriceAlertData* alert =
                isAt(expectedAt, no) ? PriceAlertList()->At(expectedAt) : PriceAlertList()->FindRecord(&no);
            // CheckAlert stands first so that it runs for each alert; after "changed ||" it would
            // be skipped once anything had changed.
            changed = CheckAlert(alert, orders, dropped) || changed;
            if (isAt(expectedAt, no))
                ++expectedAt;
        }
    } catch (...) {
        // If the flag stayed set after an exception, every later poll would return without doing
        // anything.
        PriceAlertStore->passRunning = false;
        throw;
    }
    PriceAlertStore->passRunning = false;
    if (changed)
        PriceAlertHost->ReloadAlertWindow();
    if (dropped)
        QueuePopupMsg(GetLangText(txt::PriceAlertOrderCanceled), "");
}

int AddPriceAlert(int32_t no, const char* code, double upLevel, double downLevel, int8_t side, int8_t action,
                  const int32_t (&linkOrders)[kAlertLinkedOrders], int32_t decimals, int32_t tick,
                  uint8_t running)
{
    if (!PriceAlertList() || !PriceAlertedList())
        return -1;
    // A number that is no longer in the list does not fail: the alert is added as a new one under
    // a fresh number.
    const bool replaces = no != -1 && PriceAlertList()->Exists(&no);
    // A change of an alert already in the list needs no room.
    if (!replaces && PriceAlertList()->Count() >= kPriceAlertCapacity)
        return -1;
    TPriceAlertData alert{};
    alert.No = replaces ? no : PriceAlertStore->nextNo++;
    std::memcpy(alert.ProdCode, code, strnlen(code, sizeof alert.ProdCode));
    // The levels are scaled by the decimals looked up here; the decimals passed in are only kept
    // with the record.
    const int32_t productDecimals = GetProductDecimals(qm::CodeText(alert.ProdCode).c_str());
    alert.UpLevel = PriceToInt(upLevel, productDecimals);
    alert.DownLevel = PriceToInt(downLevel, productDecimals);
    alert.AlertSide = side;
    alert.AlertAction = action;
    std::copy(std::begin(linkOrders), std::end(linkOrders), alert.LinkOrder);
    alert.DecInPrice = decimals;
    alert.TickSize = tick;
    alert.Running = running;
    if (replaces)
        return PriceAlertList()->ReplaceByKey(&alert.No, alert) == 0 ? 0 : -1;
    return PriceAlertList()->AddRecord(alert) == 0 ? 0 : -1;
}

void ActivateOrderByNo(int32_t orderNo)
{
    if (!ClientAcc.AccOrderList)
        return;
    const TAccOrder* found = ClientAcc.AccOrderList->FindRecord(&orderNo);
    // The order may have changed since it was linked, so its status is read again at the moment of
    // the hit.
    if (!found || found->Status != kAlertOrderInactive)
        return;
    // The question below can let the order list change, so the request is built from a copy and
    // not from the list's record.
    TAccOrder order = *found;
    int allParts = 0;
    {
        // The links stay alive under the question; the other poll steps wait.
        qm::ModalInPollScope listed(qm::TModalInPoll::PriceAlertSplitConfirm);
        // Both scopes end with this block, so the other polls are free again before the request is
        // queued.
        qm::HeldPollsScope held;
        if (ConfirmSplitOrderRequest(kAlertActivateRequest, order, &allParts) != 0)
            return;
    }
    (void)AddReqForAccountOrders(kAlertActivateRequest, ClientAcc.AccNo, order, 0, 0, allParts == 1);
}

bool AnyAlertRunning()
{
    if (!PriceAlertList())
        return false;
    // Only the active list is searched, since Trigger stops an alert before it joins the triggered
    // ones.
    for (int32_t i = 0; i < PriceAlertList()->Count(); ++i)
        if (PriceAlertList()->At(i)->Running)
            return true;
    return false;
}

bool WarnActiveAlerts()
{
    if (!AnyAlertRunning())
        return false;
    (void)AppMessageBox(GetLangText(txt::StopAllPriceAlertFirst), "", kMbOk);
    return true;
}

int RemovePriceAlert(TPriceAlertList& list, int32_t no)
{
    const TPriceAlertData* alert = list.FindRecord(&no);
    if (!alert)
        return -1;
    // The code is released before the delete, because the pointer leads into the record that is
    // about to go. An unknown number returns earlier and releases nothing.
    ReleaseCode(alert->ProdCode);
    return list.DeleteByKey(&no) == 0 ? 0 : -1;
}

void RemoveAllPriceAlerts(TPriceAlertList& list)
{
    // Each record gives up its own subscription, so two alerts on one product release it twice.
    // The codes are gone once the list is cleared.
    for (int32_t i = 0; i < list.Count(); ++i)
        ReleaseCode(list.At(i)->ProdCode);
    (void)list.ClearList();
}

void SavePriceAlerts()
{
    if (!PriceAlertList() || !PriceAlertedList())
        return;
    TRegIniPtr ini = OpenUserIni();
    if (!ini)
        return;
    WriteList(*ini, *PriceAlertList(), kActiveSection, kActiveNode);
    WriteList(*ini, *PriceAlertedList(), kAlertedSection, kAlertedNode);
    if (!CloseIni(std::move(ini)))
        WriteLog("Price alerts not saved");
}

void LoadPriceAlerts()
{
    if (!PriceAlertList() || !PriceAlertedList())
        return;
    // Clearing comes before the ini is opened, so if that fails the active list stays empty.
    RemoveAllPriceAlerts(*PriceAlertList());
    const TRegIniPtr ini = OpenUserIni();
    if (!ini)
        return;
    ReadList(*ini, *PriceAlertList(), kActiveSection, kActiveNode);
    ReadList(*ini, *PriceAlertedList(), kAlertedSection, kAlertedNode);
}

void ClosePriceAlerts()
{
    // Saving must come before the lists are emptied, or two empty lists would be stored.
    SavePriceAlerts();
    if (PriceAlertList())
        RemoveAllPriceAlerts(*PriceAlertList());
    if (PriceAlertedList())
        RemoveAllPriceAlerts(*PriceAlertedList());
    // Numbers may start at 1 again because no listed alert holds one any more.
    PriceAlertStore->nextNo = 1;
}

namespace qm::testing {

// Shows the number the next new alert will get without using it up.
int32_t NextPriceAlertNo()
{
    return PriceAlertStore->nextNo;
}

} // namespace qm::testing
