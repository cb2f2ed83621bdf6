#include "charts/ui/Classicchartform.h"

#include "charts/Classicport.h"
#include "charts/Classicstore.h"
#include "charts/ui/Classicstrategychart.h"
#include "core/Commonio.h"
#include "core/Langtext.h"
#include "core/Textids.h"
#include "links/Clientlog.h"
#include "platform/chart/Qtsurface.h"
#include "platform/gui/Captionbtns.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Registry.h"
#include "shell/ui/Entrypoints.h"
#include "shell/ui/Fanoutevents.h"
#include "shell/ui/Windowfactory.h"
#include "strategy/Functionscripter.h"
#include "strategy/Scriptercommonddata.h"
#include "strategy/Strategymanagertbl.h"

#include <QtGui/QColor>
#include <QtGui/QPainter>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <cstring>
#include <exception>

namespace {

constexpr qm::gui::FormOptions kClassicChartForm{.style = qm::gui::FormStyle::MdiChild,
                                                 .border = qm::gui::BorderStyle::Sizeable};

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

std::string CodeOf(const char* field, size_t size)
{
    return std::string(field, strnlen(field, size));
}

} // namespace

TClassicPicture::TClassicPicture(TClassicChart*& chart, QWidget* parent) : QWidget(parent), chart_(chart)
{
    setObjectName(QStringLiteral("Image1"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(100, 60);
}

void TClassicPicture::paintEvent(QPaintEvent*)
{
    if (picture_.size() != size())
        picture_ = QImage(size(), QImage::Format_RGB32);
    picture_.fill(Qt::white);
    if (chart_) {
        qm::QtImageSurface surface(picture_);
        chart_->Paint(surface);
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
    BuildControls();
    TClassicChartView view;
    view.repaint = [this] { Image1->update(); };
    view.caption = [this](const std::string& text) { SetCaption(QString::fromStdString(text)); };
    view.productBox = [this](const std::string& code) {
        ComboBox1->setEditText(QString::fromStdString(code));
    };
    view.scrollRange = [this](int32_t page, int32_t minimum, int32_t maximum, int32_t position) {
        const QSignalBlocker quiet(ScrollBar1);
        ScrollBar1->setPageStep(page);
        ScrollBar1->setRange(minimum, maximum);
        ScrollBar1->setValue(position);
    };
    view.periodShown = [this] { ShowPeriodMarks(); };
    ownedChart_ = std::make_unique<TClassicChart>(MakeTerminalClassicPort(), std::move(view));
    chart_ = ownedChart_.get();
    strategyChart_ = std::make_unique<TClassicStrategyChart>(*chart_, [this] { Image1->update(); });
    SetClientSize(760, 520);
}

void TChartForm::FillSignalMenu(QMenu& menu)
{
    menu.clear();
    const int32_t no = chart_->StrategyId;
    if (no < 0 || chart_->BarCount() <= 0) {
        menu.addAction(QStringLiteral("(a strategy's chart with bars)"))->setEnabled(false);
        return;
    }
    UserDefinedFunction& udf = *strategyChart_->Signals();
    menu.addAction(QStringLiteral("Add New User Defined Indicator"), this, [this, no] {
        UserDefinedFunction& inUse = *strategyChart_->Signals();
        for (int32_t slot = 0; slot < kUdfSlotCount; ++slot)
            if (!inUse.AddedFunction[slot]) {
                SignalEditorHost->OpenUserFunctionBox(no, slot, "UserDefinedSingal " + std::to_string(slot),
                                                      true);
                return;
            }
        qm::gui::MessageBox(QStringLiteral("You have 5,can't add new!"), QStringLiteral("Warning"));
    });
    for (int32_t slot = 0; slot < kUdfSlotCount; ++slot) {
        if (!udf.AddedFunction[slot])
            continue;
        const QString name = QString::fromStdString(udf.FunctionName[slot]);
        menu.addAction(QStringLiteral("Edit/View ") + name, this, [no, slot, name] {
            SignalEditorHost->OpenUserFunctionBox(no, slot, name.toStdString(), false);
        });
        menu.addAction(QStringLiteral("Add To Chart ") + name, this,
                       [no, slot] { BacktestSignal(no, slot); });
    }
}

void TChartForm::BindStrategy(int32_t no, const std::string& name)
{
    chart_->StrategyId = no;
    chart_->StrategyName = name.substr(0, 16);
    strategyChart_->Signals()->SetStrategyNo(no);
}

void TChartForm::ShowStrategyButton(int32_t colorSlot)
{
    captionButtons_->SetColor(acbtnStrategy, QColor::fromRgb(TStrategyTbl::SlotColor(colorSlot)));
    captionButtons_->SetVisible(acbtnStrategy, true);
}

TChartForm::~TChartForm()
{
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
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    connect(ComboBox1->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        const QSignalBlocker quiet(ComboBox1->lineEdit());
        const int at = ComboBox1->lineEdit()->cursorPosition();
        ComboBox1->lineEdit()->setText(text.toUpper());
        ComboBox1->lineEdit()->setCursorPosition(at);
    });
    connect(ComboBox1->lineEdit(), &QLineEdit::returnPressed, this, &TChartForm::EnterProduct);
    ToolBar2->addWidget(ComboBox1);

    charttimepopmenu = new QMenu(this);
    charttimepopmenu->setObjectName(QStringLiteral("charttimepopmenu"));
    AddPeriodItem(QStringLiteral("Tick"), 0);
    AddPeriodItem(QStringLiteral("5 Sec"), 5);
    AddPeriodItem(QStringLiteral("30 Sec"), 30);
    AddPeriodItem(QStringLiteral("1 Min"), 60);
    AddPeriodItem(QStringLiteral("5 Min"), 300);
    AddPeriodItem(QStringLiteral("10 Min"), 600);
    AddPeriodItem(QStringLiteral("15 Min"), 900);
    AddPeriodItem(QStringLiteral("30 Min"), 1800);
    AddPeriodItem(QStringLiteral("60 Min"), 3600);
    auto* period = new QToolButton(ToolBar2);
    period->setObjectName(QStringLiteral("btnChartTime"));
    period->setText(QStringLiteral("Period"));
    period->setMenu(charttimepopmenu);
    period->setPopupMode(QToolButton::InstantPopup);
    ToolBar2->addWidget(period);
    indicatorpoumenu = new QMenu(this);
    indicatorpoumenu->setObjectName(QStringLiteral("indicatorpoumenu"));
    for (const IndicatorItem& entry : kIndicatorItems) {
        const int32_t kind = entry.kind;
        QAction* item =
            indicatorpoumenu->addAction(QString::fromUtf8(GetLangText(entry.text)), this, [this, kind] {
                chart_->AddIndicator(kind, chart_->SubwinForKind(kind));
            });
        item->setObjectName(QString::fromUtf8(entry.name));
    }
    // The user-defined signals of a chart bound to a strategy.
    QMenu* signalMenu = indicatorpoumenu->addMenu(QStringLiteral("User Defined Function"));
    signalMenu->setObjectName(QStringLiteral("mnuUserDefinedFunction"));
    connect(signalMenu, &QMenu::aboutToShow, this, [this, signalMenu] { FillSignalMenu(*signalMenu); });
    auto* indicators = new QToolButton(ToolBar2);
    indicators->setObjectName(QStringLiteral("btnIndicator"));
    indicators->setText(QStringLiteral("Indicators"));
    indicators->setMenu(indicatorpoumenu);
    indicators->setPopupMode(QToolButton::InstantPopup);
    ToolBar2->addWidget(indicators);
    QAction* expand = ToolBar2->addAction(QStringLiteral("Zoom in"), this, [this] { chart_->ZoomIn(); });
    expand->setObjectName(QStringLiteral("Expand"));
    QAction* compress = ToolBar2->addAction(QStringLiteral("Zoom out"), this, [this] { chart_->ZoomOut(); });
    compress->setObjectName(QStringLiteral("Compress"));
    // The title-bar buttons sit at the tool bar's right end.
    auto* spacer = new QWidget(ToolBar2);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    ToolBar2->addWidget(spacer);
    captionButtons_ = new qm::gui::CaptionButtons(ToolBar2);
    acbtnStrategy = captionButtons_->Add(QStringLiteral("S"), QStringLiteral("Strategy"));
    captionButtons_->SetVisible(acbtnStrategy, false);
    captionButtons_->OnClick = [this](int, bool) {
        if (chart_->StrategyId >= 0)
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
    Image1 = new TClassicPicture(chart_, TabChart);
    chartLayout->addWidget(Image1, 1);
    ScrollBar1 = new QScrollBar(Qt::Horizontal, TabChart);
    ScrollBar1->setObjectName(QStringLiteral("ScrollBar1"));
    connect(ScrollBar1, &QScrollBar::valueChanged, this, [this](int value) { chart_->Scroll(value); });
    chartLayout->addWidget(ScrollBar1);
    PageControl1->addTab(TabChart, QStringLiteral("CHART"));
    TabRecord = new QWidget(PageControl1);
    TabRecord->setObjectName(QStringLiteral("TabRecord"));
    PageControl1->addTab(TabRecord, QStringLiteral("TICKER RECORD"));
    TabChartDdeData = new QWidget(PageControl1);
    TabChartDdeData->setObjectName(QStringLiteral("TabChartDdeData"));
    PageControl1->addTab(TabChartDdeData, QStringLiteral("PROGRAM"));
    layout->addWidget(PageControl1, 1);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    layout->addWidget(StatusBar1);
    // The status bar belongs to the CHART page.
    connect(PageControl1, &QTabWidget::currentChanged, this,
            [this](int) { StatusBar1->setVisible(PageControl1->currentWidget() == TabChart); });
}

void TChartForm::AddPeriodItem(const QString& caption, int32_t period)
{
    QAction* item =
        charttimepopmenu->addAction(caption, this, [this, period] { chart_->ChangePeriodTo(period); });
    item->setCheckable(true);
    item->setData(period);
}

void TChartForm::ShowPeriodMarks()
{
    for (QAction* item : charttimepopmenu->actions())
        item->setChecked(item->data().toInt() == chart_->Settings().charttime);
    PageControl1->setTabVisible(PageControl1->indexOf(TabRecord), chart_->Settings().charttime != 0);
    if (chart_->BarCount() > 0)
        StatusBar1->showMessage(QStringLiteral("Bar: %1").arg(chart_->BarCount() - 1));
}

void TChartForm::SetDdeMode(bool on)
{
    chartDdeLink_ = on;
    chart_->ApplyChartSettings();
    if (chart_->ChartReady())
        SetCaption(QString::fromStdString(chart_->Caption()));
}

void TChartForm::EnterProduct()
{
    const std::string code = ComboBox1->currentText().trimmed().toUpper().toStdString();
    chart_->FollowProduct(code);
}

void TChartForm::AddTicker(const TTickerData& ticker, double price)
{
    chart_->AddTicker(ticker.Time, CodeOf(ticker.ProdCode, sizeof ticker.ProdCode), price, ticker.Qty,
                      ticker.TickerType);
}

void TChartForm::CheckPendingProduct()
{
    chart_->Poll();
    chart_->CheckPendingProduct();
}

void TChartForm::PollAccount()
{
    // The position panel that follows the account is not part of this window yet.
}

void TChartForm::SaveDesktop(TRegIniFile& file, const std::string& section)
{
    file.WriteBool(section, "ChartDdeLink", chartDdeLink_);
    // The signals are written and never read back: a restart starts without them.
    UserDefinedFunction& udfSlots = *strategyChart_->Signals();
    for (int32_t slot = 0; slot < kUdfSlotCount; ++slot) {
        const std::string udf = section + "\\UserDefinedFunction\\" + std::to_string(slot);
        std::string source;
        for (char c : udfSlots.GetSource(slot))
            source += c == '\n' ? std::string("\r\n") : std::string(1, c);
        file.WriteString(udf, "FunctionSource", source);
        file.WriteString(udf, "FunctionName", udfSlots.FunctionName[slot]);
        file.WriteBool(udf, "AddedFunction", udfSlots.AddedFunction[slot]);
    }
    SaveIndicatorSettings(chart_->Settings(), file, section);
    WriteChartIni(chart_->Settings(), file, section);
}

void TChartForm::LoadDesktop(TRegIniFile& file, const std::string& section)
{
    // Each part that fails is told and the load goes on with the next.
    const auto guarded = [](const char* text, const auto& step) {
        try {
            step();
        } catch (const std::exception&) {
            WriteLog("%s", text);
            AppMessageBox(text, "CliPollExc", kMbOk);
        }
    };
    guarded("CliPoll Exception: Read Ini Exception!",
            [&] { ReadChartIni(chart_->Settings(), file, section); });
    guarded("CliPoll Exception: LoadIndPro Exception!",
            [&] { LoadIndicatorSettings(chart_->Settings(), file, section); });
    chartDdeLink_ = file.ReadBool(section, "ChartDdeLink", false);
    chart_->TakeLoadedSettings();
}

void TChartForm::FormClose(qm::gui::CloseAction& action)
{
    if (chart_->StrategyId >= 0)
        ClearChartBinding(chart_->StrategyId);
    chart_->ReleaseProduct();
    action = qm::gui::CloseAction::Free;
}

void TChartForm::wheelEvent(QWheelEvent* event)
{
    if (PageControl1->currentWidget() != TabChart) {
        event->ignore();
        return;
    }
    if (event->angleDelta().y() > 0)
        chart_->ZoomIn();
    else if (event->angleDelta().y() < 0)
        chart_->ZoomOut();
    event->accept();
}

void TChartForm::Register()
{
    using namespace qm::wm;
    RegisterWindowClass<TChartForm>();
    Answer<PollDataChgEvent, TChartForm>([](TChartForm& w, PollDataChgEvent&) {
        w.CheckPendingProduct();
        w.PollAccount();
    });
    Answer<TickerEvent, TChartForm>([](TChartForm& w, TickerEvent& e) {
        if (e.ticker)
            w.AddTicker(*e.ticker, e.price);
    });
    Answer<ChartWebReadyEvent, TChartForm>(
        [](TChartForm& w, ChartWebReadyEvent&) { w.ChartWebReadyUpdate(); });
    Answer<ShowProductEvent, TChartForm>(
        [](TChartForm& w, ShowProductEvent& e) { w.ShowProduct(e.product.Text()); });
    Answer<SaveDesktopEvent, TChartForm>([](TChartForm& w, SaveDesktopEvent& e) {
        if (e.file)
            w.SaveDesktop(*e.file, e.section);
    });
    Answer<LoadDesktopEvent, TChartForm>([](TChartForm& w, LoadDesktopEvent& e) {
        if (e.file)
            w.LoadDesktop(*e.file, e.section);
    });
    Answer<OpenForProductEvent, TChartForm>(
        [](TChartForm& w, OpenForProductEvent& e) { w.SetProduct(e.product.Text()); });
}

TChartForm* OpenDdeProgramChart()
{
    for (int i = 0; i < qm::gui::MdiChildCount(); ++i) {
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
