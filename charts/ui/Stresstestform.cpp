/*
 * Shows how an option portfolio fares over a range of prices, as a chart and as a table.
 * Confirming reads the edits into a TStressInputs, checks them, computes one result and gives it
 * to both the chart and the grid. TStressPicture draws the chart and passes mouse input on, while
 * the form owns the chart object and handles zoom, scrolling and arrow keys. The chart holds the
 * view state, so after a zoom, key or resize the scroll bar is set from it.
 */
#include "charts/ui/Stresstestform.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

#include "core/Clock.h"
#include "core/Langtext.h"
#include "core/Textids.h"
#include "platform/chart/Qtsurface.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Grid.h"
#include "platform/gui/Guard.h"
#include "shell/ui/Entrypoints.h"
#include "shell/ui/Fanoutevents.h"
#include "shell/ui/Windowfactory.h"

namespace {

// An edit that takes only digits (and the point, for reals), as typed.
QLineEdit* StressEdit(QWidget* parent, const char* name, bool real)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    // The pattern limits characters, not form: "1.2.3" can be typed and is turned down later by
    // StressReal. Neither pattern admits a minus sign.
    edit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(real ? QStringLiteral("[0-9.]*") : QStringLiteral("[0-9]*")), edit));
    edit->setMaximumWidth(real ? 90 : 50);
    return edit;
}

// A name is given to labels kept as members; the plain signs between the edits go without.
QLabel* StressLabel(QWidget* parent, const QString& text, const char* name = nullptr)
{
    auto* label = new QLabel(text, parent);
    if (name)
        label->setObjectName(QString::fromLatin1(name));
    return label;
}

// An empty edit counts as 0; any other text must be a whole number.
int32_t StressInteger(const QLineEdit* edit)
{
    const std::string text = edit->text().toStdString();
    if (text.empty())
        return 0;
    // strtol sets errno on overflow but does not clear it, so an old value would look like a
    // failure.
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // Catches leftover characters and numbers out of range. "3000000000" fails on the INT32_MAX
    // test where long has 64 bits, and through errno where it has 32.
    if (*end != 0 || errno != 0 || value > INT32_MAX || value < INT32_MIN)
        throw std::invalid_argument("'" + text + "' is not a valid integer value");
    return static_cast<int32_t>(value);
}

// Like StressInteger, takes an empty edit as 0 and throws on text it cannot read to the end.
double StressReal(const QLineEdit* edit)
{
    const std::string text = edit->text().toStdString();
    if (text.empty())
        return 0;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // For "1.2.3" strtod stops at the second point, so `end` does not reach the terminator. A lone
    // "." converts nothing and fails the same way.
    if (*end != 0)
        throw std::invalid_argument("'" + text + "' is not a valid floating point value");
    return value;
}

} // namespace

// Keeps a reference to the chart, which the owner must keep alive as long as the picture can paint
// or take input.
TStressPicture::TStressPicture(TStressChart& chart, QWidget* parent) : QWidget(parent), chart_(chart)
{
    setObjectName(QStringLiteral("imgStressTest"));
    // paintEvent covers the whole widget, so Qt need not clear the background first, which would
    // flicker.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, Qt reports moves only while a button is held, and the crosshair could not
    // follow the mouse.
    setMouseTracking(true);
    setMinimumSize(200, 120);
}

// Draws into picture_ first and copies it to the screen in one go. The image is kept between
// paints because mouseMoveEvent needs a surface for the chart as well.
void TStressPicture::paintEvent(QPaintEvent*)
{
    // A new image is made only when the size differs; otherwise the old one is filled white and
    // used again.
    if (picture_.size() != size())
        picture_ = QImage(size(), QImage::Format_RGB32);
    picture_.fill(Qt::white);
    {
        // The inner block ends the surface before the painter below reads the image.
        qm::QtImageSurface surface(picture_);
        chart_.Paint(surface);
    }
    QPainter painter(this);
    painter.drawImage(0, 0, picture_);
}

// The chart must know its new size before onResized runs, as the form then reads the scroll state
// from it.
void TStressPicture::resizeEvent(QResizeEvent*)
{
    chart_.Resize(width(), height());
    if (onResized)
        onResized();
}

