/*
 * Runs one modal dialog that edits a chart drawing's points, value, colour and pen, or picks the
 * drawings of a key combination. The controls are built once; ShowFor then reads one drawing's
 * fields through ShapeEditShow, fills the controls, reveals the pages that suit the mode and
 * blocks in ShowModal. OK gathers the fields again and hands them to ShapeEditApply, while Cancel
 * leaves the drawing as it is. The chart and mode kept by ShowFor tell the button handlers and
 * FormClose whom they serve, and FormClose puts the pages back for the next showing.
 */
#include "charts/ui/Classicshapedialog.h"

#include "charts/Classicshapeedit.h"
#include "charts/ui/Classicchartform.h"
#include "core/Textids.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Convert.h"
#include "platform/gui/Dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The edit belongs to its parent and the validator to the edit, so neither is deleted by hand. The
// pattern limits the characters, not the form: an empty text or 1.2.3 passes, and OKClick hands
// the text on as typed.
QLineEdit* PointEdit(QWidget* parent, const char* name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    // Only digits and the point reach the point fields.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), edit));
    return edit;
}

} // namespace

// BuildControls has to come first, because ApplyLanguage writes through the control pointers it
// sets.
TSLWin::TSLWin(QWidget* owner)
    : Form({.style = qm::gui::FormStyle::Dialog, .border = qm::gui::BorderStyle::Single}, owner)
{
    setObjectName(QStringLiteral("SLWin"));
    BuildControls();
    ApplyLanguage();
}

// Creates every control with its object name and wires the signals. Tab titles and button texts
// stay empty here, since ApplyLanguage supplies them.
void TSLWin::BuildControls()
{
    auto* layout = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    position = new QWidget(PageControl1);
    position->setObjectName(QStringLiteral("position"));
    auto* points = new QFormLayout(position);
    maxbar = new QLineEdit(position);
    maxbar->setObjectName(QStringLiteral("maxbar"));
    // Shown for information only; OKClick does not read this field back.
    maxbar->setReadOnly(true);
    startpointx = PointEdit(position, "startpointx");
    startpointy = PointEdit(position, "startpointy");
    endpointx = PointEdit(position, "endpointx");
    endpointy = PointEdit(position, "endpointy");
    points->addRow(QStringLiteral("Max Bar"), maxbar);
    points->addRow(QStringLiteral("Start.P Bar"), startpointx);
    points->addRow(QStringLiteral("Start.P Y-Value"), startpointy);
    points->addRow(QStringLiteral("End.P Bar"), endpointx);
    points->addRow(QStringLiteral("End.P Y-Value"), endpointy);
    Linepage = new QWidget(PageControl1);
    Linepage->setObjectName(QStringLiteral("Linepage"));
    auto* lineForm = new QFormLayout(Linepage);
    linevalue = new QLineEdit(Linepage);
    linevalue->setObjectName(QStringLiteral("linevalue"));
    lineForm->addRow(QStringLiteral("Line Value"), linevalue);
    colorpage = new QWidget(PageControl1);
    colorpage->setObjectName(QStringLiteral("colorpage"));
    auto* colorForm = new QFormLayout(colorpage);
    Colorpanel = new QPushButton(colorpage);
    Colorpanel->setObjectName(QStringLiteral("Colorpanel"));
    Colorpanel->setMinimumWidth(80);
    linetypecombox1 = new QComboBox(colorpage);
    linetypecombox1->setObjectName(QStringLiteral("linetypecombox1"));
    // The item's index is the line type exchanged with the drawing, so the order matters. Index 0
    // must stay solid, because linetypecombox1Change tests for it.
    linetypecombox1->addItems({QStringLiteral("solid"), QStringLiteral("dash"), QStringLiteral("dot"),
                               QStringLiteral("dashdot"), QStringLiteral("dashdotdot")});
    linewidthcombox = new QComboBox(colorpage);
    linewidthcombox->setObjectName(QStringLiteral("linewidthcombox"));
    // The width travels as the index as well: "line1" is 0 and "line5" is 4.
    linewidthcombox->addItems({QStringLiteral("line1"), QStringLiteral("line2"), QStringLiteral("line3"),
                               QStringLiteral("line4"), QStringLiteral("line5")});
    colorForm->addRow(QStringLiteral("Color"), Colorpanel);
    colorForm->addRow(QStringLiteral("Line Type"), linetypecombox1);
    colorForm->addRow(QStringLiteral("Line Width"), linewidthcombox);
    TabToolsChoice = new QWidget(PageControl1);
    TabToolsChoice->setObjectName(QStringLiteral("TabToolsChoice"));
    auto* choices = new QVBoxLayout(TabToolsChoice);
    ChkBoxFibo = new QCheckBox(TabToolsChoice);
    ChkBoxFibo->setObjectName(QStringLiteral("ChkBoxFibo"));
    ChkBoxFiboTime = new QCheckBox(TabToolsChoice);
    ChkBoxFiboTime->setObjectName(QStringLiteral("ChkBoxFiboTime"));
    ChkBoxGannfan = new QCheckBox(TabToolsChoice);
    ChkBoxGannfan->setObjectName(QStringLiteral("ChkBoxGannfan"));
    choices->addWidget(ChkBoxFibo);
    choices->addWidget(ChkBoxFiboTime);
    choices->addWidget(ChkBoxGannfan);
    for (QWidget* page : {position, Linepage, colorpage, TabToolsChoice})
        PageControl1->addTab(page, QString());
    layout->addWidget(PageControl1);
    auto* buttons = new QHBoxLayout;
    OK = new QPushButton(this);
    OK->setObjectName(QStringLiteral("OK"));
    Cancel = new QPushButton(this);
    Cancel->setObjectName(QStringLiteral("Cancel"));
    buttons->addStretch(1);
    buttons->addWidget(OK);
    buttons->addWidget(Cancel);
    layout->addLayout(buttons);
    SetDefaultButton(OK);
    SetCancelButton(Cancel);
    // Leaves the colour page alone in view, the same state FormClose restores. A hidden tab keeps
    // its index, so indexOf still finds it later.
    for (QWidget* page : {position, Linepage, TabToolsChoice})
        PageControl1->setTabVisible(PageControl1->indexOf(page), false);

    connect(OK, &QPushButton::clicked, this, [this] { OKClick(); });
    connect(Cancel, &QPushButton::clicked, this, [this] { CancelClick(); });
    connect(Colorpanel, &QPushButton::clicked, this, [this] { ColorpanelClick(); });
    // Connected after both lists are filled: the first item added already changes the current
    // index, and the handler also touches the width list, which is created after the type list.
    connect(linetypecombox1, &QComboBox::currentIndexChanged, this, [this] { linetypecombox1Change(); });
}

