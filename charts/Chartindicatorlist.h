// The numbered indicator lines of a classic chart in DDE mode. Numbers come
// from one counter per user, so that a spreadsheet's link to
// "indicator_12" names the same line across windows and program runs; the
// list is kept with the window's desktop section. No Qt.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "charts/Classicsettings.h"

class TRegIniFile;

struct TChartDdeIndicatorNo {
    int32_t IndicatorNo;
    int32_t SubwinNo;
    int32_t ChartNo;
    int32_t IndicatorType;
};
static_assert(sizeof(TChartDdeIndicatorNo) == 16);

constexpr int32_t kChartDdeListMax = 100;

// Takes the next number of the user's counter ("ChartProgram",
// "IndicatorNo", default 1); 0 without the user's settings.
int32_t NextIndicatorNo(TRegIniFile* userIni);

class TChartIndicatorManager {
  public:
    // A bound list tells the chart DDE server of the numbers it adds and
    // removes.
    std::function<void(int32_t number)> bindIndicator;
    std::function<void(int32_t number)> unbindIndicator;
    // The counter the new records take their numbers from.
    std::function<int32_t()> nextNumber;

    // Refused for a kind of 0 or less, a number already listed or a full list.
    bool Add(int32_t number, int32_t subwin, int32_t chart, int32_t kind, bool bind);
    void Remove(int32_t number, bool bind);
    // Numbers every indicator chart of sub-window `subwin` (the first
    // `count` entries of its chart list) not listed yet.
    void Register(const int32_t (&chartnum)[kClassicSubwins][kClassicChartSlots], int32_t subwin,
                  int32_t count, bool bind);
    // Every record of the kind in the sub-window goes, last first.
    void RemoveKind(int32_t subwin, int32_t kind, bool bind);
    int32_t Count() const { return static_cast<int32_t>(records_.size()); }
    // Sorted by number.
    const std::vector<TChartDdeIndicatorNo>& Records() const { return records_; }

    // Under "<section>\ChartProgramIndicatorList" (the section cut to 1000
    // characters).
    void Save(TRegIniFile& file, const std::string& section) const;
    void Load(TRegIniFile& file, const std::string& section);

  private:
    std::vector<TChartDdeIndicatorNo> records_;
};
