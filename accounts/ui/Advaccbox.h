// "Acc Adv Settings": the editor of the account lookup file, a table of
// short codes and the account numbers they stand for.
#pragma once

#include "platform/gui/Form.h"

#include <string>
#include <utility>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;

namespace qm::gui {
class Grid;
}

class TfrmAdvAccList : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmAdvAccList(QWidget* owner = nullptr);

    // 0 without showing for an empty name; else the modal result.
    int ShowFor(const std::string& fileName);
    // Loads the file named (what showing does).
    void Load(const std::string& fileName);
    void AddRow();
    void DeleteSelected();
    // Writes the table over the file; false when it cannot be written.
    bool SaveFile();

    QLineEdit* txtHotKey = nullptr;
    QLineEdit* txtAccNo = nullptr;
    QPushButton* btnAddAccToList = nullptr;
    qm::gui::Grid* gdClientList = nullptr;
    QPushButton* btnDelItem = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

  private:
    void LoadCaptions();
    void ShowRows();

    std::string fileName_;
    std::vector<std::pair<std::string, std::string>> rows_;
    QLabel* lblHotKey_ = nullptr;
    QLabel* lblClientAcc_ = nullptr;
};