// Runs at construction and again at each ShowFor, so a change of language reaches the dialog at
// its next showing.
void TSLWin::ApplyLanguage()
{
    PageControl1->setTabText(PageControl1->indexOf(position), qm::gui::LangText(txt::Parameter));
    PageControl1->setTabText(PageControl1->indexOf(Linepage), qm::gui::LangText(txt::Parameter));
    PageControl1->setTabText(PageControl1->indexOf(colorpage), qm::gui::LangText(txt::ColorLineType));
    PageControl1->setTabText(PageControl1->indexOf(TabToolsChoice), qm::gui::LangText(txt::Tool));
    OK->setText(qm::gui::LangText(txt::Ok));
    Cancel->setText(qm::gui::LangText(txt::Cancel));
    ChkBoxFibo->setText(qm::gui::LangText(txt::FibonacciRetracement));
    ChkBoxFiboTime->setText(qm::gui::LangText(txt::FibonacciTimeZone));
    ChkBoxGannfan->setText(qm::gui::LangText(txt::GannFan));
}

// color_ is the value OKClick sends to the drawing; the button's background only displays it.
void TSLWin::ShowColor(int32_t color)
{
    color_ = color;
    Colorpanel->setStyleSheet(
        QStringLiteral("background-color: %1").arg(qm::gui::ToQColor(static_cast<TColor>(color)).name()));
}

// Loads the drawing into the controls before ShowModal, which returns only when the dialog has
// closed. A null chart shows nothing and leaves the previous chart and mode in place.
void TSLWin::ShowFor(TChartForm* chart, TClassicEdit mode)
{
    if (!chart)
        return;
    chart_ = chart;
    mode_ = mode;
    ApplyLanguage();
    const TShapeEditFields f = ShapeEditShow(chart->Chart(), chart->Tools(), mode);
    SetCaption(qm::gui::LangText(f.caption));
    maxbar->setText(QString::fromStdString(f.maxBar));
    startpointx->setText(QString::fromStdString(f.startBar));
    startpointy->setText(QString::fromStdString(f.startValue));
    endpointx->setText(QString::fromStdString(f.endBar));
    endpointy->setText(QString::fromStdString(f.endValue));
    linevalue->setText(QString::fromStdString(f.lineValue));
    ShowColor(f.color);
    linetypecombox1->setCurrentIndex(f.lineType);
    linewidthcombox->setCurrentIndex(f.lineWidth);
    // Called outright because the signal does not fire when the type is the same as last time, and
    // fires before the width is set when it differs. With type 1 and width 2 loaded, this call
    // brings the width back to 0.
    linetypecombox1Change();
    PageControl1->setTabVisible(PageControl1->indexOf(colorpage), f.colorPage);
    // Each shown page becomes the current one in turn, so the last shown in this order is in front
    // when the dialog opens.
    for (const auto& [page, shown] : {std::pair{position, f.positionPage}, std::pair{Linepage, f.linePage},
                                      std::pair{TabToolsChoice, f.toolsPage}}) {
        PageControl1->setTabVisible(PageControl1->indexOf(page), shown);
        if (shown)
            PageControl1->setCurrentWidget(page);
    }
    // With none of the three pages in use, the colour page comes to the front.
    if (!f.positionPage && !f.linePage && !f.toolsPage)
        PageControl1->setCurrentWidget(colorpage);
    ShowModal();
}

