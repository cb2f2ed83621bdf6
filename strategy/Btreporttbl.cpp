/*
 * Builds the back-test report as a table of texts that a grid can read cell by cell. ShowPage
 * discards the previous page, lays down the header row and then fills the rest from the strategy's
 * statistics or from the chart's signal and profit series. The page kind decides the column count,
 * so it is set before any cell is written. Missing strategies or charts leave a partly blank page
 * rather than an error.
 */
#include "strategy/Btreporttbl.h"

#include "links/Pricedata.h"
#include "links/Valuetext.h"
#include "strategy/Scriptercommonddata.h"
#include "strategy/Strategybacktest.h"
#include "strategy/Strategychart.h"

#include <cstdio>
#include <cstring>

namespace {

// The order must match the values in FillSummary: the label of row r is entry r - 1, its value
// entry r - 2, because the trade count in row 1 is written separately. "Profit Factor" is thus
// label 19 and value 18, both in row 20.
const char* const kSummaryLabels[] = {
    "Trades",
    "Net Profit",
    "Gross Profit",
    "Gross Loss",
    "Winning Trades",
    "Losing Trades",
    "Even Trades",
    "Largest Win",
    "Largest Loss",
    "Percent Profitable",
    "Average Winning Trade",
    "Average Losing Trade",
    "Ratio avg win/avg loss",
    "Average Trade(win&loss)",
    "Max Consec.Winners",
    "Max Consec.Losers",
    "Avg #bars in Winners",
    "Avg #bars in Losers",
    "Max Drawdown",
    "Profit Factor",
};
// The header row plus the 20 labels.
constexpr int32_t kSummaryRows = 21;

const char* const kTradeHeaders[] = {"Trades No.", "Bar No.", "Buy Sell", "Date Time", "Price", "P&L"};

std::string Format(const char* picture, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, picture, value);
    return text;
}

// The product's contract size and currency, when the store has it.
struct ReportMoney {
    double contractSize = 0;
    char ccy[5] = {};
    std::string Text(double figure) const { return AmountCcyStr(figure * contractSize, ccy); }
};

// False leaves `money` as it was, with contract size 0 and no currency if it was fresh.
bool FindReportMoney(const TScriptOrder& r, ReportMoney& money)
{
    // The extra zero byte ends the code even when it fills its whole field.
    char code[sizeof r.ProdCode + 1] = {};
    std::memcpy(code, r.ProdCode, sizeof r.ProdCode);
    const TProduct* product = FindProduct(code);
    if (product == nullptr)
        return false;
    money.contractSize = product->ContractSize;
    std::memcpy(money.ccy, product->Currency, sizeof product->Currency);
    return true;
}

} // namespace

int32_t TBTReportTbl::ColumnWidth(int32_t col) const
{
    if (kind_ == kReportSummary)
        return col == 0 ? 180 : 200;
    return col < 3 ? 100 : 150;
}

// Out-of-range positions give a shared empty string. A returned reference into the table lasts
// only until the next ShowPage rebuilds the cells.
const std::string& TBTReportTbl::Cell(int32_t row, int32_t col) const
{
    static const std::string kEmpty;
    if (row < 0 || row >= RowCount() || col < 0 || col >= ColumnCount())
        return kEmpty;
    return cells_[static_cast<size_t>(row)][static_cast<size_t>(col)];
}

// Row 0 is refused so that filling a page cannot overwrite its headers; positions outside the
// table are ignored. The table must have its final size before cells are set.
void TBTReportTbl::Set(int32_t row, int32_t col, std::string text)
{
    if (row > 0 && row < RowCount() && col >= 0 && col < ColumnCount())
        cells_[static_cast<size_t>(row)][static_cast<size_t>(col)] = std::move(text);
}

void TBTReportTbl::ShowPage(int32_t kind, int32_t no)
{
    // An unknown kind falls back to the summary.
    kind_ = kind >= kReportSummary && kind <= kReportLosing ? kind : kReportSummary;
    merged_.clear();
    cells_.clear();
    if (kind_ == kReportSummary) {
        cells_.assign(kSummaryRows, std::vector<std::string>(4));
        cells_[0] = {"", "All Trades", "Long Trades", "Short Trades"};
        for (int32_t row = 1; row < kSummaryRows; ++row)
            cells_[static_cast<size_t>(row)][0] = kSummaryLabels[row - 1];
        FillSummary(no);
        return;
    }
    cells_.assign(1, std::vector<std::string>(std::begin(kTradeHeaders), std::end(kTradeHeaders)));
    FillTrades(no, kind_);
}

