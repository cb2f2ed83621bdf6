#include "strategy/Scriptapi.h"

#include "core/Clock.h"
#include "core/Commondata.h"
#include "core/Rights.h"
#include "links/Accvalue.h"
#include "links/Clientacc.h"
#include "links/Loginstate.h"
#include "links/Pricedata.h"
#include "links/Pricetick.h"
#include "strategy/Ctpscript.h"
#include "strategy/Scriptercommonddata.h"
#include "strategy/Scriptworkers.h"
#include "strategy/Strategychart.h"
#include "strategy/Strategypos.h"
#include "ta/Fmdate.h"

#include <cmath>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>

using qm::basic::CallContext;
using qm::basic::ResultKind;

namespace {

enum class TApiScope : uint8_t { Both, StrategyOnly };

// The functions of one window, bound to its engine and link.
class TScriptApi {
  public:
    TScriptApi(qm::basic::Engine& engine, TScriptWindowLink& link, TScriptApiMode mode)
        : engine_(engine), link_(link), mode_(mode)
    {
    }

    // --- Both modes --------------------------------------------------------
    void GetProductPrice(CallContext& c) { c.SetFloat(ProductPrice(c.ArgText(0), c.ArgText(1))); }
    void GetPosInfo(CallContext& c) { c.SetFloat(PosInfo(c.ArgText(0), c.ArgText(1))); }
    void PlaceOrder(CallContext& c)
    {
        if (!mode_.strategy) {
            c.SetInt(::PlaceOrder(c.ArgText(0).c_str(), c.ArgChar(1), c.ArgFloat(2), c.ArgInt(3),
                                  c.ArgText(4).c_str(), c.ArgBool(5)));
            return;
        }
        if (mode_.strategyNo < 0)
            return;
        c.SetInt(Replaying() ? kScriptNoValue
                             : PlaceSlotOrder(mode_.strategyNo, c.ArgInt(0), c.ArgText(1).c_str(),
                                              c.ArgChar(2), c.ArgFloat(3), c.ArgInt(4), c.ArgBool(5)));
    }
    void DeleteOrderByNo(CallContext& c)
    {
        c.SetInt(Replaying() ? kScriptNoValue : ::DeleteOrderByNo(c.ArgInt(0)));
    }
    void DeleteOrderByRef(CallContext& c)
    {
        c.SetInt(Replaying() ? kScriptNoValue
                             : ::DeleteOrderByRef(c.ArgText(0).c_str(), c.ArgText(1).c_str()));
    }
    void DeleteAllOrder(CallContext& c) { c.SetInt(Replaying() ? kScriptNoValue : ::DeleteAllOrder()); }
    void StopRunning(CallContext&)
    {
        // The rest of the run must not act: no orders after "StopRunning".
        engine_.RequestHalt();
        if (Replaying())
            RequestReplayStop(mode_.strategyNo);
        else
            link_.StopRunning();
    }
    void Now(CallContext& c)
    {
        if (NoStrategy())
            return;
        c.SetFloat(CurrentDate());
    }
    void Text2Date(CallContext& c)
    {
        if (NoStrategy())
            return;
        c.SetFloat(fmDateStrToDate(c.ArgText(0).c_str(), fmOrderYMD));
    }
    void Text2Time(CallContext& c)
    {
        if (NoStrategy())
            return;
        c.SetFloat(fmTimeStrToTime(c.ArgText(0).c_str()));
    }
    void GetTime(CallContext& c)
    {
        if (NoStrategy())
            return;
        const double date = CurrentDate();
        c.SetFloat(date == kScriptNoValueDouble ? date : date - std::floor(date));
    }
    void GetDate(CallContext& c)
    {
        if (NoStrategy())
            return;
        const double date = CurrentDate();
        c.SetFloat(date == kScriptNoValueDouble ? date : std::floor(date));
    }
    void GetVQAccInfo(CallContext& c) { c.SetFloat(AccInfo(c.ArgText(0))); }
    void GetCtpAccInfo(CallContext& c)
    {
        TCtpScriptApi* ctp = link_.CtpApi();
        c.SetFloat(ctp ? ctp->GetCtpAccInfo(c.ArgText(0)) : kScriptNoValueDouble);
    }
    void ShowDataByNo(CallContext& c)
    {
        const int32_t no = c.ArgInt(0);
        const std::string label = c.ArgText(1);
        const std::string data = c.ArgText(2);
        if (c.ArgInt(3) != 0)
            link_.ShowSharedValue(no, label, data);
        else
            ShowMessageDataByNo(link_.OwnValues(), no, label, data);
    }
    void GetDataByNo(CallContext& c)
    {
        const int32_t no = c.ArgInt(0);
        c.SetFloat(c.ArgInt(1) != 0 ? link_.GetSharedValue(no) : GetMessageDataByNo(link_.OwnValues(), no));
    }
    void GetLabelByNo(CallContext& c)
    {
        const int32_t no = c.ArgInt(0);
        c.SetText(c.ArgInt(1) != 0 ? link_.GetSharedLabel(no).substr(0, 99)
                                   : GetMessageLabelByNo(link_.OwnValues(), no));
    }
    void GetCtpPrice(CallContext& c)
    {
        TCtpScriptApi* ctp = link_.CtpApi();
        c.SetFloat(ctp ? ctp->GetCtpPrice(c.ArgText(0), c.ArgText(1)) : kScriptNoValueDouble);
    }
    void GetCtpPosInfo(CallContext& c)
    {
        const int32_t side = c.ArgInt(1);
        const char sideChar = side >= 0 && side <= 2 ? static_cast<char>('0' + side) : '\0';
        TCtpScriptApi* ctp = link_.CtpApi();
        c.SetFloat(ctp ? ctp->GetCtpPosInfo(c.ArgText(0), sideChar, c.ArgText(2)) : kScriptNoValueDouble);
    }
    void AddCtpOrder(CallContext& c)
    {
        char side = c.ArgChar(3);
        if (side == 'B' || side == 'b')
            side = '0';
        else if (side == 'S' || side == 's')
            side = '1';
        TCtpScriptApi* ctp = link_.CtpApi();
        if (Replaying() || ctp == nullptr) {
            c.SetInt(kScriptNoValue);
            return;
        }
        c.SetInt(ctp->AddCtpOrder(c.ArgText(0), c.ArgFloat(1), c.ArgInt(2), side, c.ArgText(4), c.ArgInt(5)));
    }
    void DeleteCtpOrderByNo(CallContext& c)
    {
        TCtpScriptApi* ctp = link_.CtpApi();
        c.SetInt(Replaying() || !ctp ? kScriptNoValue : ctp->DeleteCtpOrderByNo(c.ArgInt(0)));
    }
    void DeleteCtpOrderByRef(CallContext& c)
    {
        TCtpScriptApi* ctp = link_.CtpApi();
        c.SetInt(Replaying() || !ctp ? kScriptNoValue : ctp->DeleteCtpOrderByRef(c.ArgText(0)));
    }
    void DeleteAllCtpOrder(CallContext& c)
    {
        TCtpScriptApi* ctp = link_.CtpApi();
        c.SetInt(Replaying() || !ctp ? kScriptNoValue : ctp->DeleteAllCtpOrder());
    }

