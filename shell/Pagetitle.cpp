#include "shell/Pagetitle.h"

#include "core/Vqlib.h"

#include <cstdlib>
#include <vector>

namespace {

// What the web order window keeps of a title.
constexpr size_t kWebOrderTitleMax = 9999;
constexpr size_t kTokenSize = 100;

} // namespace

bool ParseWebOrderTitle(std::string_view title, TWebOrderTitle& command)
{
    const std::string text(title.substr(0, kWebOrderTitleMax));
    char word[kTokenSize];
    const char* rest = NextToken(text.c_str(), ':', word, sizeof word);
    if (rest == nullptr || std::string_view(word) != "VQ")
        return false;
    char time[kTokenSize];
    rest = NextToken(rest, ';', time, sizeof time);
    std::vector<char> json(kWebOrderTitleMax + 1);
    NextToken(rest, ';', json.data(), json.size());
    if (json[0] == 0)
        return false;
    command.time = int32_t(std::strtol(time, nullptr, 10));
    command.json = json.data();
    return true;
}
