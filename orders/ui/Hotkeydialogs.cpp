/*
 * Lets the user assign keys to order actions and to the slots of a hot-key table. Two setting
 * dialogs show keys as text in read-only edits and share one small modal box, which captures a
 * keystroke and writes it straight into the edit it was opened for. Edits are only a draft: the
 * order keys or the table change when the user presses OK, and each opening reloads the edits from
 * the stored keys. THotKeyDialogs creates the three dialogs, owns them together with the shared
 * record of keys in use, and opens either setting dialog on request.
 */
#include "orders/ui/Hotkeydialogs.h"

#include "core/Commonio.h"
#include "core/Options.h"
#include "core/Textids.h"
#include "orders/ui/Formlayout.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Convert.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Guard.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cstring>
#include <initializer_list>
#include <string>

using namespace qm::gui;

namespace {

// The values index the constructor's array of row positions, so they have to stay 0, 1 and 2 in
// this order unless that array changes with them.
enum class TKeyGroup { Top, Delete, BuySell };

// One row of "Set Order HotKey": its edit's number, its entry of the keys in
// use, its option and its caption's texts, joined with " / ".
struct TOrderKeyRow {
    // Counts from 1 and is independent of the row's place in the table. It gives the slot in
    // edits_ (number minus 1) and the object names, such as Edit9, btnSet9 and btnClear9.
    int32_t edit;
    int32_t inUse;
    // A pointer to member, so the same row can read or write the live OrderKeys and also read a
    // default-constructed set of options.
    uint16_t TOrderKeyOptions::*key;
    TKeyGroup group;
    // Places a row does not fill are value-initialised, and RowCaption counts on that to find the
    // end at txt::NoText.
    TextId captions[3];
};

// In the order the dialog shows them, top to bottom.
const TOrderKeyRow kOrderKeyRows[kOrderHotKeyCount] = {
    {9, 7, &TOrderKeyOptions::OrderHKQClosePos, TKeyGroup::Top, {txt::OneKeyClsAll}},
    {2, 9, &TOrderKeyOptions::OrderHKReverse, TKeyGroup::Top, {txt::Rev}},
    {1, 0, &TOrderKeyOptions::OrderHKDelBuy, TKeyGroup::Delete, {txt::XBuy}},
    {3, 1, &TOrderKeyOptions::OrderHKDelSell, TKeyGroup::Delete, {txt::XSell}},
    {4, 2, &TOrderKeyOptions::OrderHKDelAll, TKeyGroup::Delete, {txt::XAll}},
    {10, 8, &TOrderKeyOptions::OrderHKDelLast, TKeyGroup::Delete, {txt::XLast}},
    {5,
     5,
     &TOrderKeyOptions::OrderHKFollowBuy,
     TKeyGroup::BuySell,
     {txt::BuyAsk, txt::HitBuy, txt::BuyButton}},
    {6,
     6,
     &TOrderKeyOptions::OrderHKFollowAsk,
     TKeyGroup::BuySell,
     {txt::SellBid, txt::HitSell, txt::SellButton}},
    {7, 3, &TOrderKeyOptions::OrderHKFollowBid, TKeyGroup::BuySell, {txt::BuyBid, txt::JoinBuy}},
    {8, 4, &TOrderKeyOptions::OrderHKFollowSell, TKeyGroup::BuySell, {txt::SellAsk, txt::JoinSell}},
};

constexpr int kRowHeight = 28;
constexpr int kLabelWidth = 230;

// Joins texts up to the first txt::NoText, so a row with one text gets no separator and a row with
// three gets two. Each text is cut to 100 bytes first, which bounds the caption at 3 * 100 + 2 * 3
// = 306 bytes.
QString RowCaption(const TOrderKeyRow& row)
{
    std::string caption;
    for (TextId text : row.captions) {
        if (text == txt::NoText)
            break;
        if (!caption.empty())
            caption += " / ";
        caption += std::string(GetLangText(text)).substr(0, 100);
    }
    return FromUtf8(caption);
}

// The actions of a hot-key table's slots 0 to 32, as the setting box
// captions them.
const char* const kActionCaptions[THotkeySettingBox::kActionCount] = {
    "Clear",
    "Search",
    "List Active Clients",
    "Portfolio",
    "Buy",
    "Sell",
    "Sell Portfolio",
    "Buy Market",
    "Buy  Best Bid",
    "Sell Market",
    "Sell  Best Ask",
    "Price Up",
    "Price Down",
    "Qty Up",
    "Qty Down",
    "10M",
    "AO",
    "Hold Last Own Order",
    "Release Last Own Order",
    "Enquire Order ",
    "Cancel All Own Orders ",
    "Send",
    "Go To Client",
    "Go To Product",
    "Go To Price",
    "Go To Qty",
    "Go To Order Type",
    "Lock/Unlock Client",
    "Lock/Unlock Product",
    "Lock/Unlock Price",
    "Lock/Unlock Qty",
    "Lock/Unlock Type",
    "Clear Current Field Value",
};
// "Search" takes its key only from a ready-made layout.
constexpr int32_t kSearchEdit = 2;
// The 33 actions fill two columns: 17 in the first and 16 in the second.
constexpr int32_t kSettingRows = 17;
constexpr int kSettingRowHeight = 24;
constexpr int kSettingLabelWidth = 170;
// The 136 pixels after the label hold an edit of 80, a gap of 4, two buttons of 24 with 2 between
// them, and 2 to spare before the next column.
constexpr int kSettingColumnWidth = kSettingLabelWidth + 136;

} // namespace