    // --- Strategy only (nothing for a negative strategy number) -------------
    void OpenLong(CallContext& c) { StrategyOpenLong(mode_.strategyNo, c.ArgInt(0), c.ArgInt(1)); }
    void CloseLong(CallContext& c) { StrategyCloseLong(mode_.strategyNo, c.ArgInt(0)); }
    void CloseShort(CallContext& c) { StrategyCloseShort(mode_.strategyNo, c.ArgInt(0)); }
    void OpenShort(CallContext& c) { StrategyOpenShort(mode_.strategyNo, c.ArgInt(0), c.ArgInt(1)); }
    void SetTradeSize(CallContext& c) { c.SetInt(TradeSize(c.ArgInt(0))); }
    void GetTradeSize(CallContext& c)
    {
        const TScriptOrder* s = FindScriptOrder(mode_.strategyNo);
        c.SetInt(s ? s->PosLimit : kScriptNoValue);
    }
    void GetChartBarData(CallContext& c) { c.SetFloat(BarData(c.ArgChar(0), c.ArgInt(1))); }
    void GetChartRsi(CallContext& c) { Indicator(c, TChartIndicator::Rsi, TChartLine::Main); }
    void GetChartSma(CallContext& c) { Average(c, TChartIndicator::Sma); }
    void GetChartWma(CallContext& c) { Average(c, TChartIndicator::Wma); }
    void GetChartEma(CallContext& c) { Average(c, TChartIndicator::Ema); }
    void GetChartDmi(CallContext& c)
    {
        const std::string name = c.ArgText(2);
        Indicator(c, TChartIndicator::Dmi,
                  name == "ADX"   ? TChartLine::Adx
                  : name == "DI+" ? TChartLine::DiPlus
                  : name == "DI-" ? TChartLine::DiMinus
                                  : std::optional<TChartLine>());
    }
    void GetChartBol(CallContext& c)
    {
        const char letter = c.ArgChar(2);
        Indicator(c, TChartIndicator::Bollinger,
                  letter == 'H'   ? TChartLine::Upper
                  : letter == 'M' ? TChartLine::Middle
                  : letter == 'L' ? TChartLine::Lower
                                  : std::optional<TChartLine>());
    }
    void GetChartObv(CallContext& c) { Indicator(c, TChartIndicator::Obv, TChartLine::Main); }
    void GetChartMacd(CallContext& c)
    {
        const std::string name = c.ArgText(2);
        Indicator(c, TChartIndicator::Macd,
                  name == "MACD"  ? TChartLine::MacdLine
                  : name == "DEA" ? TChartLine::Dea
                  : name == "DIF" ? TChartLine::Dif
                                  : std::optional<TChartLine>());
    }
    void GetChartKdj(CallContext& c)
    {
        const char letter = c.ArgChar(2);
        Indicator(c, TChartIndicator::Kdj,
                  letter == 'K'   ? TChartLine::K
                  : letter == 'D' ? TChartLine::D
                  : letter == 'J' ? TChartLine::J
                                  : std::optional<TChartLine>());
    }
    void GetChartRoc(CallContext& c) { Indicator(c, TChartIndicator::Roc, TChartLine::Main); }
    void GetChartRi(CallContext& c) { Indicator(c, TChartIndicator::Ri, TChartLine::Main); }
    void GetChartCci(CallContext& c) { Indicator(c, TChartIndicator::Cci, TChartLine::Main); }
    void GetChartWill(CallContext& c) { Indicator(c, TChartIndicator::WilliamsR, TChartLine::Main); }
    void GetChartDpo(CallContext& c) { Indicator(c, TChartIndicator::Dpo, TChartLine::Main); }
    void GetChartDx(CallContext& c) { Indicator(c, TChartIndicator::Dx, TChartLine::Main); }
    void GetChartSar(CallContext& c) { Indicator(c, TChartIndicator::Sar, TChartLine::Main); }
    void GetUDFData(CallContext& c)
    {
        const int32_t slot = c.ArgInt(0);
        TStrategyChart* chart = link_.FindStrategyChart(mode_.strategyNo);
        if (chart == nullptr || slot < 0 || slot >= kUdfSlotCount || !chart->UdfInUse(slot)) {
            c.SetFloat(kScriptNoValueDouble);
            return;
        }
        const std::span<double> line = chart->UdfLine(slot);
        c.SetFloat(ValueAt(std::span<const double>(line), CurrentBar(*chart), c.ArgInt(1)));
    }
    void SetUDFData(CallContext& c)
    {
        const int32_t slot = c.ArgInt(0);
        const int32_t barsBack = c.ArgInt(1);
        const double value = c.ArgFloat(2);
        TStrategyChart* chart = link_.FindStrategyChart(mode_.strategyNo);
        if (chart == nullptr || slot < 0 || slot >= kUdfSlotCount) {
            c.SetFloat(kScriptNoValueDouble);
            return;
        }
        const std::span<double> line = chart->UdfLine(slot);
        const int32_t index = BarIndex(line.size(), CurrentBar(*chart), barsBack);
        if (index >= 0)
            line[static_cast<size_t>(index)] = value;
        c.SetFloat(index >= 0 ? value : kScriptNoValueDouble);
    }

