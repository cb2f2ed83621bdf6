/*
 * Edits one chart's settings in a modal dialog: an indicator, the main chart's look, the bar
 * period or a user-defined indicator. ShowFor stores the chart, the request and the indicator
 * kind, then shows and fills only the pages that request needs; OKButtonClick branches on the same
 * request. Line colour, type, width and the price item go into the chart's settings as soon as
 * they are changed, while periods and text boxes are read at OK. FormClose brings the tabs and the
 * enabled states back to rest, since the window is hidden and used again.
 */
#include "charts/ui/Classicindprowin.h"

#include "charts/ui/Classicchartform.h"
#include "charts/ui/Classicstrategychart.h"
#include "core/Textids.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Convert.h"
#include "platform/gui/Dialogs.h"
#include "strategy/Functionscripter.h"
#include "strategy/Strategychart.h"
#include "ta/Fmgraph.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <string>

namespace {

// The order matters: the item's index is what goes into priceitemindex, and ShowPageValues clamps
// to 0..4 for these five items.
const QStringList kPriceItems = {QStringLiteral("OPEN"), QStringLiteral("HIGH"), QStringLiteral("LOW"),
                                 QStringLiteral("CLOSE"), QStringLiteral("VOLUME")};
// The index is stored as the pen type. Index 0 must stay solid, because ApplyWidthRule tests for
// it.
const QStringList kPenStyles = {QStringLiteral("solid"), QStringLiteral("dash"), QStringLiteral("dot"),
                                QStringLiteral("dashdot"), QStringLiteral("dashdotdot")};
// For indicator lines the stored width is the index plus one, so the third item, "3", has index 2
// and stores 3.
const QStringList kWidths = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                             QStringLiteral("4"), QStringLiteral("5")};

// Creates a widget owned by its parent, which deletes it.
template <typename T> T* Named(QWidget* parent, const char* name)
{
    auto* widget = new T(parent);
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// Each page gets a QFormLayout, which AddRow and ApplyLanguage count on when they cast the page's
// layout. The tab's title is left empty for a later step to set.
QWidget* NewPage(QTabWidget* pages, const char* name)
{
    auto* page = Named<QWidget>(pages, name);
    new QFormLayout(page);
    pages->addTab(page, QString());
    return page;
}

// The unchecked cast holds only for pages made by NewPage.
void AddRow(QWidget* page, const QString& caption, QWidget* field)
{
    static_cast<QFormLayout*>(page->layout())->addRow(caption, field);
}

// QSpinBox clips what is set to its range, so with the default maximum a period of 150 would show
// as 100.
QSpinBox* PeriodBox(QWidget* page, const char* name, const QString& caption, int maximum = 100)
{
    auto* box = Named<QSpinBox>(page, name);
    box->setRange(0, maximum);
    AddRow(page, caption, box);
    return box;
}

QComboBox* ListBox(QWidget* page, const char* name, const QStringList& items, const QString& caption)
{
    auto* box = Named<QComboBox>(page, name);
    box->addItems(items);
    AddRow(page, caption, box);
    return box;
}

// A text box that takes digits, backspace and the point only.
QLineEdit* RealBox(QWidget* page, const char* name, const QString& caption)
{
    auto* edit = Named<QLineEdit>(page, name);
    // Limits the characters, not the form of the number: an empty text and "1..2" both pass.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), edit));
    AddRow(page, caption, edit);
    return edit;
}

// A push button stands in as a colour field: its background shows the colour and a click picks a
// new one.
QPushButton* ColorPanel(QWidget* page, const char* name, const QString& caption)
{
    auto* panel = Named<QPushButton>(page, name);
    panel->setMinimumWidth(80);
    AddRow(page, caption, panel);
    return panel;
}

// The number itself is kept in a dynamic property, from which PanelColor reads it back; the style
// sheet is only for show.
void ShowPanelColor(QPushButton* panel, int32_t color)
{
    panel->setProperty("color", color);
    panel->setStyleSheet(
        QStringLiteral("background-color: %1").arg(qm::gui::ToQColor(static_cast<TColor>(color)).name()));
}

// A panel that was never given a colour has no such property, and toInt then gives 0.
int32_t PanelColor(const QPushButton* panel)
{
    return panel->property("color").toInt();
}

// The colour dialog starts from the panel's colour; the panel takes its answer.
void PickPanelColor(QPushButton* panel)
{
    // ColorDialog changes color in place, and whatever it leaves there is shown.
    TColor color = static_cast<TColor>(PanelColor(panel));
    qm::gui::ColorDialog(color);
    ShowPanelColor(panel, static_cast<int32_t>(color));
}

// A pen other than solid is drawn one pixel wide.
void ApplyWidthRule(const QComboBox* type, QComboBox* width)
{
    // An index of -1, with nothing chosen, counts as solid too. Going from solid at width 3 to
    // dash puts the width list back to its first item, "1", and disables it.
    const bool solid = type->currentIndex() <= 0;
    if (!solid)
        width->setCurrentIndex(0);
    width->setEnabled(solid);
}

} // namespace

TIndProWin::TIndProWin(QWidget* owner)
    : Form({.style = qm::gui::FormStyle::Dialog, .border = qm::gui::BorderStyle::Single}, owner)
{
    setObjectName(QStringLiteral("IndProWin"));
    BuildControls();
    ApplyLanguage();
}

