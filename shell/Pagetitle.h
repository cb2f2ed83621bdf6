// The commands that the broker's and the program's own web pages send by
// setting their document title. Each parser takes the whole title and says
// what the page asked; the windows act on it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Web order entry: "VQ" ":" time ";" json [";" ...]. The JSON text ends at
// the next ";" (at most 9999 characters).
struct TWebOrderTitle {
    int32_t time = 0; // the page's time stamp (seconds)
    std::string json;
};
// False when the title is not this command or carries no JSON.
bool ParseWebOrderTitle(std::string_view title, TWebOrderTitle& command);
