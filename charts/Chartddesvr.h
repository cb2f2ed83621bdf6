// The chart DDE server: the topic "chart" on the program's DDE service with
// 100 items. A free item is named "ChartDdeItem<n>"; while a line of the
// bound classic chart is numbered, one item is named "indicator_<number>"
// and carries that line's row of the chart's value table. The topic exists
// from a successful login to the logout; clients only read it. No Qt.
#pragma once

#include "base/dde/Ddeserver.h"
#include "base/seam/Seam.h"

#include <cstdint>
#include <string>
#include <vector>

class TChartDdeTbl;
class TChartIndicatorManager;

constexpr const char* kChartDdeTopic = "chart";
constexpr int32_t kChartDdeItems = 100;

std::string ChartDdeFreeItemName(int32_t itemNo);
std::string ChartDdeIndicatorItemName(int32_t indicatorNo);

class TChartDdeSvr {
  public:
    TChartDdeSvr() = default;
    ~TChartDdeSvr();
    TChartDdeSvr(const TChartDdeSvr&) = delete;
    TChartDdeSvr& operator=(const TChartDdeSvr&) = delete;

    // Offers the topic with its 100 free items on the service (an open topic
    // is closed first); -1 without a service.
    int Open(qm::dde::Server* service);
    // The topic, its items and the links on it go.
    void Close();
    bool IsOpen() const { return service_ != nullptr; }

    // The table becomes the one published and every numbered line of the
    // list takes an item; no table frees every item.
    void Bind(const TChartDdeTbl* table, const TChartIndicatorManager* list);
    void UnbindAll();
    // The first free item takes the number (none when all are bound).
    void BindIndicator(int32_t indicatorNo);
    void UnbindIndicator(int32_t indicatorNo);
    // Every bound item takes its row of the bound table.
    void Publish();

    // BoundNo is the indicator number.
    using TChartDdeItem = qm::dde::PoolItem;
    const std::vector<TChartDdeItem>& Items() const { return items_; }
    const TChartDdeTbl* BoundTable() const { return table_; }

  private:
    void CreateItems();
    void FreeItems();
    void Name(TChartDdeItem& item, const std::string& name);

    qm::dde::Server* service_ = nullptr;
    const TChartDdeTbl* table_ = nullptr;
    std::vector<TChartDdeItem> items_;
};

// The program's one chart DDE server, made by the start-up list and freed
// by the shut-down list; null outside that span.
class TChartDdeHost {
  public:
    virtual ~TChartDdeHost() = default;
    virtual TChartDdeSvr* Server() { return nullptr; }
};
inline qm::Seam<TChartDdeHost> ChartDdeHost{"ChartDdeHost"};
