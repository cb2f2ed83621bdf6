/*
 * Builds and runs a chart window: tool bars, menus, pages and panels around a chart object that
 * holds the bars and settings. The constructor makes the widgets first, then the chart, its DDE
 * side, the strategy signals and the drawing tools, and joins them by callbacks. User input goes
 * from the widgets to the tools or the chart, and their changes come back through the view
 * callbacks as repaints, check marks and labels. The picture is painted into an image that saving
 * and printing reuse. Loading a desktop fills the settings first and switches the chart on last.
 */
#include "charts/ui/Classicchartform.h"
#include "charts/ui/Chartpictureprint.h"
#include "charts/ui/Chartrecordgrid.h"

#include "charts/Classiccaptions.h"
#include "charts/Classicport.h"
#include "charts/Classicstore.h"
#include "charts/Classictexts.h"
#include "charts/ui/Chartcaptions.h"
#include "charts/ui/Chartpositionstrip.h"
#include "charts/ui/Charttoolpictures.h"
#include "charts/ui/Classicchartdde.h"
#include "charts/ui/Classiccnlsform.h"
#include "charts/ui/Classicindprowin.h"
#include "charts/ui/Classicinfopanel.h"
#include "charts/ui/Classicshapedialog.h"
#include "charts/ui/Classicshared.h"
#include "charts/ui/Classicstrategychart.h"
#include "core/Commonio.h"
#include "core/Langtext.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "links/Clientlog.h"
#include "links/Pricedata.h"
#include "platform/chart/Qtsurface.h"
#include "platform/gui/Captionbtns.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Convert.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Formplace.h"
#include "platform/gui/Grid.h"
#include "platform/gui/Registry.h"
#include "services/Webopeners.h"
#include "shell/ui/Entrypoints.h"
#include "shell/ui/Fanoutevents.h"
#include "shell/ui/Windowfactory.h"
#include "strategy/Functionscripter.h"
#include "strategy/Scriptercommonddata.h"
#include "strategy/Strategybacktest.h"
#include "strategy/Strategymanagertbl.h"

#include <QtGui/QColor>
#include <QtGui/QCursor>
#include <QtGui/QIcon>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

namespace {

constexpr qm::gui::FormOptions kClassicChartForm{.style = qm::gui::FormStyle::MdiChild,
                                                 .border = qm::gui::BorderStyle::Sizeable};

// A row serves twice: BuildControls makes a menu item from it, and IndicatorItemClick finds the
// dialog's caption in it by kind.
struct IndicatorItem {
    const char* name;
    TextId text;
    int32_t kind;
};

constexpr IndicatorItem kIndicatorItems[] = {
    {"Volume1", txt::ChartSettingVolume, kKindVolume},
    {"SimpleMA1", txt::SimpleMa, kKindSma},
    {"WeightedMA1", txt::WeightedMa, kKindWma},
    {"ExponentialMA1", txt::ExponentialMa, kKindEma},
    {"RSI1", txt::Rsi, kKindRsi},
    {"DMI1", txt::Dmi, kKindDmi},
    {"BollingerBands1", txt::BollingerBands, kKindBollinger},
    {"OBV1", txt::Obv, kKindObv},
    {"MACD1", txt::Macd, kKindMacd},
    {"KDJ1", txt::Kdj, kKindKdj},
    {"RateOfChange1", txt::PriceRoc, kKindProc},
    {"RangeIndicator1", txt::RangeIndicator, kKindRange},
    {"CCI1", txt::CommodityChannelIndex, kKindCci},
    {"WilliamsR1", txt::WilliamsPercentR, kKindWilliamsR},
    {"DPO1", txt::Dpo, kKindDpo},
    {"DirectionalMovementSystem1", txt::DirectionalMovementSystem, kKindDx},
    {"SAR1", txt::Sar, kKindSar},
};

// The captions of the menu items and the hints of the tool bar's buttons
// in the user's language.
struct LanguageItem {
    // The object name that SetLanguage searches for. A row whose name finds no action is passed
    // over silently, so a renamed action keeps its built-in text.
    const char* name;
    TextId text;
    // True puts the text in the action's tool tip, false in its visible caption. The picture
    // buttons use true, since they carry no text.
    bool hint;
};

constexpr LanguageItem kLanguageItems[] = {
    {"Candle1", txt::CandleStick, false},
    {"OHLC1", txt::Bars, false},
    {"Line1", txt::Line, false},
    {"ScaleLeft1", txt::ScaleLeft, false},
    {"ScaleBoth1", txt::ScaleBoth, false},
    {"ScaleRight1", txt::ScaleRight, false},
    {"tickerlabelbutton", txt::TickerLabel, false},
    {"tickerlinedisplay", txt::TickerLineDisplay, false},
    {"TickerDisplay1", txt::TickerDisplay, false},
    {"Property1", txt::Property, false},
    {"Property2", txt::Property, false},
    {"MchtPro", txt::Property, false},
    {"N1min1", txt::OneMinChart, false},
    {"N5min1", txt::FiveMinChart, false},
    {"N10min1", txt::TenMinChart, false},
    {"N15min1", txt::FifteenMinChart, false},
    {"N30min1", txt::ThirtyMinChart, false},
    {"N60min1", txt::SixtyMinChart, false},
    {"N5Sec1", txt::FiveSecChart, false},
    {"N30Sec1", txt::HalfMinChart, false},
    {"Ticker1", txt::TickerChartCaption, false},
    {"Customize1", txt::Customize, false},
    {"HorizontalLine1", txt::HorizontalLine, false},
    {"Line3", txt::ToolLine, false},
    {"Rectangle1", txt::Rectangle, false},
    {"Ellipse1", txt::Ellipse, false},
    {"FibonacciRectracement1", txt::FibonacciRetracement, false},
    {"Ruler1", txt::Ruler, false},
    {"TrendLine1", txt::TrendLine, false},
    {"FibonacciTimeZone1", txt::FibonacciTimeZone, false},
    {"ToolHorLine", txt::HorizontalLine, true},
    {"ToolLine", txt::ToolLine, true},
    {"ToolRect", txt::Rectangle, true},
    {"ToolEllipse", txt::Ellipse, true},
    {"fibonacci", txt::FibonacciRetracement, true},
    {"measurebutton", txt::Ruler, true},
    {"infiniteline", txt::TrendLine, true},
    {"timedivider", txt::FibonacciTimeZone, true},
    {"ToolSelect", txt::SelectMode, true},
    {"Crosshairs1", txt::Crosshairs, false},
    {"ToolCrossover", txt::Crosshairs, true},
    {"Expand", txt::ZoomIn, true},
    {"Compress", txt::ZoomOut, true},
    {"RemoveSubWindow1", txt::RemoveSubWindow, false},
    {"Delete1", txt::ChartObjectDelete, false},
    {"eraser1", txt::Eraser, true},
    {"eraser2", txt::Eraser, true},
    {"SaveChartButton", txt::SaveChart, true},
    {"PrinterButton", txt::ChartPrint, true},
    {"ToolBar3", txt::ToolBar, false},
    {"muGannFan", txt::GannFan, false},
    {"btGannFan", txt::GannFan, true},
    {"btCombination", txt::KeyCombination, true},
    {"btCnlsFinder", txt::CandlestickDetection, true},
    {"btnSaveData", txt::DailyChartSaveRecord, true},
    {"mnuShowChartHint", txt::ShowChartDataBox, false},
    {"mnuWhiteStyle", txt::ClassicWhiteStyle, false},
    {"mnuBlackStyle", txt::ClassicBlackStyle, false},
};

// The tool bar's drawing buttons: the tool (or button) number, the name and the picture.
struct ToolItem {
    // Also the index into toolButtons_, so it has to lie between 0 and kButtonEraser2, the range
    // ToolButton accepts.
    int32_t button;
    const char* name;
    TChartToolPicture picture;
};

// The order of the rows is the order of the buttons on the bar.
constexpr ToolItem kToolItems[] = {
    {kToolSelect, "ToolSelect", TChartToolPicture::Select},
    {kButtonCross, "ToolCrossover", TChartToolPicture::Crosshair},
    {kToolLine, "ToolLine", TChartToolPicture::Segment},
    {kToolRect, "ToolRect", TChartToolPicture::Rectangle},
    {kToolEllipse, "ToolEllipse", TChartToolPicture::Ellipse},
    {kToolHorLine, "ToolHorLine", TChartToolPicture::HorizontalLine},
    {kToolBeeline, "infiniteline", TChartToolPicture::TrendLine},
    {kToolFibonacci, "fibonacci", TChartToolPicture::Fibonacci},
    {kToolGannFan, "btGannFan", TChartToolPicture::GannFan},
    {kToolTimeZones, "timedivider", TChartToolPicture::TimeZones},
    {kToolRuler, "measurebutton", TChartToolPicture::Ruler},
    {kToolCombination, "btCombination", TChartToolPicture::Combination},
    {kButtonEraser1, "eraser1", TChartToolPicture::Eraser},
    {kButtonEraser2, "eraser2", TChartToolPicture::EraseAll},
};

// Default leaves the switch and ends at the arrow, as would a value outside the enumeration.
Qt::CursorShape CursorShapeOf(TClassicCursor cursor)
{
    switch (cursor) {
    case TClassicCursor::Cross:
        return Qt::CrossCursor;
    case TClassicCursor::Hand:
        return Qt::PointingHandCursor;
    case TClassicCursor::VSplit:
        return Qt::SplitVCursor;
    case TClassicCursor::Drag:
        return Qt::SizeAllCursor;
    case TClassicCursor::Default:
        break;
    }
    return Qt::ArrowCursor;
}

// Qt names the button that caused the event, and a move has none. So `right` is false for moves,
// even while the right button is held down.
TClassicMouse MouseOf(const QMouseEvent& event)
{
    const QPoint at = event.position().toPoint();
    return {.x = at.x(), .y = at.y(), .right = event.button() == Qt::RightButton};
}

// The field may be filled to its last byte with no terminating zero, so the length search stops at
// `size`. A field of 8 bytes holding 8 characters gives all 8, and one holding "AB" and a zero
// gives "AB".
std::string CodeOf(const char* field, size_t size)
{
    return std::string(field, strnlen(field, size));
}

} // namespace

