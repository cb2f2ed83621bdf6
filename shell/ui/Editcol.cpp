/*
 * Lets the user choose, order and lock a grid's columns in a modal dialog. Setup builds a
 * TEditColState from the request, and the button handlers change only that state, then call Redraw
 * to rebuild both lists from it. The lists are therefore just a view, and rows are passed to the
 * state by index. On OK Setup copies the result back into the request; either way it drops the
 * state, so state_ is set only while Setup runs.
 */
#include "shell/ui/Editcol.h"

#include "core/Langtext.h"
#include "core/Textids.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Keptdialog.h"
#include "platform/gui/Vcltypes.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

using namespace qm::gui;

namespace {

} // namespace

TfrmEditCol::TfrmEditCol(QWidget* owner)
    : Form({.style = FormStyle::Dialog,
            .border = BorderStyle::Single,
            .position = FormPosition::MainFormCenter,
            .systemMenuOnly = true},
           owner)
{
    SetClientSize(412, 237);
    lblShown = new QLabel(this);
    lblShown->setGeometry(4, 6, 168, 16);
    lblHidden = new QLabel(this);
    lblHidden->setGeometry(241, 6, 168, 16);
    tblSelected = new QListWidget(this);
    tblSelected->setGeometry(4, 24, 168, 172);
    tblHidden = new QListWidget(this);
    tblHidden->setGeometry(241, 24, 168, 172);
    btnAdd = new QPushButton(this);
    btnAdd->setGeometry(174, 32, 65, 25);
    btnRemove = new QPushButton(this);
    btnRemove->setGeometry(174, 64, 65, 25);
    btnUp = new QToolButton(this);
    btnUp->setArrowType(Qt::UpArrow);
    btnUp->setGeometry(174, 96, 25, 20);
    btnDown = new QToolButton(this);
    btnDown->setArrowType(Qt::DownArrow);
    btnDown->setGeometry(174, 117, 25, 20);
    btnDefault = new QPushButton(this);
    btnDefault->setGeometry(17, 208, 75, 25);
    btnOK = new QPushButton(this);
    btnOK->setGeometry(246, 208, 75, 25);
    btnCancel = new QPushButton(this);
    btnCancel->setGeometry(330, 208, 75, 25);
    SetButtonResult(btnOK, mrOk);
    SetButtonResult(btnCancel, mrCancel);
    SetDefaultButton(btnOK);
    SetCancelButton(btnCancel);

    connect(btnAdd, &QPushButton::clicked, this, [this] {
        if (!state_)
            return;
        // A negative row means there is nothing to redraw; otherwise it is the row to select
        // afterwards.
        const int row = state_->Insert(tblHidden->currentRow(), tblSelected->currentRow());
        if (row >= 0)
            Redraw(row);
    });
    connect(btnRemove, &QPushButton::clicked, this, [this] {
        const int row = tblSelected->currentRow();
        // Keeps the selection at the same index, limited to the new last row: if row 2 is hidden
        // and two names remain, min(2, 1) selects row 1. An emptied list gives -1, which selects
        // nothing. The size is cast to int first because an unsigned 0 minus 1 would wrap.
        if (state_ && state_->Hide(row))
            Redraw(std::min(row, int(state_->Shown().size()) - 1));
    });
    connect(btnUp, &QToolButton::clicked, this, [this] {
        if (state_)
            Redraw(state_->MoveUp(tblSelected->currentRow()));
    });
    connect(btnDown, &QToolButton::clicked, this, [this] {
        if (state_)
            Redraw(state_->MoveDown(tblSelected->currentRow()));
    });
    connect(btnDefault, &QPushButton::clicked, this, [this] {
        if (state_) {
            state_->Default();
            Redraw(0);
        }
    });
    connect(tblSelected, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        // itemChanged also fires when Redraw sets flags and check marks; without this test Redraw
        // would be re-entered and clear the lists it is filling.
        if (!redrawing_)
            LockChanged(tblSelected->row(item));
    });
}

void TfrmEditCol::LockChanged(int row)
{
    QListWidgetItem* item = tblSelected->item(row);
    if (!state_ || !item)
        return;
    // Locking is a count from the first row, not a mark per column, so one click can change the
    // checks of other rows and the whole list is redrawn. SetLocked returns the row to select.
    Redraw(state_->SetLocked(row, item->checkState() == Qt::Checked));
}

// One row per shown name (checked while locked), one per hidden name.
void TfrmEditCol::Redraw(int selectedRow)
{
    redrawing_ = true;
    tblSelected->clear();
    tblHidden->clear();
    for (size_t i = 0; i < state_->Shown().size(); ++i) {
        auto* item = new QListWidgetItem(QString::fromStdString(state_->Shown()[i]), tblSelected);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // With a lock count of 2, rows 0 and 1 are checked and the rest are not.
        item->setCheckState(int32_t(i) < state_->LockCount() ? Qt::Checked : Qt::Unchecked);
    }
    for (const std::string& name : state_->Hidden())
        tblHidden->addItem(QString::fromStdString(name));
    if (selectedRow >= 0 && selectedRow < tblSelected->count())
        tblSelected->setCurrentRow(selectedRow);
    // Selects the first hidden name so that Insert has a row to work on without a click in the
    // list.
    if (tblHidden->count() > 0)
        tblHidden->setCurrentRow(0);
    redrawing_ = false;
}

int TfrmEditCol::Setup(TEditColumnsRequest& request)
{
    SetCaption(qm::gui::LangText(txt::EditColumns));
    lblShown->setText(qm::gui::LangText(txt::Shown));
    lblHidden->setText(qm::gui::LangText(txt::Hidden));
    btnAdd->setText(qm::gui::LangText(txt::Insert));
    btnRemove->setText(qm::gui::LangText(txt::ColumnEditHidden));
    btnOK->setText(qm::gui::LangText(txt::Ok));
    btnCancel->setText(qm::gui::LangText(txt::Cancel));
    btnDefault->setText(qm::gui::LangText(txt::Default));
    // Must exist before Redraw, which uses state_ without a null check.
    state_ = std::make_unique<TEditColState>(request.titles, request.shownIds, request.keyColumnId,
                                             request.lockCount, request.defaultIds, request.noLockFlag != 0);
    Redraw(0);
    const int result = ShowModal();
    if (result == mrOk) {
        // The request is written only here, so any other way of closing leaves it as it came.
        request.shownIds = state_->ResultIds(request.maxShown);
        request.lockCount = state_->LockCount();
    }
    // The form outlives this call, but the state belongs to one request.
    state_.reset();
    return result == mrOk ? 1 : 2;
}

void InstallEditColumnsDialog()
{
    SetEditColumnsDialog([](TEditColumnsRequest& request) {
        return qm::gui::KeptDialog<TfrmEditCol>(nullptr).Setup(request);
    });
}
