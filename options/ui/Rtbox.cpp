/*
 * Lets the user pick an option instrument and an expiry month and shows that series in a grid. A
 * choice runs down one chain: FillInstruments settles the instrument, SelectInstrument gets its
 * months, and ShowBoard hands both to the table model and sizes the columns. With NewPriceTree an
 * instrument's products are requested on demand, so its months may come later, through
 * TradeClassLoadedEvent. The flag filling_ keeps the combo boxes' change signals from restarting
 * the chain while code refills them.
 */
#include "options/ui/Rtbox.h"

#include "core/Langtext.h"
#include "core/Options.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "links/Pricedata.h"
#include "options/data/Optstorelists.h"
#include "options/ui/Optgridcells.h"
#include "platform/gui/Grid.h"
#include "shell/ui/Fanout.h"
#include "shell/ui/Fanoutevents.h"
#include "shell/ui/Shareddlghost.h"
#include "shell/ui/Windowfactory.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Room beside a cell's text when the board sizes its columns.
constexpr int kRTColumnPadding = 8;

// Writes the expiry as yyyy/mm, which ShowBoard cuts apart again by position, so the two must
// change together. Either source loses its last two digits first: an ExpiryDate of 20240628
// becomes 202406 and then 2024/06. The date counts only when ExpiryMonth is not positive.
std::string RTMonthText(const TProduct& p)
{
    const int32_t month = p.ExpiryMonth > 0 ? p.ExpiryMonth / 100 : p.ExpiryDate / 100;
    char text[16];
    std::snprintf(text, sizeof text, "%04d/%02d", month / 100 % 10000, month % 100);
    return text;
}

} // namespace

class TfrmRT::Cells : public TOptGridCells {
  public:
    using TOptGridCells::TOptGridCells;
};

void TfrmRT::Register()
{
    using namespace qm::wm;
    RegisterWindowClass<TfrmRT>({.required = {Right::RealTimeWindow}});
    Answer<PollDataChgEvent, TfrmRT>([](TfrmRT& w, PollDataChgEvent&) { w.PollDataChg(); });
    // Without NewPriceTree the instruments are read from PriceList, so they are listed again once
    // prices are ready; with it they are refilled on InstrumentInfoEvent instead.
    Answer<PriceReadyEvent, TfrmRT>([](TfrmRT& w, PriceReadyEvent&) {
        if (!MachineOptions.NewPriceTree)
            w.FillInstruments();
        w.SelectInstrument();
        w.Table().Rebuild();
    });
    Answer<InstrumentInfoEvent, TfrmRT>([](TfrmRT& w, InstrumentInfoEvent&) {
        if (MachineOptions.NewPriceTree)
            w.FillInstruments();
    });
    Answer<TradeClassLoadedEvent, TfrmRT>([](TfrmRT& w, TradeClassLoadedEvent& e) {
        // The late half of SelectInstrument: months and board are filled only if the class that
        // arrived is still the chosen one, as the user may have moved on meanwhile.
        if (e.tradeClass != nullptr &&
            qm::CodeText(e.tradeClass->InstrumentCode) == w.cboInstCode->currentText().toStdString()) {
            w.FillMonths();
            w.ShowBoard();
        }
    });
    Answer<AccountLoadedEvent, TfrmRT>([](TfrmRT& w, AccountLoadedEvent&) { w.Table().Rebuild(); });
    Answer<LanguageEvent, TfrmRT>([](TfrmRT& w, LanguageEvent&) { w.UpdateTexts(); });
    Answer<OpenForProductEvent, TfrmRT>(
        [](TfrmRT& w, OpenForProductEvent& e) { w.ShowProduct(e.product.Text()); });
}