    bool NoStrategy() const { return mode_.strategy && mode_.strategyNo < 0; }

  private:
    bool Replaying() const { return mode_.strategy && StrategyIsReplaying(mode_.strategyNo); }

    // The date and time now, or in a back-test the replayed bar's.
    double CurrentDate() const
    {
        if (Replaying()) {
            TStrategyChart* chart = link_.FindStrategyChart(mode_.strategyNo);
            if (chart == nullptr)
                return kScriptNoValueDouble;
            return ValueAt(chart->Bars(TBarField::Date), CurrentBar(*chart), 0);
        }
        const time_t now = static_cast<time_t>(qm::NowSeconds());
        tm local{};
        localtime_r(&now, &local);
        return fmYMDtoDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                           local.tm_sec);
    }

    // The chart's last bar, or while a replay runs the bar it replays.
    int32_t CurrentBar(const TStrategyChart& chart) const
    {
        const TScriptOrder* s = FindScriptOrder(mode_.strategyNo);
        if (s != nullptr && (s->Backtesting || s->Replaying))
            return s->CurBar;
        return chart.BarCount() - 1;
    }

    // The index of the bar barsBack before the current one, when it lies in
    // a series of `length` values; -1 otherwise.
    static int32_t BarIndex(size_t length, int32_t current, int32_t barsBack)
    {
        if (barsBack < 0 || static_cast<size_t>(barsBack) >= length)
            return -1;
        const int64_t index = int64_t{current} - barsBack;
        return index >= 0 && static_cast<size_t>(index) < length ? static_cast<int32_t>(index) : -1;
    }

