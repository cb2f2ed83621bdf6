// "Preference": an editor of a caller's values, one row per item (a check
// box, a colour button or a number box). OK writes the edited values back
// through the items' pointers; Cancel changes nothing.
#pragma once

#include "platform/gui/Form.h"

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

class QPushButton;
class QTableWidget;

// Item kinds, as the inspector's row styles.
constexpr uint8_t kPreferBoolean = 0;
constexpr uint8_t kPreferColour = 3;
constexpr uint8_t kPreferInteger = 10;
// Items the dialog holds at most.
constexpr int kPreferItemsMax = 100;

class TfrmChildPrefer : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmChildPrefer(QWidget* owner = nullptr);

    void ClearItems() { items_.clear(); }
    // -1 when the dialog is full or the value does not fit the kind.
    int AddItem(uint8_t kind, const std::string& caption, bool* value);
    int AddItem(uint8_t kind, const std::string& caption, int32_t* value);
    // 0 after OK (the values written back), -1 otherwise.
    int Execute();

    int ItemCount() const { return static_cast<int>(items_.size()); }
    QTableWidget* Inspector() const { return inspector_; }
    QPushButton* OkButton() const { return btnOk; }
    QPushButton* CancelButton() const { return btnCancel; }

  private:
    struct Item {
        uint8_t kind;
        std::string caption;
        std::variant<bool*, int32_t*> value;
    };
    void FillInspector();
    void WriteBack();

    std::vector<Item> items_;
    QTableWidget* inspector_ = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
};