// Compares the control's own class name, ignoring the case of ASCII letters, so "qlineedit"
// matches a QLineEdit. Base classes are not searched: a subclass with its own metadata does not
// match its base's name. A null control or name gives false.
bool ControlClassIs(const QObject* control, const char* name)
{
    if (control == nullptr || name == nullptr)
        return false;
    const char* own = control->metaObject()->className();
    const size_t length = std::strlen(own);
    // Equal lengths are settled first, so the loop below can index both strings with one bound.
    if (length != std::strlen(name))
        return false;
    for (size_t i = 0; i < length; ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(own[i]) != lower(name[i]))
            return false;
    }
    return true;
}

// --- HotKey Input -------------------------------------------------------------

THotKeyEntryBox::THotKeyEntryBox(THotKeyInUse& inUse, QWidget* owner)
    : Form({.style = FormStyle::Dialog,
            .border = BorderStyle::Single,
            .position = FormPosition::MainFormCenter,
            .systemMenuOnly = true},
           owner),
      inUse_(inUse)
{
    SetClientSize(300, 60);
    lblHint = Place(NewPlainLabel({}, this), 12, 18, 276);
    lblHint->setAlignment(Qt::AlignCenter);
    // A label takes no focus by default. This one has to, because Capture puts the focus on it and
    // the box has no other control to hold it.
    lblHint->setFocusPolicy(Qt::StrongFocus);
}

// Opens the box for one edit and returns when it closes. The result reaches the edit directly
// while the box is open, so callers need no return value. Both target and index have to be set
// before ShowModal, since the key handlers read them.
void THotKeyEntryBox::Capture(QLineEdit* target, int32_t index)
{
    target_ = target;
    index_ = index;
    // The box is reused, so the mark left by the previous capture has to go, or the release of the
    // key that opened the box would close it at once.
    keyDown_ = false;
    lblHint->setText(LangText(txt::PressDesiredKeystroke));
    SetCaption(LangText(txt::HotKeyInput));
    lblHint->setFocus();
    ShowModal();
}

void THotKeyEntryBox::FormKeyDown(KeyCode& key)
{
    if (target_ == nullptr)
        return;
    // Copied before key.code is cleared, because both the Tab test and the capture below still
    // need it.
    const uint16_t code = key.code;
    key.code = 0; // every key is the keystroke asked for, none acts in the box
    if (code == vk::Tab) {
        // Tab gives no key and keeps the box open for another one.
        target_->setText(QStringLiteral("None"));
        return;
    }
    // Set before the key is checked, so the release closes the box even when the key turns out to
    // be in use.
    keyDown_ = true;
    std::string text = target_->text().toStdString();
    // The shortcut is built from a fresh KeyCode with the saved code and the original shift state,
    // as key itself now holds code 0. A key already in use leaves the edit with its former text.
    if (CaptureHotKey(code, KeyCode{code, key.shift}.Shortcut(), index_, inUse_, text) ==
        THotKeyCapture::InUse) {
        QueuePopupMsg(GetLangText(txt::HotKeysUsed), GetLangText(txt::HotKeySetting));
        return;
    }
    target_->setText(FromUtf8(text));
}

