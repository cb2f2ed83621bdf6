/*
 * Keeps margin figures of client accounts and AEs, asks for fresh ones in turn and raises alerts
 * when a figure reaches the user's limits. AccMgnInit has to make the lists first.
 * TMarginRounds::Poll then drives the timed requests, which go out through MccLink.
 * MarginAlertCheck takes one record, lists the alert and uses MgnAlertedList to hold back repeated
 * pop-ups, while MgnCallUpdateAcc copies a record into the margin-call rows. MgnCallListLoad
 * replaces a whole margin-call list, reusing margins already known, and ListLoaded marks its
 * window to be shown by the next Poll.
 */
#include "dealer/Accmgndata.h"

#include <cfloat>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/Clock.h"
#include "core/Commondata.h"
#include "core/Commonio.h"
#include "core/Langtext.h"
#include "core/Options.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "core/Vcltimer.h"
#include "dealer/Cutmargin.h"
#include "dealer/Marginoptions.h"
#include "links/Clicall.h"
#include "links/Mcclink.h"
#include "links/Replymsg.h"
#include "links/Tcclink.h"

std::unique_ptr<TMgnCallAccList> MgnCallAccList[kMgnCallListCount];
std::unique_ptr<TMgnCallAccList> MgnCallAccListPrev;
std::unique_ptr<TAccMgnList> AccMgnList;
std::unique_ptr<TAEMgnList> AEMgnList;
std::unique_ptr<TMgnAlertedList> MgnAlertedList;

bool AccMgnListComplete = false;
bool AEMgnListComplete = false;
int32_t MgnCallListKind = 1;