// The tab control comes first, as the pages are added to it. The signals are connected last:
// filling an empty combo box selects its first item, and the change handlers would otherwise run
// during the build.
void TIndProWin::BuildControls()
{
    auto* layout = new QVBoxLayout(this);
    PageControl1 = Named<QTabWidget>(this, "PageControl1");
    BuildIndicatorPages();
    BuildMainChartPages();
    BuildUserFunctionPage();
    layout->addWidget(PageControl1);
    auto* buttons = new QHBoxLayout;
    defaultbutton = Named<QPushButton>(this, "defaultbutton");
    OKButton = Named<QPushButton>(this, "OKButton");
    Cancelbutton = Named<QPushButton>(this, "Cancelbutton");
    buttons->addWidget(defaultbutton);
    buttons->addStretch(1);
    buttons->addWidget(OKButton);
    buttons->addWidget(Cancelbutton);
    layout->addLayout(buttons);
    SetDefaultButton(OKButton);
    SetCancelButton(Cancelbutton);
    // Only the colour page shows its tab until a use asks for others.
    for (int i = 0; i < PageControl1->count(); ++i)
        PageControl1->setTabVisible(i, PageControl1->widget(i) == ColorPage);

    connect(OKButton, &QPushButton::clicked, this, [this] { OKButtonClick(); });
    connect(Cancelbutton, &QPushButton::clicked, this, [this] {
        SetModalResult(qm::gui::mrCancel);
        Close();
    });
    connect(defaultbutton, &QPushButton::clicked, this, [this] { defaultbuttonClick(); });
    connect(btnEditView, &QPushButton::clicked, this, [this] { btnEditViewClick(); });
    connect(btnAddScript, &QPushButton::clicked, this, [this] { btnAddScriptClick(); });
    // activated comes only from a choice by the user, so refilling this list in code does not call
    // the handler.
    connect(indicatorposcombox, &QComboBox::activated, this, [this] { indicatorposcomboxChange(); });
    // currentIndexChanged also fires when code sets the index, so the places that fill such a box
    // without wanting its handler block its signals.
    connect(Indicatorcombox, &QComboBox::currentIndexChanged, this, [this] { IndicatorcomboxChange(); });
    connect(Colorpanel, &QPushButton::clicked, this, [this] { ColorpanelClick(); });
    connect(linetypecombox1, &QComboBox::currentIndexChanged, this, [this] { linetypecombox1Change(); });
    connect(ComboBoxEx1, &QComboBox::currentIndexChanged, this, [this] { ComboBoxEx1Change(); });
    // The three price boxes share one handler, which is told the sender so it can ignore a box
    // that does not belong to the current kind.
    for (QComboBox* box : {pricecombox, rsipricecombox, macdcombox})
        connect(box, &QComboBox::currentIndexChanged, this, [this, box] { PriceBoxChange(box); });
    connect(chartstylecombox, &QComboBox::activated, this, [this] { chartstylecomboxChange(); });
    connect(linecombox, &QComboBox::currentIndexChanged, this,
            [this] { ApplyWidthRule(linecombox, mainlinewidth); });
    connect(gridComboBoxEx1, &QComboBox::currentIndexChanged, this,
            [this] { ApplyWidthRule(gridComboBoxEx1, gridComboBoxEx2); });
    // These panels only keep the picked colour until MainValues reads it; Colorpanel, by contrast,
    // writes to the settings at once.
    for (QPushButton* panel : {upbarspanel, downbarspanel, outlinepanel, bgcpanel, gridpanel})
        connect(panel, &QPushButton::clicked, this, [panel] { PickPanelColor(panel); });
}

// The captions given here are starting texts. ApplyLanguage replaces those of the fields in its
// table, so a new field that needs translation has to be added there as well.
void TIndProWin::BuildIndicatorPages()
{
    SetPosition = NewPage(PageControl1, "SetPosition");
    indicatorposcombox = Named<QComboBox>(SetPosition, "indicatorposcombox");
    AddRow(SetPosition, QStringLiteral("Indicator Position"), indicatorposcombox);

    smaproperty = NewPage(PageControl1, "smaproperty");
    static const char* const kSmaNames[] = {"smaperiod1", "smaperiod2", "smaperiod3", "smaperiod4",
                                            "smaperiod5"};
    // The position in smaperiod is also the position of the value in TIndPageValues::period, as
    // PeriodBoxes returns these boxes in order.
    for (int i = 0; i < 5; ++i) {
        smaperiod[i] = PeriodBox(smaproperty, kSmaNames[i], QStringLiteral("Period %1").arg(i + 1));
    }
    AddRow(smaproperty, QString(),
           new QLabel(QStringLiteral("(MA is disabled when period is 0)"), smaproperty));
    pricecombox = ListBox(smaproperty, "pricecombox", kPriceItems, QStringLiteral("Price"));

    ColorPage = NewPage(PageControl1, "ColorPage");
    Indicatorcombox = Named<QComboBox>(ColorPage, "Indicatorcombox");
    AddRow(ColorPage, QStringLiteral("Indicator"), Indicatorcombox);
    Colorpanel = ColorPanel(ColorPage, "Colorpanel", QStringLiteral("Color"));
    linetypecombox1 = ListBox(ColorPage, "linetypecombox1", kPenStyles, QStringLiteral("Line Type"));
    ComboBoxEx1 = ListBox(ColorPage, "ComboBoxEx1", kWidths, QStringLiteral("Line Width"));

    RSIproperty = NewPage(PageControl1, "RSIproperty");
    rsiedit = PeriodBox(RSIproperty, "rsiedit", QStringLiteral("Period"));
    rsipricecombox = ListBox(RSIproperty, "rsipricecombox", kPriceItems, QStringLiteral("Price"));

    dmiproperty = NewPage(PageControl1, "dmiproperty");
    dxperiodedit = PeriodBox(dmiproperty, "dxperiodedit", QStringLiteral("DX Period"));
    adxperiodedit = PeriodBox(dmiproperty, "adxperiodedit", QStringLiteral("ADX Period"));

    bollingerproperty = NewPage(PageControl1, "bollingerproperty");
    bollingeredit = PeriodBox(bollingerproperty, "bollingeredit", QStringLiteral("Period"));
    bollingerdeviedit = RealBox(bollingerproperty, "bollingerdeviedit", QStringLiteral("Devi"));

    macdproperty = NewPage(PageControl1, "macdproperty");
    macdperiod1 = PeriodBox(macdproperty, "macdperiod1", QStringLiteral("Period1"));
    macdperiod2 = PeriodBox(macdproperty, "macdperiod2", QStringLiteral("Period2"));
    macdemaperiod = PeriodBox(macdproperty, "macdemaperiod", QStringLiteral("ExpMA Period"));
    macdcombox = ListBox(macdproperty, "macdcombox", kPriceItems, QStringLiteral("Price"));

    KDJproperty = NewPage(PageControl1, "KDJproperty");
    kdjkedit = PeriodBox(KDJproperty, "kdjkedit", QStringLiteral("%K"));
    kdjslowedit = PeriodBox(KDJproperty, "kdjslowedit", QStringLiteral("Slow St"));
    kdjdedit = PeriodBox(KDJproperty, "kdjdedit", QStringLiteral("%D"));

    ripage = NewPage(PageControl1, "ripage");
    riedit1 = PeriodBox(ripage, "riedit1", QStringLiteral("Stochastic Period"));
    riedit2 = PeriodBox(ripage, "riedit2", QStringLiteral("Moving Average Period"));

    sarpage = NewPage(PageControl1, "sarpage");
    saredit1 = RealBox(sarpage, "saredit1", QStringLiteral("Initial Step Value"));
    saredit2 = RealBox(sarpage, "saredit2", QStringLiteral("Max Step Value"));
}

