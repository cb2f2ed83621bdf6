// The files a chart window writes: the names its save dialogs propose for
// the chart's picture and bars, and the names the chosen ones are written
// under. A proposed name is one file name whatever the product code holds,
// so that it never points into another folder.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

// Today's local date as "yyyymmdd".
std::string TodayDateText(time_t now);

// "chart_<code>_<date>" and "<code>_<date>", each part cut to 50 bytes.
std::string ChartPictureProposal(std::string_view code, std::string_view date);
std::string BarDataProposal(std::string_view code, std::string_view date);

// The chosen name with the extension of its file name (from the file
// name's last ".", folders untouched) replaced: the picture is always a
// ".BMP", the bars ".txt" with the text filter (1) and ".csv" with the CSV
// filter (2).
std::string ChartPictureFileName(std::string_view chosen);
std::string BarDataFileName(std::string_view chosen, int32_t filter);
