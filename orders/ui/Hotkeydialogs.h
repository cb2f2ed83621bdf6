// The hot-key dialogs: "Set Order HotKey" edits the ten order hot keys of the
// Advance Order ticket (one-key deletes, follow keys, quick close, reverse),
// the hot-key setting box edits the 33 actions of a ticket's hot-key table
// and its group mode, and "HotKey Input" takes the one keystroke an edit of
// either gets, refusing a shortcut an order hot key holds. All three are made
// once by the orders folder's installation and reused at every opening.
#pragma once

#include "base/seam/Seam.h"
#include "orders/Hotkeyctrl.h"
#include "platform/gui/Form.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include <QPointer>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QObject;
class QPushButton;

// True when the control's class is named `name`, ASCII letters compared
// without regard to case.
bool ControlClassIs(const QObject* control, const char* name);

class THotKeyEntryBox : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit THotKeyEntryBox(THotKeyInUse& inUse, QWidget* owner = nullptr);
    // Shows the box modally until a key is released; the key pressed goes
    // into `target`. `index` is the order hot key the edit stands for, -1
    // for none.
    void Capture(QLineEdit* target, int32_t index);

    QLabel* lblHint;

  protected:
    void FormKeyDown(qm::gui::KeyCode& key) override;
    void FormKeyUp(const qm::gui::KeyCode& key) override;

  private:
    THotKeyInUse& inUse_;
    QLineEdit* target_ = nullptr;
    int32_t index_ = -1;
    bool keyDown_ = false;
};

class TOrderHotKeySet : public qm::gui::Form {
    Q_OBJECT

  public:
    TOrderHotKeySet(THotKeyInUse& inUse, THotKeyEntryBox& entry, QWidget* owner = nullptr);
    // Shows the keys in force; mrOk once the user accepted the edits, which
    // are then the order hot keys of the options.
    int32_t Execute();

    // Edit1 to Edit10 by number.
    QLineEdit* Edit(int32_t number) const { return edits_.at(static_cast<size_t>(number - 1)); }
    QGroupBox* rgpDelOrder;
    QGroupBox* rgpOneKeyBS;
    QPushButton* btnSetting;
    QPushButton* btnDefault;

  private:
    void ApplyTexts();
    void Accept();

    THotKeyInUse& inUse_;
    THotKeyEntryBox& entry_;
    std::array<QLineEdit*, kOrderHotKeyCount> edits_{};
    std::array<QLabel*, kOrderHotKeyCount> labels_{};
};

class THotkeySettingBox : public qm::gui::Form {
    Q_OBJECT

  public:
    static constexpr int32_t kActionCount = 33;

    THotkeySettingBox(THotKeyEntryBox& entry, QWidget* owner = nullptr);
    // Shows the keys of `table`, which OK stores with the group mode; the
    // table is borrowed for this opening only.
    int32_t Execute(THotKeyCtrl& table);

    // Edit1 to Edit33 by number: the keys of slots 0 to 32.
    QLineEdit* Edit(int32_t number) const { return edits_.at(static_cast<size_t>(number - 1)); }
    QGroupBox* grpKeys;
    QCheckBox* CheckBox1;
    QCheckBox* cbxMoveCursor;
    QPushButton* btn59Keys;
    QPushButton* btnMWSlayout;
    QPushButton* btnSetting;

  private:
    void ApplyMode();
    void ResetToLayout(const QPushButton* button);
    void Accept();

    THotKeyEntryBox& entry_;
    THotKeyCtrl* table_ = nullptr;
    std::array<QLabel*, kActionCount> labels_{};
    std::array<QLineEdit*, kActionCount> edits_{};
    // The set and clear buttons of every action but "Search".
    std::vector<QPushButton*> keyButtons_;
};

// What the order windows ask of the dialogs.
class THotKeyDialogHost {
  public:
    virtual ~THotKeyDialogHost() = default;
    // "Set Order HotKey"; mrOk when the order hot keys changed.
    virtual int32_t ExecuteOrderHotKeys() { return 0; }
    // The hot-key setting box on a ticket's table; mrOk when it was stored.
    virtual int32_t ExecuteHotKeySettings(THotKeyCtrl& /*table*/) { return 0; }
};
inline qm::Seam<THotKeyDialogHost> HotKeyDialogs{"HotKeyDialogs"};

// The dialogs the installation keeps for the program's life.
class THotKeyDialogs : public THotKeyDialogHost {
  public:
    THotKeyDialogs();
    ~THotKeyDialogs() override;
    int32_t ExecuteOrderHotKeys() override;
    int32_t ExecuteHotKeySettings(THotKeyCtrl& table) override;

    THotKeyInUse& InUse() { return inUse_; }
    THotKeyEntryBox& EntryBox() { return *entry_; }
    TOrderHotKeySet& OrderKeySet() { return *orderKeys_; }
    THotkeySettingBox& SettingBox() { return *settings_; }

  private:
    THotKeyInUse inUse_;
    // The main window owns the dialogs once it exists and may free them
    // before the installation ends.
    QPointer<THotKeyEntryBox> entry_;
    QPointer<TOrderHotKeySet> orderKeys_;
    QPointer<THotkeySettingBox> settings_;
};