// Builds the three pages that a main chart request shows together. The middle one, with the bar
// period, is also used alone by a period request.
void TIndProWin::BuildMainChartPages()
{
    mainchart = NewPage(PageControl1, "mainchart");
    chartstylecombox = Named<QComboBox>(mainchart, "chartstylecombox");
    AddRow(mainchart, QStringLiteral("Chart Style"), chartstylecombox);
    upbarspanel = ColorPanel(mainchart, "upbarspanel", QStringLiteral("Up Bars"));
    downbarspanel = ColorPanel(mainchart, "downbarspanel", QStringLiteral("Down Bars"));
    outlinepanel = ColorPanel(mainchart, "outlinepanel", QStringLiteral("Outline"));
    linecombox = ListBox(mainchart, "linecombox", kPenStyles, QStringLiteral("Line Type"));
    mainlinewidth = ListBox(mainchart, "mainlinewidth", kWidths, QStringLiteral("Line Width"));

    MchtProPage = NewPage(PageControl1, "MchtProPage");
    periodedit = PeriodBox(MchtProPage, "periodedit", QStringLiteral("Chart Period"), 60);
    rbtMinute = Named<QRadioButton>(MchtProPage, "rbtMinute");
    rbtSecond = Named<QRadioButton>(MchtProPage, "rbtSecond");
    AddRow(MchtProPage, QString(), new QLabel(QStringLiteral("(0~60)"), MchtProPage));
    AddRow(MchtProPage, QString(), rbtMinute);
    AddRow(MchtProPage, QString(), rbtSecond);

    MchtProPage2 = NewPage(PageControl1, "MchtProPage2");
    bgcpanel = ColorPanel(MchtProPage2, "bgcpanel", QStringLiteral("Background Color"));
    // Radio buttons exclude one another within a parent, so the pair gets a holder of its own,
    // which also lets it take a single form row. ApplyLanguage reaches the row's label through
    // that holder.
    auto* look = new QWidget(MchtProPage2);
    auto* lookLayout = new QHBoxLayout(look);
    lookLayout->setContentsMargins(0, 0, 0, 0);
    RadioButton1 = Named<QRadioButton>(look, "RadioButton1");
    RadioButton2 = Named<QRadioButton>(look, "RadioButton2");
    RadioButton2->setText(QStringLiteral("3D"));
    lookLayout->addWidget(RadioButton1);
    lookLayout->addWidget(RadioButton2);
    AddRow(MchtProPage2, QStringLiteral("Appearance"), look);
    xgridcheck = Named<QCheckBox>(MchtProPage2, "xgridcheck");
    ygridcheck = Named<QCheckBox>(MchtProPage2, "ygridcheck");
    AddRow(MchtProPage2, QString(), xgridcheck);
    AddRow(MchtProPage2, QString(), ygridcheck);
    gridComboBoxEx1 = ListBox(MchtProPage2, "gridComboBoxEx1", kPenStyles, QStringLiteral("Line Type"));
    gridComboBoxEx2 = ListBox(MchtProPage2, "gridComboBoxEx2", kWidths, QStringLiteral("Line Width"));
    gridpanel = ColorPanel(MchtProPage2, "gridpanel", QStringLiteral("Color"));
}