    static double ValueAt(std::span<const double> series, int32_t current, int32_t barsBack)
    {
        const int32_t index = BarIndex(series.size(), current, barsBack);
        return index < 0 ? kScriptNoValueDouble : series[static_cast<size_t>(index)];
    }

    double BarData(char field, int32_t barsBack) const
    {
        TStrategyChart* chart = link_.FindStrategyChart(mode_.strategyNo);
        if (chart == nullptr)
            return kScriptNoValueDouble;
        TBarField which;
        switch (field) {
        case 'O':
            which = TBarField::Open;
            break;
        case 'H':
            which = TBarField::High;
            break;
        case 'L':
            which = TBarField::Low;
            break;
        case 'C':
            which = TBarField::Close;
            break;
        case 'V':
            which = TBarField::Volume;
            break;
        default:
            return kScriptNoValueDouble;
        }
        return ValueAt(chart->Bars(which), CurrentBar(*chart), barsBack);
    }

    // An indicator's line at a bar: the record, the chart, the sub-window and
    // the kind it shows must all be there.
    double IndicatorValue(int32_t subWindow, int32_t barsBack, TChartIndicator kind,
                          std::optional<TChartLine> line, int32_t period) const
    {
        TStrategyChart* chart = link_.FindStrategyChart(mode_.strategyNo);
        if (FindScriptOrder(mode_.strategyNo) == nullptr || chart == nullptr || !line || subWindow < 0 ||
            subWindow >= chart->SubWindowCount() || !chart->ShowsIndicator(subWindow, kind))
            return kScriptNoValueDouble;
        return ValueAt(chart->IndicatorLine(subWindow, kind, *line, period), CurrentBar(*chart), barsBack);
    }

    void Indicator(CallContext& c, TChartIndicator kind, std::optional<TChartLine> line)
    {
        c.SetFloat(IndicatorValue(c.ArgInt(0), c.ArgInt(1), kind, line, 0));
    }

    void Average(CallContext& c, TChartIndicator kind)
    {
        const int32_t period = c.ArgInt(2);
        c.SetFloat(period > 0 ? IndicatorValue(c.ArgInt(0), c.ArgInt(1), kind, TChartLine::Main, period)
                              : kScriptNoValueDouble);
    }

    int32_t TradeSize(int32_t lots) const
    {
        TScriptOrder* s = FindScriptOrder(mode_.strategyNo);
        const TProduct* product = s ? FindProduct(s->ProdCode) : nullptr;
        if (s == nullptr || product == nullptr)
            return kScriptNoValue;
        const int64_t size = int64_t{lots} * product->LotSize;
        const bool refused = size <= 0 || size > INT32_MAX || (s->MaxSize != 0 && size > s->MaxSize) ||
                             (s->MinSize != 0 && size < s->MinSize);
        if (!refused)
            s->PosLimit = static_cast<int32_t>(size);
        return s->PosLimit;
    }

