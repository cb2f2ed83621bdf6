// How the Advance Order ticket's tabs are kept in the user's settings: one
// section per tab, "<section>\<i>", holding the product and, for a real
// product, its normal slots, the first market, stop and OCO slots and the
// open/close values. Quantities and the normal page's limit price are
// written but not read back.
#pragma once

#include "orders/Neworderitem.h"

#include <cstdint>
#include <string>

class TRegIniFile;

// Where the ticket stands in single-window mode: its right edge 40 pixels
// inside the main window's client area, its top 60 pixels above the
// layout's lower area of 380 pixels.
struct TTicketPlace {
    int32_t left;
    int32_t top;
};
TTicketPlace SingleWindowTicketPlace(int32_t clientWidth, int32_t clientHeight, int32_t ticketWidth);

// "<section>\<index>", the section name cut to 900 characters.
std::string TicketTabSection(const std::string& section, int32_t index);

// Writes the tab's product, and the rest of the item when it is a real product.
void SaveTicketItem(TRegIniFile& file, const std::string& tabSection, const TNewOrderItem& item);
// The tab as stored: false when its product is missing or a placeholder,
// which leaves the tab as it was. Missing values take their defaults.
bool LoadTicketItem(const TRegIniFile& file, const std::string& tabSection, TNewOrderItem& item);