void TIndProWin::BuildUserFunctionPage()
{
    // Not translated, as the page stands in every language.
    tabUserFunction = NewPage(PageControl1, "tabUserFunction");
    PageControl1->setTabText(PageControl1->indexOf(tabUserFunction), QStringLiteral("User Indicator"));
    cbxSelectScript = Named<QComboBox>(tabUserFunction, "cbxSelectScript");
    AddRow(tabUserFunction, QString(), cbxSelectScript);
    btnEditView = Named<QPushButton>(tabUserFunction, "btnEditView");
    btnEditView->setText(QStringLiteral("Edit/View"));
    AddRow(tabUserFunction, QString(), btnEditView);
    // OK ignores the chosen script unless this box is ticked.
    cbxConfirm = Named<QCheckBox>(tabUserFunction, "cbxConfirm");
    cbxConfirm->setText(QStringLiteral("Confirm to Add User  Defined Indicator"));
    AddRow(tabUserFunction, QString(), cbxConfirm);
    btnAddScript = Named<QPushButton>(tabUserFunction, "btnAddScript");
    btnAddScript->setText(QStringLiteral("Add New User Defined Indicator"));
    AddRow(tabUserFunction, QString(), btnAddScript);
}

// Runs at construction and at the start of each ShowFor, so the dialog follows a change of
// language. Tabs are found by widget, not by number, and so may be reordered.
void TIndProWin::ApplyLanguage()
{
    using qm::gui::LangText;
    const std::pair<QWidget*, TextId> tabs[] = {
        {SetPosition, txt::SubWindowSettings},
        {smaproperty, txt::Property},
        {ColorPage, txt::ColorLineType},
        {RSIproperty, txt::Property},
        {dmiproperty, txt::Property},
        {bollingerproperty, txt::Property},
        {macdproperty, txt::Property},
        {KDJproperty, txt::Property},
        {ripage, txt::Property},
        {sarpage, txt::Property},
        {mainchart, txt::Property},
        {MchtProPage, txt::ChartPeriod},
        {MchtProPage2, txt::MoreSettings},
    };
    for (const auto& [page, text] : tabs)
        PageControl1->setTabText(PageControl1->indexOf(page), LangText(text));
    // Fields missing from this table keep the caption they were built with, among them the %K and
    // %D boxes and the five numbered moving average periods.
    const std::pair<QWidget*, TextId> labels[] = {
        {indicatorposcombox, txt::IndicatorPosition},
        {Indicatorcombox, txt::ChartSettingIndicator},
        {Colorpanel, txt::Color},
        {linetypecombox1, txt::LineType},
        {ComboBoxEx1, txt::LineWidth},
        {pricecombox, txt::ChartSettingPrice},
        {rsiedit, txt::ChartSettingPeriod},
        {rsipricecombox, txt::ChartSettingPrice},
        {dxperiodedit, txt::DxPeriod},
        {adxperiodedit, txt::AdxPeriod},
        {bollingeredit, txt::ChartSettingPeriod},
        {bollingerdeviedit, txt::Devi},
        {macdperiod1, txt::Period1},
        {macdperiod2, txt::Period2},
        {macdemaperiod, txt::ExpMAPeriod},
        {macdcombox, txt::ChartSettingPrice},
        {kdjslowedit, txt::SlowSt},
        {riedit1, txt::StochasticPeriod},
        {riedit2, txt::MovingAveragePeriod},
        {saredit1, txt::InitialStepValue},
        {saredit2, txt::MaxStepValue},
        {chartstylecombox, txt::ChartStyle},
        {upbarspanel, txt::UpBars},
        {downbarspanel, txt::DownBars},
        {outlinepanel, txt::Outline},
        {linecombox, txt::LineType},
        {mainlinewidth, txt::LineWidth},
        {periodedit, txt::ChartPeriod},
        {bgcpanel, txt::BackgroundColor},
        {RadioButton1->parentWidget(), txt::Appearance},
        {gridComboBoxEx1, txt::LineType},
        {gridComboBoxEx2, txt::LineWidth},
        {gridpanel, txt::Color},
    };
    for (const auto& [field, text] : labels) {
        // The field must sit directly on a page, since its parent's layout is cast to a form
        // layout. That is why the appearance row is listed by the holder of its radio buttons.
        auto* form = static_cast<QFormLayout*>(field->parentWidget()->layout());
        if (auto* label = qobject_cast<QLabel*>(form->labelForField(field)))
            label->setText(LangText(text));
    }
    xgridcheck->setText(LangText(txt::XGrid));
    ygridcheck->setText(LangText(txt::YGrid));
    RadioButton1->setText(LangText(txt::Flat));
    rbtMinute->setText(LangText(txt::Mins));
    rbtSecond->setText(LangText(txt::Seconds).trimmed());
    OKButton->setText(LangText(txt::Ok));
    Cancelbutton->setText(LangText(txt::Cancel));
    defaultbutton->setText(LangText(txt::DefaultValue));
    // Clearing the list loses the choice, so it is remembered and set again; on the first run it
    // is -1 and becomes 0.
    const int entry = indicatorposcombox->currentIndex();
    indicatorposcombox->clear();
    indicatorposcombox->addItem(LangText(txt::AddIndicatorMainWindow));
    // Entry 0 is the main window and entry s is sub-window s, so an entry's index equals the
    // sub-window number. ShowIndicator selects by that number.
    for (int s = 1; s < kClassicSubwins; ++s)
        indicatorposcombox->addItem(QStringLiteral("%1 %2").arg(LangText(txt::AddIndicatorSubWindow)).arg(s));
    indicatorposcombox->setCurrentIndex(std::max(entry, 0));
}

// Takes null, because KindPage returns null for a kind without a property page.
void TIndProWin::ShowPage(QWidget* page, bool shown)
{
    if (page)
        PageControl1->setTabVisible(PageControl1->indexOf(page), shown);
}

