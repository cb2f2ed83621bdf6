/*
 * Runs the shared dialog for one quantity key and moves its values between the caller and the
 * controls. The caller sets the public fields, FormShow copies them into the controls, and
 * btnConfirmClick checks the input and writes it back before setting Confirmed. EditQtyPreset
 * wraps that sequence for a loose preset, and EditQtyKey uses it for the selected key of a key
 * set. The fields of the one instance outlast a showing, so a caller has to set those it relies on
 * each time.
 */
#include "orders/ui/Qtyfunctionkey.h"

#include "core/Textids.h"
#include "orders/Qtykeys.h"
#include "orders/ui/Formlayout.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Guard.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace qm::gui;

TfrmQtyFunctionKey* frmQtyFunctionKey = nullptr;

namespace {

constexpr int kItemCount = 3;

QButtonGroup* NewRadioGroup(QGroupBox* box)
{
    auto* group = new QButtonGroup(box);
    for (int i = 0; i < kItemCount; ++i) {
        auto* button = Place(new QRadioButton(box), 8, 16 + 22 * i, 104);
        // The button ids 0 to 2 are the very values of QtyMode and QtyType, so checkedId() needs
        // no translation.
        group->addButton(button, i);
    }
    return group;
}

// Selects item `index`, or none for an index outside the items.
void SelectItem(QButtonGroup* group, int index)
{
    // An exclusive group does not let its checked button be unchecked, so exclusivity is lifted
    // for the loop. That is how an index such as 5 can leave no button checked.
    group->setExclusive(false);
    for (QAbstractButton* button : group->buttons())
        button->setChecked(group->id(button) == index);
    group->setExclusive(true);
}

// Code 8 is Backspace, which has to pass or the user could not correct the text. Signs are refused
// as keystrokes, though btnConfirmClick accepts a leading one in text set another way.
bool AcceptsQtyChar(char16_t ch)
{
    return (ch >= u'0' && ch <= u'9') || ch == 8 || ch == u'K' || ch == u'M' || ch == u'k' || ch == u'm';
}

bool AcceptsDigit(char16_t ch)
{
    return (ch >= u'0' && ch <= u'9') || ch == 8;
}

// At most one sign and one thousand or million letter in what the number
// field holds (its first 100 characters).
bool IsQtyModeText(const std::string& text)
{
    const std::string head = text.substr(0, 100);
    const auto count = [&head](const char* set) {
        return std::count_if(head.begin(), head.end(),
                             [set](char c) { return std::strchr(set, c) != nullptr; });
    };
    // "5KK" fails with two letters and "+5-" with two signs. No digit is required, so "M" and an
    // empty text pass.
    return count("+-") <= 1 && count("KkMm") <= 1;
}

} // namespace