// The pointer comes by reference because the window makes this picture before its chart exists.
// The window fills the pointer in later and sets it to null when it is destroyed, hence the null
// tests in painting and resizing.
TClassicPicture::TClassicPicture(TClassicChart*& chart, QWidget* parent) : QWidget(parent), chart_(chart)
{
    setObjectName(QStringLiteral("Image1"));
    // Tells Qt not to clear the background before a paint. That holds because paintEvent covers
    // the whole widget with the picture.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(100, 60);
    // Without tracking, Qt reports moves just while a button is held; the crosshair and the chart
    // hint need them with no button down too.
    setMouseTracking(true);
}

// The first argument of OnMouse is the event's type: 0 press, 1 move, 2 release, 3 double click.
// The window's handler switches on the same numbers, so both sides must change together.
void TClassicPicture::mousePressEvent(QMouseEvent* event)
{
    if (OnMouse)
        OnMouse(0, MouseOf(*event));
}

void TClassicPicture::mouseMoveEvent(QMouseEvent* event)
{
    if (OnMouse)
        OnMouse(1, MouseOf(*event));
}

void TClassicPicture::mouseReleaseEvent(QMouseEvent* event)
{
    if (OnMouse)
        OnMouse(2, MouseOf(*event));
}

// Qt sends press, release, double click and release for a double click. The second press arrives
// here instead of in mousePressEvent, so the handler sees type 0 once and type 2 twice.
void TClassicPicture::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (OnMouse)
        OnMouse(3, MouseOf(*event));
}

void TClassicPicture::paintEvent(QPaintEvent*)
{
    // The image is kept between paints, since saving and printing read it afterwards. It is made
    // anew just when the widget's size has changed.
    if (picture_.size() != size())
        picture_ = QImage(size(), QImage::Format_RGB32);
    picture_.fill(Qt::white);
    if (chart_) {
        qm::QtImageSurface surface(picture_);
        chart_->Paint(surface);
        // Drawn after the chart and into the same image, so the overlay lies on top and is also
        // part of a saved or printed picture.
        if (OnOverlay)
            OnOverlay(surface);
    }
    QPainter painter(this);
    painter.drawImage(0, 0, picture_);
}

void TClassicPicture::resizeEvent(QResizeEvent*)
{
    if (chart_)
        chart_->Resize(width(), height());
}

TChartForm::TChartForm(QWidget* owner) : Form(kClassicChartForm, owner)
{
    setObjectName(QStringLiteral("ChartForm"));
    SetCaption(QStringLiteral("VQ Chart Analysis"));
    // Comes before everything below: the view callbacks reach ComboBox1, ScrollBar1, RecordGrid
    // and others, and TClassicChartDde lays its grid on TabChartDdeData.
    BuildControls();
    TClassicChartView view;
    view.repaint = [this] { Image1->update(); };
    view.caption = [this](const std::string& text) { SetCaption(QString::fromStdString(text)); };
    view.productBox = [this](const std::string& code) {
        ComboBox1->setEditText(QString::fromStdString(code));
    };
    view.scrollRange = [this](int32_t page, int32_t minimum, int32_t maximum, int32_t position) {
        // Setting the range or the value would emit valueChanged, which is connected to the
        // chart's Scroll, and the chart would get its own position back as if the user had
        // scrolled.
        const QSignalBlocker quiet(ScrollBar1);
        ScrollBar1->setPageStep(page);
        // The range goes before the value, because a scroll bar clamps its value to the range it
        // has. With an old range of 0 to 100 and a new one of 0 to 200, position 150 set first
        // would end up as 100.
        ScrollBar1->setRange(minimum, maximum);
        ScrollBar1->setValue(position);
    };
    view.periodShown = [this] { ShowPeriodMarks(); };
    view.barsLoaded = [this] {
        FillRecordGrid();
        PlaceTickerLabel();
    };
    // A live trade adds to the record grid, while barsLoaded fills it from the start.
    // RecordInterval is passed in both cases, so the added rows keep the layout of the loaded
    // ones.
    view.barTraded = [this](int32_t rows, int32_t bar) {
        AppendRecordRow(*RecordGrid, chart_->Data().bars, rows, bar, RecordInterval(),
                        chart_->Data().decInPrice);
        PlaceTickerLabel();
    };
    // The chart is created before dde_, so this callback may come when there is nothing to refresh
    // yet.
    view.valuesChanged = [this] {
        if (dde_)
            dde_->RefreshDde();
    };
    ownedChart_ = std::make_unique<TClassicChart>(MakeTerminalClassicPort(), std::move(view));
    // Image1 looks at this pointer; from here on its paints and resizes reach the chart.
    chart_ = ownedChart_.get();
    dde_ = std::make_unique<TClassicChartDde>(*chart_, TabChartDdeData);
    // The flag is false already; the call is made for the set-up inside SetLink, which lays out
    // the grid and its captions.
    dde_->SetLink(false);
    strategyChart_ = std::make_unique<TClassicStrategyChart>(*chart_, [this] { Image1->update(); });
    tools_ = std::make_unique<TClassicTools>(*chart_, ToolsView());
    // Translates the picture's type numbers into tool calls; what is not 0, 1 or 2 counts as a
    // double click. A move goes to the tools first and then updates the hint at the same point.
    Image1->OnMouse = [this](int type, const TClassicMouse& event) {
        switch (type) {
        case 0:
            tools_->MouseDown(event);
            break;
        case 1:
            tools_->MouseMove(event);
            ShowChartHint(event.x, event.y);
            break;
        case 2:
            tools_->MouseUp(event);
            break;
        default:
            tools_->DoubleClick();
            break;
        }
    };
    // Runs within each paint that has a chart. The ticker's label is a widget and not part of the
    // drawing, so it is moved here to keep up with a picture that was scrolled or zoomed.
    Image1->OnOverlay = [this](qm::DrawSurface& surface) {
        tools_->PaintOverlay(surface);
        PlaceTickerLabel();
    };
    SetClientSize(900, 560);
    // Last, because it uses dde_ and chart_ and looks up actions by name, so they have to exist by
    // now.
    SetLanguage();
}