// Kinds that need the same fields share a page: the three moving averages one, and the kinds with
// a single period the RSI page. A null result, as for volume, means that the kind has only colour
// settings.
QWidget* TIndProWin::KindPage(int32_t kind) const
{
    switch (kind) {
    case kKindSma:
    case kKindWma:
    case kKindEma:
        return smaproperty;
    case kKindRsi:
    case kKindProc:
    case kKindCci:
    case kKindWilliamsR:
    case kKindDpo:
    case kKindDx:
        return RSIproperty;
    case kKindDmi:
        return dmiproperty;
    case kKindBollinger:
        return bollingerproperty;
    case kKindMacd:
        return macdproperty;
    case kKindKdj:
        return KDJproperty;
    case kKindRange:
        return ripage;
    case kKindSar:
        return sarpage;
    default:
        return nullptr;
    }
}

// The order of the boxes is the order of the values in TIndPageValues::period, for showing and for
// reading. For MACD, period[0] and period[1] are the two periods and period[2] is the ExpMA
// period.
std::vector<QSpinBox*> TIndProWin::PeriodBoxes(int32_t kind) const
{
    switch (kind) {
    case kKindSma:
    case kKindWma:
    case kKindEma:
        return {std::begin(smaperiod), std::end(smaperiod)};
    case kKindDmi:
        return {dxperiodedit, adxperiodedit};
    case kKindBollinger:
        return {bollingeredit};
    case kKindMacd:
        return {macdperiod1, macdperiod2, macdemaperiod};
    case kKindKdj:
        return {kdjkedit, kdjslowedit, kdjdedit};
    case kKindRange:
        return {riedit1, riedit2};
    default:
        // Covers the kinds on the RSI page with its one box; the remaining kinds, such as SAR,
        // have none.
        return KindPage(kind) == RSIproperty ? std::vector<QSpinBox*>{rsiedit} : std::vector<QSpinBox*>{};
    }
}

// Returns null for a kind without a price list, and the callers must expect that.
QComboBox* TIndProWin::PriceBox(int32_t kind) const
{
    if (KindPage(kind) == smaproperty)
        return pricecombox;
    if (kind == kKindMacd)
        return macdcombox;
    return KindPage(kind) == RSIproperty ? rsipricecombox : nullptr;
}

// Gives the text boxes in the order of TIndPageValues::text; for SAR, text[0] is the initial step
// and text[1] the maximum step.
std::vector<QLineEdit*> TIndProWin::TextBoxes(int32_t kind) const
{
    if (kind == kKindBollinger)
        return {bollingerdeviedit};
    if (kind == kKindSar)
        return {saredit1, saredit2};
    return {};
}

// Stores the request, fills the pages and stays in ShowModal until the dialog is closed. A null
// chart or a request of None opens nothing. editing_ is set only for an indicator request while
// the chart has EditIndicator on.
void TIndProWin::ShowFor(TChartForm* chart, TIndRequest request, int32_t kind, int32_t editSubwin)
{
    if (!chart)
        return;
    chart_ = chart;
    request_ = request;
    kind_ = kind;
    editing_ = request == TIndRequest::Indicator && chart->EditIndicator;
    // Must come before the pages are filled, as it rebuilds the position list and the captions.
    ApplyLanguage();
    switch (request) {
    case TIndRequest::Indicator:
        ShowIndicator(editing_, editSubwin);
        break;
    case TIndRequest::MainChart:
        ShowMainChart();
        break;
    case TIndRequest::Period:
        ShowPage(MchtProPage, true);
        // The colour page is visible at rest, so a request that does not use it has to hide it.
        ShowPage(ColorPage, false);
        PageControl1->setCurrentWidget(MchtProPage);
        ShowPeriod(chart->Chart().Settings().charttime);
        break;
    case TIndRequest::UserIndicator:
        ShowUserIndicator();
        break;
    case TIndRequest::None:
        return;
    }
    ShowModal();
}

// When a new indicator is added, the position page is shown and opened first; when one is edited,
// only the script page appears.
void TIndProWin::ShowUserIndicator()
{
    ShowPage(tabUserFunction, true);
    ShowPage(SetPosition, !chart_->EditIndicator);
    ShowPage(ColorPage, false);
    PageControl1->setCurrentWidget(chart_->EditIndicator ? tabUserFunction : SetPosition);
    cbxSelectScript->clear();
    const UserDefinedFunction& udf = *chart_->StrategyChart().Signals();
    // Each slot in use at its own number; the entry carries the slot.
    for (int32_t slot = 0; slot < kUdfSlotCount; ++slot)
        if (udf.AddedFunction[slot])
            cbxSelectScript->insertItem(std::min(slot, cbxSelectScript->count()),
                                        QString::fromStdString(udf.FunctionName[slot]), slot);
    // The first insert selects an entry by itself; taking that back makes ChosenSlot return -1
    // until the user picks one.
    cbxSelectScript->setCurrentIndex(-1);
}

// Reads the slot from the entry's data, because the row differs from the slot as soon as a lower
// slot is free. Gives -1 when nothing is chosen.
int32_t TIndProWin::ChosenSlot() const
{
    return cbxSelectScript->currentIndex() < 0 ? -1 : cbxSelectScript->currentData().toInt();
}

// Hands the chosen slot to the script editor and ends this dialog as cancelled, so none of the
// work of OK is done.
void TIndProWin::btnEditViewClick()
{
    const int32_t slot = ChosenSlot();
    if (!chart_ || slot < 0)
        return;
    UserDefinedFunction& udf = *chart_->StrategyChart().Signals();
    udf.AddedFunction[slot] = true;
    SignalEditorHost->OpenUserFunctionBox(chart_->Chart().StrategyId, slot, udf.FunctionName[slot], false);
    SetModalResult(qm::gui::mrCancel);
    Close();
}