namespace {

// An account at this control level is still listed in the alert windows, with the frozen text, but
// gets no pop-up and no sound.
constexpr uint8_t kAlertCtrlFrozen = 3;

// Success is judged by the capacity reached, so the list object exists even when this returns
// false.
template <class List> bool Create(std::unique_ptr<List>& list, int32_t capacity)
{
    list = std::make_unique<List>(capacity, 1);
    return list->Capacity() >= capacity;
}

// Expiring the timer straight after the start makes the first check due at once instead of one
// interval later.
void StartTimer(TVclIntervalTimer& timer, double seconds)
{
    timer.Start(seconds);
    timer.Expire();
}

// One of the two alert levels of the user's options: 0 "Low", 1 "Extreme Low".
struct TAlertEntry {
    bool enabled;
    double level;     // alerts at or below this margin level
    double loanLevel; // alerts at or above this loan ratio
    bool showPopup;
    bool playSound;
    // A reference, not a copy: use an entry at once and don't keep it across a change of the
    // options.
    const std::string& popupMessage;
};

TAlertEntry AlertEntry(int index)
{
    const TMarginAlertOptions& o = MarginAlert;
    if (index == 0)
        return {o.Enabled1, o.Level1, o.LoanAlertLevel1, o.ShowPopup1, o.PlaySound1, o.PopupMessage1};
    return {o.Enabled2, o.Level2, o.LoanAlertLevel2, o.ShowPopup2, o.PlaySound2, o.PopupMessage2};
}

// The rotations and the list loading pass flag 0; only the recheck of an alerted account passes 1.
// Without a link the request is dropped.
void RequestAccMargin(const char* account, int8_t flag)
{
    if (MccLink)
        (void)MccLink->SendAccMarginSubscribe(account, flag); // the rotation comes back to it
}

// The rotation's next record, or null when the list is empty or the timer
// is not due.
template <class List, class Rotation> auto* NextInRotation(List* list, Rotation& rotation)
{
    using Record = std::remove_pointer_t<decltype(list->At(0))>;
    // The timer is tested last, so an empty list does not use up a due round and the first record
    // to arrive is asked for without delay.
    if (!list || list->Count() == 0 || !rotation.timer.CheckDue())
        return static_cast<Record*>(nullptr);
    // The list may have been emptied or shortened since the last round, so the position is checked
    // before use. With 3 records it runs 0, 1, 2 and then wraps to 0.
    if (rotation.next >= list->Count())
        rotation.next = 0;
    return list->At(rotation.next++);
}

// Which alert entry an update matches: the lowest matching margin level and
// the highest matching loan level win; the later entry wins when it
// improves either. -1 for none.
int ChooseAlertEntry(const TAccMgnData& record, double& bestLevel, double& bestLoan)
{
    // The extreme start values also tell the caller that nothing matched. With margin levels 0.8
    // and 0.5, a record at 0.45 matches entry 0 and then entry 1, as 0.5 is below 0.8, so 1 is
    // chosen; at 0.7 only entry 0 matches. The comparisons are strict, so equal levels keep the
    // earlier entry. Margin and loan share one choice, so the best margin level can come from
    // another entry than the one returned.
    bestLevel = DBL_MAX;
    bestLoan = -DBL_MAX;
    int chosen = -1;
    for (int i = 0; i < 2; ++i) {
        const TAlertEntry entry = AlertEntry(i);
        if (!entry.enabled)
            continue;
        if (record.MarginLevel <= entry.level && entry.level < bestLevel) {
            bestLevel = entry.level;
            chosen = i;
        }
        if (record.LoanRatio >= entry.loanLevel && entry.loanLevel > bestLoan) {
            bestLoan = entry.loanLevel;
            chosen = i;
        }
    }
    return chosen;
}

void FormatAlertText(const TAccMgnData& record, bool levelMatched, bool loanMatched, char (&text)[1200])
{
    // Each part of the text needs both a match and the user's right to that kind of alert;
    // otherwise it stays empty.
    const char* frozen = record.ControlLevel == kAlertCtrlFrozen ? GetLangText(txt::AccountFrozen) : "";
    char marginPart[300] = "";
    if (levelMatched && HasRight(Right::MarginAlert))
        std::snprintf(
            marginPart, sizeof marginPart, " M<%.2f%% (%.100s %.2f %.*s)", record.MarginLevel * 100,
            GetLangText(HasRight(Right::ProjectedMargins) ? txt::CurrentCall : txt::AccountMarginCall),
            record.ProjOvnMargin - record.TotalEquity, 4, record.BaseCcy);
    char loanPart[300] = "";
    // The cash balance is negated so that a debit of -5000 prints as 5000.00.
    if (loanMatched && HasRight(Right::LoanAlert))
        std::snprintf(loanPart, sizeof loanPart, " L>%.2f%% (%.10s %.2f %.*s)", record.LoanRatio * 100,
                      "Loan", -record.TotalCash, 4, record.BaseCcy);
    // The precisions bound every piece, so the line fits the buffer, and the 16 also covers an
    // account number that fills its field without a terminator.
    std::snprintf(text, sizeof text, "[%.*s%.100s]%.500s%.500s", 16, record.AccNo, frozen, marginPart,
                  loanPart);
}

// Whether the account pops up now: once per SleepInterval, never when frozen.
bool ShouldNotify(const TAccMgnData& record, double bestLevel, double bestLoan, int32_t now)
{
    if (record.ControlLevel == kAlertCtrlFrozen)
        return false;
    if (!MgnAlertedList)
        return true;
    if (TMgnAlertedItem* item = MgnAlertedList->FindRecord(record.AccNo)) {
        // With a SleepInterval of 300, an alert at 1000 sets NextAlert to 1300: a match at 1200 is
        // held back, and one at 1300 notifies and moves it to 1600. The level, loan and first
        // alert time of the item stay as they were.
        if (now < item->NextAlert)
            return false;
        item->NextAlert = now + MarginAlert.SleepInterval;
        MgnAlertedList->MarkUpdatedByKey(record.AccNo);
        return true;
    }
    TMgnAlertedItem item{};
    std::memcpy(item.AccNo, record.AccNo, sizeof item.AccNo);
    item.Level = bestLevel;
    item.Loan = bestLoan;
    item.AlertTime = now;
    item.NextAlert = now + MarginAlert.SleepInterval;
    (void)MgnAlertedList->AddRecord(item); // a failed add still notifies
    return true;
}

bool HasMgnCallKindRight(uint8_t kind)
{
    switch (kind) {
    case 1:
    case 2:
        return HasRight(Right::MarginCallList);
    case 3:
        return HasRight(Right::LoanCallMvList);
    case 4:
        return HasRight(Right::LoanCallMrList);
    default:
        return false;
    }
}

int MgnCallListIndex(uint8_t kind)
{
    // Kinds 1 and 2 share list 0, kind 3 goes to list 2 and kind 4 to list 3; no kind maps to list
    // 1. The caller must have checked that the kind is 1 to 4.
    return kind <= 2 ? 0 : kind - 1;
}

// The previous list is shared by all the margin-call lists and holds only the rows of the one
// loaded last. The caller must have checked that it exists.
void CopyToPrevious(TMgnCallAccList& list)
{
    (void)MgnCallAccListPrev->ClearList();
    TMgnCallAcc row;
    for (int32_t i = 0; i < list.Count(); ++i) {
        if (list.Get(i, row) != 0)
            break;
        (void)MgnCallAccListPrev->AddRecord(row);
    }
}

// The next comma-separated account of `text` (at most 99 characters read,
// 16 kept); advances `text` past it.
void NextAccount(const char*& text, char (&account)[16])
{
    std::memset(account, 0, sizeof account);
    int read = 0;
    // The scan goes on to the comma even after 16 characters are kept, so an overlong account
    // cannot shift the ones after it. "A1,B2" gives A1, then B2, and each further call gives an
    // empty account.
    while (*text && *text != ',') {
        if (read < 99 && read < 16)
            account[read] = *text;
        ++read;
        ++text;
    }
    if (*text == ',')
        ++text;
}

// The row's margin record: from the previous list, else from the account
// list; when neither knows the account, it is asked for.
void FillRowMargin(TMgnCallAcc& row)
{
    // A row carried over with a still unknown, zero margin also counts as found and sends no
    // request here; RequestNextMarginCall asks for it in its turn.
    if (const TMgnCallAcc* previous = MgnCallAccListPrev->FindRecord(row.AccNo)) {
        row.Margin = previous->Margin;
        return;
    }
    if (AccMgnList) {
        if (const TAccMgnData* known = AccMgnList->FindRecord(row.AccNo)) {
            row.Margin = *known;
            return;
        }
    }
    // The margin stays zero until MgnCallUpdateAcc is given a record for this account.
    RequestAccMargin(row.AccNo, 0);
}

} // namespace

