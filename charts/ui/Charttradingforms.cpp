#include "charts/ui/Charttradingforms.h"

#include "charts/ui/Chartboxkit.h"
#include "core/Commonio.h"
#include "core/Desktopprop.h"
#include "core/Langtext.h"
#include "core/Options.h"
#include "core/Rights.h"
#include "links/Multireq.h"
#include "links/Pricedata.h"
#include "links/Replymsg.h"
#include "links/Valuetext.h"
#include "orders/Chartorder.h"
#include "orders/Charttrading.h"
#include "orders/Orderbuild.h"
#include "orders/Ordercells.h"
#include "orders/Orderchecks.h"
#include "platform/gui/Convert.h"
#include "platform/gui/Guard.h"
#include "shell/ui/Mainwin.h"
#include "shell/ui/Shareddlghost.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

namespace {

QString FormText(TextId id)
{
    return QString::fromUtf8(GetLangText(id));
}

std::string OrderField(const char* field, size_t size)
{
    return std::string(field, strnlen(field, size));
}

std::string EditText(const QLineEdit* edit)
{
    return edit->text().trimmed().toStdString();
}

constexpr qm::gui::FormOptions kOrderFormOptions{.style = qm::gui::FormStyle::StayOnTop,
                                                 .border = qm::gui::BorderStyle::Single,
                                                 .position = qm::gui::FormPosition::MainFormCenter};

// The forms of the chart windows' folder, made on first use.
class TChartTradingFormsHost : public TChartTradingForms {
  public:
    void ShowOrder(const TAccOrder& order) override
    {
        if (!entry_)
            entry_ = new TfrmOrderChartTradingEntry(qm::gui::MainForm());
        entry_->ShowOrder(order);
    }
    void ShowSetting() override
    {
        if (!setting_)
            setting_ = new TfrmChartTradingSetting(qm::gui::MainForm());
        setting_->ShowModal();
    }

  private:
    QPointer<TfrmOrderChartTradingEntry> entry_;
    QPointer<TfrmChartTradingSetting> setting_;
};

} // namespace

void InstallChartTradingForms(qm::Installation& program)
{
    program.Install<TChartTradingFormsHost>(ChartTradingForms);
}

// --- Settings ------------------------------------------------------------------

