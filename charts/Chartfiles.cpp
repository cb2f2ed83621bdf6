/*
 * Builds the names offered in save dialogs and turns a chosen name into the one written. A
 * proposal joins the product code, cut and with its separators replaced, to a date that is cut but
 * otherwise used as given. The two final names share one helper that swaps what follows the file
 * name's last dot. No state is kept and no file is touched.
 */
#include "charts/Chartfiles.h"

#include "charts/Barfile.h"

#include <cstdio>

namespace {

// A product code as part of a file name: separators and control
// characters become "_", so the code never adds a folder to the name.
std::string FileNamePart(std::string_view code)
{
    std::string part(code.substr(0, 50));
    // The cast matters where char is signed: bytes from 0x80 up would be negative there, and UTF-8
    // letters would turn into "_".
    for (char& c : part)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20)
            c = '_';
    return part;
}

std::string WithExtension(std::string_view chosen, std::string_view extension)
{
    const size_t slash = chosen.find_last_of("/\\");
    const size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
    // The dot counts only from nameStart on. In "/my.dir/prices" it is at 3 and the name starts at
    // 8, so the extension is appended.
    const size_t dot = chosen.rfind('.');
    const size_t end = dot != std::string_view::npos && dot >= nameStart ? dot : chosen.size();
    return std::string(chosen.substr(0, end)) + std::string(extension);
}

} // namespace

std::string TodayDateText(time_t now)
{
    struct tm local {};
    if (localtime_r(&now, &local) == nullptr)
        return {};
    char text[40];
    std::snprintf(text, sizeof text, "%04d%02d%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    return text;
}

std::string ChartPictureProposal(std::string_view code, std::string_view date)
{
    return "chart_" + FileNamePart(code) + "_" + std::string(date.substr(0, 50));
}

std::string BarDataProposal(std::string_view code, std::string_view date)
{
    return FileNamePart(code) + "_" + std::string(date.substr(0, 50));
}

std::string ChartPictureFileName(std::string_view chosen)
{
    return WithExtension(chosen, ".BMP");
}

std::string BarDataFileName(std::string_view chosen, int32_t filter)
{
    return WithExtension(chosen, filter == kBarFormatCsv ? ".csv" : ".txt");
}