void TStressPicture::mouseDoubleClickEvent(QMouseEvent*)
{
    chart_.ToggleCrosshair();
    update();
    if (onCrosshairToggled)
        onCrosshairToggled();
}

void TStressPicture::mouseMoveEvent(QMouseEvent* event)
{
    // No image exists before the first paint, so earlier moves are ignored.
    if (picture_.isNull())
        return;
    qm::QtImageSurface surface(picture_);
    const QPoint at = event->position().toPoint();
    // The chart tells whether the move changed anything to draw; if not, no repaint is asked for.
    if (chart_.MouseMove(surface, at.x(), at.y()))
        update();
}

// The delta is positive when the wheel turns away from the user; the form looks at its sign, not
// its size.
void TStressPicture::wheelEvent(QWheelEvent* event)
{
    if (onWheel)
        onWheel(event->angleDelta().y());
}

// Makes the window class known and ties language changes to SetCaptions, which touches texts only,
// so inputs and results survive the change.
void TfrmStressTest::Register()
{
    using namespace qm::wm;
    RegisterWindowClass<TfrmStressTest>();
    Answer<LanguageEvent, TfrmStressTest>([](TfrmStressTest& w, LanguageEvent&) { w.SetCaptions(); });
}

// Only builds and connects the widgets; the starting values come from ResetInputs at the first
// show. The English texts given here are replaced by SetCaptions at the end.
TfrmStressTest::TfrmStressTest(QWidget* owner) : Form({.style = qm::gui::FormStyle::MdiChild}, owner)
{
    setObjectName(QStringLiteral("frmStressTest"));
    auto* layout = new QVBoxLayout(this);
    auto* row1 = new QHBoxLayout;
    cbxInstrument = new QComboBox(this);
    cbxInstrument->setObjectName(QStringLiteral("cbxInstrument"));
    cbxInstrument->setMinimumWidth(90);
    btnRefresh = new QPushButton(QStringLiteral("R"), this);
    btnRefresh->setObjectName(QStringLiteral("btnRefresh"));
    btnRefresh->setMaximumWidth(28);
    txtStartPer = StressEdit(this, "txtStartPer", false);
    lblStartPrc = StressLabel(this, QStringLiteral("Price"), "lblStartPrc");
    txtStartPrc = StressEdit(this, "txtStartPrc", true);
    txtEndPer = StressEdit(this, "txtEndPer", false);
    btnConfirm = new QPushButton(this);
    btnConfirm->setObjectName(QStringLiteral("btnConfirm"));
    // The row reads as a range around the price: minus the first percentage, the start price, plus
    // the second percentage.
    row1->addWidget(cbxInstrument);
    row1->addWidget(btnRefresh);
    row1->addWidget(StressLabel(this, QStringLiteral("\uFF0D")));
    row1->addWidget(txtStartPer);
    row1->addWidget(StressLabel(this, QStringLiteral("% <")));
    row1->addWidget(lblStartPrc);
    row1->addWidget(txtStartPrc);
    row1->addWidget(StressLabel(this, QStringLiteral("<  \uFF0B")));
    row1->addWidget(txtEndPer);
    row1->addWidget(StressLabel(this, QStringLiteral("%")));
    row1->addWidget(btnConfirm);
    row1->addStretch();
    auto* row2 = new QHBoxLayout;
    lblVol = StressLabel(this, QStringLiteral("Volatility"), "lblVol");
    txtVol = StressEdit(this, "txtVol", true);
    txtDays = StressEdit(this, "txtDays", false);
    lblDays = StressLabel(this, QStringLiteral("days later"), "lblDays");
    lblOffset = StressLabel(this, QStringLiteral("Expiry Date Offset"), "lblOffset");
    txtHour = StressEdit(this, "txtHour", false);
    lblHour = StressLabel(this, QStringLiteral("hours"), "lblHour");
    txtMinute = StressEdit(this, "txtMinute", false);
    lblMinute = StressLabel(this, QStringLiteral("minutes"), "lblMinute");
    // The casts give the list a single element type, which the compiler cannot deduce from a mix
    // of label and edit pointers.
    for (QWidget* widget :
         {static_cast<QWidget*>(lblVol), static_cast<QWidget*>(txtVol), static_cast<QWidget*>(txtDays),
          static_cast<QWidget*>(lblDays), static_cast<QWidget*>(lblOffset), static_cast<QWidget*>(txtHour),
          static_cast<QWidget*>(lblHour), static_cast<QWidget*>(txtMinute), static_cast<QWidget*>(lblMinute)})
        row2->addWidget(widget);
    row2->addStretch();
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    tabChart = new QWidget(PageControl);
    tabChart->setObjectName(QStringLiteral("tabChart"));
    auto* chartLayout = new QVBoxLayout(tabChart);
    chartLayout->setContentsMargins(0, 0, 0, 0);
    imgStressTest = new TStressPicture(chart_, tabChart);
    ScrollBar = new QScrollBar(Qt::Horizontal, tabChart);
    ScrollBar->setObjectName(QStringLiteral("ScrollBar"));
    chartLayout->addWidget(imgStressTest, 1);
    chartLayout->addWidget(ScrollBar);
    tabTable = new QWidget(PageControl);
    tabTable->setObjectName(QStringLiteral("tabTable"));
    auto* tableLayout = new QVBoxLayout(tabTable);
    tableLayout->setContentsMargins(0, 0, 0, 0);
    tblStressTest = new qm::gui::Grid(tabTable);
    tblStressTest->setObjectName(QStringLiteral("tblStressTest"));
    tableLayout->addWidget(tblStressTest);
    // SetCaptions names the tabs by index, so the chart must stay at 0 and the table at 1.
    PageControl->addTab(tabChart, QStringLiteral("Chart"));
    PageControl->addTab(tabTable, QStringLiteral("Record"));
    layout->addLayout(row1);
    layout->addLayout(row2);
    layout->addWidget(PageControl, 1);

    connect(btnRefresh, &QPushButton::clicked, this,
            [this] { qm::gui::RunGuarded([this] { btnRefreshClick(); }); });
    connect(btnConfirm, &QPushButton::clicked, this,
            [this] { qm::gui::RunGuarded([this] { btnConfirmClick(); }); });
    // `activated` fires on the user's choice, not when code clears or fills the box, so filling
    // the list does not start SelectInstrument.
    connect(cbxInstrument, &QComboBox::activated, this,
            [this] { qm::gui::RunGuarded([this] { SelectInstrument(); }); });
    // Covers movement by the user; UpdateScrollBar blocks this signal when it sets the bar itself.
    connect(ScrollBar, &QScrollBar::valueChanged, this, [this](int position) {
        chart_.ScrollTo(position);
        Repaint();
    });
    imgStressTest->onResized = [this] { UpdateScrollBar(); };
    imgStressTest->onWheel = [this](int delta) { delta > 0 ? ZoomIn() : ZoomOut(); };
    SetCaptions();
    SetClientSize(820, 520);
}

