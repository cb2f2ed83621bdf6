// The hot-key dialogs: "Set Order HotKey" edits the ten order hot keys of the
// Advance Order ticket (one-key deletes, follow keys, quick close, reverse),
// and "HotKey Input" takes the one keystroke an edit of it gets, refusing a
// shortcut another order hot key holds. Both are made once by the orders
// folder's installation and reused at every opening.
#pragma once

#include "base/seam/Seam.h"
#include "orders/Hotkeyctrl.h"
#include "platform/gui/Form.h"

#include <array>
#include <cstdint>
#include <memory>

#include <QPointer>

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

// What the order windows ask of the dialogs.
class THotKeyDialogHost {
  public:
    virtual ~THotKeyDialogHost() = default;
    // "Set Order HotKey"; mrOk when the order hot keys changed.
    virtual int32_t ExecuteOrderHotKeys() { return 0; }
};
inline qm::Seam<THotKeyDialogHost> HotKeyDialogs{"HotKeyDialogs"};

// The dialogs the installation keeps for the program's life.
class THotKeyDialogs : public THotKeyDialogHost {
  public:
    THotKeyDialogs();
    ~THotKeyDialogs() override;
    int32_t ExecuteOrderHotKeys() override;

    THotKeyInUse& InUse() { return inUse_; }
    THotKeyEntryBox& EntryBox() { return *entry_; }
    TOrderHotKeySet& OrderKeySet() { return *orderKeys_; }

  private:
    THotKeyInUse inUse_;
    // The main window owns the dialogs once it exists and may free them
    // before the installation ends.
    QPointer<THotKeyEntryBox> entry_;
    QPointer<TOrderHotKeySet> orderKeys_;
};
