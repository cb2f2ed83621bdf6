/*
 * Builds both settings panels once and shows one of them for each opening. ShowModalFor stores the
 * window and the mode, sets the texts and fills the panel from the chart; btnOKClick writes the
 * panel's values back to that chart. For the interval, the unit buttons, the step size and the
 * hint line have to agree, which ShowInterval and UnitClick see to. The window is held by a
 * QPointer, so it reads as null once the chart window is destroyed, and each use tests for that.
 */
#include "charts/ui/Chartothersetting.h"

#include "charts/Chartperiod.h"
#include "charts/ui/Chartboxkit.h"
#include "charts/ui/Chartwidget.h"
#include "charts/ui/Linepictures.h"
#include "core/Textids.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Guard.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The arrows stop here; it equals the upper limit named in the range error text.
constexpr int32_t kLongest = 60;

} // namespace

TfrmVQChartOtherSetting::TfrmVQChartOtherSetting(QWidget* owner) : Form(kChartBoxOptions, owner)
{
    setObjectName(QStringLiteral("frmVQChartOtherSetting"));
    auto* layout = new QVBoxLayout(this);

    pnlTickerLine = new QWidget(this);
    auto* line = new QGridLayout(pnlTickerLine);
    lblColor = new QLabel(pnlTickerLine);
    lblLineWidth = new QLabel(pnlTickerLine);
    lblLinePattern = new QLabel(pnlTickerLine);
    pnlColor = new QPushButton(pnlTickerLine);
    // A flat button does not draw its normal face, so with the auto-filled background the palette
    // colour set by SetLineColor shows as a swatch.
    pnlColor->setFlat(true);
    pnlColor->setAutoFillBackground(true);
    cbeLineWidth = new QComboBox(pnlTickerLine);
    FillLineWidthBox(cbeLineWidth);
    cbeLinePattern = new QComboBox(pnlTickerLine);
    FillPenStyleBox(cbeLinePattern);
    line->addWidget(lblColor, 0, 0);
    line->addWidget(pnlColor, 0, 1);
    line->addWidget(lblLineWidth, 1, 0);
    line->addWidget(cbeLineWidth, 1, 1);
    line->addWidget(lblLinePattern, 2, 0);
    line->addWidget(cbeLinePattern, 2, 1);
    layout->addWidget(pnlTickerLine);

    pnlPeriod = new QWidget(this);
    auto* period = new QGridLayout(pnlPeriod);
    lblPeriod = new QLabel(pnlPeriod);
    txtPeriod = new QLineEdit(QStringLiteral("0"), pnlPeriod);
    btnPeriodUp = new QToolButton(pnlPeriod);
    btnPeriodUp->setArrowType(Qt::UpArrow);
    btnPeriodDown = new QToolButton(pnlPeriod);
    btnPeriodDown->setArrowType(Qt::DownArrow);
    tbSecond = new QRadioButton(pnlPeriod);
    tbMinute = new QRadioButton(pnlPeriod);
    // Matches the initial step_ of 5.
    tbSecond->setChecked(true);
    lblPeriodTitle = qm::gui::NewPlainLabel(QString(), pnlPeriod);
    period->addWidget(lblPeriod, 0, 0);
    period->addWidget(txtPeriod, 0, 1);
    period->addWidget(btnPeriodUp, 0, 2);
    period->addWidget(btnPeriodDown, 0, 3);
    period->addWidget(tbSecond, 1, 1);
    period->addWidget(tbMinute, 1, 2, 1, 2);
    period->addWidget(lblPeriodTitle, 2, 0, 1, 4);
    layout->addWidget(pnlPeriod);

    AddOkCancelRow(this, layout, btnOK, btnCancel);

    connect(pnlColor, &QPushButton::clicked, this,
            [this] { qm::gui::RunGuarded([this] { pnlColorClick(); }); });
    connect(btnPeriodUp, &QToolButton::clicked, this, [this] { StepPeriod(1); });
    connect(btnPeriodDown, &QToolButton::clicked, this, [this] { StepPeriod(-1); });
    // clicked() comes from the user and not from setChecked(), so ShowInterval can set the unit
    // without UnitClick overwriting the number.
    connect(tbSecond, &QRadioButton::clicked, this, [this] { UnitClick(true); });
    connect(tbMinute, &QRadioButton::clicked, this, [this] { UnitClick(false); });
    connect(btnOK, &QPushButton::clicked, this, [this] { qm::gui::RunGuarded([this] { btnOKClick(); }); });
}

TfrmVQChartOtherSetting::~TfrmVQChartOtherSetting() = default;

int TfrmVQChartOtherSetting::ShowModalFor(TChartWidget* window, int32_t mode)
{
    window_ = window;
    mode_ = mode;
    ApplyTexts();
    ShowMode();
    return ShowModal();
}