void TfrmStressTest::FormShow()
{
    // A new window is made for every menu call; the area shows a child again
    // when it is maximised or restored, which must not wipe what it holds.
    if (shown_)
        return;
    shown_ = true;
    ResetInputs();
}

// The window is destroyed on closing, which fits FormShow filling a window just once.
void TfrmStressTest::FormClose(qm::gui::CloseAction& action)
{
    action = qm::gui::CloseAction::Free;
}

// Puts the form in its starting state: a range of 20 percent either way, volatility 0.25 and no
// shift in time. The price stays empty until SelectInstrument finds one.
void TfrmStressTest::ResetInputs()
{
    chart_.ResetDisplay();
    txtStartPrc->clear();
    txtStartPer->setText(QStringLiteral("20"));
    txtEndPer->setText(QStringLiteral("20"));
    txtVol->setText(QString::number(0.25));
    txtDays->setText(QStringLiteral("0"));
    txtHour->setText(QStringLiteral("0"));
    txtMinute->setText(QStringLiteral("0"));
    PageControl->setCurrentWidget(tabChart);
    cbxInstrument->clear();
    SetCaptions();
    FillInstruments();
    tblStressTest->SetFontColor(qm::gui::clWindowText);
    tblStressTest->SetColor(qm::gui::clWindow);
    tblStressTest->SetFixedColor(qm::gui::clSilver);
    tblStressTest->SetBands(true, qm::gui::clWindow, qm::gui::clInfoBk);
    // Two by two with one fixed row and column leaves a single empty cell beside the titles until
    // FillGrid sets the real size.
    tblStressTest->SetRowCount(2);
    tblStressTest->SetColCount(2);
    tblStressTest->SetFixedRows(1);
    tblStressTest->SetFixedCols(1);
    tblStressTest->SetCell(0, 0, qm::gui::LangText(txt::StressPriceProduct));
}

