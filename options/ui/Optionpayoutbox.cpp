/*
 * Shows the pay-out curve of the option positions related to one product, with a table of those
 * positions above it. Calculate gathers the position family, checks the range and step the user
 * typed and fills the chart; FillPositions lists the same family in the table, so it must run
 * after the family is built. Moving the chart's cursor changes just the corner text. The data poll
 * and the account-loaded event bring the window up to date.
 */
#include "options/ui/Optionpayoutbox.h"

#include "core/Acmapping.h"
#include "core/Commonio.h"
#include "core/Langtext.h"
#include "core/Textids.h"
#include "links/Accvalue.h"
#include "links/Clientacc.h"
#include "links/Pricedata.h"
#include "links/Pricetick.h"
#include "links/Valuetext.h"
#include "platform/chart/Serieschart.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Grid.h"
#include "shell/ui/Fanoutevents.h"
#include "shell/ui/Windowfactory.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSplitter>
#include <QVBoxLayout>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The code, five quantity columns and the market price, which is written separately as the last
// one.
constexpr int kPayOutColumns = 7;

// Text that is not a whole number counts as 0, and the check inside the pay-out calculation then
// judges that value.
int32_t PayOutEditNumber(const QLineEdit* edit)
{
    bool ok = false;
    const int value = edit->text().trimmed().toInt(&ok);
    return ok ? value : 0;
}

// "qty@avg" with decimals + 2 digits; the quantity alone without an
// average; empty when both are 0 unless the quantity must show.
std::string PayOutQtyCell(int64_t qty, int64_t amount, int32_t decimals, double multiplier, bool alwaysQty)
{
    // The test of the quantity guards the division; an empty position has an average of 0.
    const double average = qty != 0 ? Int64ToPrice(amount, decimals) / static_cast<double>(qty) : 0;
    if (qty == 0 && average == 0 && !alwaysQty)
        return "";
    const std::string quantity = ScaledQtyStr(qty, multiplier);
    if (average == 0)
        return quantity;
    char text[128];
    // The sign stays with the quantity alone, so the average is printed as an absolute value. With
    // 0 decimals an average of 20000.5 appears as "@20000.50".
    std::snprintf(text, sizeof text, "%.50s@%.*f", quantity.c_str(), decimals + 2, std::fabs(average));
    return text;
}

} // namespace

void TfrmOptionPayOut::Register()
{
    using namespace qm::wm;
    RegisterWindowClass<TfrmOptionPayOut>();
    Answer<PollDataChgEvent, TfrmOptionPayOut>(
        [](TfrmOptionPayOut& w, PollDataChgEvent&) { w.PollDataChg(); });
    Answer<AccountLoadedEvent, TfrmOptionPayOut>(
        [](TfrmOptionPayOut& w, AccountLoadedEvent&) { w.AccountLoaded(); });
    Answer<LanguageEvent, TfrmOptionPayOut>([](TfrmOptionPayOut& w, LanguageEvent&) { w.UpdateLanguage(); });
}

