/*
 * Edits a list of the caller's variables in a modal two-column table. The caller adds rows with
 * AddItem, then runs Execute, which builds an editor for each row from the current value, waits
 * for the dialog and copies the editors back only on OK. Until then changes live in the editors
 * alone, so Cancel leaves the variables as they were. Rows hold pointers, not values, so the
 * variables must outlive Execute.
 */
#include "charts/ui/Childprefer.h"

#include "core/Langtext.h"
#include "core/Textids.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Convert.h"
#include "platform/gui/Dialogs.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <climits>

namespace {

// The colour a colour row's button holds until OK.
constexpr const char* kPreferColourProperty = "preferColour";

// The property is the value WriteBack reads and the style sheet only shows it, so both are set
// together here.
void PaintColourButton(QPushButton* button, TColor colour)
{
    button->setProperty(kPreferColourProperty, colour);
    button->setStyleSheet(QStringLiteral("background-color: %1").arg(qm::gui::ToQColor(colour).name()));
}

} // namespace

TfrmChildPrefer::TfrmChildPrefer(QWidget* owner)
    : Form({.style = qm::gui::FormStyle::Dialog, .position = qm::gui::FormPosition::MainFormCenter}, owner)
{
    setObjectName(QStringLiteral("frmChildPrefer"));
    SetCaption(QStringLiteral("Preference"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto* layout = new QVBoxLayout(this);
    inspector_ = new QTableWidget(0, 2, this);
    inspector_->horizontalHeader()->setVisible(false);
    inspector_->verticalHeader()->setVisible(false);
    inspector_->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(inspector_, 1);
    auto* panel = new QHBoxLayout;
    panel->addStretch(1);
    btnOk = new QPushButton(qm::gui::LangText(txt::Ok), this);
    btnOk->setDefault(true);
    btnCancel = new QPushButton(qm::gui::LangText(txt::Cancel), this);
    // ShowModal returns the result tied to the button pressed; Execute compares it with mrOk.
    SetButtonResult(btnOk, qm::gui::mrOk);
    SetButtonResult(btnCancel, qm::gui::mrCancel);
    panel->addWidget(btnOk);
    panel->addWidget(btnCancel);
    layout->addLayout(panel);
    resize(320, 420);
}

// Returns 0 when the row is added, or -1 with the list unchanged when it is full, the kind is not
// boolean or the pointer is null. The kind check matters because FillInspector picks the pointer
// type by kind, and std::get throws on a mismatch.
int TfrmChildPrefer::AddItem(uint8_t kind, const std::string& caption, bool* value)
{
    if (items_.size() >= static_cast<size_t>(kPreferItemsMax) || kind != kPreferBoolean || value == nullptr)
        return -1;
    items_.push_back({kind, caption, value});
    return 0;
}

// Colours and integers share one pointer type, so only the kind decides between a colour button
// and a spin box.
int TfrmChildPrefer::AddItem(uint8_t kind, const std::string& caption, int32_t* value)
{
    if (items_.size() >= static_cast<size_t>(kPreferItemsMax) ||
        (kind != kPreferColour && kind != kPreferInteger) || value == nullptr)
        return -1;
    items_.push_back({kind, caption, value});
    return 0;
}

void TfrmChildPrefer::FillInspector()
{
    inspector_->clearContents();
    inspector_->setRowCount(static_cast<int>(items_.size()));
    for (int row = 0; row < static_cast<int>(items_.size()); ++row) {
        const Item& item = items_[static_cast<size_t>(row)];
        auto* caption = new QTableWidgetItem(QString::fromStdString(item.caption));
        // Enabled alone, without the selectable or editable flags, keeps the caption fixed text.
        caption->setFlags(Qt::ItemIsEnabled);
        inspector_->setItem(row, 0, caption);
        if (item.kind == kPreferBoolean) {
            auto* box = new QCheckBox(inspector_);
            box->setChecked(*std::get<bool*>(item.value));
            inspector_->setCellWidget(row, 1, box);
        } else if (item.kind == kPreferColour) {
            auto* button = new QPushButton(inspector_);
            PaintColourButton(button, *std::get<int32_t*>(item.value));
            // The colour dialog starts from the pending colour, and cancelling it keeps that
            // colour. The button is also the connection's context, so the connection ends with it.
            connect(button, &QPushButton::clicked, button, [button] {
                TColor colour = button->property(kPreferColourProperty).toInt();
                if (qm::gui::ColorDialog(colour))
                    PaintColourButton(button, colour);
            });
            inspector_->setCellWidget(row, 1, button);
        } else {
            auto* spin = new QSpinBox(inspector_);
            // A spin box defaults to 0 to 99 and clamps: a value of 250 would show as 99 and be
            // written back so on OK.
            spin->setRange(INT_MIN, INT_MAX);
            spin->setValue(*std::get<int32_t*>(item.value));
            inspector_->setCellWidget(row, 1, spin);
        }
    }
    inspector_->resizeColumnToContents(0);
}

// Row numbers match the indexes in items_, and the editor's class tells which pointer type the
// item holds.
void TfrmChildPrefer::WriteBack()
{
    for (int row = 0; row < static_cast<int>(items_.size()); ++row) {
        const Item& item = items_[static_cast<size_t>(row)];
        QWidget* editor = inspector_->cellWidget(row, 1);
        if (auto* box = qobject_cast<QCheckBox*>(editor))
            *std::get<bool*>(item.value) = box->isChecked();
        else if (auto* button = qobject_cast<QPushButton*>(editor))
            *std::get<int32_t*>(item.value) = button->property(kPreferColourProperty).toInt();
        else if (auto* spin = qobject_cast<QSpinBox*>(editor))
            *std::get<int32_t*>(item.value) = spin->value();
    }
}

int TfrmChildPrefer::Execute()
{
    FillInspector();
    // Any result other than OK, not just Cancel, skips the write and returns -1.
    if (ShowModal() != qm::gui::mrOk)
        return -1;
    WriteBack();
    return 0;
}
