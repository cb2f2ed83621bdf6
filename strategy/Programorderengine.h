// The program-order engine: every 0.2 seconds while the spreadsheet link is
// open it reads the three cells of each program order, decides in three
// passes whether to place, change or delete its working order, checks the
// order against the bounds and queues the current account's requests. It
// follows the trade server's replies and order removals, runs and stops the
// program orders and writes the window's log. No Qt: the window hands it
// the cells and draws what it reports.
#pragma once

#include "strategy/Programorderdata.h"

#include <cstdint>
#include <string>

namespace qm::dde {
class Link;
}

// The spreadsheet's cells as the engine reads them.
class TProgramOrderCells {
  public:
    virtual ~TProgramOrderCells() = default;
    // 0 with the cell's latest text (empty while none arrived); -1 when the
    // cell cannot be read.
    virtual int Read(const std::string& item, std::string& text) = 0;
};

// The cells of a sheet held on a DDE link: a cell not arrived yet reads
// empty, one the peer does not have cannot be read.
class TDdeLinkCells : public TProgramOrderCells {
  public:
    explicit TDdeLinkCells(qm::dde::Link& link) : link_(link) {}
    int Read(const std::string& item, std::string& text) override;

  private:
    qm::dde::Link& link_;
};

// What the engine reports to its window.
class TProgramOrderView {
  public:
    virtual ~TProgramOrderView() = default;
    virtual void RedrawRow(int32_t /*index*/) {}
    // A log line as it was written to the file.
    virtual void LogLine(const std::string& /*line*/) {}
};

// Return codes that retry quietly; the error-wait code starts a wait.
bool IsRetriedReplyCode(int32_t code);
constexpr int32_t kErrorWaitReplyCode = -15270026;

// "HH:MM:SS: text", the text cut to 100 characters.
std::string ProgramOrderLogLine(const std::string& text);

class TProgramOrderEngine {
  public:
    explicit TProgramOrderEngine(TProgramOrderView& view);

    TProgramOrderList& Orders() { return list_; }
    const TProgramOrderList& Orders() const { return list_; }

    // The link's state and the check boxes taken when it opened.
    void LinkOpened(bool useErrorTimer, bool checkPosition);
    // Stops every program order when the link was open.
    void LinkClosed();
    bool LinkOpen() const { return linkOpen_; }
    void SetAutoQtyMode(bool on) { autoQtyMode_ = on; }
    bool AutoQtyMode() const { return autoQtyMode_; }

    // One cycle when the 0.2 s timer is due and the link is open.
    void Poll(TProgramOrderCells& cells);
    // The three passes at once (the timer's due cycle).
    void PollOrders(TProgramOrderCells& cells);

    // Run All: `errorTimeout` seconds (0 when the time-out is off).
    void RunAll(int32_t errorTimeout);
    void StopAll();
    // Run, Test or Stop of one program order from the menu.
    void SetState(int32_t index, uint8_t state, int32_t errorTimeout);
    void RequestQtyUpdate(int32_t index);

    // The trade link's reply and removal of an order.
    void OnOrderReply(uint8_t requestType, const TAccOrder& order, int32_t code, const char* text,
                      bool& handled);
    void OnOrderUpdate(uint8_t kind, const TAccOrder& order);

    // Logs to the window and "ddeorder_<weekday>.log" of the data folder.
    void WriteLog(const std::string& text);

    // For tests and the benchmark: the 0.2 s timer's due time.
    TVclIntervalTimer& PollTimer() { return pollTimer_; }

  private:
    bool RequestDdeValues(TProgramOrder& po, TProgramOrderCells& cells);
    void DecideAction(TProgramOrder& po, int32_t index);
    bool CheckProgramOrder(TProgramOrder& po, int32_t index);
    void ReportError(TProgramOrder& po, int32_t index, const char* message);
    void SendProgramOrder(TProgramOrder& po, int32_t index, bool updateQty);
    void ChangeOrder(TProgramOrder& po, bool updateQty);
    void PlaceOrder(TProgramOrder& po);
    void DeleteOrder(TProgramOrder& po);
    void CancelPending(TProgramOrder& po);
    void StartErrorWait(TProgramOrder& po, int32_t orderNo);
    TAccOrder BuildOrder(const TProgramOrder& po) const;

    TProgramOrderView& view_;
    TProgramOrderList list_;
    TVclIntervalTimer pollTimer_;
    bool linkOpen_ = false;
    bool autoQtyMode_ = false;
    bool checkPosition_ = false;
    bool useErrorTimer_ = false;
};
