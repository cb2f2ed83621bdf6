#include "core/Logcheck.h"

#include "core/Commonio.h"

#include <cstdio>
#include <ctime>
#include <deque>
#include <optional>

namespace qm {
namespace {

// Chains that may still continue: the latest value of each. Two programs
// writing one file give two chains; old ones are dropped after a while.
constexpr size_t kMaxOpenChains = 64;

struct ParsedLine {
    std::vector<uint32_t> seeds; // the time's possible time_t values (twice at a clock change)
    uint32_t first = 0;
    uint32_t second = 0;
    std::string tag;
    std::string text;
    std::string firstHex;
};

bool ParseHex8(std::string_view text, uint32_t& value)
{
    value = 0;
    if (text.size() != 8)
        return false;
    for (char c : text) {
        int digit = (c >= '0' && c <= '9') ? c - '0' : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
        if (digit < 0)
            return false;
        value = value << 4 | uint32_t(digit);
    }
    return true;
}

std::vector<uint32_t> LocalTimeSeeds(int year, int month, int day, int hour, int minute, int second)
{
    std::vector<uint32_t> seeds;
    for (int dst : {0, 1}) {
        struct tm tm {};
        tm.tm_year = year - 1900;
        tm.tm_mon = month - 1;
        tm.tm_mday = day;
        tm.tm_hour = hour;
        tm.tm_min = minute;
        tm.tm_sec = second;
        tm.tm_isdst = dst;
        time_t t = mktime(&tm);
        // A dst guess the zone does not have is normalised into another hour: skip it.
        if (t == time_t(-1) || tm.tm_hour != hour || tm.tm_isdst != dst)
            continue;
        uint32_t seed = static_cast<uint32_t>(t);
        if (seeds.empty() || seeds.front() != seed)
            seeds.push_back(seed);
    }
    return seeds;
}

// "yyyy/mm/dd hh:mm:ss [XXXXXXXXYYYYYYYY] [tag] text"
std::optional<ParsedLine> ParseLine(std::string_view line)
{
    ParsedLine parsed;
    int year, month, day, hour, minute, second;
    char tail;
    std::string head(line.substr(0, 19));
    if (line.size() < 19 + 19 + 4 || sscanf(head.c_str(), "%4d/%2d/%2d %2d:%2d:%2d%c", &year, &month, &day,
                                            &hour, &minute, &second, &tail) != 6)
        return std::nullopt;
    if (line.substr(19, 2) != " [" || line[37] != ']' || line.substr(38, 2) != " [")
        return std::nullopt;
    parsed.firstHex = std::string(line.substr(21, 8));
    if (!ParseHex8(parsed.firstHex, parsed.first) || !ParseHex8(line.substr(29, 8), parsed.second))
        return std::nullopt;
    size_t tagEnd = line.find(']', 40);
    if (tagEnd == std::string_view::npos || tagEnd + 1 >= line.size() || line[tagEnd + 1] != ' ')
        return std::nullopt;
    parsed.tag = std::string(line.substr(40, tagEnd - 40));
    parsed.text = std::string(line.substr(tagEnd + 2));
    parsed.seeds = LocalTimeSeeds(year, month, day, hour, minute, second);
    return parsed;
}

} // namespace

LogCheckResult CheckLog(std::istream& in)
{
    LogCheckResult result;
    std::deque<uint32_t> chains;
    std::string line;
    while (std::getline(in, line)) {
        ++result.lines;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::optional<ParsedLine> parsed = ParseLine(line);
        if (!parsed) {
            result.faults.push_back({result.lines, "not a log line"});
            continue;
        }
        bool firstOk = false;
        for (uint32_t seed : parsed->seeds)
            firstOk = firstOk || LogLineHash(seed, parsed->tag, parsed->text) == parsed->first;
        if (!firstOk) {
            result.faults.push_back({result.lines, "time, user or text changed"});
        }
        bool linked = false;
        for (uint32_t& chain : chains) {
            if (LogLineHash(chain, parsed->tag, parsed->firstHex) == parsed->second) {
                chain = parsed->second;
                linked = true;
                break;
            }
        }
        if (!linked) {
            if (LogLineHash(kLogChainStart, parsed->tag, parsed->firstHex) == parsed->second) {
                ++result.restarts;
            } else if (firstOk && result.lines > 1) {
                // A file's first line may go on from the day before: a program
                // running past midnight keeps its chain into the next day's file.
                result.faults.push_back(
                    {result.lines, "chain broken: a line before it was removed or changed"});
            }
            // Follow the chain on from here, so that one fault is reported once.
            chains.push_back(parsed->second);
            if (chains.size() > kMaxOpenChains)
                chains.pop_front();
        }
    }
    return result;
}

} // namespace qm