void PlayMarginAlertSound(int level)
{
    if (level == 0 || level == 1)
        PlayEventSound(level == 0 ? sndMgnAlert1 : sndMgnAlert2);
}

// Stops at the first list that falls short and returns -1, leaving the lists made so far in place.
// AccMgnFree can still follow, because resetting an empty pointer does nothing.
int AccMgnInit()
{
    if (!Create(CutMargin().rules, 1000) || !Create(CutMargin().classes, 100) ||
        !Create(CutMargin().accounts, 100))
        return -1;
    for (auto& list : MgnCallAccList)
        if (!Create(list, 500))
            return -1;
    if (!Create(MgnCallAccListPrev, 500) || !Create(AccMgnList, 1000) || !Create(AEMgnList, 1000) ||
        !Create(MgnAlertedList, 500) || !Create(CutMargin().products, 50))
        return -1;
    ResetCutMarginProcess();
    return 0;
}

int AccMgnFree()
{
    CutMargin().products.reset();
    MgnAlertedList.reset();
    AEMgnList.reset();
    AccMgnList.reset();
    MgnCallAccListPrev.reset();
    for (int i = kMgnCallListCount - 1; i >= 0; --i)
        MgnCallAccList[i].reset();
    CutMargin().accounts.reset();
    CutMargin().classes.reset();
    CutMargin().rules.reset();
    return 0;
}

TMarginRounds::TMarginRounds()
{
    StartTimer(accounts_.timer, 1.0);
    StartTimer(aes_.timer, 1.0);
    StartTimer(marginCallTimer_, 1.0);
    StartTimer(alertedTimer_, 5.0);
}

void TMarginRounds::Poll()
{
    RequestNextAccount();
    RequestNextAE();
    AlertedExpiry();
    CutMarginStep();
    RequestNextMarginCall();
    RefreshMarginCallWindows();
}

void TMarginRounds::RequestNextAccount()
{
    if (const TAccMgnData* record = NextInRotation(AccMgnList.get(), accounts_))
        RequestAccMargin(record->AccNo, 0);
}

void TMarginRounds::RequestNextAE()
{
    if (const TAEMgnData* record = NextInRotation(AEMgnList.get(), aes_); record && MccLink)
        (void)MccLink->SendAEMarginSubscribe(record->AENo, 0);
}

