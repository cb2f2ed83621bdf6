/*
 * Turns a program order into the texts of its grid row, joins them into one published line and
 * decides which menu items apply. DdeOrderCells looks up the order behind the program order and
 * combines both; DdeOrderRowText works on those cells alone. Header and cell positions correspond
 * by index, so a column must be changed in both places.
 */
#include "strategy/Ddeordertbl.h"

#include "core/Textids.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr size_t kMaxRowText = 999;

// Up to 15 significant digits without trailing zeros: 2.50 gives "2.5".
std::string GeneralNumber(double value)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.15g", value);
    return text;
}

} // namespace

TextId DdeOrderHeader(int32_t column)
{
    static constexpr TextId kHeaders[kDdeOrderColumns] = {
        txt::PoColOrder,   txt::PoProductCode, txt::PoOrderPrice, txt::PoOrderQty,  txt::PoPosition,
        txt::PoBuySell,    txt::PoAction,      txt::PoStatus,     txt::PoLastError, txt::PoPriceUpper,
        txt::PoPriceLower, txt::PoQtyUpper,    txt::PoQtyLower,   txt::PoPosUpper,  txt::PoPosLower};
    return column >= 0 && column < kDdeOrderColumns ? kHeaders[column] : txt::NoText;
}

TDdeOrderCells DdeOrderCells(const TProgramOrder& po)
{
    TDdeOrderCells cells;
    if (po.ProdCode[0] == '\0')
        return cells;
    TAccOrder order{};
    // Without a matching order the quantity shows 0 and the status cell stays empty.
    const bool found = FindProgramOrderOrder(po.ProgOrderNo, order) == 0;
    // Each text is capped at 100 characters, so two of them with a number and punctuation fit.
    char text[400];
    cells[0] = std::to_string(po.ProgOrderNo);
    // The code may fill its field without a closing NUL.
    cells[1] = std::string(po.ProdCode, strnlen(po.ProdCode, sizeof po.ProdCode));
    std::snprintf(text, sizeof text, "%.100s(%.100s)", FieldText(po.PriceLink).c_str(),
                  FieldText(po.PriceValue).c_str());
    cells[2] = text;
    std::snprintf(text, sizeof text, "%.100s(%d/%.100s)", FieldText(po.QtyLink).c_str(),
                  found ? order.Qty : 0, FieldText(po.QtyValue).c_str());
    cells[3] = text;
    std::snprintf(text, sizeof text, "%.100s(%.100s)", FieldText(po.PosLink).c_str(),
                  FieldText(po.PosValue).c_str());
    cells[4] = text;
    cells[5] = GetLangText(po.BuySell == 'S' ? txt::Sell : txt::Buy);
    cells[6] = ProgramOrderStateName(po.State);
    if (found && order.Status != 0)
        cells[7] = OrderStatusText(order.Status, order.Flags);
    cells[8] = FieldText(po.LastError);
    cells[9] = GeneralNumber(po.PriceMax);
    cells[10] = GeneralNumber(po.PriceMin);
    cells[11] = std::to_string(po.QtyMax);
    cells[12] = std::to_string(po.QtyMin);
    cells[13] = std::to_string(po.PosMax);
    cells[14] = std::to_string(po.PosMin);
    return cells;
}

std::string DdeOrderRowText(const TDdeOrderCells& cells)
{
    std::string text;
    for (size_t i = 0; i < cells.size(); ++i) {
        if (i > 0)
            text += '\t';
        // The blank keeps a cell's place between the TABs.
        text += cells[i].empty() ? std::string(" ") : cells[i];
    }
    // The cut counts bytes and takes from the last columns first.
    if (text.size() > kMaxRowText)
        text.resize(kMaxRowText);
    return text;
}

// Adding and removing need a closed link, running and stopping an open one with an order at the
// row. A running or testing order can only be stopped, a stopped one only run or tested; in any
// other state all three are offered.
TDdeOrderMenu DdeOrderMenu(bool linkOpen, const TProgramOrder* po)
{
    TDdeOrderMenu menu;
    if (!linkOpen) {
        menu.add = menu.remove = true;
        return menu;
    }
    if (po == nullptr)
        return menu;
    const bool working = po->State == kPoRunning || po->State == kPoTesting;
    menu.run = menu.test = !working;
    menu.stop = po->State != kPoStop;
    return menu;
}
