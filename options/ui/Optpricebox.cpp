#include "options/ui/Optpricebox.h"

#include "core/Commonio.h"
#include "core/Langtext.h"
#include "core/Options.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "links/Optioncache.h"
#include "links/Pricedata.h"
#include "links/Pricetick.h"
#include "platform/gui/Grid.h"
#include "services/Shareddlgs.h"
#include "shell/ui/Fanout.h"
#include "shell/ui/Fanoutevents.h"
#include "shell/ui/Windowfactory.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <set>
#include <strings.h>

namespace {

constexpr double kOptAutoSizeSeconds = 10;
constexpr int kOptColumnPadding = 8;

std::string OptMonthText(int32_t month)
{
    char text[16];
    if (month % 100 != 0)
        std::snprintf(text, sizeof text, "%04d/%02d/%02d", month / 10000, month / 100 % 100, month % 100);
    else
        std::snprintf(text, sizeof text, "%04d/%02d", month / 10000, month / 100 % 100);
    return text;
}

} // namespace

// The window's grid as the price table writes it.
class TfrmOptPrice::GridCells : public TOptPriceGridPort {
  public:
    explicit GridCells(qm::gui::Grid& grid) : grid_(grid) {}
    int ColCount() const override { return grid_.ColCount(); }
    void SetColCount(int count) override { grid_.SetColCount(count); }
    int RowCount() const override { return grid_.RowCount(); }
    void SetRowCount(int count) override { grid_.SetRowCount(count); }
    std::string Cell(int col, int row) const override { return grid_.Cell(col, row).toStdString(); }
    void SetCell(int col, int row, const std::string& text) override
    {
        grid_.SetCell(col, row, QString::fromStdString(text));
    }

    std::vector<int> SelectedStrikeRows() const override
    {
        if (grid_.SelectedColumnSpan() != 1 || grid_.Col() != strikeColumn)
            return {};
        return grid_.SelectedRows();
    }

    int strikeColumn = -1;

  private:
    qm::gui::Grid& grid_;
};

void TfrmOptPrice::Register()
{
    using namespace qm::wm;
    RegisterWindowClass<TfrmOptPrice>();
    Answer<PollDataChgEvent, TfrmOptPrice>([](TfrmOptPrice& w, PollDataChgEvent&) { w.PollDataChg(); });
    Answer<PriceReadyEvent, TfrmOptPrice>([](TfrmOptPrice& w, PriceReadyEvent&) { w.PriceReadyUpdate(); });
    Answer<LanguageEvent, TfrmOptPrice>([](TfrmOptPrice& w, LanguageEvent&) { w.UpdateLanguage(); });
    Answer<OpenForProductEvent, TfrmOptPrice>(
        [](TfrmOptPrice& w, OpenForProductEvent& e) { w.OpenOptPrice(e.product.Text()); });
}

