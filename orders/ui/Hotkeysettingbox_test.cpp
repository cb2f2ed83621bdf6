// The hot-key setting box offscreen on a ticket's table: what it shows in
// either group mode, the keystrokes its edits take through "HotKey Input",
// the ready-made layouts, and what OK stores in the user's settings.
#include "orders/ui/Hotkeydialogs.h"

#include "base/registry/Reginifile.h"
#include "core/Commonio.h"
#include "core/Options.h"
#include "core/Regini.h"
#include "platform/gui/Dialogs.h"
#include "tests/support/Programstate.h"
#include "tests/support/Recordingio.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace {

using qm::gui::Form;

// Section that table_, built with number 1, saves to. The tests read it back through OpenUserIni,
// and SetUp and TearDown both erase it so that no test starts from another's keys.
constexpr const char* kSection = "FrmKeySetting\\1";

// A keystroke as the user makes it in "HotKey Input".
struct TKeystroke {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

class HotkeySettingBox : public qm::testsupport::ProgramStateTest {
  protected:
    // Root and user are named before OpenUserIni, so the erase hits the test user's section. The
    // fixture's members, table_ and dialogs_ among them, are built before this runs, which is why
    // each test calls Store before it opens the box.
    void SetUp() override
    {
        SetRegRoot("quelmont");
        SetRegUser("hotkeybox@test");
        OpenUserIni()->EraseSection(kSection);
        ioToken_ = qm::CommonioHost.Install(io_);
        // OrderKeys is program-wide, so it is kept here and put back in TearDown. The tests lean
        // on its default keys: one of them has to hold F5 for the refusal further down to happen.
        keptKeys_ = OrderKeys;
        OrderKeys = TOrderKeyOptions{};
    }
    void TearDown() override
    {
        ioToken_.Release();
        OrderKeys = keptKeys_;
        OpenUserIni()->EraseSection(kSection);
        SetRegUser("");
    }

    // The table stored with `texts` in slots 0 on and the group mode.
    void Store(const std::vector<std::string>& texts, bool mode)
    {
        // Slots past the end of `texts` stay empty, and saving them too clears what an earlier
        // Store left there. `texts` may hold at most kSlotCount entries, as the copy has no bound
        // of its own. {"Esc", "F1"} fills slots 0 and 1, which the box shows in Edit1 and Edit2.
        std::array<std::string, THotKeyCtrl::kSlotCount> all{};
        std::copy(texts.begin(), texts.end(), all.begin());
        table_.SetGroupMode(mode);
        table_.Save(all.data(), THotKeyCtrl::kSlotCount);
    }

    // Opens the box on the table; `act` plays the user in it and the
    // keystrokes in `keys_` answer "HotKey Input" one by one. The box's
    // result comes back.
    int Run(const std::function<int(THotkeySettingBox&)>& act)
    {
        const qm::gui::ScopedDialogAnswers answers({
            .messageBox =
                [this](const qm::gui::MessageBoxRequest& box) {
                    said_.push_back(box.text.toStdString());
                    return qm::gui::mrOk;
                },
            .modalForm =
                [&](Form& form) {
                    // When `act` clicks a set button this answer is entered a second time, nested,
                    // for the capture box that opens over the setting box. A form that isn't the
                    // setting box is cast to THotKeyEntryBox unchecked, so `act` may open no other
                    // kind.
                    if (auto* box = qobject_cast<THotkeySettingBox*>(&form))
                        return act(*box);
                    auto& entry = static_cast<THotKeyEntryBox&>(form);
                    EXPECT_FALSE(keys_.empty()) << "a capture nobody planned";
                    if (keys_.empty())
                        return int(qm::gui::mrCancel);
                    const TKeystroke stroke = keys_.front();
                    keys_.erase(keys_.begin());
                    // keyClick sends a press and a release: the press gives the edit its text, the
                    // release ends the capture.
                    QTest::keyClick(entry.lblHint, stroke.key, stroke.modifiers);
                    return int(qm::gui::mrOk);
                },
        });
        return dialogs_.ExecuteHotKeySettings(table_);
    }

