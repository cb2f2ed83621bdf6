/*
 * Draws one product's open orders and price ticks in an upper chart and its trades as a running
 * position in a lower one. ChangeProduct sets the code and decimals by which the loaders filter
 * and scale; later RefreshData redraws the parts whose data changed, and OnTicker appends new
 * ticks. A marker's label carries the order number, which leads from a picked or dragged point
 * back to the order. A linked entry form supplies the What-If order, drawn after the real ones.
 * That link is held on both sides, so the side that goes must release the other.
 */
#include "orders/ui/Orderchart.h"

#include "base/registry/Reginifile.h"
#include "core/Commondata.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "links/Clientlog.h"
#include "links/Pricedata.h"
#include "links/Pricetext.h"
#include "links/Pricetick.h"
#include "links/Pricewatch.h"
#include "orders/Orderchart.h"
#include "orders/ui/Orderentry3.h"
#include "platform/chart/Serieschart.h"
#include "platform/gui/Captionbtns.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Formplace.h"
#include "platform/gui/Guard.h"
#include "services/Shareddlgs.h"
#include "services/Webopeners.h"
#include "shell/ui/Desktopanswers.h"
#include "shell/ui/Fanout.h"
#include "shell/ui/Fanoutevents.h"
#include "shell/ui/Windowfactory.h"

#include <QAction>
#include <QActionGroup>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

using namespace qm::orderchart;
using qm::chart::Axis;
using qm::chart::AxisSide;
using qm::chart::Point;
using qm::chart::Series;
using qm::chart::SeriesKind;
using qm::chart::ValueLine;

namespace {

// Positions of the upper chart's axes. They must follow the order of the AddAxis calls in
// BuildOrderChart, since series, lines and AxisAt address an axis by this number.
enum OrderAxes { axPrice, axQty, axTickerTime, axOrders, axTickerPrice, axSD };
// Ticks of other types are left out of the ticker line by AddTickerPoint, and so out of the
// statistics too.
constexpr int kTickerTypes[] = {1, 7, 20};
// Takes the place of the order number as the label of What-If markers. The cursor and drag code
// compare against it, and since it does not start with a digit atoi turns it into 0, which
// OrderOfPoint treats as no order.
constexpr const char* kWhatIfLabel = "What-If";

double AsValue(int32_t price, int32_t decimals)
{
    return IntToPrice(price, decimals, false);
}

QColor ToColour(const qm::orderchart::Rgb& rgb)
{
    return QColor(rgb.r, rgb.g, rgb.b);
}

// The marker pictures: discs and signs in the colours each code stands for.
QPixmap MarkerPicture(int32_t code)
{
    // One marker's look: the disc's fill, the colour of the sign on it, the sign itself as UTF-8,
    // and whether a bar is drawn in place of a sign.
    struct Look {
        QColor fill;
        QColor text;
        const char* glyph;
        bool noEntry;
    };
    const QColor yellow(Qt::yellow);
    // The starting look, a yellow B on blue, also serves the codes that the switch does not name,
    // such as kStopBuy and kTimeBuy.
    Look look{Qt::blue, yellow, "B", false};
    switch (code) {
    case kSell:
    case kStopSell:
    case kTimeSell:
        look = {Qt::red, yellow, "S", false};
        break;
    case kBullRed:
        look = {Qt::red, yellow, "牛", false};
        break;
    case kBearBlack:
        look = {Qt::black, yellow, "能", false};
        break;
    case kNoEntryRed:
        look = {Qt::red, Qt::white, "", true};
        break;
    case kNoEntryBlack:
        look = {Qt::black, Qt::white, "", true};
        break;
    case kStopUp:
        look = {Qt::darkGreen, Qt::white, "▲", false};
        break;
    case kStopDown:
        look = {Qt::darkGreen, Qt::white, "▼", false};
        break;
    case kWhatIfBuy:
        look = {yellow, Qt::black, "B", false};
        break;
    case kWhatIfSell:
        look = {yellow, Qt::black, "S", false};
        break;
    case kWhatIfPlain:
    case kWhatIfTime:
        look = {yellow, Qt::black, "B/S", false};
        break;
    case kWhatIfStopUp:
        look = {yellow, Qt::black, "▲", false};
        break;
    case kWhatIfStopDown:
        look = {yellow, Qt::black, "▼", false};
        break;
    case kWhatIfNoEntry:
        look = {yellow, Qt::black, "", true};
        break;
    case kWhatIfBull:
        look = {yellow, Qt::black, "牛", false};
        break;
    case kWhatIfBear:
        look = {yellow, Qt::black, "能", false};
        break;
    default:
        break;
    }
    QPixmap picture(21, 21);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(look.fill);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRectF(0.5, 0.5, 20, 20));
    painter.setPen(look.text);
    if (look.noEntry) {
        painter.fillRect(QRectF(4, 9, 13, 3), look.text);
    } else {
        QFont font = painter.font();
        // strlen counts bytes, not characters: "B" is 1 byte and gets 12 pixels, while "B/S", the
        // triangles and the Chinese signs take 3 bytes each and get 7 pixels.
        font.setPixelSize(std::strlen(look.glyph) > 2 ? 7 : 12);
        font.setBold(true);
        painter.setFont(font);
        painter.drawText(QRectF(0, 0, 21, 21), Qt::AlignCenter, QString::fromUtf8(look.glyph));
    }
    // Stop and timed orders share the B or S disc of plain orders, so a ring sets them apart:
    // green for a stop, dark green for a time.
    const bool burst =
        code == kStopBuy || code == kStopSell || code == kTimeBuy || code == kTimeSell || code == kWhatIfTime;
    if (burst) {
        painter.setPen(QPen(
            code == kTimeBuy || code == kTimeSell || code == kWhatIfTime ? Qt::darkGreen : Qt::green, 2));
        // Qt counts arc angles in sixteenths of a degree, so 16 * 360 is the full circle.
        painter.drawArc(QRectF(1, 1, 19, 19), 0, 16 * 360);
    }
    return picture;
}

