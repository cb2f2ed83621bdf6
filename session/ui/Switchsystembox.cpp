#include "session/ui/Switchsystembox.h"

#include <QFont>
#include <QHeaderView>
#include <QTableWidget>

#include "core/Langtext.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Guard.h"

using namespace qm::gui;

namespace {

enum : int32_t {
    kTextCaption = 1354,
    kTextInUse = 1355,
    kTextSwitch = 1356,
    kTextSystemName = 1359,
    kTextUserId = 1360,
    kTextStatus = 1361,
};

constexpr int kColumns = 3;

} // namespace

TfrmSwitchSystem::TfrmSwitchSystem(QWidget* owner) : Form({.style = FormStyle::MdiChild}, owner)
{
    SetClientSize(345, 170);
    tblSwitchSystem = new QTableWidget(0, kColumns, this);
    tblSwitchSystem->setGeometry(0, 0, 345, 170);
    tblSwitchSystem->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tblSwitchSystem->setSelectionBehavior(QAbstractItemView::SelectRows);
    tblSwitchSystem->verticalHeader()->hide();
    tblSwitchSystem->setStyleSheet(
        QStringLiteral("QTableWidget::item:selected { background: green; color: white; }"));
    connect(tblSwitchSystem, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { RunGuarded([this, row] { tblSwitchSystemDblClickCell(row); }); });
    Refresh();
}

void TfrmSwitchSystem::Refresh()
{
    SetCaption(LangText(kTextCaption) + (SwitchProfilesFromCloud() ? QStringLiteral(" #") : QString()));
    tblSwitchSystem->setHorizontalHeaderLabels(
        {LangText(kTextSystemName), LangText(kTextUserId), LangText(kTextStatus)});
    rows_ = SwitchSystemRows();
    const bool empty = rows_.empty();
    tblSwitchSystem->clearContents();
    tblSwitchSystem->setRowCount(empty ? 1 : static_cast<int>(rows_.size()));
    tblSwitchSystem->setShowGrid(!empty);
    tblSwitchSystem->setSelectionMode(empty ? QAbstractItemView::NoSelection
                                            : QAbstractItemView::SingleSelection);
    for (int row = 0; row < static_cast<int>(rows_.size()); ++row) {
        const TSwitchSystemRow& data = rows_[static_cast<size_t>(row)];
        const QString texts[kColumns] = {QString::fromUtf8(data.name), QString::fromUtf8(data.userId),
                                         LangText(data.inUse ? kTextInUse : kTextSwitch)};
        for (int column = 0; column < kColumns; ++column) {
            auto* item = new QTableWidgetItem(texts[column]);
            item->setForeground(data.inUse ? Qt::red : Qt::black);
            if (data.inUse && column == 2) {
                QFont bold = item->font();
                bold.setBold(true);
                item->setFont(bold);
            }
            tblSwitchSystem->setItem(row, column, item);
        }
    }
    tblSwitchSystem->resizeColumnsToContents();
    int width = 30;
    for (int column = 0; column < kColumns; ++column)
        width += tblSwitchSystem->columnWidth(column);
    SetClientSize(width, 170);
    tblSwitchSystem->setGeometry(0, 0, width, 170);
}

void TfrmSwitchSystem::tblSwitchSystemDblClickCell(int row)
{
    if (row < 0 || row >= static_cast<int>(rows_.size()))
        return;
    StartSystemSwitch(rows_[static_cast<size_t>(row)]);
}