// Gives the drawing tools their way back to the window. The callbacks capture the window itself,
// so they are valid no longer than it is; the window owns the tools through tools_.
TClassicToolsView TChartForm::ToolsView()
{
    TClassicToolsView view;
    view.repaint = [this] { Image1->update(); };
    view.cursor = [this](TClassicCursor cursor) { Image1->setCursor(CursorShapeOf(cursor)); };
    view.button = [this](int32_t button, bool down) {
        QAction* action = ToolButton(button);
        if (!action)
            return;
        // The erasers are not checkable, so for them `down` means usable or greyed; for the other
        // buttons it means pressed or not.
        if (button == kButtonEraser1 || button == kButtonEraser2)
            action->setEnabled(down);
        else
            action->setChecked(down);
    };
    view.label = [this](int32_t label, const std::string& text, int32_t x, int32_t y, int32_t size) {
        ShowValueLabel(label, text, x, y, size);
    };
    view.ruler = [this](const std::string& text, int32_t x, int32_t y) { ShowRuler(text, x, y); };
    view.status = [this](const std::string& text) { StatusBar1->showMessage(QString::fromStdString(text)); };
    view.crossChecked = [this](bool on) { Crosshairs1->setChecked(on); };
    view.tickerDisplayChecked = [this](bool on) { tickerlinedisplay->setChecked(on); };
    view.edit = [this](TClassicEdit mode) {
        if (TSLWin* dialog = ClassicChartDialogs->ShapeDialog())
            dialog->ShowFor(this, mode);
    };
    view.editIndicator = [this](int32_t kind, int32_t subwin) {
        // The price graph has no row among the indicators; its properties are in the main chart's
        // request of the same dialog.
        if (kind == kKindPrice) {
            MchtProClick();
            return;
        }
        // True just while IndicatorItemClick runs, so that code called from there can tell an edit
        // from a new indicator. A later pick from the menu finds it false again.
        EditIndicator = true;
        IndicatorItemClick(kind, subwin);
        EditIndicator = false;
    };
    // The DDE list has to drop the indicator's lines as well, or their numbers would stay
    // registered for a line that is gone.
    view.removingIndicator = [this](int32_t subwin, int32_t kind) {
        dde_->RemoveDdeIndicators(subwin, kind);
    };
    view.indicatorsChanged = [this] { IndicatorsChanged(); };
    view.popup = [this](bool objectMenu) {
        if (!popupsEnabled_)
            return;
        (objectMenu ? IndicatorPopupMenu : MainPopupMenu)->popup(QCursor::pos());
    };
    view.ask = [](const std::string& question) { return AskYesNoPopup(question.c_str(), "Quelmont"); };
    view.message = [](const std::string& text) {
        qm::gui::MessageBox(QString::fromStdString(text), QStringLiteral("Quelmont"));
    };
    // The tools count in the picture's coordinates and QCursor in the screen's, so the point is
    // converted first.
    view.movePointer = [this](int32_t x, int32_t y) { QCursor::setPos(Image1->mapToGlobal(QPoint(x, y))); };
    view.marksErased = [this] {
        // The search window may be working on another chart, so it is told just when its chart is
        // this window.
        if (TCnlsForm* search = ClassicChartDialogs->OpenCandleSearch(); search && search->Chart() == this)
            search->MarksErased();
    };
    return view;
}

void TChartForm::ShowValueLabel(int32_t label, const std::string& text, int32_t x, int32_t y, int32_t size)
{
    // Label 1 is Text1; any other number lands on Text2. An empty text means hide, so the tools
    // need no separate call for that.
    QLabel* box = label == 1 ? Text1 : Text2;
    if (text.empty()) {
        box->hide();
        return;
    }
    QFont font = box->font();
    font.setPointSize(size);
    box->setFont(font);
    box->setText(QString::fromStdString(text));
    // Has to follow the font and the text, as the size is computed from both; earlier it would fit
    // the previous value.
    box->adjustSize();
    box->move(x, y);
    box->show();
    box->raise();
}

