// The trade blotter store: from login to logout, every order record that the
// trade-blotter service reports for the dealer or AE logged in, one entry per
// blotter number, each with a full copy of the order. Entries come from the
// blotter link (single 3291 pushes and packed 7888 runs) and from the day's
// blotter download; the Trade Blotter windows and the account window's
// blotter tab read them.
//
// Entries keep their arrival order, so a row index stays valid until the
// store is cleared; the windows are told of rows by index (AnnounceRow). A
// hash index beside the list finds a blotter number without a scan.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/seam/Seam.h"
#include "links/Clientacc.h"

struct TTradeBlotter {
    int32_t BlotterId;  // 39, the key
    int32_t Version;    // 611
    int32_t UpdateTime; // 67, time_t seconds
    char AccNo[16];     // 3, zero-padded, not terminated when full
    char AENo[16];      // 98, same form
    char Reserved[4];
    TAccOrder Order;
};
static_assert(sizeof(TTradeBlotter) == 288);
static_assert(offsetof(TTradeBlotter, Order) % 8 == 0);

// Start-up load states.
enum : int {
    kBlotterLoadIdle = 0,
    kBlotterLoadStart = 1,
    kBlotterLoadWaiting = 2,
    kBlotterLoadAnswered = 3,
    kBlotterLoadFollowUp = 4,
    kBlotterLoadDone = 5,
};

// What the store needs of the modules above it. By default nobody is told,
// and nothing is started or sent.
class TTradeBlotterHost {
  public:
    virtual ~TTradeBlotterHost() = default;
    // Tells the open blotter tables of a row (new-row flag 0: changed).
    virtual void AnnounceRow(int32_t /*index*/, int /*newRow*/) {}
    // Starts the day's blotter download; false when it could not start.
    virtual bool StartDownload() { return false; }
    // Drops a download that took too long; its answer must not arrive.
    virtual void AbortDownload() {}
    // Takes the answer of a download that ended, on the calling thread.
    virtual void PollDownload() {}
    // Sends the follow-up request for entries changed since `since`.
    virtual bool SendFollowUp(int32_t /*since*/) { return false; }
    // Whether the user holds the trade-blotter right (by default the
    // user's trade blotter download right).
    virtual bool HasBlotterRight();
};

inline qm::Seam<TTradeBlotterHost> TradeBlotterHost{"TradeBlotterHost"};

int TradeBlotterCreate();
int TradeBlotterFree();
void TradeBlotterReset();
void TradeBlotterAddOrUpdate(int32_t blotterId, int32_t version, int32_t updateTime, const char* accNo,
                             const char* aeNo, const TAccOrder& order, bool notify);
void TradeBlotterPoll();
void TradeBlotterLoadStep();
void TradeBlotterNotifyNew();
// Clears the change flags of the list's viewer (end of the data-change fan-out).
void TradeBlotterClearChanges();

// The trade link's first burst of account data after login has ended.
void TradeBlotterSetAccountDataLoaded();
// A Trade Blotter window set up its tables.
void TradeBlotterSetWindowSeen();

// The download's answer: the entries it read, or a failure. Taken only while
// the load waits for it; a late answer is ignored.
void TradeBlotterDownloadAnswer(const std::vector<TTradeBlotter>& entries);
void TradeBlotterDownloadFailed();

bool TradeBlotterExists();
int32_t TradeBlotterCount();
const TTradeBlotter* TradeBlotterAt(int32_t index);
int TradeBlotterLoadState();
int32_t TradeBlotterNotifiedCount();
// Reads and clears the record-replaced flag.
bool TradeBlotterTakeReplaced();
// The list's change flags for its one viewer.
bool TradeBlotterStructureChanged();

// The filter value lists of the Trade Blotter window: distinct values in
// record order, appended to what each list holds. A null list is skipped.
void TradeBlotterCollectFilterValues(std::vector<std::string>* accounts, std::vector<std::string>* initiators,
                                     std::vector<std::string>* aes, std::vector<std::string>* products);
void TradeBlotterCollectStatuses(std::vector<std::pair<uint8_t, uint32_t>>& statuses);
void TradeBlotterCollectSides(std::vector<uint16_t>& sides);
void TradeBlotterCollectValidities(std::vector<std::string>& validities);
void TradeBlotterCollectGateways(std::vector<std::string>& gateways);
void TradeBlotterCollectRefs(std::vector<std::string>& refs);
void TradeBlotterCollectDates(std::vector<std::string>& dates);