TfrmRT::TfrmRT(QWidget* owner)
    : Form({.style = qm::gui::FormStyle::MdiChild, .border = qm::gui::BorderStyle::Sizeable}, owner)
{
    setObjectName(QStringLiteral("frmRT"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* tools = new QHBoxLayout;
    cboInstCode = new QComboBox(this);
    cboInstCode->setObjectName(QStringLiteral("cboInstCode"));
    cboMonth = new QComboBox(this);
    cboMonth->setObjectName(QStringLiteral("cboMonth"));
    btnQuoteReq = new QPushButton(this);
    lblDetail = new QLabel(this);
    for (QWidget* w : std::initializer_list<QWidget*>{cboInstCode, cboMonth, btnQuoteReq, lblDetail})
        tools->addWidget(w);
    tools->addStretch();
    layout->addLayout(tools);
    tblRT = new qm::gui::Grid(this);
    tblRT->setObjectName(QStringLiteral("tblRT"));
    tblRT->SetFixedRows(kRTFixedRows);
    // Prices come after the board is sized: their columns grow with them.
    tblRT->SetColumnsGrowToTexts(kRTColumnPadding);
    layout->addWidget(tblRT);
    // The model is built on the cells and the cells on the grid, so the order is fixed. Both must
    // exist before FillInstruments below, which ends in ShowBoard and uses table_.
    cells_ = std::make_unique<Cells>(*tblRT);
    table_ = std::make_unique<TRTTbl>(*cells_);
    // Row 0 gets one merged heading on either side of the strike column, which belongs to neither;
    // hence the extra 1 taken off the width of the right one.
    tblRT->MergeCells(0, 0, kRTStrikeColumn, 1);
    tblRT->MergeCells(kRTStrikeColumn + 1, 0, kRTColumns - kRTStrikeColumn - 1, 1);
    table_->fillOrderEntries = [](const char* product, int32_t price, int32_t qty, char side) {
        FillOrderEntries(product, price, qty, side, false);
    };
    table_->showInLinkedWindows = [](const char* product) { ShowProductInLinkedWindows(product); };
    tblRT->OnDblClickCell = [this](int col, int row) { table_->CellAction(col, row); };
    tblRT->OnClickCell = [this](int col, int row) {
        std::string detail;
        // A nonzero result leaves the label showing the detail of the last cell that had one.
        if (table_->CellDetail(col, row, detail) == 0)
            lblDetail->setText(QString::fromStdString(detail));
    };
    QObject::connect(cboInstCode, &QComboBox::currentIndexChanged, this, [this] {
        if (!filling_) {
            SelectInstrument();
            ShowBoard();
        }
    });
    QObject::connect(cboMonth, &QComboBox::currentIndexChanged, this, [this] {
        if (!filling_)
            ShowBoard();
    });
    QObject::connect(btnQuoteReq, &QPushButton::clicked, this, [this] {
        std::string code;
        if (table_->CellProduct(tblRT->Col(), tblRT->Row(), code) == 0)
            (void)OrderForms->OpenQuoteRequest(code.c_str());
    });
    resize(900, 480);
    FillInstruments();
    UpdateTexts();
}

TfrmRT::~TfrmRT()
{
    // The model goes first, while the cells and the grid beneath it still exist; the grid is a
    // child widget and is deleted later, by the base class.
    table_.reset();
}

void TfrmRT::FillInstruments()
{
    // The choice is remembered by its text, because its index may differ in the new list.
    const QString kept = cboInstCode->currentText();
    std::vector<std::string> codes;
    if (MachineOptions.NewPriceTree)
        codes = OptStoreTradeClasses();
    // With NewPriceTree the loop does not run at all, so codes holds just what the store listed.
    for (int32_t i = 0; !MachineOptions.NewPriceTree && PriceList != nullptr && i < PriceList->Count(); ++i) {
        const TProduct& p = *PriceList->At(i);
        const std::string code = qm::CodeText(p.InstrumentCode);
        if (IsOptionType(p.ProductType) && !code.empty() &&
            std::find(codes.begin(), codes.end(), code) == codes.end())
            codes.push_back(code);
    }
    // Clearing a box, and adding the first item to an empty one, changes its index and would
    // signal for a half-filled list.
    filling_ = true;
    cboInstCode->clear();
    for (const std::string& code : codes)
        cboInstCode->addItem(QString::fromStdString(code));
    const int index = cboInstCode->findText(kept);
    cboInstCode->setCurrentIndex(index >= 0 ? index : (cboInstCode->count() > 0 ? 0 : -1));
    filling_ = false;
    // The signals were held back above, so months and board are brought up to date here, once.
    SelectInstrument();
    ShowBoard();
}

void TfrmRT::SelectInstrument()
{
    const std::string instrument = cboInstCode->currentText().toStdString();
    if (instrument.empty())
        return;
    if (MachineOptions.NewPriceTree && !RequestTradeClassProducts(instrument.c_str())) {
        // The months follow when the store reports the products loaded.
        filling_ = true;
        // The months of the previous instrument must not stay on offer beside the new one.
        cboMonth->clear();
        filling_ = false;
        return;
    }
    FillMonths();
}

void TfrmRT::FillMonths()
{
    // A month survives a change of instrument if the new one lists it too; otherwise the first
    // month found in PriceList is taken.
    const QString kept = cboMonth->currentText();
    const std::string instrument = cboInstCode->currentText().toStdString();
    std::vector<std::string> months;
    for (int32_t i = 0; PriceList != nullptr && i < PriceList->Count(); ++i) {
        const TProduct& p = *PriceList->At(i);
        if (!IsOptionType(p.ProductType) || qm::CodeText(p.InstrumentCode) != instrument)
            continue;
        const std::string month = RTMonthText(p);
        if (std::find(months.begin(), months.end(), month) == months.end())
            months.push_back(month);
    }
    filling_ = true;
    cboMonth->clear();
    for (const std::string& month : months)
        cboMonth->addItem(QString::fromStdString(month));
    const int index = cboMonth->findText(kept);
    cboMonth->setCurrentIndex(index >= 0 ? index : (cboMonth->count() > 0 ? 0 : -1));
    filling_ = false;
}

void TfrmRT::ShowBoard()
{
    const std::string instrument = cboInstCode->currentText().toStdString();
    const std::string month = cboMonth->currentText().toStdString();
    if (instrument.empty())
        return;
    // A text too short for yyyy/mm, such as the empty one while products load, gives 0 for both;
    // 2024/06 gives 2024 and 6.
    const int year = month.size() < 7 ? 0 : std::atoi(month.substr(0, 4).c_str());
    const int mm = month.size() < 7 ? 0 : std::atoi(month.substr(5, 2).c_str());
    table_->SetInstrument(instrument, year, mm);
    tblRT->AutoSizeColumns(true, kRTColumnPadding);
    UpdateTexts();
}

void TfrmRT::ShowProduct(const std::string& product)
{
    const TProduct* p = FindProduct(product.c_str());
    if (p == nullptr)
        return;
    filling_ = true;
    cboInstCode->setCurrentIndex(
        cboInstCode->findText(QString::fromStdString(qm::CodeText(p->InstrumentCode))));
    filling_ = false;
    SelectInstrument();
    // SelectInstrument lowers filling_ whenever it refills the months, so it is raised again to
    // keep this change from drawing the board a second time.
    filling_ = true;
    cboMonth->setCurrentIndex(cboMonth->findText(QString::fromStdString(RTMonthText(*p))));
    filling_ = false;
    ShowBoard();
}

void TfrmRT::PollDataChg()
{
    table_->UpdatePositions();
    table_->UpdatePrices();
}

void TfrmRT::UpdateTexts()
{
    table_->SetCaptions();
    btnQuoteReq->setText(QString::fromUtf8(GetLangText(txt::QuoteRequestButton)));
    std::string caption = std::string(GetLangText(txt::DetailDezivaDevevo)).substr(0, 100) + " - ";
    if (!table_->Underlying().empty())
        AppendProductCodeAndName(caption, table_->Underlying().c_str());
    else
        caption += cboInstCode->currentText().toStdString() + " " + cboMonth->currentText().toStdString();
    SetCaption(QString::fromStdString(caption));
}