    static double ProductPrice(const std::string& code, const std::string& field)
    {
        const TProduct* product = PriceList ? FindProduct(code.c_str()) : nullptr;
        if (product == nullptr || field.empty())
            return kScriptNoValueDouble;
        const std::string two = field.substr(0, 2);
        const int level = two.size() == 2 && two[1] >= '1' && two[1] <= '5' ? two[1] - '1' : -1;
        auto price = [&](int32_t value) { return IntToPrice(value, product->Decimals, false); };
        if (level >= 0 && two[0] == 'B')
            return price(product->BidPrice[level]);
        if (level >= 0 && two[0] == 'A')
            return price(product->AskPrice[level]);
        if (level >= 0 && two[0] == 'L')
            return price(product->TradePrice[level]);
        if (two == "Op")
            return price(product->OpenPrice);
        if (two == "Hi")
            return price(product->HighPrice);
        if (two == "Lo")
            return price(product->LowPrice);
        if (two == "Cl")
            return price(product->PrevClose);
        const std::string three = field.substr(0, 3);
        const int qtyLevel = three.size() == 3 && three[2] >= '1' && three[2] <= '5' ? three[2] - '1' : -1;
        if (qtyLevel >= 0 && three.compare(0, 2, "BQ") == 0)
            return product->BidQty[qtyLevel];
        if (qtyLevel >= 0 && three.compare(0, 2, "AQ") == 0)
            return product->AskQty[qtyLevel];
        if (qtyLevel >= 0 && three.compare(0, 2, "LQ") == 0)
            return product->TradeQty[qtyLevel];
        return kScriptNoValueDouble;
    }

    static double PosInfo(const std::string& code, const std::string& field)
    {
        const std::string key = field.substr(0, 3);
        if (key == "QTY" || key == "AVG") {
            if (!ClientAcc.AccPosList)
                return 0;
            int64_t net = 0;
            GetStrategyNetPosition(code.c_str(), &net);
            if (GetScriptPosition(code.c_str()) != net)
                return kScriptNoValueDouble;
            if (key == "QTY")
                return static_cast<double>(net);
            char posKey[kCodeSize];
            qm::CopyCode(posKey, code.c_str());
            const TAccPos* position = ClientAcc.AccPosList->FindRecord(posKey);
            if (net == 0 || position == nullptr)
                return 0;
            char side = 0;
            int64_t qty = 0, amount = 0;
            GetNetPosition(*position, &side, &qty, &amount);
            return Int64ToPrice(amount, position->DecInPrice) / static_cast<double>(std::llabs(net));
        }
        if (key != "OPL" && key != "OPA" && key != "GPL")
            return kScriptNoValueDouble;
        if (code.empty())
            return kScriptNoValueDouble;
        double grossPL = 0, openPL = 0, avgPrice = 0;
        int32_t netQty = 0;
        GetPosProfitInfo(code.c_str(), &grossPL, &openPL, &netQty, &avgPrice);
        return key == "OPL" ? openPL : (key == "OPA" ? avgPrice : grossPL);
    }

    static double AccInfo(const std::string& name)
    {
        if (AccLoginStatus != AccStatus::Accessed || ClientAcc.Info() == nullptr)
            return kScriptNoValueDouble;
        TAccSummary summary{};
        if (ClientAcc.CalcAccSummary(summary) != 0)
            return kScriptNoValueDouble;
        const TAccInfo& info = *ClientAcc.Info();
        double cash = summary.Cash;
        const double buyingPower = ReportedBuyingPower(summary);
        double nav = summary.NAV;
        double initialMargin = summary.InitialMargin;
        double maintenanceMargin = summary.MaintenanceMargin;
        if (HasRight(Right::PremiumMode)) {
            const double value = summary.OptionValue;
            const double premium = summary.Premium;
            cash = NoValueOr({summary.Cash, value}, summary.Cash - value);
            initialMargin = NoValueOr({summary.InitialMargin, premium}, summary.InitialMargin - premium);
            maintenanceMargin =
                NoValueOr({summary.MaintenanceMargin, premium}, summary.MaintenanceMargin - premium);
            nav = NoValueOr({cash, value, summary.DerivativesPL}, cash + value + summary.DerivativesPL);
        }
        const std::string key = name.substr(0, 3);
        double figure = 0;
        if (key == "BPR")
            figure = buyingPower;
        else if (key == "NAV")
            figure = nav;
        else if (key == "MGN")
            figure = summary.ProjectedOvnMargin;
        else if (key == "GPL")
            figure = summary.DerivativesPL;
        else if (key == "BAL")
            figure = cash;
        else if (key == "CLT")
            figure = summary.CreditGranted;
        else if (key == "TLT")
            figure = info.TradingLimit;
        else if (key == "IMG")
            figure = initialMargin;
        else if (key == "MMG")
            figure = maintenanceMargin;
        return IsNoValue(figure) ? kScriptNoValueDouble : figure;
    }