// Turns a time in seconds since the epoch into hours and minutes of the machine's own time zone,
// zero padded, as in "09:05".
std::string ClockLabel(int32_t time)
{
    const time_t when = time;
    std::tm local{};
    localtime_r(&when, &local);
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", local.tm_hour, local.tm_min);
    return text;
}

} // namespace

// Ties the window class to the events it answers. OpenForProductEvent goes to ChangeProduct and so
// changes even a locked chart, while the show and category events go through ShowProduct, which
// respects the lock.
void TfrmOrderChart::Register()
{
    using namespace qm::wm;
    RegisterWindowClass<TfrmOrderChart>();
    Answer<OpenForProductEvent, TfrmOrderChart>(
        [](TfrmOrderChart& w, OpenForProductEvent& e) { w.ChangeProduct(e.product.Text()); });
    Answer<ShowProductEvent, TfrmOrderChart>(
        [](TfrmOrderChart& w, ShowProductEvent& e) { w.ShowProduct(e.product.Text()); });
    Answer<FillFromCategoryEvent, TfrmOrderChart>(
        [](TfrmOrderChart& w, FillFromCategoryEvent& e) { w.ShowProduct(e.product.Text()); });
    Answer<PollDataChgEvent, TfrmOrderChart>([](TfrmOrderChart& w, PollDataChgEvent&) { w.RefreshData(); });
    Answer<TickerEvent, TfrmOrderChart>([](TfrmOrderChart& w, TickerEvent& e) {
        if (e.ticker)
            w.OnTicker(*e.ticker);
    });
    AnswerDesktop<TfrmOrderChart>();
}