void TChartForm::ShowRuler(const std::string& text, int32_t x, int32_t y)
{
    if (text.empty()) {
        Memo1->hide();
        return;
    }
    // The text may come with CR LF line ends, and the label needs a plain line feed.
    Memo1->setText(QString::fromStdString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    Memo1->adjustSize();
    Memo1->move(x, y);
    Memo1->show();
    Memo1->raise();
}

QAction* TChartForm::ToolButton(int32_t button) const
{
    // A number out of range gives null instead of reading past the array, and view.button ignores
    // a null.
    return button >= 0 && button <= kButtonEraser2 ? toolButtons_[button] : nullptr;
}

// Needs the window's layout with ToolBar2 already in it, and has to run before BuildPopupMenus,
// whose items trigger the buttons stored here.
void TChartForm::BuildToolButtons()
{
    auto* drawing = new QToolBar(this);
    drawing->setObjectName(QStringLiteral("ToolBar1"));
    // The buttons show pictures; their hints name them in the user's language.
    const QColor ink = drawing->palette().color(QPalette::ButtonText);
    for (const ToolItem& item : kToolItems) {
        const int32_t button = item.button;
        QAction* action =
            drawing->addAction(ChartToolIcon(item.picture, ink), QString(), this, [this, button] {
                if (button == kButtonEraser1)
                    tools_->DeleteSelected();
                else if (button == kButtonEraser2)
                    tools_->EraseAll();
                else if (button == kButtonCross)
                    tools_->CrossoverClick();
                else
                    tools_->ToolButtonClick(button);
                // The tools set the buttons' state themselves.
                if (button != kButtonEraser1 && button != kButtonEraser2) {
                    const QSignalBlocker quiet(toolButtons_[button]);
                    // Qt has already flipped a checkable action when its handler runs. For the
                    // crosshair the state is therefore taken from chart_->CrossHair, which
                    // CrossoverClick has just dealt with, and not from the flip.
                    toolButtons_[button]->setChecked(
                        button == kButtonCross ? chart_->CrossHair : toolButtons_[button]->isChecked());
                }
            });
        action->setObjectName(QString::fromLatin1(item.name));
        action->setCheckable(button != kButtonEraser1 && button != kButtonEraser2);
        // The erasers start greyed and wait for view.button to enable them. The drawing tools can
        // be pressed from the start.
        action->setEnabled(button != kButtonEraser1 && button != kButtonEraser2);
        // Stored under the tool's number, so the view callbacks and the popup menu find the action
        // without searching by name.
        toolButtons_[button] = action;
    }
    drawing->addSeparator();
    drawing
        ->addAction(ChartToolIcon(TChartToolPicture::CandleSearch, ink), QString(), this,
                    [this] { btCnlsFinderClick(); })
        ->setObjectName(QStringLiteral("btCnlsFinder"));
    drawing
        ->addAction(ChartToolIcon(TChartToolPicture::SavePicture, ink), QString(), this,
                    [this] { SaveChartButtonClick(); })
        ->setObjectName(QStringLiteral("SaveChartButton"));
    drawing
        ->addAction(ChartToolIcon(TChartToolPicture::Print, ink), QString(), this,
                    [this] { PrinterButtonClick(); })
        ->setObjectName(QStringLiteral("PrinterButton"));
    drawing
        ->addAction(ChartToolIcon(TChartToolPicture::SaveData, ink), QString(), this,
                    [this] { btnSaveDataClick(); })
        ->setObjectName(QStringLiteral("btnSaveData"));
    CoolBar1 = drawing;
    // Position 1 is right under ToolBar2, which BuildControls added first. The cast relies on
    // BuildControls having given the window a QVBoxLayout.
    static_cast<QVBoxLayout*>(layout())->insertWidget(1, drawing);
}

// Needs the tool buttons and the period, style and indicator menus to exist: it triggers the
// former and hangs the latter in as submenus.
void TChartForm::BuildPopupMenus()
{
    IndicatorPopupMenu = new QMenu(this);
    IndicatorPopupMenu->setObjectName(QStringLiteral("IndicatorPopupMenu"));
    IndicatorPopupMenu
        ->addAction(QStringLiteral("Property"), this,
                    [this] {
                        // Just the edit is guarded here; Delete below goes straight to the tools,
                        // like the eraser button.
                        if (chart_->ChartReady())
                            tools_->EditSelectedObject();
                    })
        ->setObjectName(QStringLiteral("Property1"));
    IndicatorPopupMenu->addAction(QStringLiteral("Delete"), this, [this] { tools_->DeleteSelected(); })
        ->setObjectName(QStringLiteral("Delete1"));
    MainPopupMenu = new QMenu(this);
    MainPopupMenu->setObjectName(QStringLiteral("MainPopupMenu"));
    struct MenuTool {
        const char* name;
        const char* caption;
        int32_t button;
    };
    // The captions are placeholders in English. SetLanguage finds the items by name and replaces
    // the text, so the names must match its table.
    constexpr MenuTool kMenuTools[] = {
        {"HorizontalLine1", "Horizontal Line", kToolHorLine},
        {"Line3", "Line", kToolLine},
        {"Rectangle1", "Rectangle", kToolRect},
        {"Ellipse1", "Ellipse", kToolEllipse},
        {"FibonacciRectracement1", "Golden Ratio Line", kToolFibonacci},
        {"Ruler1", "Ruler", kToolRuler},
        {"TrendLine1", "Trend Line", kToolBeeline},
        {"FibonacciTimeZone1", "Fibonacci Time Zone", kToolTimeZones},
        {"muGannFan", "Gann Fan", kToolGannFan},
    };
    QMenu* toolsMenu = MainPopupMenu->addMenu(QStringLiteral("Tools"));
    toolsMenu->menuAction()->setObjectName(QStringLiteral("Tools1"));
    for (const MenuTool& item : kMenuTools) {
        const int32_t button = item.button;
        // The item presses the tool bar's button instead of calling the tools, so menu and bar
        // share one handler and the button's check state goes along.
        toolsMenu
            ->addAction(QString::fromLatin1(item.caption), this,
                        [this, button] { toolButtons_[button]->trigger(); })
            ->setObjectName(QString::fromLatin1(item.name));
    }
    Crosshairs1 = MainPopupMenu->addAction(QStringLiteral("Crosshairs"), this,
                                           [this] { toolButtons_[kButtonCross]->trigger(); });
    Crosshairs1->setObjectName(QStringLiteral("Crosshairs1"));
    // The mark is set by the tools through view.crossChecked, so it follows the crosshair when
    // that is switched from the tool bar as well.
    Crosshairs1->setCheckable(true);
    // The ticker's label and line, with the line's properties.
    QMenu* tickerDisplay = MainPopupMenu->addMenu(qm::gui::LangText(txt::TickerDisplay));
    tickerDisplay->menuAction()->setObjectName(QStringLiteral("TickerDisplay1"));
    tickerlabelbutton = tickerDisplay->addAction(qm::gui::LangText(txt::TickerLabel), this,
                                                 [this] { tickerlabelbuttonClick(); });
    tickerlabelbutton->setObjectName(QStringLiteral("tickerlabelbutton"));
    tickerlabelbutton->setCheckable(true);
    tickerlinedisplay = tickerDisplay->addAction(QString::fromUtf8(GetLangText(txt::TickerLineDisplay)), this,
                                                 [this] { tools_->ToggleTickerLine(); });
    tickerlinedisplay->setObjectName(QStringLiteral("tickerlinedisplay"));
    tickerlinedisplay->setCheckable(true);
    // The ticker line counts as shown from the start; later changes come through
    // view.tickerDisplayChecked.
    tickerlinedisplay->setChecked(true);
    tickerDisplay
        ->addAction(qm::gui::LangText(txt::Property), this,
                    [this] {
                        // The line's properties can be edited just while the line is shown, and
                        // there must be a bar for it.
                        if (chart_->ChartReady() && chart_->BarCount() > 0 && tickerlinedisplay->isChecked())
                            if (TSLWin* dialog = ClassicChartDialogs->ShapeDialog())
                                dialog->ShowFor(this, TClassicEdit::TickerLine);
                    })
        ->setObjectName(QStringLiteral("Property2"));
    MainPopupMenu->addAction(qm::gui::LangText(txt::Property), this, [this] { MchtProClick(); })
        ->setObjectName(QStringLiteral("MchtPro"));
    // A strategy's chart marks where its back-test starts and ends, for users
    // allowed to back-test.
    QMenu* backtesting = MainPopupMenu->addMenu(QStringLiteral("Backtesting"));
    backtesting->menuAction()->setObjectName(QStringLiteral("mnuBacktesting"));
    backtesting->addAction(QStringLiteral("Set Start"), this, [this] { SetBacktestMarker(true); })
        ->setObjectName(QStringLiteral("mnuSetStart"));
    backtesting->addAction(QStringLiteral("Set End"), this, [this] { SetBacktestMarker(false); })
        ->setObjectName(QStringLiteral("mnuSetEnd"));
    connect(MainPopupMenu, &QMenu::aboutToShow, this, [this, backtesting] {
        // Decided each time the menu opens, as BindStrategy can give the chart another strategy
        // after the menu was built.
        backtesting->menuAction()->setVisible(chart_->StrategyId > 0 && HasRight(Right::Backtesting));
    });
    // The same menu object hangs on the tool bar's button, so a check mark set by ShowPeriodMarks
    // appears in both places. The style and indicator menus below are shared in the same way.
    QAction* periods = MainPopupMenu->addMenu(charttimepopmenu);
    periods->setText(QStringLiteral("Chart Period"));
    periods->setObjectName(QStringLiteral("ChartPeriod2"));
    QAction* styles = MainPopupMenu->addMenu(chartstylepopmenu);
    styles->setText(QStringLiteral("Chart Style"));
    styles->setObjectName(QStringLiteral("ChartStyle1"));
    QAction* indicators = MainPopupMenu->addMenu(indicatorpoumenu);
    indicators->setText(QStringLiteral("Indicators"));
    indicators->setObjectName(QStringLiteral("Indicator2"));
    BuildViewMenuItems();
}

QMenu* TChartForm::BuildStyleMenu()
{
    chartstylepopmenu = new QMenu(this);
    chartstylepopmenu->setObjectName(QStringLiteral("chartstylepopmenu"));
    struct StyleItem {
        const char* name;
        const char* caption;
        // Either a chart style or a scale side; `scale` tells which. The two number ranges are
        // unrelated and may overlap, so the value alone does not identify an item.
        int32_t value;
        bool scale;
    };
    constexpr StyleItem kStyleItems[] = {
        {"Candle1", "Candlestick", fmStyleCandle, false},
        {"OHLC1", "Bars", fmStyleOHLC, false},
        {"Line1", "Line", fmStyleLine, false},
        {"ScaleLeft1", "Scale Left", 1, true},
        {"ScaleRight1", "Scale Right", 2, true},
        {"ScaleBoth1", "Scale Both", 3, true},
    };
    for (const StyleItem& item : kStyleItems) {
        // Puts the line in front of the first scale item, the one with value 1, to part the scale
        // sides from the styles.
        if (item.scale && item.value == 1)
            chartstylepopmenu->addSeparator();
        const int32_t value = item.value;
        const bool scale = item.scale;
        QAction* action =
            chartstylepopmenu->addAction(QString::fromLatin1(item.caption), this, [this, value, scale] {
                if (scale ? tools_->SetScaleSide(value) : tools_->SetChartStyle(value))
                    Image1->update();
                // Runs whether or not the tools took the change. Qt flips the clicked item by
                // itself, so picking the style already in use would otherwise leave it unchecked.
                CheckStyleMenus();
            });
        action->setObjectName(QString::fromLatin1(item.name));
        action->setCheckable(true);
        action->setData(value);
    }
    connect(chartstylepopmenu, &QMenu::aboutToShow, this, [this] { CheckStyleMenus(); });
    return chartstylepopmenu;
}

void TChartForm::CheckStyleMenus()
{
    const TClassicSettings& s = chart_->Settings();
    for (QAction* item : chartstylepopmenu->actions()) {
        if (item->isSeparator())
            continue;
        // The group is read from the object name, so the scale items must keep names starting with
        // "Scale". With scalepos 2, ScaleRight1 is the one of the three that gets the mark,
        // whatever the chart style is.
        const bool scale = item->objectName().startsWith(QStringLiteral("Scale"));
        item->setChecked(item->data().toInt() == (scale ? s.scalepos : s.chartstyle));
    }
}

// The search works on loaded bars, so nothing opens for an empty chart.
void TChartForm::btCnlsFinderClick()
{
    if (!chart_->ChartReady() || chart_->BarCount() < 1)
        return;
    if (TCnlsForm* search = ClassicChartDialogs->CandleSearch())
        search->ShowFor(this);
}

void TChartForm::SaveChartButtonClick()
{
    std::string today;
    FormatTodayYmd(today);
    qm::gui::FileRequest request;
    request.save = true;
    request.filter = QStringLiteral("Bitmaps (*.bmp)|*.bmp");
    request.fileName =
        QStringLiteral("chart_%1_%2")
            .arg(QString::fromStdString(chart_->Settings().prod_code), QString::fromStdString(today));
    if (!qm::gui::FileDialog(request) || request.fileName.isEmpty())
        return;
    QString name = request.fileName;
    const int slash = name.lastIndexOf(QLatin1Char('/'));
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // The ending is cut just when the last dot lies behind the last slash. "/a/chart.bmp" becomes
    // "/a/chart.BMP"; in "/a.b/chart" the dot belongs to the folder, so the name stays whole and
    // becomes "/a.b/chart.BMP". With neither character both positions are -1 and nothing is cut.
    if (dot > slash)
        name.truncate(dot);
    name += QStringLiteral(".BMP");
    // repaint() draws at once, where update() would wait for the event loop, so that the image
    // saved next is the present one.
    Image1->repaint();
    if (!Image1->Picture().save(name, "BMP"))
        qm::gui::MessageBox(QStringLiteral("Cannot write %1").arg(name), QStringLiteral("Error"));
}

void TChartForm::PrinterButtonClick()
{
    // As when saving, the image has to be drawn now because the next line reads it.
    Image1->repaint();
    PrintChartPicture(Caption(), Image1->Picture(), QStringLiteral("Error"));
}

void TChartForm::FormKeyDown(qm::gui::KeyCode& key)
{
    // Keys typed into the product box stay there.
    if (ComboBox1->hasFocus() || ComboBox1->lineEdit()->hasFocus())
        return;
    if (!chart_->ChartReady() || chart_->BarCount() < 1)
        return;
    switch (key.code) {
    case 35:
        // Moving the scroll bar is enough: its valueChanged signal calls the chart's Scroll, so
        // the bar and the chart stay in step.
        ScrollBar1->setValue(ScrollBar1->maximum());
        break;
    case 36:
        ScrollBar1->setValue(ScrollBar1->minimum());
        break;
    case 37:
    case 38:
    case 39:
    case 40:
        // The crosshair gets these four keys first. When it answers true the key is used up, and
        // neither scrolling nor zooming happens.
        if (tools_->CrossHairKey(key.code))
            break;
        // Codes 37 and 39 step one bar back or on, 38 and 40 zoom in or out. At the end of the
        // range 37 or 39 moves nothing but still counts as handled.
        if (key.code == 37 && ScrollBar1->value() > ScrollBar1->minimum())
            ScrollBar1->setValue(ScrollBar1->value() - 1);
        else if (key.code == 39 && ScrollBar1->value() < ScrollBar1->maximum())
            ScrollBar1->setValue(ScrollBar1->value() + 1);
        else if (key.code == 38)
            chart_->ZoomIn();
        else if (key.code == 40)
            chart_->ZoomOut();
        break;
    case 46:
        tools_->DeleteSelected();
        break;
    default:
        return;
    }
    // Zero marks the key as used. The early returns above skip this, so a key typed into the
    // product box or an unknown one keeps its code for others.
    key.code = 0;
}

// Serves the menu and view.editIndicator alike; editSubwin tells the dialog which subwindow's
// indicator is meant.
void TChartForm::IndicatorItemClick(int32_t kind, int32_t editSubwin)
{
    if (!chart_->ChartReady() || chart_->BarCount() < 1)
        return;
    TIndProWin* dialog = ClassicChartDialogs->IndicatorDialog();
    if (!dialog)
        return;
    // The caption is looked up by kind. A kind without a row changes nothing, so the dialog keeps
    // the caption it has.
    for (const IndicatorItem& entry : kIndicatorItems)
        if (entry.kind == kind)
            dialog->SetCaption(qm::gui::LangText(entry.text));
    dialog->ShowFor(this, TIndRequest::Indicator, kind, editSubwin);
}

void TChartForm::Customize1Click()
{
    TIndProWin* dialog = ClassicChartDialogs->IndicatorDialog();
    if (!chart_->ChartReady() || !dialog)
        return;
    // CustomPeriod carries the value in both directions. It starts as the current period, so if
    // the dialog leaves it alone the chart is given the period it has: at 300 seconds, 300 goes in
    // and 300 comes back.
    CustomPeriod = chart_->Settings().charttime;
    dialog->SetCaption(qm::gui::LangText(txt::CustomizedChartPeriod));
    dialog->ShowFor(this, TIndRequest::Period);
    chart_->ChangePeriodTo(CustomPeriod);
}

void TChartForm::MchtProClick()
{
    if (TIndProWin* dialog = ClassicChartDialogs->IndicatorDialog())
        dialog->ShowFor(this, TIndRequest::MainChart);
}

// Places the start or end mark in the chart and then tells the strategy which bar it stands on.
void TChartForm::SetBacktestMarker(bool start)
{
    if (!chart_->ChartReady() || chart_->BarCount() < 1)
        return;
    int32_t bar = 0;
    // The tools give the bar through the second argument and a warning as the result. An empty
    // warning means the mark was placed; otherwise the user is told and the strategy's range is
    // not touched.
    if (const std::string warning = tools_->PlaceBacktestMarker(start, bar); !warning.empty()) {
        QueuePopupMsg(warning.c_str(), "Warning");
        return;
    }
    if (start)
        SetBacktestStartBar(chart_->StrategyId, bar);
    else
        SetBacktestEndBar(chart_->StrategyId, bar);
}

void TChartForm::IndicatorsChanged()
{
    // An added or removed indicator changes the lines offered by DDE, so they are registered,
    // filled in and published again. Outside DDE mode the call returns at once.
    dde_->RefreshDde();
}

void TChartForm::tickerlabelbuttonClick()
{
    if (!chart_->ChartReady() || chart_->BarCount() < 1)
        return;
    // isHidden() looks at the label's own switch. isVisible() would also be false while another
    // page covers the chart, and the toggle would then go the wrong way.
    const bool show = TickerLabel->isHidden();
    TickerLabel->setVisible(show);
    tickerlabelbutton->setChecked(show);
    // After setVisible, because placing does nothing for a hidden label.
    PlaceTickerLabel();
}

void TChartForm::PlaceTickerLabel()
{
    std::string text;
    int32_t x = 0;
    int32_t y = 0;
    // Called from paints, loads and trades, so the hidden case ends early. When the tools have no
    // position to give, the label keeps its last text and place.
    if (TickerLabel->isHidden() || !tools_->TickerLabel(text, x, y))
        return;
    QFont font = TickerLabel->font();
    font.setPointSize(8);
    TickerLabel->setFont(font);
    TickerLabel->setText(QString::fromStdString(text));
    TickerLabel->adjustSize();
    TickerLabel->move(x, y);
    TickerLabel->raise();
}

void TChartForm::FillRecordGrid()
{
    ::FillRecordGrid(*RecordGrid, chart_->Data().bars, RecordInterval(), chart_->Data().decInPrice);
}

// The chart's period as it is, 300 for 5 minutes, except that the tick chart's 0 becomes 1.
int32_t TChartForm::RecordInterval() const
{
    // Interval 1 is the tick layout that keeps the trades' seconds.
    return chart_->Settings().charttime == 0 ? 1 : chart_->Settings().charttime;
}

void TChartForm::mnuUserDefinedClick()
{
    // The signals belong to the strategy the chart is bound to, and are
    // drawn over its bars.
    TIndProWin* dialog = ClassicChartDialogs->IndicatorDialog();
    // A negative StrategyId means the chart is bound to no strategy; number 0 is a valid one here.
    if (!dialog || chart_->BarCount() < 1 || chart_->StrategyId < 0)
        return;
    dialog->SetCaption(QStringLiteral("User Defined Signal"));
    dialog->ShowFor(this, TIndRequest::UserIndicator);
}

// The chart and its signals each keep the strategy's number, so both are set here together. The
// name is cut to 16 characters: one of 20 loses its last 4, a shorter one stays whole.
void TChartForm::BindStrategy(int32_t no, const std::string& name)
{
    chart_->StrategyId = no;
    chart_->StrategyName = name.substr(0, 16);
    strategyChart_->Signals()->SetStrategyNo(no);
}

// BuildControls creates the "S" button hidden; it appears here, in the colour of the strategy's
// slot.
void TChartForm::ShowStrategyButton(int32_t colorSlot)
{
    captionButtons_->SetColor(acbtnStrategy, QColor::fromRgb(TStrategyTbl::SlotColor(colorSlot)));
    captionButtons_->SetVisible(acbtnStrategy, true);
}

TChartForm::~TChartForm()
{
    // The child widgets are destroyed by the base class, after the members and thus after the
    // chart. Setting the pointer to null makes the picture and the info panel's product callback
    // see that there is no chart, instead of using a dead one.
    chart_ = nullptr;
}

void TChartForm::BuildControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    ToolBar2 = new QToolBar(this);
    ToolBar2->setObjectName(QStringLiteral("ToolBar2"));
    ComboBox1 = new QComboBox(ToolBar2);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    ComboBox1->setMinimumWidth(120);
    // A code confirmed with Enter is not added to the box's list by Qt; EnterProduct handles it.
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    connect(ComboBox1->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        const QSignalBlocker quiet(ComboBox1->lineEdit());
        // Read before setText, which moves the cursor to the end. A letter typed into the middle
        // of a code leaves the cursor at, say, 2; it is put back there, so typing can go on in
        // place.
        const int at = ComboBox1->lineEdit()->cursorPosition();
        ComboBox1->lineEdit()->setText(text.toUpper());
        ComboBox1->lineEdit()->setCursorPosition(at);
    });
    connect(ComboBox1->lineEdit(), &QLineEdit::returnPressed, this, &TChartForm::EnterProduct);
    ToolBar2->addWidget(ComboBox1);

    charttimepopmenu = new QMenu(this);
    charttimepopmenu->setObjectName(QStringLiteral("charttimepopmenu"));
    // The last argument is the period in seconds, with 0 for the tick chart. ShowPeriodMarks
    // compares it with the chart's setting.
    AddPeriodItem("Ticker1", QStringLiteral("Tick"), 0);
    AddPeriodItem("N5Sec1", QStringLiteral("5 Sec"), 5);
    AddPeriodItem("N30Sec1", QStringLiteral("30 Sec"), 30);
    AddPeriodItem("N1min1", QStringLiteral("1 Min"), 60);
    AddPeriodItem("N5min1", QStringLiteral("5 Min"), 300);
    AddPeriodItem("N10min1", QStringLiteral("10 Min"), 600);
    AddPeriodItem("N15min1", QStringLiteral("15 Min"), 900);
    AddPeriodItem("N30min1", QStringLiteral("30 Min"), 1800);
    AddPeriodItem("N60min1", QStringLiteral("60 Min"), 3600);
    charttimepopmenu->addAction(QStringLiteral("Customize"), this, [this] { Customize1Click(); })
        ->setObjectName(QStringLiteral("Customize1"));
    auto* period = new QToolButton(ToolBar2);
    period->setObjectName(QStringLiteral("btnChartTime"));
    ShowChartToolPicture(*period, TChartToolPicture::Period);
    period->setMenu(charttimepopmenu);
    // A press opens the menu at once; the button has no action of its own. The style and indicator
    // buttons work the same way.
    period->setPopupMode(QToolButton::InstantPopup);
    ToolBar2->addWidget(period);
    indicatorpoumenu = new QMenu(this);
    indicatorpoumenu->setObjectName(QStringLiteral("indicatorpoumenu"));
    for (const IndicatorItem& entry : kIndicatorItems) {
        const int32_t kind = entry.kind;
        QAction* item = indicatorpoumenu->addAction(QString::fromUtf8(GetLangText(entry.text)), this,
                                                    [this, kind] { IndicatorItemClick(kind); });
        item->setObjectName(QString::fromUtf8(entry.name));
    }
    // The user-defined signals of a chart bound to a strategy.
    indicatorpoumenu
        ->addAction(QStringLiteral("User Defined Function"), this, [this] { mnuUserDefinedClick(); })
        ->setObjectName(QStringLiteral("mnuUserDefined"));
    auto* style = new QToolButton(ToolBar2);
    style->setObjectName(QStringLiteral("btnChartStyle"));
    ShowChartToolPicture(*style, TChartToolPicture::Style);
    // BuildStyleMenu also sets chartstylepopmenu, which BuildPopupMenus uses further down.
    style->setMenu(BuildStyleMenu());
    style->setPopupMode(QToolButton::InstantPopup);
    ToolBar2->addWidget(style);
    auto* indicators = new QToolButton(ToolBar2);
    indicators->setObjectName(QStringLiteral("btnIndicator"));
    ShowChartToolPicture(*indicators, TChartToolPicture::Indicator);
    indicators->setMenu(indicatorpoumenu);
    indicators->setPopupMode(QToolButton::InstantPopup);
    ToolBar2->addWidget(indicators);
    const QColor ink = ToolBar2->palette().color(QPalette::ButtonText);
    QAction* expand = ToolBar2->addAction(ChartToolIcon(TChartToolPicture::ZoomIn, ink), QString(), this,
                                          [this] { chart_->ZoomIn(); });
    expand->setObjectName(QStringLiteral("Expand"));
    QAction* compress = ToolBar2->addAction(ChartToolIcon(TChartToolPicture::ZoomOut, ink), QString(), this,
                                            [this] { chart_->ZoomOut(); });
    compress->setObjectName(QStringLiteral("Compress"));
    // The title-bar buttons sit at the tool bar's right end.
    auto* spacer = new QWidget(ToolBar2);
    // The expanding width takes up the free space and pushes what follows to the right edge.
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    ToolBar2->addWidget(spacer);
    captionButtons_ = new qm::gui::CaptionButtons(ToolBar2);
    acbtnStrategy = captionButtons_->Add(QStringLiteral("S"), QStringLiteral("Strategy"));
    captionButtons_->SetVisible(acbtnStrategy, false);
    acbtnAnMode = captionButtons_->Add(QStringLiteral("I"), QStringLiteral("Info"));
    acbtnVolume = captionButtons_->Add(QStringLiteral("V"), QStringLiteral("Volume"));
    acbtnHelp = captionButtons_->Add(QStringLiteral("?"), QStringLiteral("Help"));
    // Add returned the indexes compared here, so the order in which the buttons are added can
    // change without touching this handler. The strategy button opens the script just when the
    // chart has a strategy.
    captionButtons_->OnClick = [this](int index, bool) {
        if (index == acbtnAnMode)
            btnAnModeButtonClick();
        else if (index == acbtnVolume)
            btnChangVolumeButtonClick();
        else if (index == acbtnHelp)
            OpenWebHelp("help=13010000");
        else if (index == acbtnStrategy && chart_->StrategyId >= 0)
            StrategyHost->ShowScriptWindow(chart_->StrategyId);
    };
    ToolBar2->addWidget(captionButtons_);
    layout->addWidget(ToolBar2);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    TabChart = new QWidget(PageControl1);
    TabChart->setObjectName(QStringLiteral("TabChart"));
    auto* chartLayout = new QVBoxLayout(TabChart);
    chartLayout->setContentsMargins(0, 0, 0, 0);
    chartLayout->setSpacing(0);
    // chart_ is still null at this point; the picture stays white until the constructor has set
    // it.
    Image1 = new TClassicPicture(chart_, TabChart);
    chartLayout->addWidget(Image1, 1);
    // The labels are children of the picture and stand in no layout, so they float over the chart
    // and move() takes the same coordinates as the drawing.
    Text1 = new QLabel(Image1);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text2 = new QLabel(Image1);
    Text2->setObjectName(QStringLiteral("Text2"));
    for (QLabel* label : {Text1, Text2}) {
        label->setAutoFillBackground(true);
        label->setStyleSheet(QStringLiteral("background-color: #ffffe1; color: black"));
        label->hide();
    }
    Memo1 = new QLabel(Image1);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setStyleSheet(QStringLiteral("background-color: #fff8dc; color: black; border: 1px solid gray"));
    Memo1->hide();
    TickerLabel = new QLabel(Image1);
    TickerLabel->setObjectName(QStringLiteral("TickerLabel"));
    TickerLabel->setStyleSheet(QStringLiteral("background-color: #ffffe1; color: black"));
    TickerLabel->hide();
    ScrollBar1 = new QScrollBar(Qt::Horizontal, TabChart);
    ScrollBar1->setObjectName(QStringLiteral("ScrollBar1"));
    // Passes the user's scrolling to the chart. Positions set by the chart itself come through
    // view.scrollRange with the signal blocked, which keeps the two from calling each other.
    connect(ScrollBar1, &QScrollBar::valueChanged, this, [this](int value) { chart_->Scroll(value); });
    chartLayout->addWidget(ScrollBar1);
    PageControl1->addTab(TabChart, QStringLiteral("CHART"));
    TabRecord = new QWidget(PageControl1);
    TabRecord->setObjectName(QStringLiteral("TabRecord"));
    auto* recordLayout = new QVBoxLayout(TabRecord);
    recordLayout->setContentsMargins(0, 0, 0, 0);
    RecordGrid = new qm::gui::Grid(TabRecord);
    RecordGrid->setObjectName(QStringLiteral("RecordGrid"));
    recordLayout->addWidget(RecordGrid);
    PageControl1->addTab(TabRecord, QStringLiteral("TICKER RECORD"));
    // The record page's menu: the whole grid to the clipboard.
    auto* recordMenu = new QMenu(RecordGrid);
    recordMenu->setObjectName(QStringLiteral("pmGrid"));
    recordMenu->addAction(qm::gui::LangText(txt::CopyAll), this, [this] { RecordGrid->CopyToClipboard(); })
        ->setObjectName(QStringLiteral("mnuCopyAll"));
    // Qt emits customContextMenuRequested just under this policy, and the menu is opened from that
    // signal.
    RecordGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(RecordGrid, &QWidget::customContextMenuRequested, this,
            [this, recordMenu](const QPoint& at) { recordMenu->popup(RecordGrid->mapToGlobal(at)); });
    // Left empty here; TClassicChartDde adds the layout and the grid when the constructor creates
    // it.
    TabChartDdeData = new QWidget(PageControl1);
    TabChartDdeData->setObjectName(QStringLiteral("TabChartDdeData"));
    PageControl1->addTab(TabChartDdeData, QStringLiteral("PROGRAM"));
    // The info panel stands right of the pages, the position panel under them.
    auto* centre = new QWidget(this);
    auto* centreLayout = new QHBoxLayout(centre);
    centreLayout->setContentsMargins(0, 0, 0, 0);
    centreLayout->setSpacing(0);
    centreLayout->addWidget(PageControl1, 1);
    // The panel asks for the code at the time it needs it, so it follows a change of product. The
    // null test covers the time before the chart is made and after it is gone.
    Panel2 = new TClassicInfoPanel(centre,
                                   [this] { return chart_ ? chart_->Settings().prod_code : std::string(); });
    Panel2->hide();
    centreLayout->addWidget(Panel2);
    layout->addWidget(centre, 1);
    Panel3 = new TChartPositionStrip(this);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->hide();
    layout->addWidget(Panel3);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusPanel1 = new QLabel(StatusBar1);
    StatusPanel1->setObjectName(QStringLiteral("StatusPanel1"));
    StatusBar1->addPermanentWidget(StatusPanel1);
    layout->addWidget(StatusBar1);
    // These two come at the end and in this order: the buttons are inserted under ToolBar2, and
    // the popup menu uses the buttons and the three menus built above.
    BuildToolButtons();
    BuildPopupMenus();
    // The status bar belongs to the CHART page.
    connect(PageControl1, &QTabWidget::currentChanged, this,
            [this](int) { StatusBar1->setVisible(PageControl1->currentWidget() == TabChart); });
}