// Opens the editor on the lowest free slot; with 0, 1 and 3 in use, that is slot 2. The slot is
// not marked as used here. The message at the end is reached only if no slot is free.
void TIndProWin::btnAddScriptClick()
{
    if (!chart_)
        return;
    const UserDefinedFunction& udf = *chart_->StrategyChart().Signals();
    for (int32_t slot = 0; slot < kUdfSlotCount; ++slot)
        if (!udf.AddedFunction[slot]) {
            SignalEditorHost->OpenUserFunctionBox(chart_->Chart().StrategyId, slot,
                                                  "UserDefinedSingal " + std::to_string(slot), true);
            SetModalResult(qm::gui::mrCancel);
            Close();
            return;
        }
    qm::gui::MessageBox(QStringLiteral("You have 5,can't add new!"), QStringLiteral("Warning"));
}

// Fills the pages from the chart's settings for kind_ and TargetSubwin. The lists are filled with
// their signals blocked, and the line handler is then called once by hand.
void TIndProWin::ShowIndicator(bool editing, int32_t editSubwin)
{
    const TClassicChartData& data = chart_->Chart().Data();
    // An edited indicator stays in its own sub-window; for a new one NewIndicatorTarget proposes
    // the place.
    TargetSubwin = editing ? editSubwin : NewIndicatorTarget(data, kind_);
    {
        const QSignalBlocker quiet(indicatorposcombox);
        indicatorposcombox->setCurrentIndex(TargetSubwin);
    }
    ShowPageValues(ReadIndicatorPage(data.settings, kind_, TargetSubwin));
    {
        // Without the block, the first name added would select itself and start the handler before
        // the list is complete.
        const QSignalBlocker quiet(Indicatorcombox);
        Indicatorcombox->clear();
        for (const std::string& name : IndicatorLineNames(kind_))
            Indicatorcombox->addItem(QString::fromStdString(name));
        Indicatorcombox->setCurrentIndex(0);
    }
    IndicatorcomboxChange();
    QWidget* page = KindPage(kind_);
    ShowPage(SetPosition, !editing);
    ShowPage(page, true);
    ShowPage(ColorPage, true);
    // A new indicator opens on its position, an edited one on its property page, or on the colour
    // page if its kind has none.
    PageControl1->setCurrentWidget(!editing ? SetPosition : page ? page : ColorPage);
    // Volume keeps a colour only; CCI, Williams %R and DX read the bars.
    const bool styled = kind_ != kKindVolume;
    linetypecombox1->setEnabled(styled);
    // Has to follow IndicatorcomboxChange, whose width rule would enable this box for volume as
    // well. The test for index 0 repeats that rule for the other kinds.
    ComboBoxEx1->setEnabled(styled && linetypecombox1->currentIndex() == 0);
    // A negative slot means that the kind has no price item to store, so the list on the shared
    // page is disabled.
    rsipricecombox->setEnabled(PriceItemSlot(kind_) >= 0);
}

void TIndProWin::ShowPageValues(const TIndPageValues& values)
{
    const std::vector<QSpinBox*> boxes = PeriodBoxes(kind_);
    for (size_t i = 0; i < boxes.size(); ++i)
        boxes[i]->setValue(values.period[i]);
    if (QComboBox* price = PriceBox(kind_)) {
        // The block keeps PriceBoxChange from writing the value just shown, which may have been
        // clamped, back into the settings.
        const QSignalBlocker quiet(price);
        price->setCurrentIndex(std::clamp(values.price, 0, 4));
    }
    const std::vector<QLineEdit*> texts = TextBoxes(kind_);
    for (size_t i = 0; i < texts.size(); ++i)
        texts[i]->setText(QString::fromStdString(values.text[i]));
}

// The reverse of ShowPageValues, using the same box lists so that positions agree. Values without
// a box for this kind keep what TIndPageValues starts with.
TIndPageValues TIndProWin::PageValues() const
{
    TIndPageValues values;
    const std::vector<QSpinBox*> boxes = PeriodBoxes(kind_);
    for (size_t i = 0; i < boxes.size(); ++i)
        values.period[i] = boxes[i]->value();
    if (const QComboBox* price = PriceBox(kind_))
        values.price = price->currentIndex();
    const std::vector<QLineEdit*> texts = TextBoxes(kind_);
    for (size_t i = 0; i < texts.size(); ++i)
        values.text[i] = texts[i]->text().toStdString();
    return values;
}

void TIndProWin::ShowMainChart()
{
    TargetSubwin = 0;
    const TClassicSettings& s = chart_->Chart().Settings();
    // A chart time of 0 marks a ticker chart, which has its own caption.
    SetCaption(qm::gui::LangText(s.charttime != 0 ? txt::MainChart : txt::TickerChartCaption));
    {
        const QSignalBlocker quiet(chartstylecombox);
        chartstylecombox->clear();
        chartstylecombox->addItems({qm::gui::LangText(txt::CandleStick), qm::gui::LangText(txt::Bars),
                                    qm::gui::LangText(txt::Line)});
    }
    const TMainChartValues values = ReadMainChart(s);
    // MainValues takes the style from ChosenStyle, not from the list, so it must be set along with
    // the values shown.
    ChosenStyle = values.style;
    ShowMainValues(values);
    for (QWidget* page : {mainchart, MchtProPage, MchtProPage2})
        ShowPage(page, true);
    ShowPage(SetPosition, false);
    ShowPage(ColorPage, false);
    PageControl1->setCurrentWidget(mainchart);
}

