// Account value alerts: a watch on the net asset value (NAV) of client
// accounts that alerts once when an account's NAV falls to or below a set
// value. The nodes live in one process-wide list from start-up to shutdown,
// are read from the user's settings at login and written back at logout.
// Once a second the accounts that the margin watch does not hold already are
// asked for on the margin-check link; every account margin reply of a
// watched account is checked. GUI thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "base/seam/Seam.h"
#include "core/Keylist.h"
#include "core/Vcltimer.h"
#include "links/Mccdata.h"

struct TFIAlertData {
    int32_t FinanInspectorNo; // the key: numbered afresh when added or loaded
    char AccNo[16];           // terminated
    double AlertNAV;          // alerts when the NAV is at or below it
    double NAV;               // of the latest margin record (0 until one came)
    int32_t UpdateTime;       // of that record; 0: the server has not computed it yet
    uint8_t AlertStatus;      // 1 once the alert was raised
    // 1 for a node added or loaded: a node loaded as alerted is armed again
    // once its NAV has been above the value; 0 once it alerted while running.
    uint8_t Rearm;
    uint8_t Reserved[2];
};
static_assert(sizeof(TFIAlertData) == 48);

constexpr int32_t kFIAlertCapacity = 100;
constexpr uint8_t kFIAlertKeyNumber = 4; // bytes, unique, unsorted

using TFIAlertList = __TSingleKeyList<TFIAlertData, 48, int32_t, 4, 0, kFIAlertKeyNumber, 1>;

// The nodes, the two alert options and the numbering: the program's
// installation owns them; a test that installs nothing works on the seam's own.
class TFIAlertStore {
  public:
    virtual ~TFIAlertStore() = default;
    std::unique_ptr<TFIAlertList> list;
    bool sound = true;  // play the confirmation sound on an alert
    bool msg = true;    // queue a pop-up on an alert
    int32_t nextNo = 1; // only increases while the program runs
    TVclIntervalTimer requestTimer;
};
inline qm::Seam<TFIAlertStore> FIAlertStore{"FIAlertStore", qm::SeamNeed::Optional};

// Null before FIAlertCreate and after FIAlertFree.
inline TFIAlertList* FIAlertList()
{
    return FIAlertStore->list.get();
}

int FIAlertCreate();
void FIAlertFree();
// The request pass, at most once a second.
void FIAlertPoll();
void FIAlertLoad();
void FIAlertSave();
// -1 without a list or when it is full.
int FIAlertAdd(const char* account, double alertNAV);
// A new value clears the alert; -1 for a number no node has.
int FIAlertChange(int32_t number, double alertNAV);
int FIAlertDelete(int32_t number);
// 0 when a node watches the account, else -1.
int FIAlertFindAcc(const char* account);
// The check of an account margin reply against the nodes of its account.
void FIAlertCheckAcc(const TAccMgnData& record);
