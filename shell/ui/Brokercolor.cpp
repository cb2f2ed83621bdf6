/*
 * Shows the broker colours in a one-column grid and lets the user add, recolour and delete them.
 * An edit goes to the colour store first and the grid is then rebuilt from that store, so a grid
 * row number serves directly as the store's row number. EditBrokerColors runs the box modally and,
 * once it has closed, announces the colours and saves them.
 */
#include "shell/ui/Brokercolor.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/Brokerlist.h"
#include "core/Textids.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Keptdialog.h"
#include "shell/Brokercolor.h"
#include "shell/ui/Fanout.h"

using namespace qm::gui;

namespace {

constexpr TColor kNewBrokerColour = 0xFFFFFF;

} // namespace

TfrmEditBrokerColor::TfrmEditBrokerColor(QWidget* owner)
    : Form({.style = FormStyle::Dialog,
            .border = BorderStyle::Single,
            .position = FormPosition::MainFormCenter},
           owner)
{
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    auto* layout = new QVBoxLayout(this);
    Tbl = new QTableWidget(0, 1, this);
    Tbl->setFixedHeight(169);
    Tbl->horizontalHeader()->hide();
    Tbl->verticalHeader()->hide();
    Tbl->horizontalHeader()->setStretchLastSection(true);
    Tbl->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Tbl->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(Tbl, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { EditRowColour(row); });
    layout->addWidget(Tbl);
    auto* buttons = new QHBoxLayout;
    btnAdd = new QPushButton(this);
    btnDelete = new QPushButton(this);
    btnExit = new QPushButton(this);
    buttons->addWidget(btnAdd);
    buttons->addWidget(btnDelete);
    buttons->addStretch();
    buttons->addWidget(btnExit);
    layout->addLayout(buttons);
    connect(btnAdd, &QPushButton::clicked, this, [this] { btnAddClick(); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { btnDeleteClick(); });
    SetButtonResult(btnExit, mrCancel);
    SetCancelButton(btnExit);
    SetClientSize(299, 208);
}

int TfrmEditBrokerColor::Execute()
{
    SetCaption(LangText(txt::ChangeBrokerColorTitle));
    btnAdd->setText(LangText(txt::BrokerColorAdd));
    btnDelete->setText(LangText(txt::BrokerColorDelete));
    btnExit->setText(LangText(txt::BrokerColorExit));
    RebuildGrid();
    return ShowModal();
}

void TfrmEditBrokerColor::RebuildGrid()
{
    const std::vector<TBrokerColorRow> rows = BrokerColorRows();
    // An empty list leaves the grid as it was.
    if (rows.empty())
        return;
    Tbl->setRowCount(static_cast<int>(rows.size()));
    for (int row = 0; row < Tbl->rowCount(); ++row) {
        auto* item = new QTableWidgetItem(QString::fromUtf8(rows[size_t(row)].text.c_str()));
        // A negative colour means that the row has none and keeps the default background.
        if (rows[size_t(row)].colour >= 0)
            item->setBackground(ToQColor(rows[size_t(row)].colour));
        if (row == 0)
            item->setFlags(Qt::ItemIsEnabled); // the header row is not picked
        Tbl->setItem(row, 0, item);
    }
}

void TfrmEditBrokerColor::btnAddClick()
{
    QString typed;
    if (!InputQuery(Caption(), LangText(txt::BrokerColorBrokerNo), typed))
        return;
    const int32_t number = ParseBrokerNumber(typed.trimmed().toStdString());
    // A result of 0 ends the add without a change, so 0 cannot be entered as a broker number.
    if (number == 0)
        return;
    // The dialog starts from white and puts the user's choice in its place.
    TColor colour = kNewBrokerColour;
    if (!ColorDialog(colour))
        return;
    // A broker already listed takes the new colour: a second line would
    // show one colour now and the other after the next start.
    SetBrokerColor(number, colour);
    RebuildGrid();
}

void TfrmEditBrokerColor::btnDeleteClick()
{
    const int row = Tbl->currentRow();
    // The rows above the list cannot be deleted, and currentRow gives -1 without a selection,
    // which ends here too.
    if (row < kBrokerColorFirstListRow)
        return;
    DeleteBrokerRow(row);
    RebuildGrid();
}

void TfrmEditBrokerColor::EditRowColour(int row)
{
    TColor colour = 0;
    // A row for which BrokerRowColour fails never reaches the dialog, as the second test is then
    // skipped.
    if (!BrokerRowColour(row, colour) || !ColorDialog(colour))
        return;
    SetBrokerRowColour(row, colour);
    RebuildGrid();
}

int EditBrokerColors()
{
    // Execute returns only when the box is closed, so the broadcast and the write see the final
    // colours. Its result is not needed: the edits are already in the store and cancelling does
    // not take them back.
    qm::gui::KeptDialog<TfrmEditBrokerColor>(MainForm()).Execute();
    BroadcastBrokerColors();
    return SaveBrokerColors();
}
