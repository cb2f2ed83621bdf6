// The margin watch of a dealer or account executive: process-wide lists of
// the margin figures of many client accounts and AEs, fed by the
// margin-check link (links/Mcclink.h); a slow request rotation over them;
// the two margin alert levels with their pop-up, sound and window lines;
// the margin-call and loan-call lists the server pushes; and the stores of
// the cut-margin process (dealer/Cutmargin.h). All of it runs on the GUI
// thread. Each list pointer is null before AccMgnInit and after AccMgnFree;
// every user tests it first. The alert levels and the margin mode are the
// options read at login and start (dealer/Marginoptions.h `MarginAlert`,
// `MachineOptions.MarginMode`), read afresh at each use.
#pragma once

#include <cstdint>
#include <memory>

#include "base/seam/Seam.h"
#include "core/Keylist.h"
#include "core/Vcltimer.h"
#include "links/Mccdata.h"

// One automatic-liquidation rule.
struct TCutMarginRule {
    char MarginClass[16]; // the margin class the rule applies to
    char InstCode[16];    // the instrument whose non-option positions it closes
    int32_t PeriodFrom;   // local hhmm at which it starts to apply
    int32_t PeriodTo;     // local hhmm at which it stops (wraps over midnight)
    double CutLevel;      // margin level below which it cuts (0.8 = 80 %)
    double MarginValue;   // margin one lot releases; 0: lots not capped
};
static_assert(sizeof(TCutMarginRule) == 56);

struct TCMClassName {
    char Name[16];
};
static_assert(sizeof(TCMClassName) == 16);

// The states of one account in the cut-margin process.
enum : uint8_t {
    kCutNew = 0,
    kCutSwitching = 1,
    kCutLocked = 2,
    kCutWaitOrders = 3,
    kCutClosing = 4,
    kCutWaitQueue = 5,
    kCutFinished = 6,
    kCutSkipped = 255,
};

// One account of the cut-margin process.
struct TCutMarginAcc {
    char AccNo[16];
    double Level;       // the margin level the account was listed with
    int32_t StartTime;  // when the process locked it
    uint8_t SavedLevel; // the control level before the lock
    uint8_t State;      // kCut*
    // The lock was applied: SavedLevel holds the client's own level and is
    // never read again from the (by then locked) account.
    uint8_t Locked;
    uint8_t Reserved;
};
static_assert(sizeof(TCutMarginAcc) == 32);

// One product to close in one cut; the key is the expiry "yyyymm".
struct TCutProduct {
    char ProdCode[16];
    char Expiry[10];
};
static_assert(sizeof(TCutProduct) == 26);

// One row of a margin-call or loan-call list.
struct TMgnCallAcc {
    char AccNo[16];
    double Figure1;     // tag 577 of the list
    double Figure2;     // tag 576: the margin level for the margin-call lists
    TAccMgnData Margin; // the latest margin record (zero until one is known)
};

// One account that raised a margin alert.
struct TMgnAlertedItem {
    char AccNo[16];
    double Level;      // the margin level that matched (largest double: none)
    double Loan;       // the loan level that matched (lowest double: none)
    int32_t AlertTime; // first alert
    int32_t NextAlert; // no pop-up again before this time
    int32_t Recheck;   // margin asked for again at this time; 0: none
    int32_t Reserved;
};
static_assert(sizeof(TMgnAlertedItem) == 48);

// Key flags of the stores.
constexpr uint8_t kMgnKeyAccount = 7;       // case-insensitive text, unique
constexpr uint8_t kMgnKeyClass = 5;         // text, unique
constexpr uint8_t kMgnKeyExpirySorted = 13; // text, unique, ascending

using TCMRuleList = __TSingleKeyList<TCutMarginRule, 56, TCutMarginRule, 56, 0, 0, 0>;
using TCMClassList = __TSingleKeyList<TCMClassName, 16, char, 16, 0, kMgnKeyClass, 0>;
using TCMAccList = __TSingleKeyList<TCutMarginAcc, 32, char, 16, 0, kMgnKeyAccount, 0>;
using TMgnCallAccList =
    __TSingleKeyList<TMgnCallAcc, static_cast<int32_t>(sizeof(TMgnCallAcc)), char, 16, 0, kMgnKeyAccount, 1>;
using TAccMgnList =
    __TSingleKeyList<TAccMgnData, static_cast<int32_t>(sizeof(TAccMgnData)), char, 16, 0, kMgnKeyAccount, 1>;
using TAEMgnList =
    __TSingleKeyList<TAEMgnData, static_cast<int32_t>(sizeof(TAEMgnData)), char, 16, 0, kMgnKeyAccount, 1>;