    // Message boxes and the popups and questions of io_ land in this one list, in the order they
    // come up. It is declared ahead of io_, which is built from it.
    std::vector<std::string> said_;
    qm::test::RecordingIo io_{said_, qm::test::RecordingIo::kPopups | qm::test::RecordingIo::kQuestions};
    qm::SeamToken ioToken_;
    THotKeyDialogs dialogs_;
    THotKeyCtrl table_{1};
    std::vector<TKeystroke> keys_;
    TOrderKeyOptions keptKeys_;
};

TEST_F(HotkeySettingBox, ShowsTheTableInEitherModeAndOkStoresEveryEditWithTheMode)
{
    Store({"Esc", "F1", "None", "None", "F2"}, false);
    const int result = Run([](THotkeySettingBox& box) {
        EXPECT_FALSE(box.CheckBox1->isChecked());
        EXPECT_EQ(box.Edit(1)->text(), QStringLiteral("Esc"));
        EXPECT_EQ(box.Edit(5)->text(), QStringLiteral("F2")) << "slot 4, Buy";
        EXPECT_EQ(box.Edit(33)->text(), QString()) << "a free slot";
        EXPECT_FALSE(box.Edit(5)->isEnabled());
        EXPECT_FALSE(box.findChild<QPushButton*>(QStringLiteral("btnSet5"))->isEnabled());
        EXPECT_FALSE(box.btn59Keys->isEnabled());
        EXPECT_FALSE(box.cbxMoveCursor->isEnabled());
        EXPECT_EQ(box.findChild<QPushButton*>(QStringLiteral("btnSet2")), nullptr) << "Search has no buttons";
        // `act` returns mrNone, yet the run ends in mrOk, because this click has set the box's
        // result by then.
        box.btnSetting->click();
        return int(qm::gui::mrNone);
    });
    EXPECT_EQ(result, qm::gui::mrOk);
    TRegIniPtr ini = OpenUserIni();
    const std::vector<std::string> values = ini->ReadSection(kSection);
    // Sixty slots plus HKGroupMode make 61, although the box has edits for just 33 of the slots.
    EXPECT_EQ(values.size(), 61u) << "\"0\" to \"59\" and the mode, nothing else";
    // The defaults passed to these reads differ from the values expected, so a value that was
    // never written fails the check. Slot 33 is the first one past Edit33, which shows slot 32.
    EXPECT_EQ(ini->ReadString(kSection, "4", "<missing>"), "F2");
    EXPECT_EQ(ini->ReadString(kSection, "33", "<missing>"), "");
    EXPECT_EQ(ini->ReadString(kSection, "59", "<missing>"), "");
    EXPECT_FALSE(ini->ReadBool(kSection, "HKGroupMode", true));

    // Switched on, the edits open up and OK stores the mode the table then
    // answers keys with.
    Run([](THotkeySettingBox& box) {
        box.CheckBox1->click();
        EXPECT_TRUE(box.Edit(5)->isEnabled());
        EXPECT_TRUE(box.btnMWSlayout->isEnabled());
        box.btnSetting->click();
        return int(qm::gui::mrNone);
    });
    EXPECT_TRUE(table_.GroupMode());
    EXPECT_EQ(table_.IndexOf(table_.KeyText(113, 0)), THotKeyCtrl::kSlotBuy);
}

TEST_F(HotkeySettingBox, EditsTakeKeystrokesThroughHotKeyInputAndLeaveOrderKeysAlone)
{
    Store({}, true);
    // Each pass captures into Edit9, that is slot 8, and stores it, so the next pass opens on the
    // text of the one before. The order counts: the last case leaves Ctrl+Shift+Home, which the
    // refusal check below expects to find.
    const struct {
        TKeystroke stroke;
        const char* text;
    } cases[] = {
        {{Qt::Key_F7, Qt::ControlModifier}, "Ctrl+F7"},
        {{Qt::Key_Control, Qt::ControlModifier}, "Ctrl"},
        {{Qt::Key_Return}, "None"},
        {{Qt::Key_3, Qt::KeypadModifier}, "Num 3"},
        {{Qt::Key_3}, "3"},
        {{Qt::Key_Home, Qt::ControlModifier | Qt::ShiftModifier}, "Ctrl+Shift+Home"},
    };
    for (const auto& c : cases) {
        keys_ = {c.stroke};
        Run([](THotkeySettingBox& box) {
            box.findChild<QPushButton*>(QStringLiteral("btnSet9"))->click();
            box.btnSetting->click();
            return int(qm::gui::mrNone);
        });
        EXPECT_EQ(table_.Slot(8), c.text) << c.text;
    }

    // Once "Set Order HotKey" showed the order keys, F5 is refused in the
    // table too, and a capture for the table holds no order key's place.
    const qm::gui::ScopedDialogAnswers close({.modalForm = [](Form&) { return int(qm::gui::mrCancel); }});
    dialogs_.ExecuteOrderHotKeys();
    // F5 is refused with the message and leaves the edit as it was; F2 is free and goes in, so
    // said_ ends with one entry.
    keys_ = {{Qt::Key_F5}, {Qt::Key_F2}};
    Run([](THotkeySettingBox& box) {
        auto* set = box.findChild<QPushButton*>(QStringLiteral("btnSet9"));
        set->click();
        EXPECT_EQ(box.Edit(9)->text(), QStringLiteral("Ctrl+Shift+Home")) << "F5 buys at the ask";
        set->click();
        EXPECT_EQ(box.Edit(9)->text(), QStringLiteral("F2"));
        return int(qm::gui::mrCancel);
    });
    EXPECT_EQ(said_, std::vector<std::string>{"The hot keys have been used!"});
    EXPECT_EQ(dialogs_.InUse().At(0), OrderKeys.OrderHKDelBuy) << "X Buy keeps F1 in use";
    EXPECT_EQ(table_.Slot(8), "Ctrl+Shift+Home") << "closed without OK, nothing stored";
}

TEST_F(HotkeySettingBox, TabGivesNoKeyAndKeepsHotKeyInputOpen)
{
    Store({"Esc"}, true);
    THotKeyEntryBox& entry = dialogs_.EntryBox();
    const qm::gui::ScopedDialogAnswers answers({.modalForm = [](Form& form) {
        if (auto* box = qobject_cast<THotkeySettingBox*>(&form)) {
            box->findChild<QPushButton*>(QStringLiteral("btnSet1"))->click();
            EXPECT_EQ(box->Edit(1)->text(), QStringLiteral("None"));
            return int(qm::gui::mrCancel);
        }
        auto& capture = static_cast<THotKeyEntryBox&>(form);
        QTest::keyClick(capture.lblHint, Qt::Key_Tab);
        EXPECT_TRUE(capture.isVisible()) << "Tab leaves the box open";
        return int(qm::gui::mrCancel);
    }});
    // Called directly because Run's capture answer plays a key from keys_ and would fail on the
    // empty list.
    dialogs_.ExecuteHotKeySettings(table_);
    EXPECT_FALSE(entry.isVisible());
}

TEST_F(HotkeySettingBox, ReadyMadeLayoutsShowTheirKeysAfterYesAndStoreOnlyOnOk)
{
    Store({"Esc", "F1"}, true);
    io_.answer = kIdNo;
    Run([](THotkeySettingBox& box) {
        box.btnMWSlayout->click();
        EXPECT_EQ(box.Edit(5)->text(), QString()) << "No keeps the keys";
        return int(qm::gui::mrCancel);
    });
    io_.answer = kIdYes;
    Run([](THotkeySettingBox& box) {
        box.btnMWSlayout->click();
        // The layout puts F1 in both Search (slot 1) and Buy (slot 4), so two slots of a table may
        // share a key.
        EXPECT_EQ(box.Edit(2)->text(), QStringLiteral("F1")) << "Search";
        EXPECT_EQ(box.Edit(5)->text(), QStringLiteral("F1")) << "Buy";
        EXPECT_EQ(box.Edit(6)->text(), QStringLiteral("F11")) << "Sell";
        return int(qm::gui::mrCancel);
    });
    EXPECT_EQ(table_.Slot(THotKeyCtrl::kSlotSell), "") << "stored only on OK";
    Run([](THotkeySettingBox& box) {
        box.btn59Keys->click();
        EXPECT_EQ(box.Edit(19)->text(), QStringLiteral("Ctrl+F7"));
        box.btnSetting->click();
        return int(qm::gui::mrNone);
    });
    EXPECT_EQ(table_.Slot(18), "Ctrl+F7");
    // Five texts from three openings: the No leaves its question alone, each Yes its question and
    // the completion note.
    EXPECT_EQ(said_, (std::vector<std::string>{
                         "Are You Sure To Reset To MWS Layout", "Are You Sure To Reset To MWS Layout",
                         "Reset To MWS Layout Completed", "Are You Sure To Reset To 59Keys (Mode 1)",
                         "Reset To 59Keys (Mode 1) Completed"}));
}

} // namespace