    qm::basic::Engine& engine_;
    TScriptWindowLink& link_;
    TScriptApiMode mode_;
};

struct TApiFunction {
    const char* name;
    int argCount;
    ResultKind kind;
    TApiScope scope;
    void (TScriptApi::*handler)(CallContext&);
};

constexpr ResultKind kFloat = ResultKind::Float;
constexpr ResultKind kInt = ResultKind::Integer;
constexpr ResultKind kNone = ResultKind::None;
constexpr TApiScope kBoth = TApiScope::Both;
constexpr TApiScope kStrategy = TApiScope::StrategyOnly;

// In the order of registration: the strategy functions stand between
// "GetCtpAccInfo" and "ShowDataByNo".
constexpr TApiFunction kApiFunctions[] = {
    {"GetProductPrice", 2, kFloat, kBoth, &TScriptApi::GetProductPrice},
    {"GetPosInfo", 2, kFloat, kBoth, &TScriptApi::GetPosInfo},
    {"PlaceOrder", 6, kInt, kBoth, &TScriptApi::PlaceOrder},
    {"DeleteOrderByNo", 1, kInt, kBoth, &TScriptApi::DeleteOrderByNo},
    {"DeleteOrderByRef", 2, kInt, kBoth, &TScriptApi::DeleteOrderByRef},
    {"DeleteAllOrder", 0, kInt, kBoth, &TScriptApi::DeleteAllOrder},
    {"StopRunning", 0, kNone, kBoth, &TScriptApi::StopRunning},
    {"Now", 0, kFloat, kBoth, &TScriptApi::Now},
    {"Text2Date", 1, kFloat, kBoth, &TScriptApi::Text2Date},
    {"Text2Time", 1, kFloat, kBoth, &TScriptApi::Text2Time},
    {"GetTime", 0, kFloat, kBoth, &TScriptApi::GetTime},
    {"GetDate", 0, kFloat, kBoth, &TScriptApi::GetDate},
    {"GetVQAccInfo", 1, kFloat, kBoth, &TScriptApi::GetVQAccInfo},
    {"GetCtpAccInfo", 1, kFloat, kBoth, &TScriptApi::GetCtpAccInfo},
    {"OpenLong", 2, kNone, kStrategy, &TScriptApi::OpenLong},
    {"CloseLong", 1, kNone, kStrategy, &TScriptApi::CloseLong},
    {"CloseShort", 1, kNone, kStrategy, &TScriptApi::CloseShort},
    {"OpenShort", 2, kNone, kStrategy, &TScriptApi::OpenShort},
    {"SetTradeSize", 1, kInt, kStrategy, &TScriptApi::SetTradeSize},
    {"GetTradeSize", 0, kInt, kStrategy, &TScriptApi::GetTradeSize},
    {"GetChartBarData", 2, kFloat, kStrategy, &TScriptApi::GetChartBarData},
    {"GetChartRsi", 2, kFloat, kStrategy, &TScriptApi::GetChartRsi},
    {"GetChartSma", 3, kFloat, kStrategy, &TScriptApi::GetChartSma},
    {"GetChartWma", 3, kFloat, kStrategy, &TScriptApi::GetChartWma},
    {"GetChartEma", 3, kFloat, kStrategy, &TScriptApi::GetChartEma},
    {"GetChartDmi", 3, kFloat, kStrategy, &TScriptApi::GetChartDmi},
    {"GetChartBol", 3, kFloat, kStrategy, &TScriptApi::GetChartBol},
    {"GetChartObv", 2, kFloat, kStrategy, &TScriptApi::GetChartObv},
    {"GetChartMacd", 3, kFloat, kStrategy, &TScriptApi::GetChartMacd},
    {"GetChartKdj", 3, kFloat, kStrategy, &TScriptApi::GetChartKdj},
    {"GetChartRoc", 2, kFloat, kStrategy, &TScriptApi::GetChartRoc},
    {"GetChartRi", 2, kFloat, kStrategy, &TScriptApi::GetChartRi},
    {"GetChartCci", 2, kFloat, kStrategy, &TScriptApi::GetChartCci},
    {"GetChartWill", 2, kFloat, kStrategy, &TScriptApi::GetChartWill},
    {"GetChartDpo", 2, kFloat, kStrategy, &TScriptApi::GetChartDpo},
    {"GetChartDx", 2, kFloat, kStrategy, &TScriptApi::GetChartDx},
    {"GetChartSar", 2, kFloat, kStrategy, &TScriptApi::GetChartSar},
    {"GetUDFData", 2, kFloat, kStrategy, &TScriptApi::GetUDFData},
    {"SetUDFData", 3, kFloat, kStrategy, &TScriptApi::SetUDFData},
    {"ShowDataByNo", 4, kNone, kBoth, &TScriptApi::ShowDataByNo},
    {"GetDataByNo", 2, kFloat, kBoth, &TScriptApi::GetDataByNo},
    {"GetLabelByNo", 2, ResultKind::String, kBoth, &TScriptApi::GetLabelByNo},
    {"GetCtpPrice", 2, kFloat, kBoth, &TScriptApi::GetCtpPrice},
    {"GetCtpPosInfo", 3, kFloat, kBoth, &TScriptApi::GetCtpPosInfo},
    {"AddCtpOrder", 6, kInt, kBoth, &TScriptApi::AddCtpOrder},
    {"DeleteCtpOrderByNo", 1, kInt, kBoth, &TScriptApi::DeleteCtpOrderByNo},
    {"DeleteCtpOrderByRef", 1, kInt, kBoth, &TScriptApi::DeleteCtpOrderByRef},
    {"DeleteAllCtpOrder", 0, kInt, kBoth, &TScriptApi::DeleteAllCtpOrder},
};