void THotKeyEntryBox::FormKeyUp(const KeyCode& key)
{
    // The release of a key that went down in the box closes it; a release
    // left over from the key that opened it does not.
    if (!keyDown_ || key.code == vk::Tab)
        return;
    SetModalResult(mrOk);
}

// --- Set Order HotKey ------------------------------------------------------------

TOrderHotKeySet::TOrderHotKeySet(THotKeyInUse& inUse, THotKeyEntryBox& entry, QWidget* owner)
    : Form({.style = FormStyle::Dialog,
            .border = BorderStyle::Single,
            .position = FormPosition::MainFormCenter,
            .systemMenuOnly = true},
           owner),
      inUse_(inUse), entry_(entry)
{
    const int width = kLabelWidth + 170;
    // The two ungrouped rows end at 8 + 2 * 28 = 64, where this group starts. With a height of 4 *
    // 28 + 24 = 136 it ends at 200, and the next group starts 8 pixels lower at 208. Another row
    // in a group means changing these sums and the button position below.
    rgpDelOrder = Place(new QGroupBox(this), 8, 8 + 2 * kRowHeight, width, 4 * kRowHeight + 24);
    rgpOneKeyBS = Place(new QGroupBox(this), 8, 8 + 6 * kRowHeight + 32, width, 4 * kRowHeight + 24);
    // The y position of the next row in each group, measured inside that group's parent. The two
    // group boxes start at 20 to leave room for their titles.
    int top[3] = {8, 20, 20};
    for (int32_t i = 0; i < kOrderHotKeyCount; ++i) {
        const TOrderKeyRow& row = kOrderKeyRows[i];
        const int g = static_cast<int>(row.group);
        QWidget* parent = row.group == TKeyGroup::Top      ? static_cast<QWidget*>(this)
                          : row.group == TKeyGroup::Delete ? static_cast<QWidget*>(rgpDelOrder)
                                                           : static_cast<QWidget*>(rgpOneKeyBS);
        // The group boxes themselves sit 8 pixels in, so 8 inside them and 16 on the form put all
        // rows in the same column.
        const int left = row.group == TKeyGroup::Top ? 16 : 8;
        // Labels are stored by the row's place in the table, but edits by edit number. The first
        // row has edit 9, so its label goes to labels_[0] and its edit to edits_[8].
        labels_[static_cast<size_t>(i)] = Place(NewPlainLabel({}, parent), left, top[g] + 4, kLabelWidth);
        auto* edit = Place(new QLineEdit(parent), left + kLabelWidth, top[g], 80);
        edit->setObjectName(QStringLiteral("Edit%1").arg(row.edit));
        edit->setReadOnly(true);
        edit->setText(QStringLiteral("None"));
        edits_[static_cast<size_t>(row.edit - 1)] = edit;
        auto* set =
            Place(new QPushButton(QStringLiteral("..."), parent), left + kLabelWidth + 84, top[g], 28);
        set->setObjectName(QStringLiteral("btnSet%1").arg(row.edit));
        auto* clear =
            Place(new QPushButton(QStringLiteral("X"), parent), left + kLabelWidth + 114, top[g], 28);
        clear->setObjectName(QStringLiteral("btnClear%1").arg(row.edit));
        // The edit and the in-use number are captured by value, since the loop's variables are
        // gone by the time the button is clicked.
        connect(set, &QPushButton::clicked, this,
                [this, edit, index = row.inUse] { RunGuarded([&] { entry_.Capture(edit, index); }); });
        connect(clear, &QPushButton::clicked, this, [edit] { edit->setText(QStringLiteral("None")); });
        top[g] += kRowHeight;
    }
    const int bottom = 8 + 10 * kRowHeight + 72;
    btnSetting = Place(new QPushButton(this), width / 2 - 84, bottom, 80, 25);
    btnSetting->setObjectName(QStringLiteral("btnSetting"));
    btnDefault = Place(new QPushButton(this), width / 2 + 12, bottom, 80, 25);
    btnDefault->setObjectName(QStringLiteral("btnDefault"));
    SetClientSize(width + 16, bottom + 33);
    connect(btnSetting, &QPushButton::clicked, this, [this] { RunGuarded([this] { Accept(); }); });
    connect(btnDefault, &QPushButton::clicked, this, [this] {
        // A default-constructed option set supplies the default keys. They only fill the edits, so
        // OrderKeys stays as it was until OK.
        const TOrderKeyOptions defaults;
        for (const TOrderKeyRow& row : kOrderKeyRows)
            Edit(row.edit)->setText(FromUtf8(HotKeyCodeToText(defaults.*row.key)));
    });
}

