/*
 * The dialog edits the risk, run and backtesting settings of the strategy open in a script window.
 * Execute lends it that window for one modal run, and FormShow fills the controls from the
 * strategy's record and the window's runner. Confirm collects the controls through Settings, has
 * them checked, then hands the run condition to the runner and the rest to the stored record.
 * Whether a record exists also decides if the dialog may be left without confirming, so the window
 * pointer must stay set until ShowModal returns.
 */
#include "strategy/ui/Riskmanagerbox.h"

#include "core/Options.h"
#include "core/Rights.h"
#include "platform/gui/Dialogs.h"
#include "strategy/Scriptercommonddata.h"
#include "strategy/Scriptrunner.h"
#include "strategy/ui/Scripterbox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The validator belongs to the edit and goes with it. It limits what is typed to digits from 0 up
// to INT32_MAX, but an empty field remains possible.
QLineEdit* NumberEdit(QWidget* parent, const char* name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setValidator(new QIntValidator(0, INT32_MAX, edit));
    return edit;
}

// toInt gives 0 for text that is not a number, so an emptied field counts as 0.
int32_t NumberOf(const QLineEdit* edit)
{
    return edit->text().toInt();
}

} // namespace

// C++ initialises members in the order the class declares them, whatever the order here. The tabs
// and gbxRunInterval must therefore be declared ahead of the edits that take them as parents.
TfrmRiskManager::TfrmRiskManager(QWidget* owner)
    : Form({.style = qm::gui::FormStyle::Dialog,
            .border = qm::gui::BorderStyle::Single,
            .position = qm::gui::FormPosition::MainFormCenter},
           owner),
      PageControl1(new QTabWidget(this)), tabFirst(new QWidget), tabBacktesting(new QWidget),
      txtProdCode(new QLineEdit(tabFirst)), txtPosLimit(NumberEdit(tabFirst, "txtPosLimit")),
      txtTradeSizeMax(NumberEdit(tabFirst, "txtTradeSizeMax")),
      txtTradeSizeMin(NumberEdit(tabFirst, "txtTradeSizeMin")),
      txtPerTradeStop(NumberEdit(tabFirst, "txtPerTradeStop")),
      txtDayTradeStop(NumberEdit(tabFirst, "txtDayTradeStop")),
      txtStopProfitTrade(NumberEdit(tabFirst, "txtStopProfitTrade")),
      txtStopProfitDay(NumberEdit(tabFirst, "txtStopProfitDay")),
      gbxRunInterval(new QGroupBox(QStringLiteral("Run Interval"), tabFirst)),
      txtRunInterval(NumberEdit(gbxRunInterval, "txtRunInterval")), cbxRunType(new QComboBox(gbxRunInterval)),
      cbxPosSync(new QCheckBox(QStringLiteral("Check Pos Sync"), tabFirst)),
      txtStartBar(NumberEdit(tabBacktesting, "txtStartBar")), txtEndBar(new QLineEdit(tabBacktesting)),
      cbxOrderAction(new QComboBox(tabBacktesting)),
      btnConfirm(new QPushButton(QStringLiteral("Confirm"), this)),
      btnCancel(new QPushButton(QStringLiteral("Cancel"), this))
{
    setObjectName(QStringLiteral("frmRiskManager"));
    txtProdCode->setObjectName(QStringLiteral("txtProdCode"));
    txtEndBar->setObjectName(QStringLiteral("txtEndBar"));
    cbxRunType->setObjectName(QStringLiteral("cbxRunType"));
    cbxOrderAction->setObjectName(QStringLiteral("cbxOrderAction"));
    // Digits, and a minus sign for -1.
    txtEndBar->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9]*")), txtEndBar));

    auto* settings = new QFormLayout(tabFirst);
    settings->addRow(QStringLiteral("ProdCode"), txtProdCode);
    settings->addRow(QStringLiteral("Per Trade Default Size"), txtPosLimit);
    settings->addRow(QStringLiteral("Max"), txtTradeSizeMax);
    settings->addRow(QStringLiteral("Min"), txtTradeSizeMin);
    settings->addRow(QStringLiteral("Stop Loss(Per Trade)"), txtPerTradeStop);
    settings->addRow(QStringLiteral("Stop Loss(Day Trade)"), txtDayTradeStop);
    settings->addRow(QStringLiteral("Stop Profit(Per Trade)"), txtStopProfitTrade);
    settings->addRow(QStringLiteral("Stop Profit(Day Trade)"), txtStopProfitDay);
    auto* run = new QFormLayout(gbxRunInterval);
    auto* interval = new QHBoxLayout;
    interval->addWidget(txtRunInterval);
    // The interval is entered in tenths of a second, so 15 means 1.5 seconds.
    interval->addWidget(new QLabel(QStringLiteral("1/10 Second"), gbxRunInterval));
    run->addRow(QStringLiteral("Time Interval"), interval);
    run->addRow(QStringLiteral("Run Type"), cbxRunType);
    settings->addRow(gbxRunInterval);
    settings->addRow(cbxPosSync);

    auto* backtest = new QFormLayout(tabBacktesting);
    backtest->addRow(QStringLiteral("StartBar"), txtStartBar);
    backtest->addRow(QStringLiteral("EndBar"), txtEndBar);
    backtest->addRow(new QLabel(QStringLiteral("(-1 :the latest bar)"), tabBacktesting));
    backtest->addRow(QStringLiteral("Order Action"), cbxOrderAction);

    // Both pages were made without a parent; addTab puts them under the tab widget, which then
    // deletes them.
    PageControl1->addTab(tabFirst, QStringLiteral("Settings"));
    PageControl1->addTab(tabBacktesting, QStringLiteral("Backtesting"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnConfirm);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    layout->addLayout(buttons);

    // currentIndexChanged also fires when code changes the index, so the handler already runs
    // while FormShow refills the list.
    connect(cbxRunType, &QComboBox::currentIndexChanged, this, [this] { cbxRunTypeChange(); });
    connect(btnConfirm, &QPushButton::clicked, this, [this] { btnConfirmClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
    SetDefaultButton(btnConfirm);
    SetCaption(QStringLiteral("Risk Manager"));
}

// The window is borrowed for the modal run only. Once the pointer is null again, FormShow and
// btnConfirmClick return at once and FormCloseQuery lets the dialog close.
int TfrmRiskManager::Execute(TfrmScripter& scriptWindow, bool /*existing*/)
{
    window_ = &scriptWindow;
    const int result = ShowModal();
    window_ = nullptr;
    return result;
}

void TfrmRiskManager::FormShow()
{
    if (window_ == nullptr)
        return;
    const bool backtesting = HasRight(Right::Backtesting);
    // The tab's visibility is also state: Settings reads it back as the backtesting flag.
    PageControl1->setTabVisible(PageControl1->indexOf(tabBacktesting), backtesting);
    txtProdCode->setText(QString::fromStdString(window_->ProdCode));
    txtProdCode->setEnabled(false);

    // With the preference on, the check box is hidden, but it is still filled below and read by
    // Settings. The preference itself goes along to both the reading and the storing of the
    // record.
    const bool syncPreference = WindowOptions.EnableCheckSync;
    TRiskSettings s;
    cbxPosSync->setVisible(!syncPreference);
    // A strategy without a record keeps the defaults of TRiskSettings, and these are what the
    // fields then show.
    if (const TScriptOrder* record = FindScriptOrder(window_->StrategyNo))
        ReadRiskSettings(*record, syncPreference, s);
    txtPosLimit->setText(QString::number(s.posLimit));
    txtTradeSizeMax->setText(QString::number(s.maxSize));
    txtTradeSizeMin->setText(QString::number(s.minSize));
    txtPerTradeStop->setText(QString::number(s.perTradeStopLoss));
    txtDayTradeStop->setText(QString::number(s.perDayStopLoss));
    txtStopProfitTrade->setText(QString::number(s.perTradeStopProfit));
    txtStopProfitDay->setText(QString::number(s.perDayStopProfit));
    cbxPosSync->setChecked(s.posSync);
    txtStartBar->setText(QString::number(s.startBar));
    txtEndBar->setText(QString::fromStdString(s.endBar));

    const TScriptRunner& runner = window_->Runner();
    // The dialog can be shown repeatedly, so the old rows go first or they would double. The row
    // order must match the runner's type numbers, because the index is used as the type.
    cbxRunType->clear();
    cbxRunType->addItems(
        {QStringLiteral("Run Per Ticker"), QStringLiteral("Timer"), QStringLiteral("Per Bar")});
    // A type outside 0 to 2 selects no row: 3, for example, becomes index -1.
    cbxRunType->setCurrentIndex(
        runner.RunIntervalType() >= 0 && runner.RunIntervalType() <= 2 ? runner.RunIntervalType() : -1);
    // Only the timer type has an interval to show; the others start at 0.
    txtRunInterval->setText(
        QString::number(runner.RunIntervalType() == kRunTimer ? runner.RunTimeInterval() : 0));
    cbxOrderAction->clear();
    cbxOrderAction->addItems({QStringLiteral("Current Bar On Close"), QStringLiteral("Next Bar On Open")});
    cbxOrderAction->setCurrentIndex(s.orderAction);
    // setCurrentIndex signals only a real change, so the interval field's state is settled here
    // once more.
    cbxRunTypeChange();
}

// Disabling leaves the text in place, so Settings still reads the interval for the other run
// types.
void TfrmRiskManager::cbxRunTypeChange()
{
    txtRunInterval->setEnabled(cbxRunType->currentIndex() == kRunTimer);
}

// Takes the values from the controls alone, without the script window. The run type and order
// action are plain row numbers, -1 when no row is selected.
TRiskSettings TfrmRiskManager::Settings() const
{
    TRiskSettings s;
    s.prodCode = txtProdCode->text().toStdString();
    s.posLimit = NumberOf(txtPosLimit);
    s.maxSize = NumberOf(txtTradeSizeMax);
    s.minSize = NumberOf(txtTradeSizeMin);
    s.perTradeStopLoss = NumberOf(txtPerTradeStop);
    s.perDayStopLoss = NumberOf(txtDayTradeStop);
    s.perTradeStopProfit = NumberOf(txtStopProfitTrade);
    s.perDayStopProfit = NumberOf(txtStopProfitDay);
    s.runType = cbxRunType->currentIndex();
    s.runInterval = NumberOf(txtRunInterval);
    s.posSync = cbxPosSync->isChecked();
    s.backtesting = PageControl1->isTabVisible(PageControl1->indexOf(tabBacktesting));
    s.startBar = NumberOf(txtStartBar);
    // Passed on as text, so "-1" stays as typed and an empty field stays empty instead of turning
    // into 0.
    s.endBar = txtEndBar->text().toStdString();
    s.orderAction = cbxOrderAction->currentIndex();
    return s;
}

void TfrmRiskManager::btnConfirmClick()
{
    if (window_ == nullptr)
        return;
    const TRiskSettings s = Settings();
    const std::string refusal = CheckRiskSettings(s);
    // A non-empty text is the reason for refusal. The dialog then stays open with the input
    // untouched, and neither the runner nor the record has been changed.
    if (!refusal.empty()) {
        qm::gui::MessageBox(QString::fromStdString(refusal), QStringLiteral("Error"));
        return;
    }
    // A timer strategy's timer starts with every store, whatever opened the dialog.
    window_->Runner().SetRunCondition(s.runType, s.runInterval);
    // Stored under the strategy number that RecordExists looks up, and before the modal result is
    // set, since leaving the dialog depends on that record.
    StoreRiskSettings(s, window_->StrategyNo, WindowOptions.EnableCheckSync);
    SetModalResult(qm::gui::mrOk);
}

// Looks the record up afresh on each call, so one stored while the dialog is open counts at once.
bool TfrmRiskManager::RecordExists() const
{
    return window_ != nullptr && FindScriptOrder(window_->StrategyNo) != nullptr;
}

// For a strategy without a record the button does nothing, and the dialog stays open.
void TfrmRiskManager::btnCancelClick()
{
    if (RecordExists())
        SetModalResult(qm::gui::mrCancel);
}

bool TfrmRiskManager::FormCloseQuery()
{
    // A new strategy leaves the dialog only with its settings stored.
    return window_ == nullptr || RecordExists();
}