bool InMode(const TApiFunction& f, bool strategy)
{
    return f.scope == TApiScope::Both || strategy;
}

} // namespace

std::vector<TScriptFunctionInfo> ScriptApiFunctions(bool strategy)
{
    std::vector<TScriptFunctionInfo> functions;
    for (const TApiFunction& f : kApiFunctions)
        if (InMode(f, strategy))
            functions.push_back({f.name, f.argCount, f.kind});
    return functions;
}

void RegisterScriptApi(qm::basic::Engine& engine, TScriptWindowLink& link, TScriptApiMode mode)
{
    auto api = std::make_shared<TScriptApi>(engine, link, mode);
    for (const TApiFunction& f : kApiFunctions) {
        if (!InMode(f, mode.strategy))
            continue;
        const bool strategyOnly = f.scope == TApiScope::StrategyOnly;
        engine.DefineFunction(f.name, f.argCount, f.kind, [api, f, strategyOnly](CallContext& c) {
            if (strategyOnly && api->NoStrategy())
                return;
            ((*api).*f.handler)(c);
        });
    }
}

void RegisterSignalScriptApi(qm::basic::Engine& engine, TScriptWindowLink& link, int32_t strategyNo)
{
    auto api = std::make_shared<TScriptApi>(engine, link, TScriptApiMode{true, strategyNo});
    const auto defineShared = [&](const char* name) {
        for (const TApiFunction& f : kApiFunctions)
            if (std::strcmp(f.name, name) == 0)
                engine.DefineFunction(f.name, f.argCount, f.kind,
                                      [api, f](CallContext& c) { ((*api).*f.handler)(c); });
    };
    for (const char* name :
         {"GetChartBarData", "GetChartRsi", "GetChartSma", "GetChartWma", "GetChartEma", "GetChartDmi",
          "GetChartBol", "GetChartObv", "GetChartMacd", "GetChartKdj", "GetChartRoc", "GetChartRi",
          "GetChartCci", "GetChartWill", "GetChartDpo", "GetChartDx", "GetChartSar"})
        defineShared(name);
    // A signal has no value table: these are accepted and do nothing.
    engine.DefineFunction("ShowDataByNo", 3, ResultKind::None, [](CallContext&) {});
    engine.DefineFunction("ShowDataByLabel", 2, ResultKind::None, [](CallContext&) {});
    engine.DefineFunction("GetDataByNo", 1, ResultKind::None, [](CallContext&) {});
    engine.DefineFunction("GetDataByLabel", 1, ResultKind::None, [](CallContext&) {});
    defineShared("GetUDFData");
    defineShared("SetUDFData");
}
