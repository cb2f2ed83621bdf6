// The answers an order ticket gives to a product picked in another window:
// a level clicked in a price window or a row of the chart category tables
// fills the product, price, quantity and side; a price clicked in a chart
// fills the product and the price alone. And the members a ticket answers
// the account, price, poll, account list, language and display events with.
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

// A member of W for each event it answers; an event left null goes unanswered.
template <class W> struct TTicketEvents {
    void (W::*accountLoaded)() = nullptr;
    void (W::*clearData)() = nullptr;
    void (W::*priceReady)() = nullptr;
    void (W::*pollDataChg)() = nullptr;
    void (W::*reloadAccountList)() = nullptr;
    void (W::*clientAccountList)() = nullptr;
    void (W::*language)() = nullptr;
    void (W::*displaySettings)() = nullptr;
};

template <class Event, class W> void AnswerByMember(void (W::*member)())
{
    if (member != nullptr)
        Answer<Event, W>([member](W& w, Event&) { (w.*member)(); });
}

template <class W> void AnswerTicketEvents(const TTicketEvents<W>& by)
{
    AnswerByMember<AccountLoadedEvent>(by.accountLoaded);
    AnswerByMember<ClearDataEvent>(by.clearData);
    AnswerByMember<PriceReadyEvent>(by.priceReady);
    AnswerByMember<PollDataChgEvent>(by.pollDataChg);
    AnswerByMember<ReloadAccountListEvent>(by.reloadAccountList);
    AnswerByMember<ClientAccountListEvent>(by.clientAccountList);
    AnswerByMember<LanguageEvent>(by.language);
    AnswerByMember<DisplaySettingsEvent>(by.displaySettings);
}

} // namespace qm::wm