TfrmOptionPayOut::TfrmOptionPayOut(QWidget* owner)
    : Form({.style = qm::gui::FormStyle::MdiChild, .border = qm::gui::BorderStyle::Sizeable}, owner)
{
    setObjectName(QStringLiteral("frmOptionPayOut"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* tools = new QHBoxLayout;
    lblUL = new QLabel(this);
    txtUL = new QLineEdit(this);
    txtUL->setObjectName(QStringLiteral("txtUL"));
    lblRange = new QLabel(this);
    txtRange = new QLineEdit(QStringLiteral("3000"), this);
    txtRange->setObjectName(QStringLiteral("txtRange"));
    lblStep = new QLabel(this);
    txtStep = new QLineEdit(QStringLiteral("200"), this);
    txtStep->setObjectName(QStringLiteral("txtStep"));
    btnCalculate = new QPushButton(this);
    btnCalculate->setObjectName(QStringLiteral("btnCalculate"));
    for (QWidget* w :
         std::initializer_list<QWidget*>{lblUL, txtUL, lblRange, txtRange, lblStep, txtStep, btnCalculate})
        tools->addWidget(w);
    tools->addStretch();
    layout->addLayout(tools);

    auto* split = new QSplitter(Qt::Vertical, this);
    tblPosition = new qm::gui::Grid(split);
    tblPosition->setObjectName(QStringLiteral("tblPosition"));
    tblPosition->SetFixedRows(1);
    tblPosition->SetColCount(kPayOutColumns);
    tblPosition->SetRowCount(2);
    Chart = new qm::chart::SeriesChart(split);
    Chart->setObjectName(QStringLiteral("Chart"));
    Chart->AddAxis({.side = qm::chart::AxisSide::Right, .title = "Pay Out"});
    Chart->AddAxis({.side = qm::chart::AxisSide::Bottom});
    // The series names its axes by the order they were added: 0 is the right axis, 1 the bottom
    // one. The cursor in turn needs the series' handle, so axes, series and cursor must be created
    // in this order.
    serPayoutLink_ = Chart->AddSeries(
        {.title = "Ticker", .horizontalAxis = 1, .verticalAxis = 0, .colour = Qt::darkBlue, .lineWidth = 2});
    curTicker_ = Chart->AddCursor(
        {.series = serPayoutLink_, .colour = Qt::darkRed, .onChange = [this](double x) { CursorMoved(x); }});
    // Room for the totals' labels on the right axis.
    Chart->SetMargins(40, 10, 90, 30);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 3);
    split->setSizes({120, 360});
    layout->addWidget(split);
    QObject::connect(btnCalculate, &QPushButton::clicked, this, [this] { CalculateClick(); });
    resize(520, 510);
    // Comes last because it writes to the labels, the table's header row and the chart, which must
    // all exist by then.
    UpdateLanguage();
}

// Warns on every showing for as long as no pay-out data is loaded.
void TfrmOptionPayOut::showEvent(QShowEvent* event)
{
    Form::showEvent(event);
    if (PayoutCount() == 0)
        QueuePopupMsg("Pay out File Loading Error!", "Load Error");
}

void TfrmOptionPayOut::SetCaptionText()
{
    std::string caption = std::string(GetLangText(txt::OptionPositionsPayOut)) + " - ";
    if (!product_.empty())
        AppendProductCodeAndName(caption, product_.c_str());
    SetCaption(QString::fromStdString(caption));
}

// Draws the curve but does not list the positions; the opener calls FillPositions afterwards.
void TfrmOptionPayOut::SetProduct(const std::string& product)
{
    product_ = product;
    SetCaptionText();
    Calculate();
}

void TfrmOptionPayOut::UpdateLanguage()
{
    lblUL->setText(qm::gui::LangText(txt::PayOutUl));
    lblRange->setText(qm::gui::LangText(txt::PayOutRange));
    lblStep->setText(qm::gui::LangText(txt::PayOutStep));
    btnCalculate->setText(qm::gui::LangText(txt::PayOutCalculate));
    const TextId captions[kPayOutColumns] = {txt::PositionStrip, txt::Prev, txt::InOut, txt::DayLong,
                                             txt::DayShort,      txt::Net,  txt::MktPrc};
    for (int col = 0; col < kPayOutColumns; ++col)
        tblPosition->SetCell(col, 0, QString::fromUtf8(GetLangText(captions[col])));
    ShowValues(0, 0);
    SetCaptionText();
}

void TfrmOptionPayOut::CalculateClick()
{
    Calculate();
}

// Starts over on each call: the old curve goes first, so the early returns below leave an empty
// chart rather than the previous product's line. Without a product nothing is touched.
void TfrmOptionPayOut::Calculate()
{
    if (product_.empty())
        return;
    qm::chart::Series& series = Chart->SeriesAt(serPayoutLink_);
    series.points.clear();
    shownLine_ = {};
    char key[kCodeSize];
    qm::CopyCode(key, product_.c_str());
    // No position in the product means no family: the corner text is emptied and the table shrinks
    // to its header and one blank row.
    if (ClientAcc.AccPosList == nullptr || ClientAcc.AccPosList->FindRecord(key) == nullptr) {
        family_ = {};
        Chart->SetCornerText("");
        tblPosition->SetRowCount(2);
        tblPosition->ClearRows(1, 1);
        Chart->update();
        return;
    }
    BuildPayOutFamily(product_.c_str(), family_);
    txtUL->setText(QString::number(family_.chosenStrike));
    const TPayOutCheck check =
        PayOut(family_, PayOutEditNumber(txtRange), PayOutEditNumber(txtStep), shownLine_);
    // A refused range or step is explained in a popup. The curve stays empty, while the family and
    // the table keep their contents.
    if (check != TPayOutCheck::Ok) {
        QueuePopupMsg(PayOutCheckText(check).c_str(), GetLangText(txt::OptionPositionsPayOut));
        Chart->SetCornerText("");
        Chart->update();
        return;
    }
    for (const TPayOutPoint& point : shownLine_.points)
        series.points.push_back({.x = PayOutPointX(point), .y = static_cast<double>(point.total)});
    ShowValues(0, 0);
    Chart->update();
}

// The lowest and highest totals come from the last calculated line; x and y are the point under
// the cursor, or 0 and 0 before it has moved.
void TfrmOptionPayOut::ShowValues(double x, double y)
{
    Chart->SetCornerText(PayOutValuesText(shownLine_.lowestTotal, shownLine_.highestTotal, x, y));
    Chart->update();
}

std::string TfrmOptionPayOut::Annotation() const
{
    return Chart->CornerText();
}

// Snaps to the nearest calculated point, so the values shown belong to the line and are not
// interpolated. A negative index means there is no point to show.
void TfrmOptionPayOut::CursorMoved(double x)
{
    const int index = Chart->NearestPoint(serPayoutLink_, x);
    if (index < 0)
        return;
    const qm::chart::Point& point = Chart->SeriesAt(serPayoutLink_).points[static_cast<size_t>(index)];
    ShowValues(point.x, point.y);
}

// Reads the family as last built and does not build it itself. The table keeps at least one row
// under the header, blank when there is nothing to list.
void TfrmOptionPayOut::FillPositions()
{
    const bool loaded = ClientAcc.AccPosList != nullptr && ClientAcc.AccInfoList != nullptr;
    const int rows = std::max<int>(1, static_cast<int>(family_.positions.size()));
    tblPosition->SetRowCount(1 + rows);
    tblPosition->ClearRows(1, rows);
    if (!loaded || family_.positions.empty())
        return;
    int row = 1;
    for (const TOptPosPayOutData& p : family_.positions) {
        const TAccPos* pos = ClientAcc.AccPosList->FindRecord(p.code);
        if (pos == nullptr)
            break;
        const TProduct* product = PriceList != nullptr ? PriceList->FindRecord(p.code) : nullptr;
        const double multiplier = product != nullptr ? GetTradeClassMultiplier(*product) : 0;
        std::string code = qm::CodeText(p.code).substr(0, 50);
        // The mark appears only after the product data is complete; until then a missing product
        // may simply not have arrived yet.
        if (product == nullptr && ProductDataComplete != 0)
            code += "(*)";
        char side = 'B';
        int64_t net = 0, amount = 0;
        GetNetPosition(*pos, &side, &net, &amount);
        const int32_t d = pos->DecInPrice;
        // Widened before it is negated, so the sign change cannot overflow. A quantity of 5 on
        // side 'S' becomes -5.
        const int64_t inOut = pos->InOutSide == 'S' ? -int64_t{pos->InOutQty} : pos->InOutQty;
        // Short quantities are shown as negative numbers, the net one according to its side. The
        // net column asks for its quantity even at 0, so a position closed out shows 0 there and
        // not a blank.
        const std::string cells[kPayOutColumns - 1] = {
            code,
            PayOutQtyCell(pos->PrevQty, pos->PrevAmt, d, multiplier, false),
            PayOutQtyCell(inOut, pos->InOutAmt, d, multiplier, false),
            PayOutQtyCell(pos->DayLong, pos->DayLongAmt, d, multiplier, false),
            PayOutQtyCell(-int64_t{pos->DayShort}, pos->DayShortAmt, d, multiplier, false),
            PayOutQtyCell(side == 'S' ? -net : net, amount, d, multiplier, true)};
        for (int col = 0; col < kPayOutColumns - 1; ++col)
            tblPosition->SetCell(col, row, QString::fromStdString(cells[col]));
        std::string market;
        // The price stays blank for an unknown product, for a trade class that is not enabled and
        // when the calculation fails. The profit or loss it also returns is not shown.
        if (product != nullptr && IsTradeClassEnabled(product->InstrumentCode, product->ProductType)) {
            int32_t price = 0;
            int64_t pl = 0;
            if (GetPosRecordPL(*product, *pos, side, net, amount, &price, &pl) == 0)
                market = PriceStr(price, product->Decimals);
        }
        tblPosition->SetCell(kPayOutColumns - 1, row, QString::fromStdString(market));
        ++row;
    }
    tblPosition->AutoSizeColumns(true, 4);
}

// Compares the completeness flag with its value at the previous poll, so the change from 0 to
// non-zero counts once and later polls react to changed positions alone. The family is rebuilt
// before the table is filled from it, which brings in new positions; Calculate then redraws the
// curve, and blanks the table if the product's own position is gone.
void TfrmOptionPayOut::PollDataChg()
{
    const bool productsNowComplete = ProductDataComplete != 0 && productsComplete_ == 0;
    productsComplete_ = ProductDataComplete;
    const bool positionsChanged = ClientAcc.AccPosList != nullptr && ClientAcc.AccPosList->IsChanged() > 0;
    if (productsNowComplete || positionsChanged) {
        BuildPayOutFamily(product_.c_str(), family_);
        FillPositions();
        Calculate();
    }
}

void TfrmOptionPayOut::AccountLoaded()
{
    Calculate();
}
