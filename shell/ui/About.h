// The about box: the program's name and version, the version date, the
// maker's contact lines, an optional login or news page above them, and a
// button that starts the update check.
#pragma once

#include "platform/gui/Form.h"

#include <string>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace qm::web {
class TCppWebBrowser;
}

class TfrmAbout : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmAbout(QWidget* owner = nullptr);

    // The version label's text: "VQSystem 1.0 R8.80.6" (without ".6" when
    // the build is 0).
    static std::string VersionLabel();
    // The page the box shows: the file "login<language>.htm" beside the
    // program when it is not empty; empty when there is none.
    static std::string LoginPage();
    bool BrowserShown() const;

    qm::web::TCppWebBrowser* webLogin = nullptr; // made when a page is first shown
    QLabel* lblVersion;
    QLabel* lblVersionDate;
    QPlainTextEdit* mmoContent;
    QPushButton* btnCheckUpdate;
    QPushButton* btnOK;

  protected:
    void FormShow() override;

  private:
    void ShowPage(const std::string& page);

    QVBoxLayout* layout_;
    std::string statusText_;
};

// The shared box, created on first use and kept.
void ShowAboutBox();