void TChartForm::SetLanguage()
{
    for (const LanguageItem& item : kLanguageItems) {
        // Searches the whole tree below the window, so items in menus and on tool bars are found
        // alike by their object names.
        QAction* action = findChild<QAction*>(QString::fromLatin1(item.name));
        if (!action)
            continue;
        if (item.hint)
            action->setToolTip(qm::gui::LangText(item.text));
        else
            action->setText(qm::gui::LangText(item.text));
    }
    // The page's index is looked up, so the order of the pages may change without harm.
    PageControl1->setTabText(PageControl1->indexOf(TabChart), qm::gui::LangText(txt::Chart));
    PageControl1->setTabText(PageControl1->indexOf(TabRecord), qm::gui::LangText(txt::Record));
    // The window's whole caption table, with the status bar, the DDE table
    // and the last bar's text refreshed before its last rows.
    ApplyCaptionRows(*this, ClassicCaptionRowsBefore(), {});
    ShowPeriodMarks();
    dde_->UpdateLanguage();
    ApplyCaptionRows(*this, ClassicCaptionRowsAfter(),
                     [this](const QString& text) { StatusPanel1->setText(text); });
    // The chart's own caption replaces the general one from the table once a product is loaded, so
    // it has to be set after the rows are applied.
    if (chart_ && chart_->ChartReady())
        SetCaption(QString::fromStdString(chart_->Caption()));
}

