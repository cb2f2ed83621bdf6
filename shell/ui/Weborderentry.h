// The web order entry window: the program's own order page above, the batch
// it handed over below, and the buttons that send or drop the selected
// orders. The batch lives in the web order list, so it outlives the window.
#pragma once

#include "platform/gui/Form.h"

#include <cstdint>
#include <string>
#include <string_view>

class QPushButton;
class TRegIniFile;
namespace qm::gui {
class Grid;
}
namespace qm::web {
class TCppWebBrowser;
}

// The page file in the program folder.
constexpr const char* kWebOrderPageFile = "web_enter_order.html";

// The page's address in `language` (0 English, 1 Traditional, 2 Simplified):
// like the broker's pages, it takes the language from its "lang" value.
std::string WebOrderPageAddress(int32_t language);

class TfrmWebOrderEntry : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmWebOrderEntry(QWidget* owner = nullptr);
    // The class, its opener rule and its entry points, for the window manager.
    static void Register();

    // Loads the page.
    void Start();
    void PollDataChg();
    void UpdateLanguage();
    void Refresh();
    // The page's document title changed.
    void HandleTitle(const std::string& title);
    void SendSelected();
    void DeleteSelected();
    void DeleteAll();
    void SaveDesktop(TRegIniFile& file, std::string_view section);
    void LoadDesktop(TRegIniFile& file, std::string_view section);

    qm::web::TCppWebBrowser* CppWebBrowser1;
    qm::gui::Grid* tblWebOrder;
    QPushButton* btnAdd;
    QPushButton* btnDel;
    QPushButton* btnDelAll;

  protected:
    void FormClose(qm::gui::CloseAction& action) override;

  private:
    // The numbers of the selected rows, bottom row first.
    std::vector<int32_t> SelectedNumbers() const;
};
