// What the futures data store reaches of the modules built on it: the session
// object itself, the session's requests and subscriptions, the account
// figures and click-trade windows, the spread engine, the login box and the
// paged message window. Each answers through a seam; until its module
// installs a consumer, the defaults do nothing.
#pragma once

#include <cstdint>
#include <string>

#include "base/ctpapi/Ctprecords.h"
#include "base/seam/Seam.h"
#include "core/Langtext.h"

class TCtpDataLink;
struct TCtpConfig;
struct TCTPAccPos;
struct TCTPAccPosDetail;
struct TCtpArbStore;

// The session object, made by the folder's install function.
class TCtpStoreHost {
  public:
    virtual ~TCtpStoreHost() = default;
    virtual TCtpDataLink* DataLink() { return nullptr; }
    // The broker directory, the settings and the trading times.
    virtual TCtpConfig* Config() { return nullptr; }
};
inline qm::Seam<TCtpStoreHost> CtpStore{"CtpStore"};

// The session's requests, price subscriptions and status line. The login
// requests are sent from the trader thread.
class TCtpSessionHost {
  public:
    virtual ~TCtpSessionHost() = default;
    virtual int ReqUserLogin() { return -1; }
    virtual int ReqQryInvestor() { return -1; }
    // The next value of the running request counter.
    virtual int NextRequestId() { return 0; }
    virtual void ShowReturnError(int /*result*/, const char* /*caption*/) {}
    // The futures main window's status text (GUI thread).
    virtual void ShowStatus(const std::string& /*utf8*/) {}
    // 2 when the session runs and the code is a futures instrument, else 1.
    virtual int PriceSourceOf(const char* /*code*/) { return 1; }
    // Source 0 resolves by PriceSourceOf; 1 the own price store, 2 futures.
    virtual void SubscribeLegPrice(const char* /*code*/, int /*source*/) {}
    virtual void ReleaseLegPrice(const char* /*code*/, int /*source*/) {}
    // The instrument list came anew, without rates: those of every
    // instrument whose price is held are asked for again.
    virtual void QueueHeldRates() {}
};
inline qm::Seam<TCtpSessionHost> CtpSessionHost{"CtpSessionHost"};

// The positions and their figures, and the click-trade windows.
class TCtpAccountHost {
  public:
    virtual ~TCtpAccountHost() = default;
    // A cancelled order whose re-entry at a new price waits for it.
    virtual void ReinsertAfterCancel(const CThostFtdcOrderField& /*order*/) {}
    // A position detail about to be stored, applied to the positions.
    virtual void RebuildPositions(const TCTPAccPosDetail& /*detail*/) {}
    // The positions and details dropped before an answer of the detail
    // query rebuilds them.
    virtual void ForgetPositions() {}
    // The day's commission of a position, once its instrument's rates came.
    virtual void PositionCommission(TCTPAccPos& /*position*/) {}
    // A futures price seen for the first time.
    virtual void NewPrice(const char* /*code*/) {}
    virtual void InstrumentsLoaded() {}
};
inline qm::Seam<TCtpAccountHost> CtpAccountHost{"CtpAccountHost"};

// The open click-trade windows, reached from the store and the spread
// screens; the windows' own module installs it. Kind 1 windows follow a
// spread's first leg, kind 2 its second.
class TCtpClickTradeHost {
  public:
    virtual ~TCtpClickTradeHost() = default;
    // Every window, last to first, checks whether its product is now a
    // futures instrument.
    virtual void InstrumentsReady() {}
    // The first price of the code arrived.
    virtual void PriceAdded(const char* /*code*/) {}
    // Locks the first window of the kind on the code, or opens a new one:
    // true when it opened one.
    virtual bool OpenFor(int32_t /*kind*/, const char* /*code*/) { return false; }
    virtual void SetProductAll(const char* /*code*/) {}
    virtual void SetProducts(const char* /*codeX*/, const char* /*codeY*/) {}
};
inline qm::Seam<TCtpClickTradeHost> CtpClickTradeHost{"CtpClickTradeHost"};

// The spread engine, handed every order record before it is stored, and
// stepped last in every session poll, whatever the session's state.
class TCtpSpreadHost {
  public:
    virtual ~TCtpSpreadHost() = default;
    virtual void OnCtpOrder(const CThostFtdcOrderField& /*order*/) {}
    virtual void EngineStep() {}
    // The spread pairs, orders and completed orders.
    virtual TCtpArbStore* ArbStore() { return nullptr; }
};
inline qm::Seam<TCtpSpreadHost> CtpSpreadHost{"CtpSpreadHost"};

// The futures login box, while it is open, and its settlement window. The
// session poll calls the login's steps on the GUI thread.
class TCtpLoginBoxHost {
  public:
    virtual ~TCtpLoginBoxHost() = default;
    virtual void SetStatusText(const std::string& /*utf8*/) {}
    virtual void EnableLogin() {}
    // Today's statement waits for confirmation: the settlement window
    // opens with it; its OK sends CtpReqSettlementInfoConfirm, closing it
    // unconfirmed sets state 15.
    virtual void ShowSettlement() {}
    // More of the statement arrived.
    virtual void SettlementChanged() {}
    virtual void CloseSettlement() {}
    // The login completed ("Login OK!", the choices saved, the box closed).
    virtual void LoginCompleted() {}
    // The statement was refused: the box says so and enables its login
    // controls; the session then shuts down.
    virtual void LoginRefused() {}
};
inline qm::Seam<TCtpLoginBoxHost> CtpLoginBoxHost{"CtpLoginBoxHost"};

// The futures main window: opened when a session's login completes, and
// its status line.
class TCtpMainWindowHost {
  public:
    virtual ~TCtpMainWindowHost() = default;
    virtual void Open() {}
    virtual void SetStatusText(const std::string& /*utf8*/) {}
    // A status of the table's, shown again in the language the user switches to.
    virtual void SetStatusTextOf(TextId /*id*/) {}
};
inline qm::Seam<TCtpMainWindowHost> CtpMainWindowHost{"CtpMainWindowHost"};

// The futures price windows, told when the instrument list is complete.
class TCtpPriceWindowHost {
  public:
    virtual ~TCtpPriceWindowHost() = default;
    virtual void InstrumentsLoaded() {}
};
inline qm::Seam<TCtpPriceWindowHost> CtpPriceWindowHost{"CtpPriceWindowHost"};

// The paged message window.
class TCtpMultiMsgHost {
  public:
    virtual ~TCtpMultiMsgHost() = default;
    virtual void AddCtpMessage(const std::string& /*utf8*/, const std::string& /*title*/, int32_t /*number*/,
                               char /*kind*/)
    {
    }
};
inline qm::Seam<TCtpMultiMsgHost> CtpMultiMsgHost{"CtpMultiMsgHost"};