void TfrmStressTest::SetCaptions()
{
    SetCaption(qm::gui::LangText(txt::OptionChart));
    btnConfirm->setText(qm::gui::LangText(txt::Ok));
    PageControl->setTabText(0, qm::gui::LangText(txt::StressChartTab));
    PageControl->setTabText(1, qm::gui::LangText(txt::StressRecordTab));
    lblStartPrc->setText(qm::gui::LangText(txt::StressPrice));
    lblVol->setText(qm::gui::LangText(txt::StressVolatility));
    lblDays->setText(qm::gui::LangText(txt::StressDaysLater));
    lblOffset->setText(qm::gui::LangText(txt::StressExpiryOffset));
    lblHour->setText(qm::gui::LangText(txt::StressHours));
    lblMinute->setText(qm::gui::LangText(txt::StressMinutes));
}

// Appends to the box, so callers clear it first or the codes would appear twice.
void TfrmStressTest::FillInstruments()
{
    for (const std::string& code : StressUnderlyings())
        cbxInstrument->addItem(QString::fromStdString(code));
}

void TfrmStressTest::btnRefreshClick()
{
    cbxInstrument->clear();
    FillInstruments();
}

// Stores the code, cut to 18 characters, and fetches its price. When no price is found the code is
// still stored and the price edit keeps its text.
void TfrmStressTest::SelectInstrument()
{
    inputs_.instrument = cbxInstrument->currentText().left(18).toStdString();
    double price = 0;
    if (!StressStartPrice(inputs_.instrument, price, decimals_))
        return;
    txtStartPrc->setText(QString::fromStdString(StressPriceText(price)));
}

// Reads the edits into a local copy and replaces inputs_ only after the checks pass, so a refused
// entry leaves the last accepted values. Text that is no number arrives as an exception and is
// shown as an error; values that break a rule come back as a text and are shown as a warning.
bool TfrmStressTest::CheckInputs()
{
    try {
        TStressInputs inputs;
        // The index is -1 when the box has no current item; the instrument is then empty.
        inputs.instrument = cbxInstrument->currentIndex() >= 0 ? inputs_.instrument : std::string();
        inputs.daysLater = StressInteger(txtDays);
        inputs.offsetHours = StressInteger(txtHour);
        inputs.offsetMinutes = StressInteger(txtMinute);
        inputs.startPrice = StressReal(txtStartPrc);
        inputs.minusPercent = StressInteger(txtStartPer);
        inputs.plusPercent = StressInteger(txtEndPer);
        inputs.volatility = StressReal(txtVol);
        const std::string warning = StressInputError(inputs);
        if (!warning.empty()) {
            qm::gui::MessageBox(QString::fromStdString(warning), QStringLiteral("Warning"), qm::gui::MB_OK);
            return false;
        }
        inputs_ = inputs;
        return true;
    } catch (const std::invalid_argument& error) {
        qm::gui::MessageBox(QString::fromUtf8(error.what()), QStringLiteral("Error"),
                            qm::gui::MB_OK | qm::gui::MB_ICONERROR);
        return false;
    }
}

void TfrmStressTest::btnConfirmClick()
{
    if (!CheckInputs())
        return;
    // The clock is read once, so the whole result belongs to a single moment.
    result_ = ComputeStress(inputs_, qm::NowSeconds());
    chart_.SetScenarios(result_);
    FillGrid();
    Repaint();
    UpdateScrollBar();
    // Sizes depend on the cell texts, so this comes after FillGrid.
    tblStressTest->AutoSizeColumns(true, 5);
    tblStressTest->AutoSizeRows(5);
}

