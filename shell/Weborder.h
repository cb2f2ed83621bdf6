// Web order entry: a batch of orders that the local web order page hands
// over as JSON, kept in one list for the process, and sent one by one when
// the user chooses, each through the order checks of the order forms.
#pragma once

#include "base/seam/Seam.h"
#include "core/Keylist.h"
#include "core/Langtext.h"
#include "links/Clientacc.h"
#include "orders/Orderchecks.h"

#include <cstdint>
#include <string>

struct TWebOrderData {
    int32_t No;         // position in its batch, 1-based (the key)
    int32_t ATime;      // arrival: the page's time stamp (seconds)
    char AccNo[16];     //
    int32_t ProdState;  // kWebProd*
    int32_t Status;     // 2: send as inactive
    double Price;       // decimal prices as the page gave them
    double DownLevel;   //
    double DownPrice;   //
    double UpLevel;     //
    double UpPrice;     //
    double StopPrice;   //
    double SchedTime;   // yyyymmdd.hhmmss
    TAccOrder Order;    // the order to send, prices scaled once the product is known
    char ClOrderId[40]; // the order record has no field for it: shown only
};
static_assert(sizeof(TWebOrderData) == 368);

constexpr int32_t kWebProdKnown = 0;     // the product was known on arrival
constexpr int32_t kWebProdWaiting = 1;   // waiting for the product (price subscription held)
constexpr int32_t kWebProdCompleted = 2; // completed later (subscription held)
constexpr int32_t kWebOrderCapacity = 1000;
// The price subscriptions of web orders are held under this requester.
constexpr int32_t kWebOrderPriceRequester = 5;

using TWebOrderList = __TSingleKeyList<TWebOrderData, 368, int32_t, 4, 0, kKeyUnique, 1>;
TWebOrderList& WebOrderList();

// What the web orders ask of the terminal; by default nothing is shown and
// no user is logged in.
class TWebOrderHost {
  public:
    virtual ~TWebOrderHost() = default;
    // A rejected element of a batch: the text and the caption of its box.
    virtual void ShowError(const std::string& /*text*/, const std::string& /*caption*/) {}
    virtual std::string LoggedInUserId() { return {}; }
};
// The host answering for the terminal; none installed means the defaults.
inline qm::Seam<TWebOrderHost> WebOrderHost{"WebOrderHost"};

// Replaces the list with the batch in `json` (an object with the array
// "weborderlist"); elements that fail are shown and skipped. Returns the
// number of elements of the array, or -1 when the text is not such an
// object and nothing changed.
int32_t LoadWebOrderJson(const char* json, int32_t arrivalTime);

// Completes every waiting record whose product is now known; true when one
// was completed.
bool CompleteWaitingWebOrders();

enum class TWebSendResult {
    Sent,
    Missing, // no record with that number
    Refused, // a check or the user stopped it: nothing was sent
    SendFailed,
};
// Checks and sends the order of record `number`; a sent record leaves the
// list and its price subscription is released.
TWebSendResult SendWebOrder(const TCheckPrompt& prompt, int32_t number);
// False when there is no record with that number.
bool DeleteWebOrder(int32_t number);
void DeleteAllWebOrders();
// The session resets: every record goes, with its price subscription.
void ClearWebOrders();
// A window that shows the list subscribes the waiting products again.
void ResubscribeWebOrders();
// The window closes: the subscriptions go, the records stay.
void ReleaseWebOrderPrices();

// The grid of the web order window: 13 columns, their header text ids and
// the text of a record's cell.
constexpr int32_t kWebOrderColumns = 13;
constexpr int32_t kWebOrderKeyColumn = 0;
TextId WebOrderHeaderTextId(int32_t column);
std::string WebOrderCellText(const TWebOrderData& record, int32_t column);
