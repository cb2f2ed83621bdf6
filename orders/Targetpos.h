// Target positions: a request that asks the trade server to bring the
// account's net position in one product to a target side and quantity (at
// the market or at a limit), the close-position commands of the server's
// close-position process and the lines that process reports, and the checks,
// warnings and request of the target position entry.
#pragma once

#include "base/seam/Seam.h"
#include "core/Langtext.h"
#include "orders/Orderbuild.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct TTargetPosReqData {
    int32_t ReqNo;
    char AccNo[16];
    char ProdCode[16];
    double Price; // in price units; 0 at the market
    int32_t Qty;
    char BuySell;      // the target side: 'B' long, 'S' short
    uint8_t OrderType; // 0 limit, 6 market
};

// Where target-position requests and close-position commands go: the trade
// link, installed by the orders' installation. Each answers 0 when sent;
// none installed: nothing is sent.
class TTargetPosSender {
  public:
    virtual ~TTargetPosSender() = default;
    virtual int32_t SendTarget(const TTargetPosReqData& /*request*/) { return -1; }
    virtual int32_t SendCloseCommand(int8_t /*kind*/) { return -1; }
};
inline qm::Seam<TTargetPosSender> TargetPosSender{"TargetPosSender"};

class TTargetPosReq {
  public:
    // Numbers the request (the number is used up even when the send fails)
    // and sends it: 0, or -1 when it could not go.
    int Send(const char* account, const char* product, char side, int32_t qty, double price,
             uint8_t orderType);
    int32_t NextReqNo = 1;
};
extern TTargetPosReq TargetPosReq;

// Close-position command kinds.
constexpr int8_t kCloseAllAccounts = 1;
constexpr int8_t kRescanAccounts = 2;
int SendClosePosCommand(int8_t kind);

// Where the close-position process's lines go as the trade link reports
// them: the close position monitor, which keeps them for the whole run so
// that a monitor opened later shows them all. None installed: the lines are
// dropped (no window can show them).
class TClosePosLines {
  public:
    virtual ~TClosePosLines() = default;
    virtual void Add(const std::string& /*line*/) {}
};
inline qm::Seam<TClosePosLines> ClosePosLines{"ClosePosLines"};

// --- Target position entry ------------------------------------------------------

enum TTargetMode : int32_t { kTargetClose = 0, kTargetReverse = 1, kTargetQty = 2 };

TextId TargetCaptionId(int32_t mode);

struct TTargetEntryValues {
    bool priceEnabled = false; // Limit chosen
    std::string price;
    std::string qty;
};

bool CheckTargetFields(const TCheckPrompt& prompt, const std::string& code, const TTargetEntryValues& values);
TTargetPosReqData BuildTargetRequest(int32_t mode, const std::string& code, char side,
                                     const TTargetEntryValues& values);

// What the entered target does to the net position: txt::NoText nothing to
// warn of, else the text of the warning.
TextId TargetWarningId(const std::string& code, char side, const std::string& qtyText);
// The question that asks to send the target despite `warning`.
TextId TargetWarningQuestion(TextId warning);

// " %d@%.*f" of the signed net quantity and its average price; "" without
// a position record. The server's mark -999999999 (the net quantity is not
// known yet) shows as it stands and leaves `settled` false, so that the entry
// reads the position again at the next data change.
std::string TargetNetText(const std::string& code, bool* settled = nullptr);

// The checks, the warning question and the request; the entry closes after
// anything but Refused.
TSendResult SendTargetEntry(const TCheckPrompt& prompt, int32_t mode, const std::string& code, char side,
                            const TTargetEntryValues& values);
