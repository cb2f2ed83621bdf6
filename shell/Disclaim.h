// Where the broker's disclaimer is read from, first match winning: the
// profile's page that the cloud client saved in the data folder, the broker's
// disclaimer server (web category 30), a page beside the program, or a text
// file in the current folder.
#pragma once

#include <cstdint>
#include <string>

struct TDisclaimerSource {
    enum Kind { Page, Address, Text, Missing } kind = Missing;
    std::string location; // the file or address; empty for Missing
};

// The first source that exists for the language (0, 1, 2).
TDisclaimerSource FindDisclaimer(int32_t language);