void TChartForm::AddPeriodItem(const char* name, const QString& caption, int32_t period)
{
    QAction* item =
        charttimepopmenu->addAction(caption, this, [this, period] { chart_->ChangePeriodTo(period); });
    item->setObjectName(QString::fromLatin1(name));
    item->setCheckable(true);
    // The number that ShowPeriodMarks compares with the chart's period to place the check mark.
    item->setData(period);
}

void TChartForm::ShowPeriodMarks()
{
    // A custom period such as 120 matches no item and leaves the menu without a mark. "Customize"
    // has no data and reads as 0, but it is not checkable, so a tick chart shows no mark on it.
    for (QAction* item : charttimepopmenu->actions())
        item->setChecked(item->data().toInt() == chart_->Settings().charttime);
    // Tick charts, with period 0, show no record page.
    PageControl1->setTabVisible(PageControl1->indexOf(TabRecord), chart_->Settings().charttime != 0);
    // Shows the number of the last bar counted from 0, so 250 bars give "Bar: 249".
    if (chart_->BarCount() > 0)
        StatusBar1->showMessage(QStringLiteral("Bar: %1").arg(chart_->BarCount() - 1));
}

bool TChartForm::ChartDdeLink() const
{
    return dde_->Link();
}

// Switches the window into or out of DDE mode, from a loaded desktop or from OpenDdeProgramChart.
void TChartForm::SetDdeMode(bool on)
{
    dde_->SetLink(on);
    chart_->ApplyChartSettings();
    // The chart page is brought forward before the DDE page is shown or hidden, so that the page
    // being hidden is not the current one.
    PageControl1->setCurrentWidget(TabChart);
    PageControl1->setTabVisible(PageControl1->indexOf(TabChartDdeData), on);
    if (chart_->ChartReady())
        SetCaption(QString::fromStdString(chart_->Caption()));
    // Last, when the flag and the settings are in place. With DDE off it returns at once; with DDE
    // on it binds the table and publishes if the chart is ready and has bars.
    dde_->BindDde();
}