// Shows the values on the three main chart pages; also called after a style change and after a
// reset to defaults. The period is taken from the chart's own settings, not from values.
void TIndProWin::ShowMainValues(const TMainChartValues& values)
{
    {
        const QSignalBlocker quiet(chartstylecombox);
        chartstylecombox->setCurrentIndex(values.style);
    }
    chartstylecombox->setEnabled(values.styleEnabled);
    ShowPanelColor(upbarspanel, values.up);
    ShowPanelColor(downbarspanel, values.down);
    ShowPanelColor(outlinepanel, values.outline);
    outlinepanel->setEnabled(values.outlineEnabled);
    linecombox->setCurrentIndex(values.lineType);
    linecombox->setEnabled(values.lineTypeEnabled);
    mainlinewidth->setCurrentIndex(values.lineWidth);
    // Called outright, since setCurrentIndex sends no signal when the index stays the same. It
    // follows the width so that a pen other than solid ends at the first width whatever the values
    // say.
    ApplyWidthRule(linecombox, mainlinewidth);
    ShowPeriod(chart_->Chart().Settings().charttime);
    ShowPanelColor(bgcpanel, values.background);
    (values.flat ? RadioButton1 : RadioButton2)->setChecked(true);
    xgridcheck->setChecked(values.xGrid);
    ygridcheck->setChecked(values.yGrid);
    ShowPanelColor(gridpanel, values.gridColor);
    gridComboBoxEx1->setCurrentIndex(values.gridType);
    gridComboBoxEx2->setCurrentIndex(values.gridWidth);
    ApplyWidthRule(gridComboBoxEx1, gridComboBoxEx2);
}

// Collects the pages' present state. The flags for enabled fields are not filled here, so they
// hold what TMainChartValues starts with until something else sets them.
TMainChartValues TIndProWin::MainValues() const
{
    TMainChartValues v;
    v.style = ChosenStyle;
    v.up = PanelColor(upbarspanel);
    v.down = PanelColor(downbarspanel);
    v.outline = PanelColor(outlinepanel);
    v.lineType = linecombox->currentIndex();
    v.lineWidth = mainlinewidth->currentIndex();
    v.background = PanelColor(bgcpanel);
    v.flat = RadioButton1->isChecked();
    v.xGrid = xgridcheck->isChecked();
    v.yGrid = ygridcheck->isChecked();
    v.gridType = gridComboBoxEx1->currentIndex();
    v.gridWidth = gridComboBoxEx2->currentIndex();
    v.gridColor = PanelColor(gridpanel);
    return v;
}

// Splits the chart's period into a number and a unit; BoxPeriod joins the two again, so the pair
// must stay in step.
void TIndProWin::ShowPeriod(int32_t period)
{
    periodedit->setValue(ShownPeriod(period));
    (PeriodInMinutes(period) ? rbtMinute : rbtSecond)->setChecked(true);
}

int32_t TIndProWin::BoxPeriod() const
{
    return ChosenPeriod(periodedit->value(), rbtMinute->isChecked());
}

// The result holds pointers into the chart's settings, so a write through them changes the chart
// at once. A pointer may be null when the line lacks that setting, so callers test each one.
// Without a chart or a chosen line the result is empty.
TIndLineStyle TIndProWin::CurrentStyle() const
{
    if (!chart_ || CurrentLine < 0)
        return {};
    return IndicatorLineStyle(chart_->Chart().Settings(), kind_, TargetSubwin, CurrentLine);
}

// A new position means another set of stored values, so the property page is filled again from the
// settings of that target.
void TIndProWin::indicatorposcomboxChange()
{
    if (!chart_)
        return;
    TargetSubwin = TargetOfEntry(chart_->Chart().Data(), indicatorposcombox->currentIndex());
    ShowPageValues(ReadIndicatorPage(chart_->Chart().Settings(), kind_, TargetSubwin));
}

void TIndProWin::IndicatorcomboxChange()
{
    CurrentLine = Indicatorcombox->currentIndex();
    const TIndLineStyle style = CurrentStyle();
    ShowPanelColor(Colorpanel, style.color ? *style.color : 0);
    // Both blocks last to the end of the method, so neither the indexes set below nor the width
    // rule make the handlers write back to the settings: showing a line must not change it.
    const QSignalBlocker quietType(linetypecombox1);
    const QSignalBlocker quietWidth(ComboBoxEx1);
    linetypecombox1->setCurrentIndex(style.type ? std::clamp(*style.type, 0, 4) : 0);
    // Stored widths start at 1 and the list at 0: a width of 3 selects index 2, and anything above
    // 5 shows as the last item.
    ComboBoxEx1->setCurrentIndex(style.width ? std::clamp(*style.width - 1, 0, 4) : 0);
    ApplyWidthRule(linetypecombox1, ComboBoxEx1);
}

// The picked colour goes straight into the settings, if the line has a colour of its own.
void TIndProWin::ColorpanelClick()
{
    PickPanelColor(Colorpanel);
    if (const TIndLineStyle style = CurrentStyle(); style.color)
        *style.color = PanelColor(Colorpanel);
}

void TIndProWin::linetypecombox1Change()
{
    const TIndLineStyle style = CurrentStyle();
    if (style.type)
        *style.type = linetypecombox1->currentIndex();
    // Keeps the stored width in line with the rule on the page: choosing dash for a line of width
    // 3 stores type 1 and width 1.
    if (style.width && linetypecombox1->currentIndex() != 0)
        *style.width = 1;
    ApplyWidthRule(linetypecombox1, ComboBoxEx1);
}

