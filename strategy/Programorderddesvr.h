// The topic "ProgramOrder" of the program's DDE service: a pool of 50 items
// named "vqDdeOrderItem<n>" while free; while the program-order window is
// shown, one item per program order is named "programorder_<number>" and
// carries that program order's grid row. No Qt.
#pragma once

#include "base/dde/Ddeserver.h"
#include "strategy/Programorderdata.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr const char* kProgramOrderTopic = "ProgramOrder";
constexpr int32_t kProgramOrderItems = 50;

// The shown window, as the server reads it.
class TProgramOrderRows {
  public:
    virtual ~TProgramOrderRows() = default;
    virtual const TProgramOrderList& ProgramOrders() const = 0;
    // 0 with the row text of the program order; -1 when no row carries it.
    virtual int StatusText(int32_t progOrderNo, std::string& text) const = 0;
};

std::string PoolItemName(int32_t itemNo);
std::string ProgramOrderItemName(int32_t progOrderNo);

class TDdeOrderSvr {
  public:
    TDdeOrderSvr() = default;
    TDdeOrderSvr(const TDdeOrderSvr&) = delete;
    TDdeOrderSvr& operator=(const TDdeOrderSvr&) = delete;

    // Offers the topic with its 50 pool items on the service; -1 without one.
    int Open(qm::dde::Server* service);
    // Takes the topic off the service.
    void Close();

    // The window shown binds every program order (the first 50); none
    // unbinds every item.
    int SetWindow(const TProgramOrderRows* window);
    // A program order added while the window is shown takes the first free
    // item (none when 50 or more program orders exist).
    void BindOrder(int32_t progOrderNo);
    // A deleted program order gives its item back.
    void UnbindOrder(int32_t progOrderNo);
    // Sets the text of every bound item from the window's rows.
    void Publish();

    // BoundNo is the program order's number.
    using TItem = qm::dde::PoolItem;
    const std::vector<TItem>& Items() const { return items_; }

  private:
    void Name(TItem& item, const std::string& name);
    void UnbindAll();

    qm::dde::Server* service_ = nullptr;
    const TProgramOrderRows* window_ = nullptr;
    std::vector<TItem> items_;
};