// Runs at each opening rather than in the constructor, so the dialog, which is kept between
// openings, follows a change of language.
void TOrderHotKeySet::ApplyTexts()
{
    SetCaption(LangText(txt::HotKeySetting));
    for (int32_t i = 0; i < kOrderHotKeyCount; ++i)
        labels_[static_cast<size_t>(i)]->setText(RowCaption(kOrderKeyRows[i]));
    rgpDelOrder->setTitle(LangText(txt::OneKeyDelOrder));
    rgpOneKeyBS->setTitle(LangText(txt::OneKeyOrder));
    btnSetting->setText(LangText(txt::Ok));
    btnDefault->setText(LangText(txt::Default));
}

// Loads the edits and the record of keys in use from OrderKeys before showing the dialog. That
// also discards drafts left in the edits by an earlier opening that was closed without OK.
int32_t TOrderHotKeySet::Execute()
{
    for (const TOrderKeyRow& row : kOrderKeyRows) {
        Edit(row.edit)->setText(FromUtf8(HotKeyCodeToText(OrderKeys.*row.key)));
        inUse_.Set(row.inUse, OrderKeys.*row.key);
    }
    ApplyTexts();
    return ShowModal();
}

// Turns every edit's text back into a key code, so the texts have to stay in the form
// HotKeyCodeToText writes, or the "None" of the clear buttons. Only this step writes OrderKeys.
void TOrderHotKeySet::Accept()
{
    for (const TOrderKeyRow& row : kOrderKeyRows)
        OrderKeys.*row.key = HotKeyTextToCode(Edit(row.edit)->text().toStdString());
    SetModalResult(mrOk);
}

// --- Hot-key setting box ------------------------------------------------------