// The hint line follows the checked unit button, so the button must be right before this runs.
void TfrmVQChartOtherSetting::ApplyTexts()
{
    lblColor->setText(qm::gui::LangText(txt::Color));
    lblLineWidth->setText(qm::gui::LangText(txt::LineWidth));
    lblLinePattern->setText(qm::gui::LangText(txt::LineType));
    lblPeriod->setText(qm::gui::LangText(txt::ChartSettingPeriod));
    tbSecond->setText(qm::gui::LangText(txt::Seconds));
    tbMinute->setText(qm::gui::LangText(txt::Mins));
    lblPeriodTitle->setText(
        qm::gui::LangText(tbSecond->isChecked() ? txt::SecondsEnterMultipleOf5 : txt::MinutesEnterInteger));
    btnOK->setText(qm::gui::LangText(txt::Ok));
    btnCancel->setText(qm::gui::LangText(txt::Cancel));
    qm::gui::FitTexts(this);
}

void TfrmVQChartOtherSetting::ShowMode()
{
    pnlTickerLine->setVisible(mode_ == 0);
    pnlPeriod->setVisible(mode_ != 0);
    if (mode_ == 0) {
        SetCaption(qm::gui::LangText(txt::ColorLineType));
        // A hidden line answers nothing: black, no width, solid.
        int32_t color = 0, width = 0, penStyle = 0;
        if (window_)
            window_->Chart().GetLastPriceLineStyle(color, width, penStyle);
        SetLineColor(color);
        // Widths count from 1 and items from 0: width 3 selects item 2. The width 0 of a hidden
        // line gives -1, which leaves the box with no choice.
        cbeLineWidth->setCurrentIndex(width - 1);
        cbeLinePattern->setCurrentIndex(penStyle);
    } else {
        SetCaption(qm::gui::LangText(txt::ChartSettingPeriod));
        ShowInterval(window_ ? window_->Chart().Interval : 0);
    }
}

// Splits the chart's interval into a number and a unit, then sets the buttons, step and hint
// together. Without a window the caller passes 0.
void TfrmVQChartOtherSetting::ShowInterval(int32_t seconds)
{
    const TChartPeriod period = PeriodOfInterval(seconds);
    tbSecond->setChecked(period.seconds);
    tbMinute->setChecked(!period.seconds);
    step_ = period.seconds ? 5 : 1;
    lblPeriodTitle->setText(
        qm::gui::LangText(period.seconds ? txt::SecondsEnterMultipleOf5 : txt::MinutesEnterInteger));
    txtPeriod->setText(QString::number(period.number));
}

void TfrmVQChartOtherSetting::SetLineColor(TColor color)
{
    lineColor_ = color;
    QPalette palette = pnlColor->palette();
    palette.setColor(QPalette::Button, qm::gui::ToQColor(color));
    pnlColor->setPalette(palette);
}

// Moves by 5 for seconds or 1 for minutes and stays within 0 to 60: 58 seconds up gives 63, cut to
// 60, and 3 seconds down gives 0. Text that is not a number counts as 0. The 0 can be reached
// here; whether a value is accepted is decided by CheckPeriod at OK.
void TfrmVQChartOtherSetting::StepPeriod(int direction)
{
    const int32_t number = txtPeriod->text().toInt();
    txtPeriod->setText(QString::number(std::clamp(number + direction * step_, 0, kLongest)));
}

// The clicked button is already checked at this point, so ApplyTexts picks the hint of the new
// unit and also replaces an error left there. The number restarts at one step, since the old one
// was meant for the other unit.
void TfrmVQChartOtherSetting::UnitClick(bool seconds)
{
    ApplyTexts();
    txtPeriod->setText(seconds ? QStringLiteral("5") : QStringLiteral("1"));
    step_ = seconds ? 5 : 1;
}

void TfrmVQChartOtherSetting::pnlColorClick()
{
    // The dialog works on a copy, so cancelling it leaves the line colour as it was.
    TColor color = lineColor_;
    if (qm::gui::ColorDialog(color))
        SetLineColor(color);
}

// On success `interval` is ready for the chart. Otherwise the reason replaces the hint line and
// the box is emptied for a new entry.
bool TfrmVQChartOtherSetting::CheckPeriod(int32_t& interval)
{
    const std::string text = txtPeriod->text().toStdString();
    switch (CheckChartPeriod(text, tbSecond->isChecked(), interval)) {
    case TPeriodCheck::Ok:
        return true;
    case TPeriodCheck::OutOfRange:
        lblPeriodTitle->setText(qm::gui::LangText(txt::InputError) + QStringLiteral(" : (1-60)"));
        break;
    case TPeriodCheck::NotMultipleOf5:
        lblPeriodTitle->setText(qm::gui::LangText(txt::InputError) + QStringLiteral(" > ") +
                                qm::gui::LangText(txt::SecondsEnterMultipleOf5));
        break;
    }
    txtPeriod->clear();
    return false;
}

void TfrmVQChartOtherSetting::btnOKClick()
{
    if (mode_ == 0) {
        // The setter takes the pen style before the width, the reverse of the getter's order.
        // Adding 1 undoes the shift made in ShowMode, so an unchosen width, item -1, goes back as
        // 0.
        if (window_)
            window_->Chart().SetLastPriceLineStyle(lineColor_, cbeLinePattern->currentIndex(),
                                                   cbeLineWidth->currentIndex() + 1);
        SetModalResult(qm::gui::mrOk);
        return;
    }
    int32_t interval = 0;
    // A rejected entry keeps the dialog open, with the reason on the hint line.
    if (!CheckPeriod(interval))
        return;
    if (window_)
        window_->Chart().SetInterval(interval, false, false);
    SetModalResult(qm::gui::mrOk);
}
