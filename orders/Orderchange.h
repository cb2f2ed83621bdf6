// Changing and deleting one working order (or one manually booked trade):
// the changed order built from the change form's controls, the send
// sequence behind its Change button, the cancel-and-add-again path of orders
// that need approval, the server's reply after a send, the following of the
// order while the form is open, and the deletes.
//
// The trade link has one reply slot and one update slot for the change forms;
// whichever form took them last hears the replies. A form talks to its
// controls through TOrderChangeView, so the whole sequence runs headless.
#pragma once

#include "base/seam/Seam.h"
#include "core/Signal.h"
#include "links/Clientacc.h"
#include "orders/Orderbuild.h"

#include <cstdint>
#include <string>

class TTccLink;

// Request types of changes and deletes (the queue's own add types are in
// links/Updateacc.h).
constexpr uint8_t kReqChangeTrade = 22;
constexpr uint8_t kReqDeleteTrade = 23;
constexpr uint8_t kReqActivate = 8;
constexpr uint8_t kReqInactivate = 9;
constexpr uint8_t kReqDeleteAll = 11;
constexpr uint8_t kReqActivateAll = 12;
constexpr uint8_t kReqInactivateAll = 13;

// Statuses a change looks at.
constexpr uint8_t kOrderStatusWorking = 1;
constexpr uint8_t kOrderStatusInactive = 2;
constexpr uint8_t kOrderStatusAdding = 4;
constexpr uint8_t kOrderStatusChanging = 5;
constexpr uint8_t kOrderStatusDeleting = 6;

// --- The change forms' shared event slots -----------------------------------

// The trade link's order replies and updates as a change form hears them.
class TOrderChangeListener {
  public:
    virtual ~TOrderChangeListener() = default;
    virtual void OrderReplied(uint8_t /*requestType*/, const char* /*account*/, const TAccOrder& /*order*/,
                              int32_t /*code*/, const char* /*text*/, bool& /*handled*/)
    {
    }
    virtual void OrderUpdated(uint8_t /*action*/, const char* /*account*/, const TAccOrder& /*order*/) {}
    // Another form took the slot this listener was installed on.
    virtual void SlotTaken() {}
};
// One slot for the replies and one for the updates; no form holds them
// while no change form is open.
inline qm::Seam<TOrderChangeListener> OrderReplySlot{"OrderReplySlot", qm::SeamNeed::Optional};
inline qm::Seam<TOrderChangeListener> OrderUpdateSlot{"OrderUpdateSlot", qm::SeamNeed::Optional};

// A form's hold on one slot: the form that takes a slot last hears its
// events, and the form it took the slot from hears nothing more until it
// takes it again. The hold lets go when it goes.
class TOrderEventSlot final : public TOrderChangeListener {
  public:
    TOrderEventSlot(qm::Seam<TOrderChangeListener>& slot, TOrderChangeListener& form)
        : slot_(slot), form_(form)
    {
    }
    TOrderEventSlot(const TOrderEventSlot&) = delete;
    TOrderEventSlot& operator=(const TOrderEventSlot&) = delete;

    void Take();
    void LetGo() { token_.Release(); }
    bool Held() const { return static_cast<bool>(token_); }

    void OrderReplied(uint8_t requestType, const char* account, const TAccOrder& order, int32_t code,
                      const char* text, bool& handled) override
    {
        form_.OrderReplied(requestType, account, order, code, text, handled);
    }
    void OrderUpdated(uint8_t action, const char* account, const TAccOrder& order) override
    {
        form_.OrderUpdated(action, account, order);
    }
    void SlotTaken() override { LetGo(); }

  private:
    qm::Seam<TOrderChangeListener>& slot_;
    TOrderChangeListener& form_;
    qm::SeamToken token_;
};

// Hands a trade link's order replies and updates to the slots, ahead of the
// other listeners, until another link or none is handed.
class TOrderChangeFeed {
  public:
    void Connect(TTccLink* link);

  private:
    TTccLink* link_ = nullptr;
    qm::SignalToken replyToken_ = 0;
    qm::SignalToken updateToken_ = 0;
};
// What the link hands to the slots (also the tests' entry).
void DeliverOrderReply(uint8_t requestType, const char* account, const TAccOrder& order, int32_t code,
                       const char* text, bool& handled);
void DeliverOrderUpdate(uint8_t action, const char* account, const TAccOrder& order);

// --- Building ------------------------------------------------------------------

// What the change form's controls hold beyond the shared order fields.
struct TChangeValues {
    TOrderEntryValues entry;
    bool priceEnabled = true;
};

// The changed order: a copy of `order` with what the controls allow to
// change. Prices are read with the order's decimals, the quantity with the
// product's trade-class multiplier.
TAccOrder BuildChangedOrder(const TAccOrder& order, const TChangeValues& values);

// What the change form shows for an order (or a trade): every field the
// checks and the builder read, so that building from it unchanged gives the
// order back.
TChangeValues ChangeValuesOf(const TAccOrder& order, bool isTrade, const char* account, bool accountGiven);

// The condition code the form shows for an order (a trade shows Trade Booking).
int32_t ChangeConditionCode(const TAccOrder& order, bool isTrade);

