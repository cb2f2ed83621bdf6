// The classic chart's settings in the user's registry below a window's
// desktop key K: the general settings (K\Charting), colours (K\Color),
// sub-window heights (K\WinHeight), the chart lists (K\Chartnum) and one
// section per indicator kind (K\Sma .. K\SAR). A missing key takes the load
// default, which for some settings differs from a new window's. Reals are
// stored as "%f" text.
#pragma once

#include "base/registry/Reginifile.h"
#include "charts/Classicsettings.h"

#include <string>

void ReadChartIni(TClassicSettings& settings, const TRegIniFile& file, const std::string& key);
void WriteChartIni(const TClassicSettings& settings, TRegIniFile& file, const std::string& key);
// Reads every kind for every sub-window.
void LoadIndicatorSettings(TClassicSettings& settings, const TRegIniFile& file, const std::string& key);
// Writes the kinds the chart lists hold, each run of a kind once.
void SaveIndicatorSettings(const TClassicSettings& settings, TRegIniFile& file, const std::string& key);
// One kind's keys of one sub-window.
void ReadKindSettings(int32_t kind, TClassicSettings& settings, const TRegIniFile& file, int32_t subwin,
                      const std::string& key);
void WriteKindSettings(int32_t kind, const TClassicSettings& settings, TRegIniFile& file, int32_t subwin,
                       const std::string& key);
