// Text ids of the order forms' messages, the user rights they read, and
// the bounds every order field check shares.
#pragma once

#include "core/Langtext.h"

#include <cstdint>
#include <string>

namespace qm::ordertext {

enum : int32_t {
    kTextPrice = 639,
    kTextConditionNames = 658,
    kTextIceberg = 669,
    kTextLevel = 670,
    kTextToler = 671,
    kTextProfit = 677,
    kTextLoss = 678,
    kTextLossToler = 679,
    kTextMarketToler = 680,
    kTextMarket = 681,
    kTextStop = 683,
    kTextOcoToler = 684,
    kTextNotLoggedIn = 700,
    kTextChangeAccount = 701,
    kTextInvalidProduct = 702,
    kTextInvalidValidity = 703,
    kTextInvalidDate = 704,
    kTextInvalidPrice = 705,
    kTextNoMarketPrice = 706,
    kTextBelowDeviation = 707,
    kTextOverDeviation = 708,
    kTextContinue = 709,
    kTextNoMarketPriceContinue = 710,
    kTextInvalidQty = 711,
    kTextOverQtyLimit = 712,
    kTextOverValueLimit = 714,
    kTextInvalidCondType = 715,
    kTextInvalidTrigger = 716,
    kTextLimitOverTrigger = 717,
    kTextLimitBelowTrigger = 718,
    kTextSelectSide = 719,
    kTextInvalidStopTol = 720,
    kTextInvalidTrailStep = 721,
    kTextInvalidProfit = 723,
    kTextInvalidLoss = 724,
    kTextInvalidLossTol = 725,
    kTextInvalidMarketTol = 726,
    kTextSelectOcoSide = 727,
    kTextInvalidOcoStop = 728,
    kTextInvalidOcoTol = 729,
    kTextOcoTriggeredFirst = 744,
    kTextMayTrigger = 745,
    kTextCrossTrade = 747,
    kTextScheduledTime = 748,
    kTextNotAllowed = 749,
    kTextExecBrokerTooLong = 750,
    kTextClearBrokerTooLong = 751,
    kTextOverDeviationRange = 752,
    kTextInvalidAccount = 753,
    kTextSelectCondition = 754,
    kTextNotBoardLot = 755,
    kTextShortSell = 2695,
    kTextRefTooLong = 3432,
    kTextInvalidVisibleQty = 3433,
};

// The largest quantity one order may carry.
constexpr int64_t kMaxOrderQty = 999999999;

inline std::string Text(int32_t id)
{
    return GetLangText(id);
}

} // namespace qm::ordertext