void TMarginRounds::RequestNextMarginCall()
{
    if (!marginCallTimer_.CheckDue())
        return;
    // The lists are made from index 0 upwards and freed from the top down, so the first null
    // pointer ends the walk. Each list keeps its own position, but all share one timer.
    for (int i = 0; i < kMgnCallListCount && MgnCallAccList[i]; ++i) {
        TMgnCallAccList& list = *MgnCallAccList[i];
        if (list.Count() == 0)
            continue;
        if (marginCallNext_[i] >= list.Count())
            marginCallNext_[i] = 0;
        RequestAccMargin(list.At(marginCallNext_[i]++)->AccNo, 0);
    }
}

// Mode 1 empties both the AE and the account list, mode 0 only the account list, and any other
// mode does nothing.
void AccMgnQueryUser(const char* userId)
{
    if (MachineOptions.MarginMode == 1) {
        if (MccLink)
            (void)MccLink->SendUserQuery3(userId); // the server's lists are emptied all the same
        if (AEMgnList)
            (void)AEMgnList->ClearList();
        if (AccMgnList)
            (void)AccMgnList->ClearList();
    } else if (MachineOptions.MarginMode == 0) {
        if (MccLink)
            (void)MccLink->SendUserQuery(userId);
        if (AccMgnList)
            (void)AccMgnList->ClearList();
    }
}

void MarginAlertCheck(const TAccMgnData& record)
{
    if (!HasRight(Right::MarginAlert) && !HasRight(Right::LoanAlert))
        return;
    double bestLevel = 0;
    double bestLoan = 0;
    const int chosen = ChooseAlertEntry(record, bestLevel, bestLoan);
    if (chosen < 0)
        return;
    const TAlertEntry entry = AlertEntry(chosen);
    char text[1200];
    // A best value still at its start value means that kind of limit did not match, so its part is
    // left out of the text.
    FormatAlertText(record, bestLevel != DBL_MAX, bestLoan != -DBL_MAX, text);
    const int32_t now = static_cast<int32_t>(qm::NowSeconds());
    MarginAlertLists->AddAlert(now, text); // every level is listed in the windows
    if (!ShouldNotify(record, bestLevel, bestLoan, now))
        return;
    // The chosen entry alone decides on pop-up and sound, even when the other entry matched too.
    if (entry.showPopup) {
        char popup[1600];
        std::snprintf(popup, sizeof popup, "%.500s: %.1000s", entry.popupMessage.c_str(), text);
        QueuePopupMsg(popup, "Watchdog");
    }
    if (entry.playSound)
        PlayMarginAlertSound(chosen);
}

void TMarginRounds::AlertedExpiry()
{
    // The timer is tested last, so a round that comes due while there is no link is not used up.
    if (!MgnAlertedList || !MccLink || !alertedTimer_.CheckDue())
        return;
    const int32_t now = static_cast<int32_t>(qm::NowSeconds());
    for (int32_t i = 0; i < MgnAlertedList->Count(); ++i) {
        TMgnAlertedItem* item = MgnAlertedList->At(i);
        // The request goes out once, since clearing Recheck first stops the next round from
        // repeating it. It also lets the loop below remove the item in the same round.
        if (item->Recheck != 0 && now > item->Recheck) {
            item->Recheck = 0;
            RequestAccMargin(item->AccNo, 1);
        }
    }
    // Runs backwards so that a deletion does not move the items still to be visited. An item whose
    // NextAlert is 900 but whose Recheck is 1030 is kept at 1000; at 1035 it is asked for and then
    // removed. A later alert on that account starts a new item.
    for (int32_t i = MgnAlertedList->Count() - 1; i >= 0; --i) {
        const TMgnAlertedItem* item = MgnAlertedList->At(i);
        if (now >= item->NextAlert && (item->Recheck == 0 || now >= item->Recheck))
            (void)MgnAlertedList->Delete(i);
    }
}

void SetAlertedRecheck(const char* account, int32_t seconds)
{
    if (!MgnAlertedList)
        return;
    // The lookup takes a full 16-character key, so a shorter account is padded with zeros, and
    // strnlen keeps the copy from reading past its end. An account that is not in the alerted list
    // is ignored.
    char key[16] = {};
    std::memcpy(key, account, strnlen(account, sizeof key));
    if (TMgnAlertedItem* item = MgnAlertedList->FindRecord(key))
        item->Recheck = static_cast<int32_t>(qm::NowSeconds()) + seconds;
}

