// The DDE side of a classic chart window: the value table of its page
// "PROGRAM" (grid tblChartDde), its numbered indicator lines, and the steps
// that bind the window to the program's chart DDE server and publish its
// values after every rebuild and live trade.
#pragma once

#include "charts/Chartddetbl.h"
#include "charts/Chartindicatorlist.h"

#include <string>

class TClassicChart;
class TRegIniFile;
class QWidget;

namespace qm::gui {
class Grid;
}

class TClassicChartDde {
  public:
    // The grid goes on `page`.
    TClassicChartDde(TClassicChart& chart, QWidget* page);
    // The server never keeps a table that is gone.
    ~TClassicChartDde();
    TClassicChartDde(const TClassicChartDde&) = delete;
    TClassicChartDde& operator=(const TClassicChartDde&) = delete;

    bool Link() const { return link_; }
    // The switch of DDE mode: the table is set up again.
    void SetLink(bool on);

    void BindDde();
    void PublishDde();
    // At close: the server's items go free.
    void UnbindDde();
    void RegisterDdeIndicators();
    void RefreshDdeTable();
    void RemoveDdeIndicators(int32_t subwin, int32_t kind);
    // After every rebuild and live trade: new lines numbered, the table
    // filled and published.
    void RefreshDde();
    void UpdateLanguage();

    void Save(TRegIniFile& file, const std::string& section) const { list_.Save(file, section); }
    void Load(TRegIniFile& file, const std::string& section) { list_.Load(file, section); }

    const TChartDdeTbl& Table() const { return table_; }
    const TChartIndicatorManager& List() const { return list_; }
    qm::gui::Grid* Grid() const { return tblChartDde; }

  private:
    void Setup();
    void ApplyColours();
    void ShowCells();

    TClassicChart& chart_;
    bool link_ = false;
    TChartDdeTbl table_;
    TChartIndicatorManager list_;
    qm::gui::Grid* tblChartDde = nullptr;
};