using TMgnAlertedList = __TSingleKeyList<TMgnAlertedItem, 48, char, 16, 0, kMgnKeyAccount, 0>;
using TCutProdList = __TSingleKeyList<TCutProduct, 26, char, 10, 16, kMgnKeyExpirySorted, 0>;

constexpr int kMgnCallListCount = 4;

extern std::unique_ptr<TMgnCallAccList> MgnCallAccList[kMgnCallListCount];
extern std::unique_ptr<TMgnCallAccList> MgnCallAccListPrev;
extern std::unique_ptr<TAccMgnList> AccMgnList;
extern std::unique_ptr<TAEMgnList> AEMgnList;
extern std::unique_ptr<TMgnAlertedList> MgnAlertedList;

// The server has sent the whole account (AE) list.
extern bool AccMgnListComplete;
extern bool AEMgnListComplete;
// The last kind (1 or 2) of the list that filled margin-call list 0.
extern int32_t MgnCallListKind;

// Margin alert level 0 and 1 each play their own sound, behind its own
// switch in the sound settings; other levels play none.
void PlayMarginAlertSound(int level);

// The alert lists of the open Margin Check windows, installed by the dealer
// windows. None installed: the alert is listed nowhere.
class TMarginAlertLists {
  public:
    virtual ~TMarginAlertLists() = default;
    virtual void AddAlert(int64_t /*time*/, const char* /*text*/) {}
};
inline qm::Seam<TMarginAlertLists> MarginAlertLists{"MarginAlertLists"};

// The margin-call and loan-call windows, installed by the account windows.
// None installed: nothing opens.
class TMarginCallWindows {
  public:
    virtual ~TMarginCallWindows() = default;
    // Refreshes margin-call or loan-call window `list` (0, 2, 3) with the
    // list's kind, or opens it when it is not open.
    virtual void ShowList(int /*list*/, int32_t /*kind*/) {}
};
inline qm::Seam<TMarginCallWindows> MarginCallWindows{"MarginCallWindows"};

// The Auto Liquidation window's log, installed by the account windows. None
// installed: the line is dropped.
class TCutMarginLog {
  public:
    virtual ~TCutMarginLog() = default;
    // A line of the log (prefixed with the time there).
    virtual void AddLine(const char* /*line*/) {}
};
inline qm::Seam<TCutMarginLog> CutMarginLog{"CutMarginLog"};

int AccMgnInit();
int AccMgnFree();

// The margin watch's slow rounds over its lists: one account, one AE and one
// row of each margin-call list asked for a second, the alerted accounts'
// expiry every five seconds, and each margin-call window shown once per load
// of its list. Made with every round due at once; the dealer's installation
// keeps one and drives it from the main poll.
class TMarginRounds {
  public:
    TMarginRounds();
    // One step of the main poll: the rounds, the cut process and the
    // margin-call windows. Each step below runs on its own timer.
    void Poll();
    void RequestNextAccount();
    void RequestNextAE();
    void RequestNextMarginCall();
    void AlertedExpiry();
    // Shows (or refreshes) the window of each margin-call list loaded since
    // the last call.
    void RefreshMarginCallWindows();
    // Margin-call list `index` was loaded (MgnCallListLoad's result; -1:
    // none was).
    void ListLoaded(int index);
    // Every round due again (a test's next step runs every one).
    void ExpireTimers();

  private:
    struct TRotation {
        TVclIntervalTimer timer;
        int32_t next = 0;
    };
    TRotation accounts_;
    TRotation aes_;
    TVclIntervalTimer marginCallTimer_;
    int32_t marginCallNext_[kMgnCallListCount] = {};
    TVclIntervalTimer alertedTimer_;
    bool marginCallChanged_[kMgnCallListCount] = {};
};

// Entry points of the margin-check link.
void AccMgnQueryUser(const char* userId);
void MarginAlertCheck(const TAccMgnData& record);
// Loads margin-call list `kind` (1 to 4); returns the index of the list
// loaded, or -1 when the list was dropped (no right, no lists).
int MgnCallListLoad(uint8_t kind, const char* accounts, const float* figures1, const float* figures2,
                    int count);
void MgnCallUpdateAcc(const TAccMgnData& record);
// 0 when any margin-call list holds the account, else -1.
int MgnCallHasAcc(const char* account);
void SetAlertedRecheck(const char* account, int32_t seconds);

// Asks whether to reload the account (16 characters) and, unless the answer
// is No, sends the trade link's account query; "request sent" is shown only
// for a query that went out. The account windows and the Margin Check
// window's callers share it.
void ReloadAccountAsk(const char* account);

// The logout's part of the margin watch: the account, AE and margin-call
// lists are emptied; the cut rules, classes, process list, alerted and
// previous lists keep their contents.
void ClearMarginSessionLists();