TfrmQtyFunctionKey::TfrmQtyFunctionKey(QWidget* owner)
    : Form({.style = FormStyle::Dialog,
            .border = BorderStyle::Single,
            .position = FormPosition::MainFormCenter,
            .systemMenuOnly = true},
           owner)
{
    SetClientSize(260, 170);
    rgpMode1 = Place(new QGroupBox(this), 8, 4, 120, 90);
    grpMode1 = NewRadioGroup(rgpMode1);
    rgpMode2 = Place(new QGroupBox(this), 132, 4, 120, 90);
    grpMode2 = NewRadioGroup(rgpMode2);
    txtQtyMode = Place(new QLineEdit(this), 8, 102, 120);
    lblHotkey = NewPlainLabel(QStringLiteral("Function Key"), this, 136, 106);
    lblF = NewPlainLabel(QStringLiteral("F"), this, 216, 106);
    txtFunctionKey = Place(new QLineEdit(this), 226, 102, 26);
    btnConfirm = Place(new QPushButton(this), 48, 136, 80, 25);
    btnCancel = Place(new QPushButton(this), 136, 136, 80, 25);
    btnConfirm->setDefault(true);
    SetDefaultButton(btnConfirm);
    SetCancelButton(btnCancel);
    connect(btnConfirm, &QPushButton::clicked, this, [this] { RunGuarded([this] { btnConfirmClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { RunGuarded([this] { btnCancelClick(); }); });
}

// Loads the controls from the fields each time the dialog is shown, which also brings the texts
// into the current language. Confirmed is reset here, so an answer from an earlier showing cannot
// be taken for this one.
void TfrmQtyFunctionKey::FormShow()
{
    SetCaption(LangText(txt::QtyValueLot));
    const TextId counts[kItemCount] = {txt::Default, txt::QtyKeyValue, txt::QtyKeyLot};
    const char* actions[kItemCount] = {"0", "+", "-"};
    for (int i = 0; i < kItemCount; ++i) {
        grpMode1->button(i)->setText(LangText(counts[i]));
        grpMode2->button(i)->setText(QString::fromLatin1(actions[i]));
    }
    btnConfirm->setText(LangText(txt::Ok));
    btnCancel->setText(LangText(txt::Cancel));
    for (QWidget* control : std::initializer_list<QWidget*>{lblHotkey, lblF, txtFunctionKey})
        control->setVisible(ShowFuncKey);
    Confirmed = false;
    SelectItem(grpMode1, QtyMode);
    SelectItem(grpMode2, QtyType);
    // strnlen keeps the read inside the array even if the caller's text fills all 20 bytes without
    // a terminator.
    txtQtyMode->setText(FromUtf8(std::string_view(QtyStr, strnlen(QtyStr, sizeof QtyStr))));
    if (ShowFuncKey)
        txtFunctionKey->setText(QString::number(FuncKeyNo));
    txtQtyMode->setFocus();
}

void TfrmQtyFunctionKey::FormKeyPress(char16_t& ch)
{
    if ((focusWidget() == txtQtyMode && !AcceptsQtyChar(ch)) ||
        (focusWidget() == txtFunctionKey && !AcceptsDigit(ch)))
        ch = 0;
}

void TfrmQtyFunctionKey::btnConfirmClick()
{
    const int mode = grpMode1->checkedId();
    const int type = grpMode2->checkedId();
    std::string text = txtQtyMode->text().toStdString();
    // checkedId() is -1 when a preset outside the items left a group without a choice. After a
    // refusal the dialog stays open and none of the fields has been written.
    if (mode < 0 || mode >= kItemCount || type < 0 || type >= kItemCount || !IsQtyModeText(text)) {
        MessageBox(QStringLiteral("Input error"), QStringLiteral("Warning"), MB_OK);
        return;
    }
    QtyMode = static_cast<int8_t>(mode);
    QtyType = static_cast<int8_t>(type);
    // A leading sign overrides the chosen action and is not stored: "+20" gives QtyType 1 with
    // "20", and "-3k" gives QtyType 2 with "3k".
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        QtyType = text[0] == '+' ? 1 : 2;
        text.erase(0, 1);
    }
    // snprintf cuts the text to 19 characters and always terminates it.
    std::snprintf(QtyStr, sizeof QtyStr, "%s", text.c_str());
    if (ShowFuncKey) {
        // atol gives 0 for text without a leading number, and a number outside 1 to 12 also
        // becomes 0, meaning no function key; "13" is stored as 0.
        const long number = std::atol(txtFunctionKey->text().toUtf8().constData());
        FuncKeyNo = static_cast<int8_t>(number >= 1 && number <= 12 ? number : 0);
    }
    Confirmed = true;
    SetModalResult(mrOk);
}

void TfrmQtyFunctionKey::btnCancelClick()
{
    Confirmed = false;
    SetModalResult(mrCancel);
}

// Returns false, with the caller's values untouched, when the shared dialog has not been created
// or the user did not confirm.
bool EditQtyPreset(int8_t& mode, int8_t& type, char (&qtyStr)[20])
{
    if (frmQtyFunctionKey == nullptr)
        return false;
    TfrmQtyFunctionKey& box = *frmQtyFunctionKey;
    // Set on each call, because the shared instance keeps whatever an earlier caller chose.
    box.ShowFuncKey = false;
    box.QtyMode = mode;
    box.QtyType = type;
    std::memcpy(box.QtyStr, qtyStr, sizeof box.QtyStr);
    box.ShowModal();
    if (!box.Confirmed)
        return false;
    mode = box.QtyMode;
    type = box.QtyType;
    std::memcpy(qtyStr, box.QtyStr, sizeof box.QtyStr);
    return true;
}

bool EditQtyKey(TUserDefinedQty& keys)
{
    if (keys.Selected() < 0)
        return false;
    // The dialog edits a copy, so cancelling leaves the key set as it was.
    TQtyFuncKey key = keys.Key(keys.Selected());
    if (!EditQtyPreset(key.QtyMode, key.QtyType, key.QtyStr))
        return false;
    // The result is that of SetSelectedKey, not merely the user's OK. The text passed on is at
    // most 19 characters, which leaves room for a terminator in a 20-byte array.
    return keys.SetSelectedKey(key.QtyMode, key.QtyType,
                               std::string_view(key.QtyStr, strnlen(key.QtyStr, 19)));
}
