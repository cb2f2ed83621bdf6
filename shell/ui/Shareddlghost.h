// The shell's answer for the shared dialogs it has: the account access
// request, the product-code prompt and the Debug window. The other shared
// dialogs join as their folders build them.
#pragma once

#include <cstdint>
#include <string>

#include "base/seam/Installation.h"

struct TAccOrder;
struct TTradeLogData;

void InstallSharedDialogHost(qm::Installation& program);

// The chart trading order form and settings dialog, one each for the
// program, made by the chart windows' folder.
class TChartTradingForms {
  public:
    virtual ~TChartTradingForms() = default;
    // The order form shows the order started on a chart, not modal.
    virtual void ShowOrder(const TAccOrder& /*order*/) {}
    // The settings dialog, modal.
    virtual void ShowSetting() {}
};
inline qm::Seam<TChartTradingForms> ChartTradingForms{"ChartTradingForms"};

// The order windows' folder answers for the full change form's steps past
// showing and deleting an order, for the order history in both modes and
// for the quote request form.
class TOrderForms {
  public:
    virtual ~TOrderForms() = default;
    // The opener took a price subscription (kind 5) that the change form
    // releases when it hides.
    virtual void SetReleasePriceOnHide(bool /*on*/) {}
    // The order the change form holds, shown again for a change only.
    virtual void ShowCurrentChangeOnly() {}
    // A manually booked trade in the change form, for a trade change.
    virtual void ShowTradeForChange(const TAccOrder& /*trade*/, int64_t /*tradeNo*/) {}
    // The delete question of a trade; true when the user confirmed.
    virtual bool ConfirmTradeDelete(const TAccOrder& /*trade*/) { return false; }
    // Queues the trade delete with the trade number and no text.
    virtual void QueueTradeDelete(const TAccOrder& /*trade*/, int64_t /*tradeNo*/) {}
    virtual bool HasOrderHistory() { return false; }
    // showDetail: the order log link; tradeDetails: the order's trades only.
    virtual void ShowOrderHistory(int32_t /*orderNumber*/, bool /*showDetail*/, bool /*tradeDetails*/) {}
    // The quote request form on the product; -1 without the right or the form.
    virtual int OpenQuoteRequest(const char* /*product*/) { return -1; }
};
inline qm::Seam<TOrderForms> OrderForms{"OrderForms"};

// The order change forms (the full one and the short one, and the combo
// order's), the market order and target position entries and the odd-lot
// window, installed by the order windows. None installed: nothing opens, a
// delete answers -1 and there is no combo order change.
class TOrderDialogs {
  public:
    virtual ~TOrderDialogs() = default;
    virtual void ShowChangeForOrder(const TAccOrder& /*order*/) {}
    virtual int32_t DeleteInChange(const TAccOrder& /*order*/) { return -1; }
    virtual void SetChangePresetText(bool /*on*/, const std::string& /*account*/) {}
    virtual void ShowShortChangeForOrder(const TAccOrder& /*order*/) {}
    virtual int32_t DeleteInShortChange(const TAccOrder& /*order*/) { return -1; }
    virtual void ShowComboChangeForOrder(const TAccOrder& /*order*/) {}
    virtual void ShowMarketOrder(int32_t /*mode*/, const char* /*product*/, char /*side*/, int32_t /*price*/,
                                 int32_t /*quantity*/, int32_t /*flag*/, int32_t /*presetValue*/)
    {
    }
    virtual void ShowTargetPosition(int32_t /*mode*/, const char* /*product*/, int32_t /*value*/,
                                    int32_t /*flag*/)
    {
    }
    virtual void ShowOddLot(const char* /*product*/) {}
};
inline qm::Seam<TOrderDialogs> OrderDialogs{"OrderDialogs"};
// The dealer's trade dialogs and the Auto Liquidation window, installed by
// the account windows. None installed: nothing opens, and the dialogs
// answer 0.
class TTradeDialogs {
  public:
    virtual ~TTradeDialogs() = default;
    virtual int32_t ChangeTradeInfo(const TTradeLogData& /*trade*/) { return 0; }
    virtual int32_t ReallocTrade(const char* /*account*/, const TAccOrder& /*order*/, int64_t /*tradeNumber*/,
                                 int32_t /*flag*/)
    {
        return 0;
    }
    virtual void ShowTradePrice(const char* /*product*/, int32_t /*side*/) {}
    virtual void OpenCutMargin() {}
};
inline qm::Seam<TTradeDialogs> TradeDialogs{"TradeDialogs"};
// The position book's P/L table and chart, installed by the account
// windows. None installed: nothing opens.
class TBookDialogs {
  public:
    virtual ~TBookDialogs() = default;
    virtual void ShowPLTable(const char* /*underlying*/) {}
    virtual void ShowPLChart(const char* /*underlying*/) {}
};
inline qm::Seam<TBookDialogs> BookDialogs{"BookDialogs"};

// The cash box and the account control, account list and position change
// dialogs, installed by the account windows. None installed: nothing opens,
// the cash box answers 0 and the account control counts as missing.
class TAccountDialogs {
  public:
    virtual ~TAccountDialogs() = default;
    virtual int32_t ShowCashBox(int32_t /*kind*/, const char* /*currency*/) { return 0; }
    virtual void ShowAccControl() {}
    virtual void UpdateAccControlStatus() {}
    virtual void ShowAccList() {}
    virtual void ShowPosChange(const char* /*product*/) {}
};
inline qm::Seam<TAccountDialogs> AccountDialogs{"AccountDialogs"};
// The limit change dialog, installed by the dealer windows. None installed:
// nothing opens.
class TLimitChangeDialog {
  public:
    virtual ~TLimitChangeDialog() = default;
    // kind 'C' credit, 'G' trading limit, 'M' maximum margin, 'L' maximum loan limit.
    virtual void ShowFor(char /*kind*/) {}
};
inline qm::Seam<TLimitChangeDialog> LimitChangeDialog{"LimitChangeDialog"};
// After every change of the main window's stay-on-top switch: the margin-call
// windows and the market order dialog that exist stay on top again (they are
// never taken off it here).
void ApplyTopmostToToolWindows();