void TIndProWin::ComboBoxEx1Change()
{
    if (const TIndLineStyle style = CurrentStyle(); style.width)
        *style.width = ComboBoxEx1->currentIndex() + 1;
}

// Stores the price item at once for the current target. A signal from a box of another kind is
// ignored, and both indexes are checked before they are used on the settings.
void TIndProWin::PriceBoxChange(QComboBox* box)
{
    if (!chart_ || box != PriceBox(kind_))
        return;
    if (const int32_t slot = PriceItemSlot(kind_);
        slot >= 0 && TargetSubwin >= 0 && TargetSubwin < kClassicSubwins)
        chart_->Chart().Settings().ind[TargetSubwin].priceitemindex[slot] = box->currentIndex();
}

void TIndProWin::chartstylecomboxChange()
{
    if (!chart_)
        return;
    // Set before MainValues is called, which reads the style from here. ShowMainChartStyle then
    // adapts the values to the new style, and the pages show the outcome.
    ChosenStyle = chartstylecombox->currentIndex();
    TMainChartValues values = MainValues();
    ShowMainChartStyle(chart_->Chart().Settings(), ChosenStyle, values);
    ShowMainValues(values);
}

// Only indicator and main chart requests have defaults; for the other two the button does nothing.
void TIndProWin::defaultbuttonClick()
{
    if (!chart_)
        return;
    TClassicSettings& settings = chart_->Chart().Settings();
    if (request_ == TIndRequest::Indicator) {
        ShowPageValues(ResetIndicatorDefaults(settings, kind_, TargetSubwin));
        // The property values come back from the reset, but the line's colour, type and width are
        // read again from the settings.
        IndicatorcomboxChange();
    } else if (request_ == TIndRequest::MainChart) {
        TMainChartValues values = MainValues();
        ResetMainChartDefaults(settings, values, fmSysWindow, fmSysGrayText);
        ShowMainValues(values);
    }
}

// Applies the request and closes with mrOk. Without a chart the dialog just ends as cancelled.
void TIndProWin::OKButtonClick()
{
    if (!chart_) {
        SetModalResult(qm::gui::mrCancel);
        Close();
        return;
    }
    TClassicChart& chart = chart_->Chart();
    TClassicTools& tools = chart_->Tools();
    switch (request_) {
    case TIndRequest::Indicator:
        // An error text means the values were refused. The return leaves the dialog open with its
        // entries, so that the user can correct them.
        if (const std::string error = ApplyIndicatorOk(chart, kind_, TargetSubwin, PageValues(), editing_,
                                                       tools.SelSubwin, tools.SelIndex);
            !error.empty()) {
            qm::gui::MessageBox(QString::fromStdString(error), QStringLiteral("Error"),
                                qm::gui::MB_OK | qm::gui::MB_ICONERROR);
            return;
        }
        break;
    case TIndRequest::MainChart: {
        ApplyMainChart(chart, MainValues());
        // The look is applied first; the period is touched only if it differs from the one in use,
        // so an unchanged period does not go through ChangePeriodTo.
        if (const int32_t period = BoxPeriod(); period != chart.Settings().charttime) {
            chart_->CustomPeriod = period;
            PeriodChanged = true;
            chart.ChangePeriodTo(period, txt::PeriodChangeRemovesLines);
        }
        break;
    }
    case TIndRequest::Period:
        // A period request only records the new value in CustomPeriod; unlike the main chart case,
        // it does not call ChangePeriodTo here.
        if (const int32_t period = BoxPeriod(); period != chart.Settings().charttime)
            chart_->CustomPeriod = period;
        break;
    case TIndRequest::UserIndicator:
        // Three conditions must hold: the box is ticked, an entry is chosen, and its slot is still
        // in use. Otherwise OK closes the dialog without running the script.
        if (const int32_t slot = ChosenSlot();
            cbxConfirm->isChecked() && slot >= 0 && chart_->StrategyChart().Signals()->AddedFunction[slot])
            BacktestSignal(chart.StrategyId, slot);
        break;
    case TIndRequest::None:
        break;
    }
    SetModalResult(qm::gui::mrOk);
    // The picture is not repainted here for a period request, nor after ChangePeriodTo was called.
    if (request_ != TIndRequest::Period && !PeriodChanged)
        chart_->Picture()->update();
    // The window lives on after closing, so the flag is cleared for the next use.
    PeriodChanged = false;
    if (editing_)
        tools.EndChartSelection();
    chart_->IndicatorsChanged();
    Close();
}

// Runs however the dialog is closed and brings it back to its resting state: only the colour tab
// visible, lists enabled, no request. ShowFor relies on this, as it shows the pages it needs but
// does not hide all the others.
void TIndProWin::FormClose(qm::gui::CloseAction& action)
{
    for (QWidget* page :
         {SetPosition, smaproperty, RSIproperty, dmiproperty, bollingerproperty, macdproperty, KDJproperty,
          ripage, sarpage, mainchart, MchtProPage, MchtProPage2, tabUserFunction})
        ShowPage(page, false);
    ShowPage(ColorPage, true);
    {
        // With signals blocked the handler does not see the list being emptied, so CurrentLine is
        // set to -1 by hand. CurrentStyle then returns nothing to write to.
        const QSignalBlocker quiet(Indicatorcombox);
        Indicatorcombox->clear();
    }
    CurrentLine = -1;
    linetypecombox1->setEnabled(true);
    ComboBoxEx1->setEnabled(true);
    rsipricecombox->setEnabled(true);
    chartstylecombox->setEnabled(true);
    request_ = TIndRequest::None;
    action = qm::gui::CloseAction::Hide;
}