void TBTReportTbl::FillSummary(int32_t no)
{
    const TScriptOrder* r = FindScriptOrder(no);
    ReportMoney money;
    // Without the strategy or its product the labels stay and the value cells remain blank.
    if (r == nullptr || !FindReportMoney(*r, money))
        return;
    const TBtStats& st = r->BtStats;
    for (int32_t c = 0; c < kBtColumns; ++c) {
        const int32_t col = c + 1;
        Set(1, col, std::to_string(st.Trades[c]));
        // A column without trades shows plain "0" down to the last row, without currency or
        // percent sign.
        if (st.Trades[c] == 0) {
            for (int32_t row = 2; row < kSummaryRows; ++row)
                Set(row, col, "0");
            continue;
        }
        // Listed in label order from "Net Profit" on. The longest losing run is shown with its
        // sign turned.
        const std::string values[] = {
            money.Text(st.NetProfit[c]),
            money.Text(st.GrossProfit[c]),
            money.Text(st.GrossLoss[c]),
            std::to_string(st.Winners[c]),
            std::to_string(st.Losers[c]),
            std::to_string(st.EvenTrades[c]),
            money.Text(st.LargestWin[c]),
            money.Text(st.LargestLoss[c]),
            Format("%.2f%%", st.PercentProfitable[c]),
            money.Text(st.AvgWin[c]),
            money.Text(st.AvgLoss[c]),
            Format("%.2f", st.WinLossRatio[c]),
            money.Text(st.AvgTrade[c]),
            std::to_string(st.MaxConsecWinners[c]),
            std::to_string(-st.MaxConsecLosers[c]),
            Format("%.1f", st.AvgBarsWinners[c]),
            Format("%.1f", st.AvgBarsLosers[c]),
            money.Text(st.MaxDrawdown[c]),
            Format("%.2f", st.ProfitFactor[c]),
        };
        for (int32_t row = 2; row < kSummaryRows; ++row)
            Set(row, col, values[row - 2]);
    }
}

// Pairs entries with exits by walking the signal series once. `k` numbers the trade being filled,
// with its entry in row 2k - 1 and its exit in row 2k, so trade 3 uses rows 5 and 6.
void TBTReportTbl::FillTrades(int32_t no, int32_t filter)
{
    const TScriptOrder* r = FindScriptOrder(no);
    if (r == nullptr)
        return;
    const TBtStats& st = r->BtStats;
    // The statistics, not the series, fix the number of rows; the walk stops once that many trades
    // are complete.
    const int32_t count = filter == kReportAllTrades ? st.Trades[kBtAll]
                          : filter == kReportWinning ? st.Winners[kBtAll]
                                                     : st.Losers[kBtAll];
    if (count <= 0)
        return;
    cells_.resize(static_cast<size_t>(1 + 2 * count), std::vector<std::string>(6));
    ReportMoney money;
    // Unlike the summary, the list goes on without a product; the contract size is then 0 and so
    // is the amount behind every P&L text.
    FindReportMoney(*r, money);
    TStrategyChart* chart = FindStrategyChart(no);
    if (chart == nullptr)
        return;
    const std::span<double> signal = chart->BacktestSeries(TBacktestSeries::Signal);
    const std::span<double> profit = chart->BacktestSeries(TBacktestSeries::Profit);
    // Action 2 prices the trades at the bar's open, the others at its close.
    const std::span<const double> prices = chart->Bars(r->DoAction == 2 ? TBarField::Open : TBarField::Close);
    auto barRow = [&](int32_t row, int32_t bar, bool buy) {
        Set(row, 1, std::to_string(bar));
        Set(row, 2, buy ? "Buy" : "Sell");
        Set(row, 3, GetBarTimeText(no, bar));
        const double price =
            static_cast<size_t>(bar) < prices.size() ? prices[static_cast<size_t>(bar)] : 0.0;
        Set(row, 4, Format("%g", price));
    };
    // A trade with a result of exactly 0 appears only in the list of all trades.
    auto passes = [filter](double result) {
        return filter == kReportAllTrades || (filter == kReportWinning ? result > 0 : result < 0);
    };
    int32_t k = 1;
    for (int32_t bar = r->StartBar; bar < r->EndIndex && k <= count; ++bar) {
        const size_t at = static_cast<size_t>(bar);
        // Bars past the end of a series count as signal 0 and result 0.
        const int32_t code = at < signal.size() ? static_cast<int32_t>(signal[at]) : 0;
        const double result = at < profit.size() ? profit[at] : 0.0;
        Set(2 * k - 1, 0, std::to_string(k));
        switch (code) {
        case kBtOpenLong:
        case kBtOpenShort:
            // The entry is written before its result is known. If the filter rejects the exit, `k`
            // stays and the next entry overwrites this row.
            barRow(2 * k - 1, bar, code == kBtOpenLong);
            break;
        case kBtCloseShort:
        case kBtCloseLong:
            if (passes(result)) {
                // Closing a short is a buy, closing a long a sell.
                barRow(2 * k, bar, code == kBtCloseShort);
                Set(2 * k - 1, 5, money.Text(result));
                merged_.push_back(2 * k - 1);
                ++k;
            }
            break;
        case kBtReverseToLong:
        case kBtReverseToShort:
            // A reversal ends one trade and opens the next on the same bar. With k = 1 and a
            // passing result, the exit goes to row 2, `k` becomes 2 and the new entry goes to row
            // 3; a rejected result puts the new entry over the old one in row 1.
            if (passes(result)) {
                barRow(2 * k, bar, code == kBtReverseToLong);
                Set(2 * k - 1, 5, money.Text(result));
                merged_.push_back(2 * k - 1);
                ++k;
            }
            // After the last counted trade there is no row left for a new entry.
            if (k <= count)
                barRow(2 * k - 1, bar, code == kBtReverseToLong);
            break;
        default:
            break;
        }
    }
    // A last entry without its exit (a trade left out by the filter) is no trade.
    if (k <= count)
        for (int32_t row = 2 * k - 1; row < RowCount(); ++row)
            cells_[static_cast<size_t>(row)].assign(6, "");
}
