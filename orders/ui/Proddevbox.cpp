/*
 * Lets the user edit the rules in ProdDevList through a grid and a row of inputs below it. Prepare
 * fills the texts and lists and has to run before the inputs are used; ShowProdDevBox does that
 * and then runs the window. A click on a grid row copies its rule into the inputs, and the two
 * buttons write the inputs to the list or delete the current row. Grid rows and list indexes are
 * the same numbers, so the grid is rebuilt whenever the number of rules changes.
 */
#include "orders/ui/Proddevbox.h"

#include "core/Textids.h"
#include "links/Pricedata.h"
#include "orders/Proddevedit.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Guard.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <cstdio>

using namespace qm::gui;

namespace {

// Formats one floating-point value with a printf format. The "%g" used here keeps six significant
// digits and drops trailing zeros, so 0.20 becomes "0.2".
QString Number(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return QString::fromLatin1(text);
}

} // namespace

TfrmProdDev::TfrmProdDev(QWidget* owner)
    : Form({.style = FormStyle::Dialog,
            .border = BorderStyle::Single,
            .position = FormPosition::MainFormCenter},
           owner)
{
    SetClientSize(520, 330);
    Tbl = new QTableWidget(0, pdcCount, this);
    Tbl->setGeometry(8, 8, 504, 190);
    Tbl->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Tbl->setSelectionBehavior(QAbstractItemView::SelectRows);
    Tbl->setSelectionMode(QAbstractItemView::SingleSelection);
    Tbl->verticalHeader()->hide();
    // Creates one label and input pair. The input's class comes from the type of the member passed
    // in, so the same lambda makes combo boxes and line edits; decltype does not evaluate *input,
    // so the still unset pointer is not read.
    auto field = [this](QLabel*& label, auto*& input, int left, int top) {
        label = NewPlainLabel({}, this, left, top + 4);
        input = new std::remove_reference_t<decltype(*input)>(this);
        input->setGeometry(left + 90, top, 150, 22);
    };
    field(lblInstCode, cboInstCode, 8, 208);
    field(lblProdType, cboProdType, 8, 236);
    field(lblAction, cboAction, 8, 264);
    field(lblPriceDevRate, txtPriceDevRate, 262, 208);
    field(lblPriceDevAmt, txtPriceDevAmt, 262, 236);
    field(lblMaxLots, txtMaxLots, 262, 264);
    btnUpdate = new QPushButton(this);
    btnUpdate->setGeometry(262, 296, 120, 26);
    btnDelete = new QPushButton(this);
    btnDelete->setGeometry(392, 296, 120, 26);
    connect(btnUpdate, &QPushButton::clicked, this, [this] { RunGuarded([this] { AddOrUpdateRule(); }); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { RunGuarded([this] { DeleteRule(); }); });
    connect(Tbl, &QTableWidget::cellClicked, this,
            [this](int row, int) { RunGuarded([this, row] { ShowRule(row); }); });
}

void TfrmProdDev::ShowProdDevBox()
{
    Prepare();
    ShowModal();
}

void TfrmProdDev::Prepare()
{
    SetCaption(LangText(txt::PriceDeviationMaxLots));
    lblInstCode->setText(LangText(txt::ProductGroup));
    lblProdType->setText(LangText(txt::ProductType));
    lblAction->setText(LangText(txt::Action));
    lblPriceDevRate->setText(LangText(txt::DevRate));
    lblPriceDevAmt->setText(LangText(txt::Absolute));
    lblMaxLots->setText(LangText(txt::MaxLots));
    btnUpdate->setText(LangText(txt::AddChange));
    btnDelete->setText(LangText(txt::DeviationDelete));
    cboInstCode->clear();
    // The loop condition tests TradeClassList first, so a missing list simply leaves the box
    // empty.
    for (int32_t i = 0; TradeClassList && i < TradeClassList->Count(); ++i)
        cboInstCode->addItem(FromUtf8(qm::CodeText(TradeClassList->At(i)->InstrumentCode)));
    // Qt selects the first item added to an empty combo box. Undoing that makes the user pick a
    // product group, since AddOrUpdateRule does nothing while the index is below 0.
    cboInstCode->setCurrentIndex(-1);
    cboProdType->clear();
    for (int32_t type = 0; type < ProdDevTypeCount(); ++type)
        cboProdType->addItem(FromUtf8(ProdDevTypeText(type)));
    cboProdType->setCurrentIndex(0);
    cboAction->clear();
    cboAction->addItem(FromUtf8(ProdDevActionText(0)));
    cboAction->setCurrentIndex(0);
    txtPriceDevRate->clear();
    txtPriceDevAmt->clear();
    txtMaxLots->clear();
    QStringList headers;
    for (int32_t column = 0; column < pdcCount; ++column)
        headers << FromUtf8(ProdDevHeader(column));
    Tbl->setHorizontalHeaderLabels(headers);
    FitTexts(this);
    RefreshGrid();
}

void TfrmProdDev::RefreshGrid()
{
    const int32_t count = ProdDevList ? ProdDevList->Count() : 0;
    // An empty table shows one empty row with nothing selected and no lines.
    Tbl->setRowCount(count > 0 ? count : 1);
    Tbl->setShowGrid(count > 0);
    Tbl->setSelectionMode(count > 0 ? QAbstractItemView::SingleSelection : QAbstractItemView::NoSelection);
    // clearContents drops the cell items but keeps the row count and the headers set by Prepare.
    Tbl->clearContents();
    for (int row = 0; row < count; ++row)
        WriteRow(row);
}

void TfrmProdDev::WriteRow(int row)
{
    const TProdDev* rule = ProdDevList->At(row);
    // The table takes ownership of each new item and deletes the one it replaces, so a row can be
    // rewritten in place. A null rule leaves the row untouched.
    for (int32_t column = 0; rule && column < pdcCount; ++column)
        Tbl->setItem(row, column, new QTableWidgetItem(FromUtf8(ProdDevCell(*rule, column))));
}

// Copies the rule of a grid row into the inputs, ready to be changed; without a rule the inputs
// stay as they are.
void TfrmProdDev::ShowRule(int row)
{
    const TProdDev* rule = ProdDevList ? ProdDevList->At(row) : nullptr;
    if (rule == nullptr)
        return;
    // findText gives -1 for a group that is not in the list. The box then shows no selection, and
    // Add/Change does nothing until a group is picked.
    cboInstCode->setCurrentIndex(cboInstCode->findText(FromUtf8(ProdDevCell(*rule, pdcProduct))));
    cboProdType->setCurrentIndex(rule->ProdType);
    cboAction->setCurrentIndex(rule->Action);
    txtPriceDevRate->setText(Number("%g", rule->DevRate));
    txtPriceDevAmt->setText(Number("%g", rule->DevAmount));
    txtMaxLots->setText(QString::number(rule->MaxLots));
}

void TfrmProdDev::AddOrUpdateRule()
{
    if (!ProdDevList || cboInstCode->currentIndex() < 0)
        return;
    // The temporary string behind c_str() lives until the end of this full statement, so
    // MakeProdDev can read it during the call. An index of -1, meaning no selection, is raised to
    // 0 and so counts as the first item.
    const TProdDev inputs = MakeProdDev(cboInstCode->currentText().toStdString().c_str(),
                                        static_cast<int8_t>(std::max(cboProdType->currentIndex(), 0)),
                                        static_cast<int8_t>(std::max(cboAction->currentIndex(), 0)),
                                        RuleNumber(txtPriceDevRate->text().toStdString()),
                                        RuleNumber(txtPriceDevAmt->text().toStdString()),
                                        RuleLots(txtMaxLots->text().toStdString()));
    int32_t index = -1;
    // The leading :: picks the free function; without it the name would mean this method. A
    // changed rule keeps its row, so one row is rewritten. An added rule changes the row count,
    // and the first one also replaces the empty placeholder row, so the whole grid is redone.
    // Other results leave the grid alone.
    switch (::AddOrUpdateRule(inputs, &index)) {
    case TRuleEdit::Changed:
        WriteRow(index);
        break;
    case TRuleEdit::Added:
        RefreshGrid();
        break;
    default:
        break;
    }
}

void TfrmProdDev::DeleteRule()
{
    // The rows below a deleted rule move up, so the grid is rebuilt, but only when Delete reports
    // success.
    if (ProdDevList && ProdDevList->Delete(Tbl->currentRow()))
        RefreshGrid();
}

void TfrmProdDev::FormClose(CloseAction& action)
{
    ProdDevSave();
    // Hiding keeps the object and its controls, so ShowProdDevBox can open the same window again.
    action = CloseAction::Hide;
}
