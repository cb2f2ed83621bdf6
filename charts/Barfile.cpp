#include "charts/Barfile.h"

#include "ta/Fmdate.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

namespace {

constexpr int kFields = 6;

// The number's text: leading blanks and a plus sign skipped.
std::string_view NumberText(std::string_view field)
{
    const size_t first = field.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    field.remove_prefix(first);
    if (field.front() == '+')
        field.remove_prefix(1);
    return field;
}

// A decimal number at the start of the field; 0 for a text that is none
// (infinities and NaN included: they would break every scale of the chart).
double ReadDecimal(std::string_view field)
{
    field = NumberText(field);
    double value = 0;
    const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
    return ec == std::errc() && std::isfinite(value) ? value : 0;
}

// The whole number at the start of the field ("12000.7" reads 12000).
double ReadInteger(std::string_view field)
{
    field = NumberText(field);
    int64_t value = 0;
    const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
    return ec == std::errc() ? static_cast<double>(value) : 0;
}

// The parsed lines of a file, the last kBarFileTailLines only once it has
// kBarFileMaxLines lines or more.
class LineCollector {
  public:
    void Add(std::string_view line)
    {
        Parsed parsed;
        parsed.complete = ParseBarLine(line, parsed.bar);
        lines_.push_back(parsed);
        ++count_;
        // Past the limit only the tail can be used: drop the head now and then.
        if (count_ >= kBarFileMaxLines && lines_.size() >= 2 * size_t(kBarFileTailLines))
            lines_.erase(lines_.begin(), lines_.end() - kBarFileTailLines);
    }
    // The bars from the first line taken up to the first incomplete line.
    std::vector<TBarLine> Bars() const
    {
        size_t first = 0;
        if (count_ >= kBarFileMaxLines)
            first = lines_.size() - std::min(lines_.size(), size_t(kBarFileTailLines));
        std::vector<TBarLine> bars;
        for (size_t i = first; i < lines_.size() && lines_[i].complete; ++i)
            bars.push_back(lines_[i].bar);
        return bars;
    }

  private:
    struct Parsed {
        TBarLine bar;
        bool complete = false;
    };
    std::vector<Parsed> lines_;
    int64_t count_ = 0;
};

// Splits the stream into lines ended by CR LF, LF or CR; a last line without
// an end counts, an empty end of file does not. Each line keeps its first
// kBarFileLineChars characters.
bool ReadLines(std::istream& in, LineCollector& lines)
{
    std::string line;
    bool open = false;    // characters read since the last line end
    bool afterCr = false; // an LF right after a CR ends no further line
    std::array<char, 65536> chunk{};
    while (in) {
        in.read(chunk.data(), chunk.size());
        const std::streamsize got = in.gcount();
        for (std::streamsize i = 0; i < got; ++i) {
            const char c = chunk[size_t(i)];
            if (c == '\n' && afterCr) {
                afterCr = false;
                continue;
            }
            afterCr = c == '\r';
            if (c == '\r' || c == '\n') {
                lines.Add(line);
                line.clear();
                open = false;
                continue;
            }
            open = true;
            if (line.size() < size_t(kBarFileLineChars))
                line.push_back(c);
        }
    }
    if (in.bad())
        return false;
    if (open)
        lines.Add(line);
    return true;
}

void StoreDate(fmBars& bars, int slot, double date)
{
    std::memcpy(&bars.infoValues[slot], &date, sizeof date);
}

} // namespace

bool ParseBarLine(std::string_view line, TBarLine& bar)
{
    std::array<std::string_view, kFields> fields;
    int count = 0;
    size_t at = 0;
    while (count < kFields) {
        at = line.find_first_not_of(';', at);
        if (at == std::string_view::npos)
            break;
        const size_t end = std::min(line.find(';', at), line.size());
        fields[size_t(count++)] = line.substr(at, end - at);
        at = end;
    }
    if (count < kFields)
        return false;
    bar.date = fmDateStrToDate(std::string(fields[0]).c_str(), fmOrderYMD);
    bar.open = ReadDecimal(fields[1]);
    bar.high = ReadDecimal(fields[2]);
    bar.low = ReadDecimal(fields[3]);
    bar.close = ReadDecimal(fields[4]);
    bar.volume = ReadInteger(fields[5]);
    return true;
}

int32_t ReadBarFile(const std::filesystem::path& path, fmBars& bars, std::string& error)
{
    bars = fmBars{};
    // A folder opens like an empty file here, which would empty the chart.
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        error = path.string() + ": " + std::strerror(EISDIR);
        return fmErrFileOpen;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path.string() + ": " + std::strerror(errno);
        return fmErrFileOpen;
    }
    LineCollector lines;
    if (!ReadLines(in, lines)) {
        error = path.string() + ": " + std::strerror(errno);
        return fmErrFileRead;
    }
    // Only the bars read count: a line that ends the reading leaves no
    // empty bars behind it.
    const std::vector<TBarLine> read = lines.Bars();
    const int32_t rc = fmAllocBars(&bars, int32_t(read.size()));
    if (rc != 0)
        return rc;
    for (size_t i = 0; i < read.size(); ++i) {
        bars.date.data[i] = read[i].date;
        bars.open.data[i] = read[i].open;
        bars.high.data[i] = read[i].high;
        bars.low.data[i] = read[i].low;
        bars.close.data[i] = read[i].close;
        bars.volume.data[i] = read[i].volume;
    }
    StoreDate(bars, 0, read.empty() ? 0 : read.front().date);
    StoreDate(bars, 2, read.empty() ? 0 : read.back().date);
    return 0;
}

std::string FormatBarLine(const TBarLine& bar, int32_t decimals, int32_t format)
{
    const char* picture = nullptr;
    if (format == kBarFormatText)
        picture = "%.100s; %.*f; %.*f; %.*f; %.*f; %.0f";
    else if (format == kBarFormatCsv)
        picture = "%.100s, %.*f, %.*f, %.*f, %.*f, %.0f";
    else
        return {};
    static constexpr char kDatePicture[] = "yyyy/mm/dd/hh/nn/ss";
    char date[2 * sizeof kDatePicture + 1];
    fmFormatDate(bar.date, kDatePicture, date);
    const int d = std::max(0, decimals);
    // Prices of any size: measured first, so nothing is cut.
    const int length = std::snprintf(nullptr, 0, picture, date, d, bar.open, d, bar.high, d, bar.low, d,
                                     bar.close, bar.volume);
    if (length < 0)
        return {};
    std::string line(size_t(length) + 1, '\0');
    std::snprintf(line.data(), line.size(), picture, date, d, bar.open, d, bar.high, d, bar.low, d, bar.close,
                  bar.volume);
    line.resize(size_t(length));
    return line;
}

int32_t WriteBarFile(const std::filesystem::path& path, const fmBars& bars, int32_t decimals, int32_t format,
                     std::string& error)
{
    if (format != kBarFormatText && format != kBarFormatCsv) {
        error = path.string() + ": unknown format " + std::to_string(format);
        return fmErrInvalidParm;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        error = path.string() + ": " + std::strerror(errno);
        return fmErrFileOpen;
    }
    for (int32_t i = 0; i < bars.size; ++i) {
        const TBarLine bar{bars.date.data[i], bars.open.data[i],  bars.high.data[i],
                           bars.low.data[i],  bars.close.data[i], bars.volume.data[i]};
        out << FormatBarLine(bar, decimals, format) << "\r\n";
    }
    out.close();
    if (!out) {
        error = path.string() + ": " + std::strerror(errno);
        return fmErrFileWrite;
    }
    return 0;
}
