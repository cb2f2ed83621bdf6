/*
 * Offers a pool of items under one DDE topic and renames them as indicator lines come and go,
 * instead of adding and removing items. Open creates the pool, Bind or BindIndicator gives items
 * their numbers, and Publish looks up each bound number in the table and writes that row to the
 * service. Service and table are plain pointers this class does not own: the service must outlive
 * the open topic, and a table must be unbound before it goes if Publish can still run.
 */
#include "charts/Chartddesvr.h"

#include "base/dde/Ddeserver.h"
#include "charts/Chartddetbl.h"
#include "charts/Chartindicatorlist.h"
#include "core/Commonio.h"

std::string ChartDdeFreeItemName(int32_t itemNo)
{
    return "ChartDdeItem" + std::to_string(itemNo);
}

std::string ChartDdeIndicatorItemName(int32_t indicatorNo)
{
    return "indicator_" + std::to_string(indicatorNo);
}

TChartDdeSvr::~TChartDdeSvr()
{
    Close();
}

int TChartDdeSvr::Open(qm::dde::Server* service)
{
    // A second login without a logout must not leave a second set of items.
    Close();
    // Tested after Close, so a null service also ends a topic that was open.
    if (service == nullptr)
        return -1;
    service_ = service;
    service_->AddTopic(kChartDdeTopic);
    CreateItems();
    return 0;
}

void TChartDdeSvr::CreateItems()
{
    for (int32_t i = 1; i <= kChartDdeItems; ++i) {
        // The first refusal ends the loop, so items_ holds an unbroken run from number 1, possibly
        // a shorter one.
        if (service_->SetItem(kChartDdeTopic, ChartDdeFreeItemName(i), "") != 0)
            break;
        items_.push_back(TChartDdeItem{i, -1, false, ChartDdeFreeItemName(i)});
    }
}

void TChartDdeSvr::FreeItems()
{
    items_.clear();
}

void TChartDdeSvr::Close()
{
    if (service_ == nullptr)
        return;
    FreeItems();
    service_->RemoveTopic(kChartDdeTopic);
    service_ = nullptr;
    table_ = nullptr;
}

void TChartDdeSvr::Name(TChartDdeItem& item, const std::string& name)
{
    if (!qm::dde::RenamePoolItem(service_, kChartDdeTopic, item, name))
        DebugPrint("chart item %s not renamed to %s", item.name.c_str(), name.c_str());
}

void TChartDdeSvr::Bind(const TChartDdeTbl* table, const TChartIndicatorManager* list)
{
    table_ = table;
    if (table == nullptr) {
        UnbindAll();
        return;
    }
    // Without a list the table is switched, but the items keep their numbers.
    if (list == nullptr)
        return;
    UnbindAll();
    for (const TChartDdeIndicatorNo& record : list->Records())
        if (record.IndicatorNo > 0)
            BindIndicator(record.IndicatorNo);
}

void TChartDdeSvr::UnbindAll()
{
    for (TChartDdeItem& item : items_) {
        item.Bound = false;
        item.BoundNo = -1;
        // ItemNo does not change with the binding, so item 3 becomes ChartDdeItem3 again whichever
        // number it carried.
        Name(item, ChartDdeFreeItemName(item.ItemNo));
    }
}

void TChartDdeSvr::BindIndicator(int32_t indicatorNo)
{
    if (indicatorNo <= 0)
        return;
    // A number keeps the one item it has, wherever that item stands.
    for (const TChartDdeItem& item : items_)
        if (item.Bound && item.BoundNo == indicatorNo)
            return;
    for (TChartDdeItem& item : items_) {
        if (item.Bound)
            continue;
        Name(item, ChartDdeIndicatorItemName(indicatorNo));
        item.BoundNo = indicatorNo;
        item.Bound = true;
        return;
    }
}

void TChartDdeSvr::UnbindIndicator(int32_t indicatorNo)
{
    if (indicatorNo <= 0)
        return;
    for (TChartDdeItem& item : items_) {
        if (!item.Bound || item.BoundNo != indicatorNo)
            continue;
        item.Bound = false;
        item.BoundNo = -1;
        Name(item, ChartDdeFreeItemName(item.ItemNo));
        return;
    }
}

void TChartDdeSvr::Publish()
{
    if (table_ == nullptr || service_ == nullptr)
        return;
    std::string text;
    for (const TChartDdeItem& item : items_) {
        if (!item.Bound || item.BoundNo <= 0)
            continue;
        // No row gives 0, and the item then keeps its last text.
        const int32_t row = table_->FindRow(item.BoundNo);
        if (row == 0)
            continue;
        // FindRow counts the fixed row and GetRowText does not: row 2 is index 1. The buffer is
        // shared by all items, so a failed read must clear it or the previous item's text would go
        // out.
        if (table_->GetRowText(row - TChartDdeTbl::kFixedRows, text) != 0)
            text.clear();
        service_->SetItem(kChartDdeTopic, item.name, text);
    }
}
