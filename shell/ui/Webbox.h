// The web box: the broker's web chart, web price or link page in a window
// inside the main window, with a second "Other Price" page when the broker
// names one. A page hands a product to the order tickets through its title;
// a product not yet known is subscribed and handed over once its price comes.
#pragma once

#include "platform/gui/Form.h"
#include "shell/ui/Webproducthold.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class QAction;
class QLineEdit;
class QMenu;
class TRegIniFile;
class QPushButton;
class QLabel;
class QTabWidget;
namespace qm::web {
class TCppWebBrowser;
}

class TfrmWebBox : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmWebBox(QWidget* owner = nullptr);
    ~TfrmWebBox() override;
    static void Register();

    void SetMode(int32_t mode);
    void OpenOnProduct(const char* product);
    void WebLinkChanged(int32_t category);
    void PollDataChg();
    void UpdateLanguage();
    bool IsWebPrice() const { return mode_ == 10; }
    void HandleTitle(const std::string& text);
    const std::string& Home() const { return home_; }
    const std::string& HeldProduct() const { return hold_.Product(); }
    int32_t Mode() const { return mode_; }
    void SaveDesktop(TRegIniFile& file, std::string_view section);
    void LoadDesktop(TRegIniFile& file, std::string_view section);

    QTabWidget* PageControl1;
    QLineEdit* txtUrl;
    QLineEdit* txtUrl1;
    qm::web::TCppWebBrowser* CppWebBrowser1;
    qm::web::TCppWebBrowser* CppWebBrowser2;
    // On both URL boxes: "Save as Home Page" takes the first box's address.
    QMenu* popURL;
    QAction* mnuSaveHomePage;

  protected:
    void FormClose(qm::gui::CloseAction& action) override;

  private:
    QWidget* BuildTab(QLineEdit*& url, qm::web::TCppWebBrowser*& browser, QWidget*& toolBar,
                      std::function<std::string()> home);
    void LoadChartPage(const char* product);
    void LoadLinkPage();
    void ShowFirstPage();
    void LoadOtherPrice();

    QWidget* pnlToolBar = nullptr;
    QWidget* Panel1 = nullptr;
    int32_t mode_ = 1;
    std::string home_;
    std::string otherHome_;
    std::string savedHome_;
    bool toolBar_ = false;
    bool newWindow_ = false;
    TWebProductHold hold_;
};