void TChartForm::EnterProduct()
{
    // Upper case is applied here too, because the handler on the edit line reacts to typing and
    // not to text set by other means. " abc " becomes "ABC".
    chart_->EnterProduct(ComboBox1->currentText().trimmed().toUpper().toStdString());
}

void TChartForm::AddTicker(const TTickerData& ticker, double price)
{
    // The product code is a fixed-size field, so it is read through CodeOf with the field's own
    // size.
    chart_->AddTicker(ticker.Time, CodeOf(ticker.ProdCode, sizeof ticker.ProdCode), price, ticker.Qty,
                      ticker.TickerType);
}

void TChartForm::AddInfoTicker(const TTickerData& ticker)
{
    // Trades are passed on just while the panel is open; btnAnModeButtonClick refreshes the panel
    // when it is opened.
    if (Panel2->isVisible())
        Panel2->AddTicker(ticker);
}

void TChartForm::btnAnModeButtonClick()
{
    // Panel2 decides for both panels, so the information and position panels open and close
    // together.
    const bool show = !Panel2->isVisible();
    Panel2->setVisible(show);
    Panel3->setVisible(show);
    const int32_t background = chart_->Settings().backgroundcol;
    Panel2->Setup(background);
    Panel3->SetBackground(background);
    Panel2->Refresh();
    Panel3->ResetTable(chart_->Settings().prod_code);
}

void TChartForm::CheckPendingProduct()
{
    // The chart is polled before the pending product is checked, so the check works on the state
    // the poll has left.
    chart_->Poll();
    chart_->CheckPendingProduct();
}

void TChartForm::PollAccount()
{
    // With no price list, or with the panels closed, there is nothing to keep up to date.
    if (!PriceList || !Panel2->isVisible())
        return;
    Panel3->PollPositionInfo(chart_->Settings().prod_code);
    Panel2->Poll();
}

namespace {

// Each slot has a section of its own below the window's: section "Chart1" and slot 2 give
// "Chart1\UserDefinedFunction\2". Saving and loading both take the name from here, so they agree.
std::string UdfSection(const std::string& section, int32_t slot)
{
    return section + "\\UserDefinedFunction\\" + std::to_string(slot);
}

} // namespace