// The quantity typed in a change form in the order's unit, or -1 when the
// text holds no valid quantity.
int64_t ChangeTypedQty(const std::string& text, const char* code);
// A quantity rewritten into a change form's field: a plain number in the
// field's own unit.
std::string ChangeQtyFieldText(int64_t qty, const char* code);

// --- The form's state and sequence ----------------------------------------------

// What the sequence needs of the form's controls.
class TOrderChangeView {
  public:
    virtual ~TOrderChangeView() = default;
    virtual void EnableButtons(bool /*on*/) {}
    virtual void CloseForm() {}
    // The order went away while the form was open.
    virtual void CloseAsDeleted() { CloseForm(); }
    virtual std::string FormCaption() const { return {}; }
    // The typed quantity in the order's unit, or -1 when the field holds no
    // valid quantity.
    virtual int64_t TypedQty() const { return -1; }
    virtual void SetTypedQty(int64_t /*qty*/) {}
};

enum class TChangeShow {
    Shown,
    NotShown, // a bull-and-bear order, or the split question was closed
};

class TOrderChange : private TOrderChangeListener {
  public:
    static constexpr uint8_t kModeOrder = kReqChangeOrder;
    static constexpr uint8_t kModeTrade = kReqChangeTrade;

    explicit TOrderChange(TOrderChangeView& view) : view_(view) {}
    TOrderChange(const TOrderChange&) = delete;
    TOrderChange& operator=(const TOrderChange&) = delete;

    // Shows an order: the messages, the split question, the quantities and
    // the events of an open form. The caller shows and prepares the form.
    TChangeShow ShowForOrder(const TAccOrder& order);
    void ShowForTrade(const TAccOrder& trade, int64_t tradeNo);
    // The form hides: both events are released and the given account forgotten.
    void Hide();
    void SetPresetText(bool on, const char* account);

    // The whole send of a built change; 0 when a request was queued, -1
    // when a check, the user or the queue stopped it.
    int SendChange(const TCheckPrompt& prompt, TAccOrder changed);
    // The send of a combo order (condition type 8 or 9) for the current
    // account: its quantity may be kept or lowered, never raised.
    int SendComboChange(const TCheckPrompt& prompt, TAccOrder changed);
    int ReplaceViaApproval(const std::string& firstLine);
    void ReAddAfterDelete();
    void OnChangeReply(uint8_t requestType, const char* account, const TAccOrder& order, int32_t code,
                       const char* text, bool& handled);
    void OnReplyWhileOpen(uint8_t requestType, const char* account, const TAccOrder& order, int32_t code,
                          const char* text, bool& handled);
    void OnOrderUpdate(uint8_t action, const char* account, const TAccOrder& order);

    // Deletes; each asks before it queues. 0, or -1 when nothing was queued.
    int DeleteOrder(const TAccOrder& order);
    int SendDeleteRequest(const TAccOrder& order, bool applyToSplit);
    int DeleteTrade(const TAccOrder& trade, int64_t tradeNo);

    // "AllowChangeOrderAddQty": a raised quantity goes out as a plain change.
    bool allowAddQty = false;
    // A refused change of an order that needs approval closes the form
    // (the combo dialog stays open for another try).
    bool closeWhenApprovalNeeded = true;

    const TAccOrder& Order() const { return order_; }
    uint8_t Mode() const { return mode_; }
    // The trade shown in trade mode.
    int64_t TradeNo() const { return tradeNo_; }
    bool ApplyToSplit() const { return applyToSplit_; }
    int32_t ShownQty() const { return shownQty_; }
    int32_t LiveQty() const { return liveQty_; }
    int32_t LivePrice() const { return livePrice_; }
    bool AccountGiven() const { return accountGiven_; }
    bool ReAddPending() const { return reAddPending_; }
    const TAccOrder& LastSent() const { return lastSent_; }
    // The account of requests: the given one, else the current one.
    const char* Account() const;
    // Whether the form holds the reply slot, the update slot.
    bool HearsReplies() const { return replies_.Held(); }
    bool HearsUpdates() const { return updates_.Held(); }

  private:
    void OrderReplied(uint8_t requestType, const char* account, const TAccOrder& order, int32_t code,
                      const char* text, bool& handled) override;
    void OrderUpdated(uint8_t action, const char* account, const TAccOrder& order) override;
    void LetGoOfTheSlots();
    void ListenWhileOpen();
    void ListenForAnswer();
    int QueueChange(TAccOrder& changed);
    // The look-up of the shown order in the account's list: false when the
    // user gave up on a gone order or nothing changed.
    bool ChangedAgainstList(const TAccOrder& changed);

    TOrderChangeView& view_;
    TAccOrder order_{};
    TAccOrder lastSent_{};
    int64_t tradeNo_ = 0;
    int32_t shownQty_ = 0;
    int32_t liveQty_ = 0;
    int32_t livePrice_ = 0;
    char givenAccount_[16] = {};
    uint8_t mode_ = kModeOrder;
    bool applyToSplit_ = false;
    bool accountGiven_ = false;
    bool reAddPending_ = false;
    // A change was sent: the replies are its answer.
    bool awaitingAnswer_ = false;
    TOrderEventSlot replies_{OrderReplySlot, *this};
    TOrderEventSlot updates_{OrderUpdateSlot, *this};
};