THotkeySettingBox::THotkeySettingBox(THotKeyEntryBox& entry, QWidget* owner)
    : Form({.style = FormStyle::Dialog,
            .border = BorderStyle::Single,
            .position = FormPosition::MainFormCenter,
            .systemMenuOnly = true},
           owner),
      entry_(entry)
{
    // With 17 rows of 24 pixels the rows end at 20 + 408 = 428, and two columns of 306 with 16 to
    // spare make the group 628 wide. The check boxes, layout buttons and OK are all placed from
    // these two numbers.
    const int rowsBottom = 20 + kSettingRows * kSettingRowHeight;
    const int groupWidth = 2 * kSettingColumnWidth + 16;
    grpKeys = Place(new QGroupBox(this), 8, 8, groupWidth, rowsBottom + 72);
    // Actions count from 1 and run down the first column before the second. Action 17 gives 16 /
    // 17 = 0 and lands at left 8, top 404; action 18 gives 17 / 17 = 1 and lands at left 314, top
    // 20.
    const auto rowLeft = [](int32_t n) { return 8 + (n - 1) / kSettingRows * kSettingColumnWidth; };
    const auto rowTop = [](int32_t n) { return 20 + (n - 1) % kSettingRows * kSettingRowHeight; };
    // The controls go into the group in the order the box has always made
    // them: labels, switches, picture buttons, edits.
    for (int32_t n = 1; n <= kActionCount; ++n)
        labels_[static_cast<size_t>(n - 1)] =
            Place(NewPlainLabel(QString::fromLatin1(kActionCaptions[n - 1]), grpKeys), rowLeft(n),
                  rowTop(n) + 4, kSettingLabelWidth);
    CheckBox1 = Place(
        new QCheckBox(QStringLiteral("Use This Shortcut(s) Instead Of User Level Shortcut(s)"), grpKeys), 8,
        rowsBottom + 8, kSettingColumnWidth + 60);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    cbxMoveCursor = Place(new QCheckBox(QStringLiteral("Move Cursor When Buy/Sell Pressed"), grpKeys), 8,
                          rowsBottom + 36, kSettingColumnWidth);
    cbxMoveCursor->setObjectName(QStringLiteral("cbxMoveCursor"));
    btn59Keys = Place(new QPushButton(QStringLiteral("Reset To 59Keys (Mode 1)"), grpKeys),
                      kSettingColumnWidth + 96, rowsBottom + 6, 200, 25);
    btn59Keys->setObjectName(QStringLiteral("btn59Keys"));
    btnMWSlayout = Place(new QPushButton(QStringLiteral("Reset To MWS Layout"), grpKeys),
                         kSettingColumnWidth + 96, rowsBottom + 36, 200, 25);
    btnMWSlayout->setObjectName(QStringLiteral("btnMWSlayout"));
    for (int32_t n = 1; n <= kActionCount; ++n) {
        // This action gets a label and an edit but no buttons, so its text can change here only
        // through a layout reset.
        if (n == kSearchEdit)
            continue;
        const int left = rowLeft(n) + kSettingLabelWidth + 84;
        auto* set = Place(new QPushButton(QStringLiteral("..."), grpKeys), left, rowTop(n), 24);
        set->setObjectName(QStringLiteral("btnSet%1").arg(n));
        auto* clear = Place(new QPushButton(QStringLiteral("X"), grpKeys), left + 26, rowTop(n), 24);
        clear->setObjectName(QStringLiteral("btnClear%1").arg(n));
        // The edit is looked up by number at the click, so the buttons can be connected before the
        // edits exist. These actions have no entry number among the order keys, so kNoOrderHotKey
        // is passed instead.
        connect(set, &QPushButton::clicked, this,
                [this, n] { RunGuarded([&] { entry_.Capture(Edit(n), kNoOrderHotKey); }); });
        connect(clear, &QPushButton::clicked, this, [this, n] { Edit(n)->setText(QStringLiteral("None")); });
        keyButtons_.push_back(set);
        keyButtons_.push_back(clear);
    }
    for (int32_t n = 1; n <= kActionCount; ++n) {
        auto* edit = Place(new QLineEdit(grpKeys), rowLeft(n) + kSettingLabelWidth, rowTop(n), 80);
        edit->setObjectName(QStringLiteral("Edit%1").arg(n));
        edit->setReadOnly(true);
        edit->setText(QStringLiteral("None"));
        edits_[static_cast<size_t>(n - 1)] = edit;
    }
    btnSetting =
        Place(new QPushButton(QStringLiteral("OK"), this), groupWidth / 2 - 32, rowsBottom + 88, 80, 25);
    btnSetting->setObjectName(QStringLiteral("btnSetting"));
    SetClientSize(groupWidth + 16, rowsBottom + 121);
    // clicked is raised by the user but not by setChecked, which is why Execute calls ApplyMode
    // itself after setting the box.
    connect(CheckBox1, &QCheckBox::clicked, this, [this] { ApplyMode(); });
    for (QPushButton* layout : {btn59Keys, btnMWSlayout})
        connect(layout, &QPushButton::clicked, this,
                [this, layout] { RunGuarded([&] { ResetToLayout(layout); }); });
    connect(btnSetting, &QPushButton::clicked, this, [this] { RunGuarded([this] { Accept(); }); });
}

// Edits the given table, which has to stay alive until the modal call returns. table_ points at it
// only for that time, and being null otherwise makes Accept do nothing. Edit n shows slot n - 1.
int32_t THotkeySettingBox::Execute(THotKeyCtrl& table)
{
    table_ = &table;
    SetCaption(LangText(txt::HotKeySetting));
    CheckBox1->setChecked(table.GroupMode());
    // Every edit shows its slot of this table, enabled or not, so OK never
    // stores what an earlier opening left in a disabled edit.
    for (int32_t n = 1; n <= kActionCount; ++n)
        Edit(n)->setText(FromUtf8(table.Slot(n - 1)));
    ApplyMode();
    const int32_t result = ShowModal();
    table_ = nullptr;
    return result;
}

