// The answers an order ticket gives to a product picked in another window:
// a level clicked in a price window or a row of the chart category tables
// fills the product, price, quantity and side; a price clicked in a chart
// fills the product and the price alone.
#pragma once

#include "shell/ui/Entrypoints.h"
#include "shell/ui/Fanoutevents.h"

#include <cstdint>
#include <string>

namespace qm::wm {

template <class W, void (W::*Fill)(const std::string&, int32_t, int32_t, char)> void AnswerPickedProduct()
{
    Answer<FillOrderEntryEvent, W>(
        [](W& w, FillOrderEntryEvent& e) { (w.*Fill)(e.product.Text(), e.price, e.quantity, e.side); });
    Answer<FillFromChartEvent, W>(
        [](W& w, FillFromChartEvent& e) { (w.*Fill)(e.product.Text(), e.price, 0, 0); });
    Answer<FillFromCategoryEvent, W>(
        [](W& w, FillFromCategoryEvent& e) { (w.*Fill)(e.product.Text(), e.price, e.quantity, e.side); });
}

} // namespace qm::wm
