/*
 * Lends a fixed pool of DDE items to program orders by renaming them, so a client can ask for a
 * row by program order number. Open fills the pool and must run before the other calls have items
 * to work on; SetWindow then binds the listed program orders and keeps the window that BindOrder
 * and Publish need. Unbinding gives back the pool name but leaves the last text.
 */
#include "strategy/Programorderddesvr.h"

#include "base/dde/Ddeserver.h"
#include "core/Commonio.h"

#include <algorithm>

std::string PoolItemName(int32_t itemNo)
{
    return "vqDdeOrderItem" + std::to_string(itemNo);
}

std::string ProgramOrderItemName(int32_t progOrderNo)
{
    return "programorder_" + std::to_string(progOrderNo);
}

int TDdeOrderSvr::Open(qm::dde::Server* service)
{
    Close();
    if (service == nullptr)
        return -1;
    service_ = service;
    service_->AddTopic(kProgramOrderTopic);
    // A refused item ends the pool early and Open still returns 0; SetWindow answers -1 later if
    // the program orders outnumber the items.
    for (int32_t i = 1; i <= kProgramOrderItems; ++i) {
        if (service_->SetItem(kProgramOrderTopic, PoolItemName(i), "") != 0)
            break;
        items_.push_back(TItem{i, -1, false, PoolItemName(i)});
    }
    return 0;
}

void TDdeOrderSvr::Close()
{
    if (service_ != nullptr)
        service_->RemoveTopic(kProgramOrderTopic);
    service_ = nullptr;
    window_ = nullptr;
    items_.clear();
}

void TDdeOrderSvr::Name(TItem& item, const std::string& name)
{
    // Another item holds the name (a program-order number bound twice): the
    // item keeps its own.
    if (!qm::dde::RenamePoolItem(service_, kProgramOrderTopic, item, name))
        DebugPrint("ProgramOrder item %s not renamed to %s", item.name.c_str(), name.c_str());
}

int TDdeOrderSvr::SetWindow(const TProgramOrderRows* window)
{
    window_ = window;
    // The old names go back first: a number may land on another item this time, and its name must
    // be free by then.
    UnbindAll();
    if (window == nullptr)
        return 0;
    const TProgramOrderList& list = window->ProgramOrders();
    const int32_t count = std::min(list.Count(), kProgramOrderItems);
    for (int32_t i = 0; i < count; ++i) {
        if (i >= static_cast<int32_t>(items_.size()))
            return -1;
        TItem& item = items_[static_cast<size_t>(i)];
        item.BoundNo = list.At(i)->ProgOrderNo;
        Name(item, ProgramOrderItemName(item.BoundNo));
        item.Bound = true;
    }
    return 0;
}

void TDdeOrderSvr::UnbindAll()
{
    for (TItem& item : items_) {
        item.Bound = false;
        Name(item, PoolItemName(item.ItemNo));
        item.BoundNo = -1;
    }
}

void TDdeOrderSvr::BindOrder(int32_t progOrderNo)
{
    if (window_ == nullptr || window_->ProgramOrders().Count() > kProgramOrderItems)
        return;
    for (TItem& item : items_) {
        if (item.Bound)
            continue;
        item.BoundNo = progOrderNo;
        Name(item, ProgramOrderItemName(progOrderNo));
        item.Bound = true;
        return;
    }
}

void TDdeOrderSvr::UnbindOrder(int32_t progOrderNo)
{
    // Free items hold BoundNo -1, so a program order's number matches bound items only; a number
    // bound twice frees both.
    for (TItem& item : items_) {
        if (item.BoundNo != progOrderNo)
            continue;
        item.Bound = false;
        Name(item, PoolItemName(item.ItemNo));
        item.BoundNo = -1;
    }
}

void TDdeOrderSvr::Publish()
{
    if (window_ == nullptr || service_ == nullptr)
        return;
    std::string text;
    // Texts go out under item.name, so an item whose rename was refused is served under the name
    // it kept. An item without a row keeps its earlier text.
    for (const TItem& item : items_)
        if (item.Bound && window_->StatusText(item.BoundNo, text) == 0)
            service_->SetItem(kProgramOrderTopic, item.name, text);
}