// Follows the check box: the edits, their buttons and the three controls at the bottom are enabled
// with it, while the labels are only greyed. The check box and OK stay usable, so the mode can be
// switched off and stored. Disabled edits keep their texts, and Accept reads those too.
void THotkeySettingBox::ApplyMode()
{
    const bool on = CheckBox1->isChecked();
    const QColor text = ToQColor(on ? clWindowText : clGrayText, palette());
    for (QLabel* label : labels_)
        Paint(label, QPalette::WindowText, text);
    for (QPushButton* button : keyButtons_)
        button->setEnabled(on);
    const QColor field = ToQColor(on ? clWindow : clMenu, palette());
    for (QLineEdit* edit : edits_) {
        edit->setEnabled(on);
        Paint(edit, QPalette::Base, field);
    }
    for (QWidget* control : std::initializer_list<QWidget*>{cbxMoveCursor, btn59Keys, btnMWSlayout})
        control->setEnabled(on);
}

// Fills the edits with a ready-made layout once the user confirms; any other answer leaves them
// alone. The table itself is not touched before OK.
void THotkeySettingBox::ResetToLayout(const QPushButton* button)
{
    const bool keys59 = button == btn59Keys;
    if (!AskYesNoPopup(keys59 ? "Are You Sure To Reset To 59Keys (Mode 1)"
                              : "Are You Sure To Reset To MWS Layout",
                       "Quelmont"))
        return;
    std::array<std::string, THotKeyCtrl::kSlotCount> texts;
    // The button's object name tells THotKeyCtrl which layout is wanted, so the names given in the
    // constructor are more than labels: renaming a button changes what is passed here.
    THotKeyCtrl::ResetTo59Keys(button->objectName().toStdString(), texts);
    for (int32_t n = 1; n <= kActionCount; ++n)
        Edit(n)->setText(FromUtf8(texts[static_cast<size_t>(n - 1)]));
    MessageBox(keys59 ? QStringLiteral("Reset To 59Keys (Mode 1) Completed")
                      : QStringLiteral("Reset To MWS Layout Completed"),
               QStringLiteral("Quelmont"));
}

void THotkeySettingBox::Accept()
{
    if (table_ == nullptr)
        return;
    // The mode goes into the table first, so Save runs with the new one in place.
    table_->SetGroupMode(CheckBox1->isChecked());
    // Sized by kSlotCount because Save is told to expect that many texts. The loop fills the first
    // kActionCount of them from the edits, with edit n going to slot n - 1.
    std::array<std::string, THotKeyCtrl::kSlotCount> texts;
    for (int32_t n = 1; n <= kActionCount; ++n)
        texts[static_cast<size_t>(n - 1)] = Edit(n)->text().toStdString();
    table_->Save(texts.data(), THotKeyCtrl::kSlotCount);
    SetModalResult(mrOk);
}

// --- The installation's dialogs ----------------------------------------------------

THotKeyDialogs::THotKeyDialogs()
    : entry_(new THotKeyEntryBox(inUse_)), orderKeys_(new TOrderHotKeySet(inUse_, *entry_)),
      settings_(new THotkeySettingBox(*entry_))
{
}

// Both setting dialogs hold a reference to the entry box, so it is deleted last. All of this
// happens before the members are destroyed, so the record of keys in use outlives the dialogs that
// refer to it. Deleting a null pointer does nothing, which covers a dialog that is already gone.
THotKeyDialogs::~THotKeyDialogs()
{
    delete settings_.data();
    delete orderKeys_.data();
    delete entry_.data();
}

int32_t THotKeyDialogs::ExecuteOrderHotKeys()
{
    // Gives 0 in place of a modal result when the dialog no longer exists.
    return orderKeys_ ? orderKeys_->Execute() : 0;
}

int32_t THotKeyDialogs::ExecuteHotKeySettings(THotKeyCtrl& table)
{
    return settings_ ? settings_->Execute(table) : 0;
}