void ReloadAccountAsk(const char* account)
{
    // One character longer than the account field, so that a full 16-character account still ends
    // in a zero when printed and sent as a string.
    char key[17] = {};
    std::memcpy(key, account, strnlen(account, 16));
    const char* title = GetLangText(txt::AccountMarginReloadAccount);
    char text[300];
    std::snprintf(text, sizeof text, "%.100s [%s]?", title, key);
    if (AppMessageBox(text, title, kMbYesNo) == kIdNo)
        return;
    if (!TccLink || TccLink->SendAccQuery(key) != 0)
        return; // a query that did not go out is not reported as sent
    std::snprintf(text, sizeof text, "%.100s [%s] %.100s!", title, key, GetLangText(txt::RequestSent));
    (void)AppMessageBox(text, title, kMbOk);
}

void ClearMarginSessionLists()
{
    if (AccMgnList)
        (void)AccMgnList->ClearList();
    if (AEMgnList)
        (void)AEMgnList->ClearList();
    for (auto& list : MgnCallAccList)
        if (list)
            (void)list->ClearList();
    // Cleared together with the lists, so that an emptied list is not taken for a complete one.
    AccMgnListComplete = false;
    AEMgnListComplete = false;
}

int MgnCallListLoad(uint8_t kind, const char* accounts, const float* figures1, const float* figures2,
                    int count)
{
    if (kind < 1 || kind > 4 || !HasMgnCallKindRight(kind) || !MgnCallAccListPrev)
        return -1;
    const int index = MgnCallListIndex(kind);
    if (!MgnCallAccList[index])
        return -1;
    TMgnCallAccList& list = *MgnCallAccList[index];
    // Kinds 1 and 2 fill the same list, so the kind is kept for RefreshMarginCallWindows to pass
    // to the window.
    if (index == 0)
        MgnCallListKind = kind;
    // The old rows must be copied before the list is cleared, because FillRowMargin takes the
    // known margins from that copy.
    CopyToPrevious(list);
    (void)list.ClearList();
    const char* next = accounts ? accounts : "";
    // Both figure arrays must hold an entry for every row read, which is count or the link's
    // maximum, whichever is smaller.
    for (int i = 0; i < count && i < TMccLink::kMaxMarginCallCount; ++i) {
        TMgnCallAcc row{};
        NextAccount(next, row.AccNo);
        row.Figure1 = figures1[i];
        row.Figure2 = figures2[i];
        FillRowMargin(row);
        (void)list.AddRecord(row); // a repeated account keeps its first row
    }
    return index;
}

void TMarginRounds::ListLoaded(int index)
{
    // The -1 of a dropped list is ignored here, so the result of MgnCallListLoad can be passed on
    // unchecked.
    if (index >= 0 && index < kMgnCallListCount)
        marginCallChanged_[index] = true;
}

void TMarginRounds::RefreshMarginCallWindows()
{
    // Without this right the marks are left as they are, not cleared.
    if (!HasRight(Right::Administrator))
        return;
    for (int i = 0; i < kMgnCallListCount; ++i) {
        if (!marginCallChanged_[i])
            continue;
        const bool allowed = i <= 1   ? HasRight(Right::MarginCallList)
                             : i == 2 ? HasRight(Right::LoanCallMvList)
                                      : HasRight(Right::LoanCallMrList);
        if (allowed)
            MarginCallWindows->ShowList(i, MgnCallListKind);
        // Cleared even when the right to this list is missing, so a load is handled once and not
        // tried again at every poll.
        marginCallChanged_[i] = false;
    }
}

void MgnCallUpdateAcc(const TAccMgnData& record)
{
    for (int i = 0; i < kMgnCallListCount && MgnCallAccList[i]; ++i) {
        TMgnCallAccList& list = *MgnCallAccList[i];
        // An account can stand in more than one list, so the walk goes on after a match and
        // updates each row found.
        if (TMgnCallAcc* row = list.FindRecord(record.AccNo)) {
            row->Margin = record;
            list.MarkUpdatedByKey(record.AccNo);
        }
    }
}

int MgnCallHasAcc(const char* account)
{
    char key[16] = {};
    std::memcpy(key, account, strnlen(account, sizeof key));
    for (int i = 0; i < kMgnCallListCount && MgnCallAccList[i]; ++i)
        if (MgnCallAccList[i]->Exists(key))
            return 0;
    return -1;
}

void TMarginRounds::ExpireTimers()
{
    accounts_.timer.Expire();
    aes_.timer.Expire();
    marginCallTimer_.Expire();
    alertedTimer_.Expire();
}