// Builds the window in dependent steps: the charts must exist before the Build methods fill them,
// and BuildMenu hooks its context menu to both charts. No data is loaded here; that waits for
// FormShow or ChangeProduct.
TfrmOrderChart::TfrmOrderChart(QWidget* owner)
    : Form({.style = qm::gui::FormStyle::MdiChild, .border = qm::gui::BorderStyle::Sizeable}, owner)
{
    setObjectName(QStringLiteral("frmOrderChart"));
    splTrade = new QSplitter(Qt::Vertical, this);
    ChartOrder = new qm::chart::SeriesChart(splTrade);
    ChartTrade = new qm::chart::SeriesChart(splTrade);
    // Spare height is shared 3 to 1 between the order chart and the trade chart.
    splTrade->setStretchFactor(0, 3);
    splTrade->setStretchFactor(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    captionButtons = new qm::gui::CaptionButtons(this);
    captionButtons->Add(QStringLiteral("?"), qm::gui::LangText(txt::Help));
    captionButtons->OnClick = [](int, bool) { OpenWebHelp("help=03020001"); };
    layout->addWidget(captionButtons, 0, Qt::AlignRight);
    layout->addWidget(splTrade, 1);
    background_ = ToColour(NextBackground());
    ChartOrder->SetBackground(background_);
    ChartTrade->SetBackground(background_);
    BuildOrderChart();
    BuildTradeChart();
    BuildMenu();
    resize(640, 480);
    UpdateCaption();
}

// Sets up the axes, series, lines and cursors of the upper chart. Each is addressed later by its
// position, so an insertion in the middle shifts the numbers that OrderAxes and the ser and ln
// constants stand for. Price axes take the upper 75 percent, quantity and deviation the rest.
void TfrmOrderChart::BuildOrderChart()
{
    qm::chart::SeriesChart& c = *ChartOrder;
    c.SetMargins(40, 40, 55, 40);
    // The limits of both price axes are set by hand in RescalePrices; automatic limits would let
    // the right and left scales drift apart.
    c.AddAxis({.side = AxisSide::Right,
               .endPercent = 75,
               .automaticMinimum = false,
               .automaticMaximum = false,
               .title = "Price"});
    c.AddAxis({.side = AxisSide::Right, .startPercent = 75, .automaticMinimum = false, .title = "Qty"});
    c.AddAxis({.side = AxisSide::Top, .title = "Ticker Time (Ticker Table)", .customLabels = true});
    c.AddAxis({.side = AxisSide::Bottom, .startPercent = 5, .endPercent = 95, .customLabels = true});
    c.AddAxis({.side = AxisSide::Left,
               .endPercent = 75,
               .automaticMinimum = false,
               .automaticMaximum = false,
               .customLabels = true});
    c.AddAxis({.side = AxisSide::Left, .startPercent = 75, .title = "SD"});
    c.AddSeries(
        {.title = "Price", .kind = SeriesKind::Points, .horizontalAxis = axOrders, .verticalAxis = axPrice});
    c.AddSeries({.title = "Qty",
                 .kind = SeriesKind::Bars,
                 .horizontalAxis = axOrders,
                 .verticalAxis = axQty,
                 .colour = Qt::green,
                 .lineWidth = 4});
    c.AddSeries({.title = "Ticker",
                 .horizontalAxis = axTickerTime,
                 .verticalAxis = axTickerPrice,
                 .colour = Qt::gray});
    c.AddSeries(
        {.title = "SD", .horizontalAxis = axTickerTime, .verticalAxis = axSD, .colour = Qt::darkBlue});
    // The three bands are drawn alike and filled together by RecalcStatistics, on the ticker's
    // time and price axes so that they lie over the ticker line.
    for (const char* title : {"Bollinger", "Bollinger High", "Bollinger Low"})
        c.AddSeries({.title = title,
                     .horizontalAxis = axTickerTime,
                     .verticalAxis = axTickerPrice,
                     .colour = Qt::magenta});
    // Added in the order last, bid, ask, because ShowPriceLines uses the line's number as the
    // index into its price array as well.
    c.AddLine({.axis = axTickerPrice, .colour = Qt::green, .width = 2});
    c.AddLine({.axis = axTickerPrice, .colour = Qt::blue});
    c.AddLine({.axis = axTickerPrice, .colour = Qt::red});
    // Makes the handler for one of the paired cursors: it moves the other cursor to the same x and
    // describes the order there. The argument is the other cursor's number, so cursor 0 on the
    // prices passes 1 and cursor 1 on the quantities passes 0.
    const auto onOrderCursor = [this](int other) {
        return [this, other](double x) {
            ChartOrder->MoveCursor(other, x);
            DescribeOrderAtCursor(x);
        };
    };
    c.AddCursor({.series = serPrice, .width = 2, .onChange = onOrderCursor(1)});
    c.AddCursor({.series = serQty, .width = 2, .onChange = onOrderCursor(0)});
    c.AddCursor({.series = serTicker, .vertical = false, .colour = Qt::darkCyan});
    c.SetDraggableSeries(serPrice);
    c.OnGetImage = [](const Point& p) { return MarkerPicture(p.marker); };
    // Dragging merely notes which point moved; the order is handled on mouse release, so one drag
    // leads to one change request however many steps it took.
    c.OnDragPoint = [this](int index) {
        dragPending_ = true;
        dragIndex_ = index;
    };
    c.OnMouseUp = [this] { qm::gui::RunGuarded([this] { FinishDrag(); }); };
    c.OnDoubleClick = [this](QPoint at) { EnterOrderAtCursor(at.y()); };
}

// Sets up the position stairs and the trade bars on shared axes. The bottom axis is number 1, and
// DescribeTradeAtCursor uses its title to show the picked trade.
void TfrmOrderChart::BuildTradeChart()
{
    qm::chart::SeriesChart& c = *ChartTrade;
    c.SetMargins(40, 10, 55, 30);
    c.AddAxis({.side = AxisSide::Left, .title = "Position"});
    c.AddAxis({.side = AxisSide::Bottom,
               .startPercent = 5,
               .endPercent = 95,
               .title = "Trades",
               .customLabels = true});
    c.AddSeries({.title = "Position", .kind = SeriesKind::Stairs, .horizontalAxis = 1, .verticalAxis = 0});
    c.AddSeries({.title = "Trades",
                 .kind = SeriesKind::Bars,
                 .horizontalAxis = 1,
                 .verticalAxis = 0,
                 .barWidthPercent = 10});
    c.AddCursor(
        {.series = serTrade2, .width = 2, .onChange = [this](double x) { DescribeTradeAtCursor(x); }});
}

// Builds the context menu shared by both charts. Change and delete work on the order at the
// chart's cursor, not on the place that was right-clicked.
void TfrmOrderChart::BuildMenu()
{
    popChart = new QMenu(this);
    mnuEnterOrder = popChart->addAction(QStringLiteral("Enter Order"), this, [this] { OpenLinkedEntry(); });
    mnuChangeOrder =
        popChart->addAction(QStringLiteral("Change Order"), this, [this] { ChangeOrderAtCursor(); });
    mnuDeleteOrder =
        popChart->addAction(QStringLiteral("Delete Order"), this, [this] { DeleteOrderAtCursor(); });
    popChart->addSeparator();
    // Adds a ticked switch for a part of the chart. It listens to triggered, which Qt sends for a
    // user's choice but not for setChecked, so the Show methods can set the tick themselves
    // without being called again.
    const auto check = [this](const char* text, auto apply) {
        QAction* item = popChart->addAction(QString::fromUtf8(text));
        item->setCheckable(true);
        item->setChecked(true);
        connect(item, &QAction::triggered, this, apply);
        return item;
    };
    mnuShowTicker = check("Ticker", [this](bool on) { ShowTicker(on); });
    mnuShowBollinger = check("Bollinger Bands", [this](bool on) { ShowBollinger(on); });
    mnuShowSD = check("Standard Deviation", [this](bool on) { ShowSD(on); });
    mnuShowTradeChart = check("Trade && Position Chart", [this](bool on) { ShowTradeChart(on); });
    popChart->addSeparator();
    for (int32_t period : {20, 50, 100, 200})
        popChart->addAction(QStringLiteral("%1 Tick").arg(period), this, [this, period] {
            SetPeriod(period);
            RecalcStatistics();
        });
    for (qm::chart::SeriesChart* chart : {ChartOrder, ChartTrade}) {
        chart->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(chart, &QWidget::customContextMenuRequested, this,
                [this, chart](const QPoint& at) { popChart->popup(chart->mapToGlobal(at)); });
    }
}

// The right is asked at the start of the loaders and updates, so without it they return early and
// leave the chart as it stands.
bool TfrmOrderChart::Allowed() const
{
    return HasRight(Right::OrderChart);
}

// Makes the entry form drop its link to this chart, which would otherwise outlive the chart. After
// FormClose the link is already null and nothing is left to do.
TfrmOrderChart::~TfrmOrderChart()
{
    if (linkedEntry_)
        linkedEntry_->UnlinkChart();
}

void TfrmOrderChart::FormShow()
{
    UpdateCaption();
    LoadOrders();
    LoadTrades();
    ShowPriceLines();
    // The timer is bound to this form, so Qt drops the call if the form is destroyed before it
    // fires.
    ShowPositionText();
    // The entry opens once the chart stands, so that it comes up in front.
    if (!linkedEntry_)
        QTimer::singleShot(1, this, [this] { OpenLinkedEntry(); });
}

// Closing the chart closes its entry form.
void TfrmOrderChart::FormClose(qm::gui::CloseAction& action)
{
    if (linkedEntry_)
        linkedEntry_->UnlinkChart();
    // Cleared so that the destructor, which follows from Free, does not unlink the entry a second
    // time.
    linkedEntry_ = nullptr;
    action = qm::gui::CloseAction::Free;
}

TfrmOrderEntry3* TfrmOrderChart::LinkedEntry() const
{
    return linkedEntry_;
}

// Brings the linked entry form to the front, or opens one and links it. If the window manager
// returns nothing or a form of another class, the cast gives null and the chart stays without an
// entry.
void TfrmOrderChart::OpenLinkedEntry()
{
    if (linkedEntry_) {
        linkedEntry_->Show();
        linkedEntry_->BringToFront();
        return;
    }
    auto* entry = qobject_cast<TfrmOrderEntry3*>(qm::wm::OpenWindow("TfrmOrderEntry3"));
    if (entry == nullptr)
        return;
    if (!prodCode_.empty())
        entry->LockOnProduct(prodCode_);
    // Set before LinkChart, so that the link already stands on this side when the entry form
    // learns of the chart.
    linkedEntry_ = entry;
    entry->LinkChart(this);
}

void TfrmOrderChart::UpdateCaption()
{
    SetCaption(QString::fromUtf8(qm::orderchart::Caption(prodCode_, lockId_).c_str()));
}

// Switches the chart to another product regardless of the lock. The code and decimals must be set
// before the loaders run, because those pick their rows by the code and scale prices by the
// decimals. LoadTicker comes last and rescales again, as the earlier steps still saw the former
// product's ticks.
void TfrmOrderChart::ChangeProduct(const std::string& product)
{
    if (!Allowed())
        return;
    prodCode_ = qm::CodeText(product.c_str());
    priceDecimals_ = GetProductDecimals(prodCode_.c_str());
    UpdateCaption();
    LoadOrders();
    LoadTrades();
    ShowPriceLines();
    ShowPositionText();
    LoadTicker();
}

// Follows a product chosen elsewhere, unless the user has locked the chart on its own.
void TfrmOrderChart::ShowProduct(const std::string& product)
{
    if (!lockId_)
        ChangeProduct(product);
}

void TfrmOrderChart::SetLockId(bool locked)
{
    lockId_ = locked;
    UpdateCaption();
}

// Rebuilds the order markers and quantity bars from the account's order list. Without the list or
// the right, the drawn points stay as they are.
void TfrmOrderChart::LoadOrders()
{
    if (!Allowed() || !ClientAcc.AccOrderList)
        return;
    ChartOrder->SeriesAt(serPrice).points.clear();
    ChartOrder->SeriesAt(serQty).points.clear();
    double x = 1;
    TAccOrderList& list = *ClientAcc.AccOrderList;
    for (int32_t i = 0; i < list.Count(); ++i) {
        const TAccOrder& order = *list.At(i);
        // Deleted and filled orders stay listed with nothing open.
        if (qm::CodeText(order.ProdCode) != prodCode_ || order.Qty <= 0)
            continue;
        AddOrderMarkers(x, order, std::to_string(order.OrderNo), false);
        // x moves on just for orders that are drawn, which leaves no gaps. For this product's
        // orders with quantities 5, 0 and 2, the first stands at 1, the third at 2 and a What-If
        // order at 3.
        x += 1;
    }
    if (hasWhatIf_)
        AddOrderMarkers(x, whatIfOrder_, kWhatIfLabel, true);
    RescalePrices();
}

// Draws one order as a column: its markers all share the same x and label, with one quantity bar
// below. Since an order may have several markers, a point's index is not the order's index, and
// the label is what identifies it.
void TfrmOrderChart::AddOrderMarkers(double x, const TAccOrder& order, const std::string& label, bool whatIf)
{
    for (const Marker& m : OrderMarkers(order, whatIf))
        ChartOrder->SeriesAt(serPrice).points.push_back(
            {.x = x, .y = AsValue(m.price, priceDecimals_), .label = label, .marker = m.code});
    const QColor colour = whatIf                 ? QColor(Qt::yellow)
                          : order.BuySell == 'B' ? QColor(Qt::blue)
                                                 : QColor(Qt::red);
    ChartOrder->SeriesAt(serQty).points.push_back({.x = x, .y = double(order.Qty), .colour = colour});
}

// Fits the price range to the markers, the ticks and the last price. The Bollinger bands are not
// counted, so they may run beyond the edge.
void TfrmOrderChart::RescalePrices()
{
    PriceBounds bounds;
    const auto& markers = ChartOrder->SeriesAt(serPrice).points;
    for (size_t i = 0; i < markers.size(); ++i) {
        // The first point seeds both limits, so the struct's starting values play no part: markers
        // at 101, 99 and 105 give 99 and 105.
        bounds.markerLow = i == 0 ? markers[i].y : std::min(bounds.markerLow, markers[i].y);
        bounds.markerHigh = i == 0 ? markers[i].y : std::max(bounds.markerHigh, markers[i].y);
    }
    const auto& ticker = ChartOrder->SeriesAt(serTicker).points;
    bounds.hasTicker = !ticker.empty();
    for (size_t i = 0; i < ticker.size(); ++i) {
        bounds.tickerLow = i == 0 ? ticker[i].y : std::min(bounds.tickerLow, ticker[i].y);
        bounds.tickerHigh = i == 0 ? ticker[i].y : std::max(bounds.tickerHigh, ticker[i].y);
    }
    const ValueLine& last = ChartOrder->LineAt(lnLast);
    bounds.last = last.visible ? last.value : 0;
    const auto [lo, hi] = PriceRange(bounds);
    // Both price axes get the same range, so that an order's marker stands level with a tick of
    // the same price.
    for (int axis : {axPrice, axTickerPrice}) {
        ChartOrder->AxisAt(axis).minimum = lo;
        ChartOrder->AxisAt(axis).maximum = hi;
    }
    ChartOrder->update();
}

// Sets the last, bid and ask lines from the product's current prices and labels the last price on
// the left axis. An unknown product hides all three lines.
void TfrmOrderChart::ShowPriceLines()
{
    if (!Allowed() || !PriceList)
        return;
    Axis& axis = ChartOrder->AxisAt(axTickerPrice);
    const TProduct* product = FindProduct(qm::wm::ProductCode(prodCode_.c_str()).code);
    axis.labels.clear();
    if (!product) {
        for (int line : {lnLast, lnBid, lnAsk})
            ChartOrder->LineAt(line).visible = false;
    } else {
        // Indexed by the line numbers, so the entries must stay in the order lnLast, lnBid, lnAsk.
        const int32_t prices[] = {product->TradePrice[0], GetBestBid(*product), GetBestAsk(*product)};
        for (int line : {lnLast, lnBid, lnAsk}) {
            ValueLine& l = ChartOrder->LineAt(line);
            l.value = AsValue(prices[line], product->Decimals);
            // A zero price or an auction price is no level on the scale, so its line is hidden;
            // RescalePrices then also leaves a hidden last price out.
            l.visible = prices[line] != 0 && !IsAuctionPrice(prices[line]);
        }
        axis.labels.emplace_back(AsValue(prices[lnLast], product->Decimals),
                                 FormatPrice(prices[lnLast], product->Decimals, 1));
    }
    // Comes after the lines are set, because the range depends on the last line's value and
    // visibility.
    RescalePrices();
}

void TfrmOrderChart::LoadTicker()
{
    ChartOrder->SeriesAt(serTicker).points.clear();
    if (TickerList)
        for (int32_t i = 0; i < TickerList->Count(); ++i)
            AddTickerPoint(*static_cast<const TTickerData*>(TickerList->At(i)));
    RescalePrices();
    RecalcStatistics();
}

// Appends one tick if it belongs to this product and is of a charted type. The price is scaled by
// the decimals that come with the tick itself.
void TfrmOrderChart::AddTickerPoint(const TTickerData& ticker)
{
    if (qm::CodeText(ticker.ProdCode) != prodCode_ ||
        std::find(std::begin(kTickerTypes), std::end(kTickerTypes), ticker.TickerType) ==
            std::end(kTickerTypes))
        return;
    auto& points = ChartOrder->SeriesAt(serTicker).points;
    // Past the limit the oldest tick makes room for the new one, so the series stops growing in a
    // long session.
    if (points.size() > kMaxTickerPoints)
        points.erase(points.begin());
    // Counts on from the last point rather than from the size. After old ticks are dropped, points
    // at 1 to 5 are followed by 6; the size would give 5 again and put two ticks on one spot.
    const double x = points.empty() ? 0 : points.back().x + 1;
    points.push_back(
        {.x = x, .y = AsValue(ticker.Price, ticker.DecInPrice), .label = ClockLabel(ticker.Time)});
    // The time axis names the first and the last tick.
    Axis& time = ChartOrder->AxisAt(axTickerTime);
    time.labels = {{points.front().x, points.front().label}, {points.back().x, points.back().label}};
    ChartOrder->update();
}

// Takes a live tick. The price axes keep their range here and are refitted by the next
// RescalePrices, for instance when the product's prices change.
void TfrmOrderChart::OnTicker(const TTickerData& ticker)
{
    if (!Allowed())
        return;
    AddTickerPoint(ticker);
    RecalcStatistics();
}

// Works out the deviation and the bands afresh from all ticks held. This is needed after each new
// tick as well as after a change of period.
void TfrmOrderChart::RecalcStatistics()
{
    const auto& ticker = ChartOrder->SeriesAt(serTicker).points;
    std::vector<double> prices;
    prices.reserve(ticker.size());
    for (const Point& p : ticker)
        prices.push_back(p.y);
    const Statistics s = TickerStatistics(prices, chartPeriod_);
    for (int series : {serSD, serBollinger, serBollingerHigh, serBollingerLow})
        ChartOrder->SeriesAt(series).points.clear();
    for (size_t i = 0; i < ticker.size(); ++i) {
        // Ticks without a mean get no point, so the bands can begin later than the ticker line.
        if (std::isnan(s.mean[i]))
            continue;
        const double x = ticker[i].x;
        ChartOrder->SeriesAt(serSD).points.push_back({.x = x, .y = s.deviation[i]});
        ChartOrder->SeriesAt(serBollinger).points.push_back({.x = x, .y = s.mean[i]});
        // The bands lie two deviations from the mean: a mean of 100 with a deviation of 1.5 gives
        // 103 and 97.
        ChartOrder->SeriesAt(serBollingerHigh)
            .points.push_back({.x = x, .y = s.mean[i] + 2 * s.deviation[i]});
        ChartOrder->SeriesAt(serBollingerLow).points.push_back({.x = x, .y = s.mean[i] - 2 * s.deviation[i]});
    }
    ChartOrder->update();
}

// Rebuilds the position history from the trade log and the starting position. Each step adds one
// bar and one stair, so the same index in both series means the same trade.
void TfrmOrderChart::LoadTrades()
{
    if (!Allowed() || !TradeLogList)
        return;
    std::vector<TTradeLogData> trades(static_cast<size_t>(TradeLogList->Count()));
    for (int32_t i = 0; i < TradeLogList->Count(); ++i)
        trades[i] = *TradeLogList->At(i);
    auto& stairs = ChartTrade->SeriesAt(serTradeLine2).points;
    auto& bars = ChartTrade->SeriesAt(serTrade2).points;
    stairs.clear();
    bars.clear();
    for (const TradeStep& step : TradeSteps(prodCode_, StartingPosition(prodCode_), trades)) {
        const QColor colour = step.side == 'B' ? QColor(Qt::blue) : QColor(Qt::red);
        bars.push_back({.x = double(step.x),
                        .y = double(std::max(step.before, step.after)),
                        .base = double(std::min(step.before, step.after)),
                        .label = std::to_string(step.orderNo),
                        .colour = colour});
        stairs.push_back({.x = double(step.x),
                          .y = double(step.after),
                          .label = std::to_string(step.key),
                          .colour = colour});
    }
    ChartTrade->update();
}

void TfrmOrderChart::ShowPositionText()
{
    if (!Allowed())
        return;
    const std::string text = PositionText(prodCode_, priceDecimals_);
    if (!text.empty())
        ChartTrade->SetCornerText(text);
}

// Finds the real order behind a price marker by the number in its label. Returns null for an index
// out of range, for the What-If marker and when the list no longer has the order, so callers must
// check. The order stays the list's own.
const TAccOrder* TfrmOrderChart::OrderOfPoint(int index) const
{
    const auto& points = ChartOrder->SeriesAt(serPrice).points;
    if (index < 0 || index >= static_cast<int>(points.size()) || !ClientAcc.AccOrderList)
        return nullptr;
    const int32_t orderNo = std::atoi(points[index].label.c_str());
    return orderNo == 0 ? nullptr : ClientAcc.AccOrderList->FindRecord(&orderNo);
}

void TfrmOrderChart::DescribeOrderAtCursor(double x)
{
    const int index = ChartOrder->NearestPoint(serPrice, x);
    if (index < 0)
        return;
    // The What-If order is in no list, so it is told by its label before OrderOfPoint is asked.
    const bool whatIf = ChartOrder->SeriesAt(serPrice).points[index].label == kWhatIfLabel;
    const TAccOrder* order = whatIf ? &whatIfOrder_ : OrderOfPoint(index);
    if (!order)
        return;
    ChartOrder->AxisAt(axOrders).title = DescribeOrder(*order, priceDecimals_, whatIf);
    ChartOrder->update();
}

void TfrmOrderChart::DescribeTradeAtCursor(double x)
{
    // The nearest point is sought among the bars, but the key is taken from the stair of the same
    // index.
    const int index = ChartTrade->NearestPoint(serTrade2, x);
    const auto& stairs = ChartTrade->SeriesAt(serTradeLine2).points;
    if (index < 0 || index >= static_cast<int>(stairs.size()) || !TradeLogList)
        return;
    const int32_t key = std::atoi(stairs[index].label.c_str());
    TTradeLogData trade{};
    if (TradeLogList->GetByKey(&key, trade) != 0)
        return;
    ChartTrade->AxisAt(1).title = DescribeTrade(trade, priceDecimals_);
    ChartTrade->update();
}

// Offers the price at the double-clicked height to the order entry forms. The pixel is read on the
// right price axis and turned into the product's whole-number price.
void TfrmOrderChart::EnterOrderAtCursor(int y)
{
    const double value = ChartOrder->ValueAt(axPrice, y);
    FillOrderEntries(prodCode_.c_str(), PriceToInt(value, priceDecimals_), 0, 0, false);
}

void TfrmOrderChart::ChangeOrderAtCursor()
{
    // The position is empty while the cursor has no place, and then there is no order to act on.
    const auto& cursor = ChartOrder->CursorAt(0).position;
    if (!cursor)
        return;
    if (const TAccOrder* order = OrderOfPoint(ChartOrder->NearestPoint(serPrice, *cursor)))
        qm::wm::ShowOrderChange3For(*order);
}

void TfrmOrderChart::DeleteOrderAtCursor()
{
    const auto& cursor = ChartOrder->CursorAt(0).position;
    if (!cursor)
        return;
    // The What-If marker yields no order here, so the command passes over it. The request goes out
    // without a question from this form.
    if (const TAccOrder* order = OrderOfPoint(ChartOrder->NearestPoint(serPrice, *cursor)))
        qm::wm::DeleteOrder(*order);
}

// Completes a drag on mouse release. The new price is put into a copy of the order, which goes to
// the change dialog, or to the linked entry form for a What-If order; the listed order itself is
// not altered.
void TfrmOrderChart::FinishDrag()
{
    if (!dragPending_)
        return;
    // Cleared first, so that a later click without a drag does not repeat the change.
    dragPending_ = false;
    const auto& points = ChartOrder->SeriesAt(serPrice).points;
    if (dragIndex_ < 0 || dragIndex_ >= static_cast<int>(points.size()))
        return;
    // Copied, because LoadOrders clears the points and a reference would dangle.
    const Point point = points[dragIndex_];
    const bool whatIf = point.label == kWhatIfLabel;
    const TAccOrder* source = whatIf ? &whatIfOrder_ : OrderOfPoint(dragIndex_);
    // The order may have left the list during the drag; the reload then removes its marker.
    if (!source) {
        LoadOrders();
        return;
    }
    TAccOrder moved = *source;
    const int32_t price = PriceToIntForProduct(point.y, moved.ProdCode);
    // The marker's code tells which of the order's prices was dragged, as one order can show
    // several.
    if (MoveByMarker(moved, point.marker, price)) {
        if (!whatIf)
            qm::wm::ShowOrderChange3For(moved);
        else if (linkedEntry_)
            linkedEntry_->TakeChartOrder(moved);
    }
    // A real order's marker goes back to its price until a change arrives;
    // the What-If marker follows the entry form's new prices.
    LoadOrders();
}

// Takes the order being typed in the entry form and redraws it as the last column. An order for
// another product is ignored, so it cannot distort this chart's price scale.
void TfrmOrderChart::SetWhatIfOrder(const TAccOrder& order)
{
    if (qm::CodeText(order.ProdCode) != prodCode_)
        return;
    whatIfOrder_ = order;
    hasWhatIf_ = true;
    LoadOrders();
}

// Ends the link from the entry form's side: the pointer is dropped and the What-If column goes
// with it. UnlinkChart is not called back here.
void TfrmOrderChart::UnlinkEntry()
{
    linkedEntry_ = nullptr;
    whatIfOrder_ = {};
    hasWhatIf_ = false;
    LoadOrders();
}

// Runs on each data poll and reloads just what reports a change. Ticks are not polled, as they
// come in through OnTicker.
void TfrmOrderChart::RefreshData()
{
    if (ClientAcc.AccOrderList && ClientAcc.AccOrderList->IsChanged())
        LoadOrders();
    if (TradeLogList && TradeLogList->IsChanged())
        LoadTrades();
    if (ClientAcc.AccPosList && ClientAcc.AccPosList->IsChanged())
        ShowPositionText();
    if (ProductUpdated(prodCode_))
        ShowPriceLines();
}

// Called by the menu and by LoadDesktop; it sets the tick itself, so that menu and chart agree in
// both cases. The other Show methods work the same way.
void TfrmOrderChart::ShowTicker(bool on)
{
    ChartOrder->SeriesAt(serTicker).visible = on;
    mnuShowTicker->setChecked(on);
    ChartOrder->update();
}

void TfrmOrderChart::ShowBollinger(bool on)
{
    for (int series : {serBollinger, serBollingerHigh, serBollingerLow})
        ChartOrder->SeriesAt(series).visible = on;
    mnuShowBollinger->setChecked(on);
    ChartOrder->update();
}

void TfrmOrderChart::ShowSD(bool on)
{
    ChartOrder->SeriesAt(serSD).visible = on;
    mnuShowSD->setChecked(on);
    ChartOrder->update();
}

void TfrmOrderChart::ShowTradeChart(bool on)
{
    ChartTrade->setVisible(on);
    mnuShowTradeChart->setChecked(on);
}

void TfrmOrderChart::SetPeriod(int32_t period)
{
    chartPeriod_ = period;
}

void TfrmOrderChart::SaveDesktop(TRegIniFile& file, const std::string& section)
{
    SaveFormBounds(*this, file, section);
    file.WriteString(section, "Product", prodCode_);
    file.WriteBool(section, "LockId", lockId_);
    file.WriteInteger(section, "ChartPeriod", chartPeriod_);
    file.WriteBool(section, "ShowTicker", mnuShowTicker->isChecked());
    file.WriteBool(section, "ShowBollinger", mnuShowBollinger->isChecked());
    file.WriteBool(section, "ShowSD", mnuShowSD->isChecked());
    file.WriteBool(section, "ShowTradeChart", mnuShowTradeChart->isChecked());
    file.WriteBool(section, "OrderEntryLinked", linkedEntry_ != nullptr);
}

// Restores what SaveDesktop wrote, under the same key names. The lock can be set first because
// ChangeProduct does not heed it.
void TfrmOrderChart::LoadDesktop(TRegIniFile& file, const std::string& section)
{
    LoadFormBounds(*this, file, section);
    SetLockId(file.ReadBool(section, "LockId", lockId_));
    ChangeProduct(file.ReadString(section, "Product", ""));
    SetPeriod(file.ReadInteger(section, "ChartPeriod", kDefaultPeriod));
    ShowTicker(file.ReadBool(section, "ShowTicker", true));
    ShowBollinger(file.ReadBool(section, "ShowBollinger", true));
    ShowSD(file.ReadBool(section, "ShowSD", true));
    ShowTradeChart(file.ReadBool(section, "ShowTradeChart", true));
    // ChangeProduct worked out the statistics before the saved period was read, so they are done
    // again here.
    RecalcStatistics();
    // If the key is absent, the present state is the default: an existing link is brought to the
    // front and no new entry form is opened.
    if (file.ReadBool(section, "OrderEntryLinked", linkedEntry_ != nullptr))
        OpenLinkedEntry();
}