TfrmOptPrice::TfrmOptPrice(QWidget* owner)
    : Form({.style = qm::gui::FormStyle::MdiChild, .border = qm::gui::BorderStyle::Sizeable}, owner)
{
    setObjectName(QStringLiteral("frmOptPrice"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* tools = new QHBoxLayout;
    cboInstrument = new QComboBox(this);
    cboInstrument->setObjectName(QStringLiteral("cboInstrument"));
    cboMonth = new QComboBox(this);
    cboMonth->setObjectName(QStringLiteral("cboMonth"));
    btnPriceMode = new QPushButton(QStringLiteral("1"), this);
    btnOptParmMode = new QPushButton(QStringLiteral("2"), this);
    btnPosParmMode = new QPushButton(QStringLiteral("3"), this);
    btnEasyMode = new QPushButton(QStringLiteral("0"), this);
    chkATM = new QCheckBox(QStringLiteral("ATM"), this);
    chkATM->setChecked(true);
    chkEnterOrder = new QCheckBox(QStringLiteral("Enter Order"), this);
    chkEnterOrder->setObjectName(QStringLiteral("chkEnterOrder"));
    txtInputUL = new QLineEdit(this);
    txtInputUL->setObjectName(QStringLiteral("txtInputUL"));
    btnInputUL = new QPushButton(QStringLiteral("Input UL"), this);
    lblDetail = new QLabel(this);
    lblDetail->setObjectName(QStringLiteral("lblDetail"));
    for (QWidget* w : std::initializer_list<QWidget*>{cboInstrument, cboMonth, btnPriceMode, btnOptParmMode,
                                                      btnPosParmMode, btnEasyMode, chkATM, chkEnterOrder,
                                                      txtInputUL, btnInputUL})
        tools->addWidget(w);
    tools->addStretch();
    layout->addLayout(tools);
    tblOptPrice = new qm::gui::Grid(this);
    tblOptPrice->setObjectName(QStringLiteral("tblOptPrice"));
    tblOptPrice->SetFixedRows(kOptFixedRows);
    tblOptPrice->SetRangeSelect(true);
    layout->addWidget(tblOptPrice);

    cells_ = std::make_unique<GridCells>(*tblOptPrice);
    table_ = std::make_unique<TOptPriceTbl>(*cells_, kOptModePrice);
    table_->SetRates(0, 0);
    cells_->strikeColumn = table_->ColumnOf(ocStrike);
    table_->fillOrderEntries = [](const char* product, int32_t price, int32_t qty, char side) {
        FillOrderEntries(product, price, qty, side, false);
    };
    table_->showInLinkedWindows = [](const char* product) { ShowProductInLinkedWindows(product); };
    table_->showMarketOrderEntry = [](int32_t mode, const char* product, char side, int32_t price,
                                      int32_t qty) {
        qm::wm::ShowMarketOrderEntry(mode, product, side, price, qty, 0, 0);
    };
    tblOptPrice->OnClickCell = [this](int col, int row) {
        std::string code, detail;
        lblDetail->setText(table_->GetCellInfo(col, row, code, detail) == 0
                               ? QString::fromStdString(code + "  " + detail)
                               : QString());
        if (WindowOptions.ClickMethod == 1)
            table_->CellAction(col, row);
    };
    tblOptPrice->OnDblClickCell = [this](int col, int row) {
        if (WindowOptions.ClickMethod == 2)
            table_->CellAction(col, row);
    };

    // Only the user's choices load a series; the program fills the boxes
    // with their signals held (`filling_`).
    QObject::connect(cboInstrument, &QComboBox::currentIndexChanged, this, [this] {
        if (!filling_) {
            FillMonths();
            UserChangedSeries();
        }
    });
    QObject::connect(cboMonth, &QComboBox::currentIndexChanged, this, [this] {
        if (!filling_)
            UserChangedSeries();
    });
    QObject::connect(btnPriceMode, &QPushButton::clicked, this, [this] { SetColumnMode(kOptModePrice); });
    QObject::connect(btnOptParmMode, &QPushButton::clicked, this, [this] { SetColumnMode(kOptModeOptParm); });
    QObject::connect(btnPosParmMode, &QPushButton::clicked, this, [this] { SetColumnMode(kOptModePosParm); });
    QObject::connect(btnEasyMode, &QPushButton::clicked, this, [this] { SetColumnMode(kOptModeSimple); });
    QObject::connect(chkATM, &QCheckBox::toggled, this,
                     [this](bool on) { table_->SetAtTheMoneyMode(on, true); });
    QObject::connect(chkEnterOrder, &QCheckBox::toggled, this,
                     [this](bool on) { table_->SetEnterOrderMode(on); });
    QObject::connect(btnInputUL, &QPushButton::clicked, this, [this] { InputUnderlying(); });
    resize(900, 480);
    autoSizeTimer_.Start(kOptAutoSizeSeconds);
    ApplyRights();
    SetCaptionText();
    FillInstruments();
}

TfrmOptPrice::~TfrmOptPrice()
{
    table_.reset(); // releases its subscriptions before the grid goes
}

void TfrmOptPrice::ApplyRights()
{
    const bool allowed = HasRight(Right::OptionTrading);
    for (QPushButton* button : {btnPriceMode, btnOptParmMode, btnPosParmMode, btnEasyMode})
        button->setEnabled(allowed);
}

void TfrmOptPrice::SetCaptionText()
{
    std::string caption = GetLangText(txt::DetailDezivaDevevo);
    if (cboInstrument->currentIndex() >= 0 && cboMonth->currentIndex() >= 0)
        caption +=
            " * " + cboInstrument->currentText().toStdString() + " " + cboMonth->currentText().toStdString();
    SetCaption(QString::fromStdString(caption));
}

void TfrmOptPrice::FillInstruments()
{
    const QString kept = cboInstrument->currentText();
    std::set<std::string> instruments;
    for (int32_t i = 0; PriceList != nullptr && i < PriceList->Count(); ++i) {
        const TProduct& p = *PriceList->At(i);
        if (IsOptionType(p.ProductType) && p.InstrumentCode[0] != 0)
            instruments.insert(qm::CodeText(p.InstrumentCode));
    }
    filling_ = true;
    cboInstrument->clear();
    for (const std::string& code : instruments)
        cboInstrument->addItem(QString::fromStdString(code));
    const int index = cboInstrument->findText(kept);
    cboInstrument->setCurrentIndex(index >= 0 ? index : (cboInstrument->count() > 0 ? 0 : -1));
    filling_ = false;
    FillMonths();
    UserChangedSeries();
}

void TfrmOptPrice::FillMonths()
{
    const QString kept = cboMonth->currentText();
    const std::string instrument = cboInstrument->currentText().toStdString();
    std::set<int32_t> months;
    for (int32_t i = 0; PriceList != nullptr && i < PriceList->Count(); ++i) {
        const TProduct& p = *PriceList->At(i);
        if (IsOptionType(p.ProductType) && p.ExpiryMonth > 0 && qm::CodeText(p.InstrumentCode) == instrument)
            months.insert(p.ExpiryMonth);
    }
    filling_ = true;
    cboMonth->clear();
    for (int32_t month : months)
        cboMonth->addItem(QString::fromStdString(OptMonthText(month)), month);
    const int index = cboMonth->findText(kept);
    cboMonth->setCurrentIndex(index >= 0 ? index : (cboMonth->count() > 0 ? 0 : -1));
    filling_ = false;
}

void TfrmOptPrice::UserChangedSeries()
{
    if (cboInstrument->currentIndex() < 0 || cboMonth->currentIndex() < 0)
        return;
    const int32_t month = cboMonth->currentData().toInt();
    table_->SetSeries(cboInstrument->currentText().toStdString().c_str(), month / 10000, month / 100 % 100,
                      month % 100);
    AutoSize();
    SetCaptionText();
}

void TfrmOptPrice::SelectSeries(const std::string& instrument, int32_t month)
{
    filling_ = true;
    const int inst = cboInstrument->findText(QString::fromStdString(instrument));
    if (inst >= 0)
        cboInstrument->setCurrentIndex(inst);
    filling_ = false;
    FillMonths();
    filling_ = true;
    const int found = cboMonth->findData(month);
    if (found >= 0)
        cboMonth->setCurrentIndex(found);
    filling_ = false;
    UserChangedSeries();
}

void TfrmOptPrice::OpenOptPrice(const std::string& product)
{
    const TProduct* p = FindProduct(product.c_str());
    if (p != nullptr && IsOptionType(p->ProductType))
        SelectSeries(qm::CodeText(p->InstrumentCode), p->ExpiryMonth);
}

void TfrmOptPrice::SetColumnMode(int mode)
{
    if (!HasRight(Right::OptionTrading))
        return;
    table_->SetColumnMode(mode);
    cells_->strikeColumn = table_->ColumnOf(ocStrike);
    AutoSize();
}

void TfrmOptPrice::InputUnderlying()
{
    TProduct* ul = FindProduct(table_->Underlying().c_str());
    if (ul == nullptr)
        return;
    const std::string text = txtInputUL->text().trimmed().toStdString();
    ul->RefPrice = text.empty() ? 0 : PriceToInt(std::atof(text.c_str()), ul->Decimals);
    UpdateOptionUnderlyingPrices(true);
    table_->RefreshAll(true);
}

void TfrmOptPrice::MergeHeaders()
{
    for (const auto& [col, row] : merged_)
        tblOptPrice->SplitCells(col, row);
    merged_.clear();
    const auto merge = [this](int col, int row, int cols) {
        if (col < 0 || cols < 2)
            return;
        tblOptPrice->MergeCells(col, row, cols, 1);
        merged_.emplace_back(col, row);
    };
    const int strike = table_->ColumnOf(ocStrike);
    merge(0, 0, strike);
    merge(strike + 1, 0, tblOptPrice->ColCount() - strike - 1);
    const int summary = table_->ColumnOf(ocPutBidQty);
    const int summaryEnd =
        table_->ColumnOf(table_->GetColumnMode() == kOptModeSimple ? ocPutAskQty : ocPutLast);
    merge(summary, kOptUnderlyingRow, summaryEnd - summary + 1);
}

void TfrmOptPrice::AutoSize()
{
    MergeHeaders();
    tblOptPrice->AutoSizeColumns(true, kOptColumnPadding);
    // The summary spans several columns: its first one is sized by the rest
    // of its cells alone.
    const int col = table_->ColumnOf(ocPutBidQty);
    int width = 0;
    for (int row = 1; row < tblOptPrice->RowCount(); ++row)
        if (row != kOptUnderlyingRow)
            width = std::max(width, tblOptPrice->TextWidth(tblOptPrice->Cell(col, row), row < kOptFixedRows));
    tblOptPrice->SetColWidth(col, width + 2 * kOptColumnPadding);
}

void TfrmOptPrice::PriceReadyUpdate()
{
    FillInstruments();
}

void TfrmOptPrice::PollDataChg()
{
    table_->MarkPriceChanges();
    table_->PollPriceChanges();
    table_->PollAtTheMoney();
    table_->PollPositions();
    if (autoSizeTimer_.CheckDue())
        AutoSize();
}

void TfrmOptPrice::UpdateLanguage()
{
    table_->BuildColumns();
    table_->RefreshAll(false);
    SetCaptionText();
}
