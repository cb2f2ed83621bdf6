// The small-style order forms: the older, compact entry and change forms.
// They keep one global deviation rate ("PriceDev"), one quantity limit in
// lots ("MaxQty") and the order value limit, read quantities as plain
// integers and know no condition but a stop or trigger price. The checks
// they share with the full forms come from orders/Orderchecks.
//
// The forms hand over what their controls hold; nothing here touches a
// control, so the whole send runs headless.
#pragma once

#include "links/Clientacc.h"
#include "orders/Orderbuild.h"
#include "orders/Orderchange.h"

#include <cstdint>
#include <ctime>
#include <string>

// What a small-style form's controls hold.
struct TSmallOrderValues {
    std::string accNo;    // the account box
    std::string prodCode; // the form's product (normalised)
    bool validityEnabled = true;
    int32_t validity = 0;
    time_t specDate = 0; // local midnight of the validity date
    bool priceEnabled = true;
    std::string price;
    std::string qty;
    bool auction = false;
    bool market = false; // visible and checked
    bool inactive = false;
    bool stopChecked = false;
    int32_t stopIndex = -1; // 0 Stop Limit, 1 UpTriggerLmt, 2 DnTriggerLmt
    std::string stopPrice;
    std::string ref;
};

// --- Entry ----------------------------------------------------------------------

bool CheckSmallOrderFields(const TCheckPrompt& prompt, const TSmallOrderValues& values);
TAccOrder BuildSmallOrder(const TSmallOrderValues& values, char side);
// False without a message when the product left the store, or when the user
// declined an order that may trigger at once.
bool ConfirmStopTrigger(const TCheckPrompt& prompt, const TAccOrder& order);
// The checks, the questions and the hand-over to the request queue.
TSendResult SendSmallOrder(const TCheckPrompt& prompt, const TSmallOrderValues& values, char side);
// The typed quantity shown back as "#,##0"; false (kept) when it does not parse.
bool NormalizeSmallQtyText(std::string& qty);
// Quantity x price x contract size for the value box; false when not shown.
bool SmallOrderValue(const TSmallOrderValues& values, double* value);

// --- Change ---------------------------------------------------------------------

// What the change form's controls show for an order.
TSmallOrderValues SmallValuesOf(const TAccOrder& order);
TAccOrder BuildSmallChange(const TAccOrder& order, const TSmallOrderValues& values);

// What the change sequence needs of the dialog.
class TSmallChangeView {
  public:
    virtual ~TSmallChangeView() = default;
    virtual void EnableButtons(bool on) = 0;
    // Closes the dialog; `ok` for a change the server took.
    virtual void CloseDialog(bool ok) = 0;
    virtual std::string TypedQtyText() const = 0;
    virtual void SetTypedQtyText(const std::string& text) = 0;
};

class TSmallOrderChange : private TOrderChangeListener {
  public:
    explicit TSmallOrderChange(TSmallChangeView& view) : view_(view) {}
    TSmallOrderChange(const TSmallOrderChange&) = delete;
    TSmallOrderChange& operator=(const TSmallOrderChange&) = delete;

    // Takes the order and listens to its replies and updates; `caption`
    // titles the "requesting" message of an order in flight.
    void ShowForOrder(const TAccOrder& order, const std::string& caption);
    void Hide();
    bool CheckChange(const TCheckPrompt& prompt, const TSmallOrderValues& values) const;
    // The whole send behind Change: Sent when the last request was queued.
    TSendResult SendChange(const TCheckPrompt& prompt, const TSmallOrderValues& values);
    // Asks and queues a delete of the order; 0 when queued.
    static int SendDeleteRequest(const TAccOrder& order);

    void OnReplyWhileOpen(uint8_t requestType, const char* account, const TAccOrder& order, int32_t code);
    void OnOrderUpdate(uint8_t action, const char* account, const TAccOrder& order);
    void OnChangeReply(const char* account, int32_t code);

    // "AllowChangeOrderAddQty": a raised quantity goes out as a plain change.
    bool allowAddQty = false;

    const TAccOrder& Order() const { return order_; }
    int32_t LiveQty() const { return liveQty_; }
    int32_t LivePrice() const { return livePrice_; }
    // Whether the dialog holds the reply slot, the update slot.
    bool HearsReplies() const { return replies_.Held(); }
    bool HearsUpdates() const { return updates_.Held(); }

  private:
    void OrderReplied(uint8_t requestType, const char* account, const TAccOrder& order, int32_t code,
                      const char* text, bool& handled) override;
    void OrderUpdated(uint8_t action, const char* account, const TAccOrder& order) override;
    void LetGoOfTheSlots();
    // A raise at the same price that goes out as a new order.
    bool AddsNewOrder(int64_t qty, int32_t price) const;

    TSmallChangeView& view_;
    TAccOrder order_{};
    int32_t liveQty_ = 0;
    int32_t livePrice_ = 0;
    // A change was sent: the replies are its answer.
    bool awaitingAnswer_ = false;
    TOrderEventSlot replies_{OrderReplySlot, *this};
    TOrderEventSlot updates_{OrderUpdateSlot, *this};
};