// Any type but solid forces the width to its first item and locks the list. Returning to solid
// unlocks it, but the width stays at the first item rather than going back to the earlier choice.
void TSLWin::linetypecombox1Change()
{
    // A pen wider than one is always drawn solid.
    const bool solid = linetypecombox1->currentIndex() == 0;
    if (!solid)
        linewidthcombox->setCurrentIndex(0);
    linewidthcombox->setEnabled(solid);
}

void TSLWin::ColorpanelClick()
{
    // The colour dialog works on this local copy. If it comes back unchanged, ShowColor merely
    // shows the same colour again.
    TColor color = static_cast<TColor>(color_);
    qm::gui::ColorDialog(color);
    ShowColor(static_cast<int32_t>(color));
}

// Writes the controls back to the chart. The dialog closes with mrOk only after the values are
// accepted.
void TSLWin::OKClick()
{
    // chart_ is a QPointer and turns null when the chart window is destroyed, so there may be
    // nothing left to edit.
    if (!chart_) {
        SetModalResult(qm::gui::mrCancel);
        return;
    }
    TClassicTools& tools = chart_->Tools();
    // A key combination has no drawing to change yet: only the three check boxes count, and the
    // point and pen fields are not read.
    if (mode_ == TClassicEdit::Combination) {
        tools.ComboKind =
            ComboKindOf(ChkBoxFibo->isChecked(), ChkBoxFiboTime->isChecked(), ChkBoxGannfan->isChecked());
    } else {
        TShapeEditFields f;
        f.startBar = startpointx->text().toStdString();
        f.startValue = startpointy->text().toStdString();
        f.endBar = endpointx->text().toStdString();
        f.endValue = endpointy->text().toStdString();
        f.lineValue = linevalue->text().toStdString();
        f.color = color_;
        f.lineType = linetypecombox1->currentIndex();
        f.lineWidth = linewidthcombox->currentIndex();
        const std::string error = ShapeEditApply(chart_->Chart(), tools, mode_, f);
        // A non-empty text is the refusal. The dialog stays open without a modal result, so the
        // user can correct what was typed.
        if (!error.empty()) {
            qm::gui::MessageBox(QString::fromStdString(error), QStringLiteral("Error"),
                                qm::gui::MB_OK | qm::gui::MB_ICONERROR);
            return;
        }
    }
    // Must follow the apply step, so that the values shown are the new ones.
    if (mode_ == TClassicEdit::Shape || mode_ == TClassicEdit::HorLine)
        tools.ShowSelectionValues();
    chart_->Picture()->update();
    SetModalResult(qm::gui::mrOk);
    Close();
}

void TSLWin::CancelClick()
{
    // Zero drops the combination's choice, whatever an earlier OK had stored there.
    if (chart_ && mode_ == TClassicEdit::Combination)
        chart_->Tools().ComboKind = 0;
    SetModalResult(qm::gui::mrCancel);
    Close();
}

void TSLWin::FormClose(qm::gui::CloseAction& action)
{
    // The press that may follow the closing is not the chart's; the key
    // combination's press starts its drawing.
    if (chart_)
        chart_->Tools().SkipMouseDown = mode_ != TClassicEdit::Combination;
    // Undoes the page choices of ShowFor, so that the next showing starts with the colour page
    // alone.
    for (QWidget* page : {position, Linepage, TabToolsChoice})
        PageControl1->setTabVisible(PageControl1->indexOf(page), false);
    PageControl1->setTabVisible(PageControl1->indexOf(colorpage), true);
    // Hidden rather than freed, because the same dialog object serves the next ShowFor.
    action = qm::gui::CloseAction::Hide;
}