TfrmChartTradingSetting::TfrmChartTradingSetting(QWidget* owner) : Form(kChartBoxOptions, owner)
{
    setObjectName(QStringLiteral("frmChartTradingSetting"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    lblTradingQty_ = new QLabel(this);
    txtTradingQty = new QLineEdit(this);
    txtTradingQty->setObjectName(QStringLiteral("txtTradingQty"));
    lblTradingToler_ = new QLabel(this);
    txtTradingToler = new QLineEdit(this);
    txtTradingToler->setObjectName(QStringLiteral("txtTradingToler"));
    lblTradingT1_ = new QLabel(this);
    chkTradingT1 = new QCheckBox(this);
    chkTradingT1->setObjectName(QStringLiteral("chkTradingT1"));
    lblChartTradingLimit_ = new QLabel(this);
    chkInactive = new QCheckBox(this);
    chkInactive->setObjectName(QStringLiteral("chkInactive"));
    grid->addWidget(lblTradingQty_, 0, 0);
    grid->addWidget(txtTradingQty, 0, 1);
    grid->addWidget(lblTradingToler_, 1, 0);
    grid->addWidget(txtTradingToler, 1, 1);
    grid->addWidget(lblTradingT1_, 2, 0);
    grid->addWidget(chkTradingT1, 2, 1);
    grid->addWidget(lblChartTradingLimit_, 3, 0);
    grid->addWidget(chkInactive, 3, 1);
    layout->addLayout(grid);
    AddOkCancelRow(this, layout, btnTradingOk, btnTradingCancel);
    btnTradingOk->setObjectName(QStringLiteral("btnTradingOk"));
    btnTradingCancel->setObjectName(QStringLiteral("btnTradingCancel"));
    connect(btnTradingOk, &QPushButton::clicked, this,
            [this] { qm::gui::RunGuarded([this] { btnTradingOkClick(); }); });
    SetCaptions();
}

void TfrmChartTradingSetting::FormShow()
{
    SetCaptions();
    LoadFields();
}

void TfrmChartTradingSetting::SetCaptions()
{
    setWindowTitle(FormText(txt::ChartTradingSetting));
    lblTradingQty_->setText(FormText(txt::ChartTradingQty));
    lblTradingToler_->setText(FormText(txt::StopOrderToler));
    lblTradingT1_->setText(FormText(txt::ChartTradingTPlus1));
    chkTradingT1->setText(FormText(txt::TPlus1));
    lblChartTradingLimit_->setText(FormText(txt::LimitOrder));
    chkInactive->setText(FormText(txt::Inactive));
    btnTradingOk->setText(FormText(txt::Ok));
    btnTradingCancel->setText(FormText(txt::Cancel));
}

void TfrmChartTradingSetting::LoadFields()
{
    txtTradingQty->setText(QString::number(ChartTrading.Qty));
    txtTradingToler->setText(QString::number(ChartTrading.Toler));
    chkTradingT1->setChecked(ChartTrading.T1);
    chkInactive->setChecked(ChartTrading.ChartTradingInactive);
}

void TfrmChartTradingSetting::btnTradingOkClick()
{
    int32_t qty = 0;
    int32_t toler = 0;
    const TextId refusal =
        CheckChartTradingFields(EditText(txtTradingQty), EditText(txtTradingToler), qty, toler);
    if (refusal != txt::NoText) {
        AppMessageBox(GetLangText(refusal), GetLangText(txt::ChartTradingSetting), kMbOk);
        return;
    }
    ChartTrading.Qty = qty;
    ChartTrading.Toler = toler;
    ChartTrading.T1 = chkTradingT1->isChecked();
    ChartTrading.ChartTradingInactive = chkInactive->isChecked();
    SaveChartTradingSettings();
    SetModalResult(qm::gui::mrOk);
}

// --- Order form ------------------------------------------------------------------

TfrmOrderChartTradingEntry::TfrmOrderChartTradingEntry(QWidget* owner) : Form(kOrderFormOptions, owner)
{
    setObjectName(QStringLiteral("frmOrderChartTradingEntry"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    auto row = [&](int at, TextId caption, QWidget* field) {
        grid->addWidget(new QLabel(FormText(caption), this), at, 0);
        grid->addWidget(field, at, 1);
    };
    auto edit = [&](const char* name, QWidget* parent) {
        auto* e = new QLineEdit(parent);
        e->setObjectName(QString::fromUtf8(name));
        return e;
    };
    lblAccNo = new QLabel(this);
    lblAccNo->setObjectName(QStringLiteral("cboAccNo"));
    txtProdCode = edit("txtProdCode", this);
    txtProdCode->setEnabled(false);
    txtQty = edit("txtQty", this);
    txtPrice = edit("txtPrice", this);
    txtRef = edit("txtRef", this);
    txtRef->setMaxLength(16);
    lblCond = new QLabel(this);
    lblCond->setObjectName(QStringLiteral("cboCond"));
    row(0, txt::ReplyAccount, lblAccNo);
    row(1, txt::Product, txtProdCode);
    row(2, txt::Qty, txtQty);
    row(3, txt::Price, txtPrice);
    row(4, txt::Ref, txtRef);
    row(5, txt::Condition, lblCond);
    layout->addLayout(grid);

    pnlOCO = new QWidget(this);
    pnlOCO->setObjectName(QStringLiteral("pnlOCO"));
    auto* oco = new QGridLayout(pnlOCO);
    txtOCOLevel = edit("txtOCOLevel", pnlOCO);
    txtOCOTol = edit("txtOCOTol", pnlOCO);
    oco->addWidget(new QLabel(QStringLiteral("Level"), pnlOCO), 0, 0);
    oco->addWidget(txtOCOLevel, 0, 1);
    oco->addWidget(new QLabel(QStringLiteral("Tol"), pnlOCO), 1, 0);
    oco->addWidget(txtOCOTol, 1, 1);
    layout->addWidget(pnlOCO);

    pnlHighLow = new QWidget(this);
    pnlHighLow->setObjectName(QStringLiteral("pnlHighLow"));
    auto* bull = new QGridLayout(pnlHighLow);
    txtProfit = edit("txtProfit", pnlHighLow);
    txtLoss = edit("txtLoss", pnlHighLow);
    txtLossTol = edit("txtLossTol", pnlHighLow);
    bull->addWidget(new QLabel(QStringLiteral("Profit"), pnlHighLow), 0, 0);
    bull->addWidget(txtProfit, 0, 1);
    bull->addWidget(new QLabel(QStringLiteral("Loss"), pnlHighLow), 1, 0);
    bull->addWidget(txtLoss, 1, 1);
    bull->addWidget(new QLabel(QStringLiteral("Loss Tol"), pnlHighLow), 2, 0);
    bull->addWidget(txtLossTol, 2, 1);
    layout->addWidget(pnlHighLow);

    auto* boxes = new QHBoxLayout;
    chkInactive = new QCheckBox(FormText(txt::Inactive), this);
    chkInactive->setObjectName(QStringLiteral("chkInactive"));
    chkTPlus1 = new QCheckBox(FormText(txt::TPlus1), this);
    chkTPlus1->setObjectName(QStringLiteral("chkTPlus1"));
    boxes->addWidget(chkInactive);
    boxes->addWidget(chkTPlus1);
    layout->addLayout(boxes);

    auto* buttons = new QHBoxLayout;
    btnChange = new QPushButton(this);
    btnChange->setObjectName(QStringLiteral("btnChange"));
    btnCancel = new QPushButton(FormText(txt::Cancel), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnChange);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    SetDefaultButton(btnChange);
    SetCancelButton(btnCancel);
    connect(btnChange, &QPushButton::clicked, this, [this] { qm::gui::RunGuarded([this] { SendOrder(); }); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { Hide(); });

    // Runs only while the form cannot be edited, until the account and the
    // product are usable.
    tmrPoll = new QTimer(this);
    tmrPoll->setInterval(1);
    connect(tmrPoll, &QTimer::timeout, this, [this] {
        tmrPoll->stop();
        qm::gui::RunGuarded([this] { UpdateControls(); });
    });
}

void TfrmOrderChartTradingEntry::ShowOrder(const TAccOrder& order)
{
    btnChange->setEnabled(true);
    order_ = order;
    Show();
    BringToFront();
    FillFromOrder();
    UpdateControls();
    if (txtPrice->isEnabled()) {
        txtPrice->setFocus();
        SelectPriceText();
    } else if (txtQty->isEnabled()) {
        txtQty->setFocus();
        txtQty->selectAll();
    }
}

void TfrmOrderChartTradingEntry::SetCaptionAndColours()
{
    const std::string code = OrderField(order_.ProdCode, sizeof order_.ProdCode);
    const TProduct* product = FindProduct(code.c_str());
    const std::string name = product ? OrderField(product->ProductName, sizeof product->ProductName) : code;
    setWindowTitle(FormText(txt::ChartTrading) + QStringLiteral(" - ") + QString::fromStdString(name));
    const bool buy = order_.BuySell == 'B';
    const TColor back = buy ? DesktopColors.buyBackground : DesktopColors.sellBackground;
    const TColor font = buy ? DesktopColors.bid : DesktopColors.ask;
    setStyleSheet(
        QStringLiteral("QPushButton#btnChange { background-color: %1; color: %2; font-weight: bold; }")
            .arg(qm::gui::ToQColor(back).name(), qm::gui::ToQColor(font).name()));
    btnChange->setText(FormText(buy ? txt::BuyUpper : txt::SellUpper));
}

void TfrmOrderChartTradingEntry::FillFromOrder()
{
    const std::string code = OrderField(order_.ProdCode, sizeof order_.ProdCode);
    const TProduct* product = FindProduct(code.c_str());
    const double multiplier = product ? GetTradeClassMultiplier(*product) : 1.0;
    lblAccNo->setText(QString::fromStdString(OrderField(ClientAcc.AccNo, sizeof ClientAcc.AccNo)));
    SetCaptionAndColours();
    condition_ = ChartFormConditionOf(order_, HasRight(Right::EnhancedStop));
    lblCond->setText(FormText(condition_ == kFormOco        ? txt::OcoCondition
                              : condition_ == kFormBullBear ? txt::BullBear
                                                            : txt::Normal));
    txtProdCode->setText(QString::fromStdString(code));
    txtQty->setText(QString::fromStdString(ScaledQtyStr(order_.Qty, multiplier)));
    txtRef->setText(QString::fromStdString(OrderField(order_.Ref, sizeof order_.Ref)));
    const int32_t decimals = product ? product->Decimals : order_.DecInPrice;
    txtPrice->setText(QString::fromUtf8(FormatOrderPriceByTypeTick(
        order_.Price, decimals, product ? GetProductTick(*product) : 1, order_.OrderType)));
    txtOCOLevel->clear();
    txtOCOTol->clear();
    txtProfit->clear();
    txtLoss->clear();
    txtLossTol->clear();
}

void TfrmOrderChartTradingEntry::UpdateControls()
{
    const std::string code = EditText(txtProdCode);
    editable_ = ClientAcc.AccNo[0] != 0 && OrderListState.accountAccessFlag == 0 && !code.empty() &&
                FindProduct(code.c_str()) != nullptr;
    const bool oco = condition_ == kFormOco;
    const bool bullBear = condition_ == kFormBullBear;
    pnlOCO->setVisible(oco);
    pnlHighLow->setVisible(bullBear);
    for (QLineEdit* e : {txtOCOLevel, txtOCOTol})
        e->setEnabled(editable_ && oco);
    for (QLineEdit* e : {txtProfit, txtLoss, txtLossTol})
        e->setEnabled(editable_ && bullBear);
    txtPrice->setEnabled(editable_);
    chkTPlus1->setVisible(HasRight(Right::TPlus1));
    // Inactive applies to plain and Bull & Bear orders only.
    chkInactive->setVisible(condition_ == kFormNormal || bullBear);
    if (editable_)
        tmrPoll->stop();
    else
        tmrPoll->start();
}

void TfrmOrderChartTradingEntry::SelectPriceText()
{
    const QString text = txtPrice->text();
    if (WindowOptions.ChangOrderSAllPrice)
        txtPrice->selectAll();
    else if (text.size() >= 3)
        txtPrice->setSelection(text.size() - 2, 2);
}

bool TfrmOrderChartTradingEntry::BuildOrder(TAccOrder& order, bool& inactive)
{
    const TCheckPrompt prompt{.caption = windowTitle().toStdString(), .refusalAsPopup = false};
    const std::string code = EditText(txtProdCode);
    const TProduct* product = FindProduct(code.c_str());
    if (!product)
        return prompt.Refuse(GetLangText(txt::InvalidProduct));
    const int32_t decimals = product->Decimals;
    auto price = [&](const QLineEdit* edit, int32_t& out) {
        bool valid = false;
        out = ParsePriceText(EditText(edit), decimals, &valid);
        return valid;
    };
    order = TAccOrder{};
    std::memcpy(order.ProdCode, order_.ProdCode, sizeof order.ProdCode);
    order.BuySell = order_.BuySell;
    order.DecInPrice = static_cast<uint8_t>(decimals);
    if (!price(txtPrice, order.Price))
        return prompt.Refuse(GetLangText(txt::InvalidPrice));
    bool validQty = false;
    const int64_t qty = ParseScaledQtyText(EditText(txtQty), GetTradeClassMultiplier(*product), &validQty);
    if (!validQty || qty <= 0)
        return prompt.Refuse(GetLangText(txt::OrderInvalidQuantity));
    order.Qty = static_cast<int32_t>(qty);
    const std::string ref = EditText(txtRef);
    std::memcpy(order.Ref, ref.data(), std::min(ref.size(), sizeof order.Ref));
    if (chkTPlus1->isVisible() && chkTPlus1->isChecked())
        order.Flags |= kOrderFlagTPlus1;
    inactive = false;
    if (condition_ == kFormOco) {
        int32_t level = 0;
        int32_t tolerance = 0;
        if (!price(txtOCOLevel, level) || !price(txtOCOTol, tolerance))
            return prompt.Refuse(GetLangText(txt::InvalidPrice));
        SetOcoValues(order, level, tolerance);
    } else if (condition_ == kFormBullBear) {
        int32_t profit = 0;
        int32_t loss = 0;
        int32_t lossTolerance = 0;
        if (!price(txtProfit, profit) || !price(txtLoss, loss) || !price(txtLossTol, lossTolerance))
            return prompt.Refuse(GetLangText(txt::InvalidPrice));
        SetChartBullBearValues(order, profit, loss, lossTolerance);
        inactive = chkInactive->isChecked();
    } else {
        inactive = chkInactive->isChecked();
    }
    return true;
}

void TfrmOrderChartTradingEntry::SendOrder()
{
    const TCheckPrompt prompt{.caption = windowTitle().toStdString(), .refusalAsPopup = false};
    const bool allowed = condition_ == kFormOco || condition_ == kFormBullBear ? HasRight(Right::Oco) : true;
    if (!allowed) {
        prompt.Refuse(GetLangText(txt::FunctionNotAllowed));
        return;
    }
    if (!CheckCurrentAccount(prompt, OrderField(ClientAcc.AccNo, sizeof ClientAcc.AccNo)))
        return;
    TAccOrder order{};
    bool inactive = false;
    // A product gone from the price store since the form opened is refused
    // with its message, not silently.
    if (!BuildOrder(order, inactive))
        return;
    const uint8_t requestType = inactive ? 10 : 1;
    if (HasRight(Right::CrossCheck) && CheckCrossTrade(order))
        return;
    bool mayTrigger = false;
    if (!CheckConditionPrices(prompt, order, &mayTrigger))
        return;
    char account[17] = {};
    std::memcpy(account, ClientAcc.AccNo, sizeof ClientAcc.AccNo);
    if (!ConfirmRequest(requestType, account, order))
        return;
    if (CheckShortSell(order))
        return;
    if (AddReq(requestType, account, order, 0, 0, nullptr, 0) == 0)
        Hide();
}