void TChartForm::SaveDesktop(TRegIniFile& file, const std::string& section)
{
    SaveFormBounds(*this, file, section);
    file.WriteBool(section, "ChartDdeLink", ChartDdeLink());
    file.WriteInteger(section, "DecInPrice", chart_->Data().decInPrice);
    file.WriteBool(section, "LockId", chart_->LockId);
    char space[64];
    // Written with six decimals, so 0.05 is stored as "0.050000" and finer digits are lost.
    // LoadDesktop turns the text back with atof.
    std::snprintf(space, sizeof space, "%f", chart_->HighLowSpace);
    file.WriteString(section, "HighLowSpace", space);
    SaveIndicatorSettings(chart_->Settings(), file, section);
    WriteChartIni(chart_->Settings(), file, section);
    dde_->Save(file, section);
    UserDefinedFunction& udfSlots = *strategyChart_->Signals();
    for (int32_t slot = 0; slot < kUdfSlotCount; ++slot) {
        const std::string udf = UdfSection(section, slot);
        std::string source;
        // Line feeds are stored as CR LF and LoadUdfSlots takes the CR out again: "a\nb" goes to
        // the file as "a\r\nb" and comes back as "a\nb".
        for (char c : udfSlots.GetSource(slot))
            source += c == '\n' ? std::string("\r\n") : std::string(1, c);
        file.WriteString(udf, "FunctionSource", source);
        file.WriteString(udf, "FunctionName", udfSlots.FunctionName[slot]);
        file.WriteBool(udf, "AddedFunction", udfSlots.AddedFunction[slot]);
    }
}

// Fills the same kUdfSlotCount slots that SaveDesktop writes. A slot missing from the file is not
// skipped: its source, name and flag are reset to the defaults given here.
void TChartForm::LoadUdfSlots(TRegIniFile& file, const std::string& section)
{
    UserDefinedFunction& udfSlots = *strategyChart_->Signals();
    for (int32_t slot = 0; slot < kUdfSlotCount; ++slot) {
        const std::string udf = UdfSection(section, slot);
        std::string source = file.ReadString(udf, "FunctionSource", "");
        std::erase(source, '\r');
        udfSlots.SetSource(source, slot);
        udfSlots.FunctionName[slot] = file.ReadString(udf, "FunctionName", "");
        udfSlots.AddedFunction[slot] = file.ReadBool(udf, "AddedFunction", false);
    }
}

void TChartForm::LoadDesktop(TRegIniFile& file, const std::string& section)
{
    // Each part that fails is told and the load goes on with the next.
    const auto guarded = [](const char* text, const auto& step) {
        // Catches what derives from std::exception; the step that failed may have filled part of
        // its settings, and those stay.
        try {
            step();
        } catch (const std::exception&) {
            WriteLog("%s", text);
            AppMessageBox(text, "CliPollExc", kMbOk);
        }
    };
    LoadFormBounds(*this, file, section);
    // Just remembered here. The mode is switched on further down, when the chart's settings and
    // the numbered DDE lines are loaded.
    const bool ddeLink = file.ReadBool(section, "ChartDdeLink", false);
    chart_->Data().decInPrice = file.ReadInteger(section, "DecInPrice", 2);
    // The present value serves as the default, so a file without this entry leaves the lock as it
    // is.
    chart_->LockId = file.ReadBool(section, "LockId", chart_->LockId);
    // A missing entry gives 0, and so does a text that atof cannot read.
    chart_->HighLowSpace = std::atof(file.ReadString(section, "HighLowSpace", "0").c_str());
    guarded("CliPoll Exception: Read Ini Exception!",
            [&] { ReadChartIni(chart_->Settings(), file, section); });
    guarded("CliPoll Exception: LoadIndPro Exception!",
            [&] { LoadIndicatorSettings(chart_->Settings(), file, section); });
    // Loads the line numbers before SetDdeMode binds the list to the server, so that the loaded
    // numbers are the ones bound.
    dde_->Load(file, section);
    LoadUdfSlots(file, section);
    guarded("CliPoll Exception: InitAll Exception!", [&] { SetDdeMode(ddeLink); });
    // Comes after the reads above, because it makes the chart take over the settings they have
    // filled in.
    guarded("CliPoll Exception: LoadChart Exception!", [&] { chart_->TakeLoadedSettings(); });
}

// Lets go of what others hold of this window before it is freed: the strategy's binding, the DDE
// server's table, the product and the candle search.
void TChartForm::FormClose(qm::gui::CloseAction& action)
{
    if (chart_->StrategyId >= 0)
        ClearChartBinding(chart_->StrategyId);
    dde_->UnbindDde();
    chart_->ReleaseProduct();
    // The search window is closed just if it works on this chart; one opened for another chart
    // stays.
    if (TCnlsForm* search = ClassicChartDialogs->OpenCandleSearch();
        search && search->Chart() == this && search->Visible())
        search->Close();
    action = qm::gui::CloseAction::Free;
}

void TChartForm::wheelEvent(QWheelEvent* event)
{
    // Zooming belongs to the chart page. On the others the event is marked as ignored, so Qt
    // offers it to the parent.
    if (PageControl1->currentWidget() != TabChart) {
        event->ignore();
        return;
    }
    // The sign counts and not the size: a delta of 120 and one of 240 both zoom by one step. A
    // purely sideways turn has a vertical delta of 0 and does nothing, though it is accepted.
    if (event->angleDelta().y() > 0)
        chart_->ZoomIn();
    else if (event->angleDelta().y() < 0)
        chart_->ZoomOut();
    event->accept();
}

// Ties the window class to the program's events; each handler gets the window it runs for. It has
// to be called before the events are expected to reach chart windows.
void TChartForm::Register()
{
    using namespace qm::wm;
    RegisterWindowClass<TChartForm>();
    // The regular poll: a pending product is checked first, so that the account panels then ask
    // for the product the chart has settled on.
    Answer<PollDataChgEvent, TChartForm>([](TChartForm& w, PollDataChgEvent&) {
        w.CheckPendingProduct();
        w.PollAccount();
        w.FollowStrategyState();
    });
    Answer<TickerEvent, TChartForm>([](TChartForm& w, TickerEvent& e) {
        // The event may carry no trade. One that does goes to the chart and also to the info
        // panel, which takes it if it is open.
        if (e.ticker) {
            w.AddTicker(*e.ticker, e.price);
            w.AddInfoTicker(*e.ticker);
        }
    });
    Answer<LanguageEvent, TChartForm>([](TChartForm& w, LanguageEvent&) { w.SetLanguage(); });
    Answer<ChartWebReadyEvent, TChartForm>(
        [](TChartForm& w, ChartWebReadyEvent&) { w.ChartWebReadyUpdate(); });
    Answer<ShowProductEvent, TChartForm>(
        [](TChartForm& w, ShowProductEvent& e) { w.ShowProduct(e.product.Text()); });
    Answer<SaveDesktopEvent, TChartForm>([](TChartForm& w, SaveDesktopEvent& e) {
        if (e.file)
            w.SaveDesktop(*e.file, e.section);
    });
    // A strategy's chart belongs to its strategy, not to the desktop.
    Answer<DesktopSaveQueryEvent, TChartForm>(
        [](TChartForm& w, DesktopSaveQueryEvent& e) { e.skip = e.skip || w.StrategyNo() >= 0; });
    Answer<LoadDesktopEvent, TChartForm>([](TChartForm& w, LoadDesktopEvent& e) {
        if (e.file)
            w.LoadDesktop(*e.file, e.section);
    });
    Answer<OpenForProductEvent, TChartForm>(
        [](TChartForm& w, OpenForProductEvent& e) { w.SetProduct(e.product.Text()); });
}

// Brings forward the first chart already in DDE mode, or opens a new one and switches the mode on.
// The result is null when no chart window could be opened.
TChartForm* OpenDdeProgramChart()
{
    for (int i = 0; i < qm::gui::MdiChildCount(); ++i) {
        // The children can be windows of other classes; the cast gives null for those. A chart
        // that is closing is passed over too, since it is about to be freed.
        auto* form = qobject_cast<TChartForm*>(qm::gui::MdiChildAt(i));
        if (form && !form->Closing() && form->ChartDdeLink()) {
            form->SetFocus();
            return form;
        }
    }
    auto* form = qobject_cast<TChartForm*>(qm::wm::OpenWindow("TChartForm"));
    if (form)
        form->SetDdeMode(true);
    return form;
}
