// The commands that the market information page of the Price Info window
// gives through its document title:
//   "x:SRC:REPLACE;name:code,code,..." makes the page shown the named list;
//   "x:SRC:INSERT;code,code,..." adds products to it.
// SRC is "AASTOCKS" or "VQ"; anything else is no command.
#pragma once

#include <string>
#include <vector>

struct TMarketTitleCommand {
    enum class Kind { None, Replace, Insert };
    Kind kind = Kind::None;
    std::string listName; // Replace only
    // Normalised codes ("5" becomes "0005.HK"), empty ones left out.
    std::vector<std::string> codes;
};

// At most 2000 characters of the title are read.
TMarketTitleCommand ParseMarketTitle(const std::string& title);