// Row 0 holds the headers and column 0 the prices, so price i - 1 stands in row i. Five prices and
// two positions with a match give 6 rows and 1 + 2 + 1 = 4 columns.
void TfrmStressTest::FillGrid()
{
    const int rows = static_cast<int>(result_.prices.size()) + 1;
    const int positions = static_cast<int>(result_.positions.size());
    tblStressTest->SetRowCount(rows);
    tblStressTest->SetColCount(1 + positions + (result_.matched ? 1 : 0));
    for (int i = 1; i < rows; ++i)
        tblStressTest->SetCell(0, i, QString::fromStdString(result_.priceTexts[static_cast<size_t>(i - 1)]));
    for (int c = 0; c < positions; ++c) {
        const TStressColumn& column = result_.positions[static_cast<size_t>(c)];
        tblStressTest->SetCell(c + 1, 0, QString::fromStdString(column.header));
        // A column with fewer cells than there are prices is padded with empty texts, which also
        // wipes what an earlier result left there.
        for (int i = 1; i < rows; ++i)
            tblStressTest->SetCell(c + 1, i,
                                   i - 1 < static_cast<int>(column.cells.size())
                                       ? QString::fromStdString(column.cells[static_cast<size_t>(i - 1)])
                                       : QString());
    }
    if (!result_.matched)
        return;
    tblStressTest->SetCell(positions + 1, 0, qm::gui::LangText(txt::Total));
    // The cast drops any fraction toward zero: 1234.9 would show as 1234. `total` needs an entry
    // for each price when `matched` is set.
    for (int i = 1; i < rows; ++i)
        tblStressTest->SetCell(
            positions + 1, i,
            QString::number(static_cast<qlonglong>(result_.total[static_cast<size_t>(i - 1)])));
}

// update() only schedules a paint, and Qt merges several requests, so calling this more than once
// in a handler costs little.
void TfrmStressTest::Repaint()
{
    imgStressTest->update();
}

// Zooming changes how much of the range is in view, so the bar is read from the chart again
// afterwards.
void TfrmStressTest::ZoomIn()
{
    chart_.ZoomIn();
    Repaint();
    UpdateScrollBar();
}

void TfrmStressTest::ZoomOut()
{
    chart_.ZoomOut();
    Repaint();
    UpdateScrollBar();
}

void TfrmStressTest::UpdateScrollBar()
{
    const TStressScroll scroll = chart_.Scroll();
    // With nothing to scroll the bar keeps its former values.
    if (!scroll.shown)
        return;
    // Setting the range can shift the value and emit valueChanged, which would scroll the chart to
    // a position it never asked for.
    const QSignalBlocker quiet(ScrollBar);
    ScrollBar->setPageStep(scroll.largeChange);
    ScrollBar->setRange(scroll.minimum, scroll.maximum);
    // Comes after setRange, because the bar clamps to its range: with an old range of 0 to 10, a
    // position of 40 would end up as 10.
    ScrollBar->setValue(scroll.position);
}

// Translates the arrow keys for the chart; other keys leave at once with their code untouched.
void TfrmStressTest::FormKeyDown(qm::gui::KeyCode& key)
{
    TStressKey arrow;
    switch (key.code) {
    case qm::gui::vk::Left:
        arrow = TStressKey::Left;
        break;
    case qm::gui::vk::Right:
        arrow = TStressKey::Right;
        break;
    case qm::gui::vk::Up:
        arrow = TStressKey::Up;
        break;
    case qm::gui::vk::Down:
        arrow = TStressKey::Down;
        break;
    default:
        return;
    }
    int32_t x = 0;
    int32_t y = 0;
    // On true the chart has filled in a point within the picture, and the mouse pointer is moved
    // there. QCursor works in screen coordinates, hence mapToGlobal.
    if (chart_.KeyDown(arrow, x, y))
        QCursor::setPos(imgStressTest->mapToGlobal(QPoint(x, y)));
    Repaint();
    UpdateScrollBar();
    // The key is passed by reference, so a zero leaves the caller no arrow key to act on.
    key.code = 0;
}
