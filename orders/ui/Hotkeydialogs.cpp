#include "orders/ui/Hotkeydialogs.h"

#include "core/Commonio.h"
#include "core/Options.h"
#include "core/Textids.h"
#include "orders/ui/Formlayout.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Guard.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cstring>
#include <string>

using namespace qm::gui;

namespace {

enum class TKeyGroup { Top, Delete, BuySell };

// One row of "Set Order HotKey": its edit's number, its entry of the keys in
// use, its option and its caption's texts, joined with " / ".
struct TOrderKeyRow {
    int32_t edit;
    int32_t inUse;
    uint16_t TOrderKeyOptions::*key;
    TKeyGroup group;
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

} // namespace

bool ControlClassIs(const QObject* control, const char* name)
{
    if (control == nullptr || name == nullptr)
        return false;
    const char* own = control->metaObject()->className();
    const size_t length = std::strlen(own);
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
    lblHint->setFocusPolicy(Qt::StrongFocus);
}

void THotKeyEntryBox::Capture(QLineEdit* target, int32_t index)
{
    target_ = target;
    index_ = index;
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
    const uint16_t code = key.code;
    key.code = 0; // every key is the keystroke asked for, none acts in the box
    if (code == vk::Tab) {
        // Tab gives no key and keeps the box open for another one.
        target_->setText(QStringLiteral("None"));
        return;
    }
    keyDown_ = true;
    std::string text = target_->text().toStdString();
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
    rgpDelOrder = Place(new QGroupBox(this), 8, 8 + 2 * kRowHeight, width, 4 * kRowHeight + 24);
    rgpOneKeyBS = Place(new QGroupBox(this), 8, 8 + 6 * kRowHeight + 32, width, 4 * kRowHeight + 24);
    int top[3] = {8, 20, 20};
    for (int32_t i = 0; i < kOrderHotKeyCount; ++i) {
        const TOrderKeyRow& row = kOrderKeyRows[i];
        const int g = static_cast<int>(row.group);
        QWidget* parent = row.group == TKeyGroup::Top      ? static_cast<QWidget*>(this)
                          : row.group == TKeyGroup::Delete ? static_cast<QWidget*>(rgpDelOrder)
                                                           : static_cast<QWidget*>(rgpOneKeyBS);
        const int left = row.group == TKeyGroup::Top ? 16 : 8;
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
        const TOrderKeyOptions defaults;
        for (const TOrderKeyRow& row : kOrderKeyRows)
            Edit(row.edit)->setText(FromUtf8(HotKeyCodeToText(defaults.*row.key)));
    });
}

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

int32_t TOrderHotKeySet::Execute()
{
    for (const TOrderKeyRow& row : kOrderKeyRows) {
        Edit(row.edit)->setText(FromUtf8(HotKeyCodeToText(OrderKeys.*row.key)));
        inUse_.Set(row.inUse, OrderKeys.*row.key);
    }
    ApplyTexts();
    return ShowModal();
}

void TOrderHotKeySet::Accept()
{
    for (const TOrderKeyRow& row : kOrderKeyRows)
        OrderKeys.*row.key = HotKeyTextToCode(Edit(row.edit)->text().toStdString());
    SetModalResult(mrOk);
}

// --- The installation's dialogs ----------------------------------------------------

THotKeyDialogs::THotKeyDialogs()
    : entry_(new THotKeyEntryBox(inUse_)), orderKeys_(new TOrderHotKeySet(inUse_, *entry_))
{
}

THotKeyDialogs::~THotKeyDialogs()
{
    delete orderKeys_.data();
    delete entry_.data();
}

int32_t THotKeyDialogs::ExecuteOrderHotKeys()
{
    return orderKeys_ ? orderKeys_->Execute() : 0;
}
