// The broker's disclaimer with an Agree button (shell/Disclaim.h says where
// it comes from); without any the box says the file is missing. Only Agree
// answers Yes; Escape or closing the box cancels.
#pragma once

#include "platform/gui/Form.h"
#include "shell/Disclaim.h"

#include <string>

class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace qm::web {
class TCppWebBrowser;
}

class TfrmDisclaimer : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmDisclaimer(QWidget* owner = nullptr);

    // Loads the disclaimer and shows it modally; mrYes when the user agreed.
    int Execute();
    // What the box shows now.
    const TDisclaimerSource& Source() const { return source_; }

    QPlainTextEdit* mmoDisclaimer;
    qm::web::TCppWebBrowser* CppWebBrowser1 = nullptr; // made for the first page
    QPushButton* btnAgree;
    QPushButton* btnCancel;

  private:
    void Load();
    void ShowBrowser(const std::string& address);

    QVBoxLayout* layout_;
    TDisclaimerSource source_;
};

// The shared box, created on first use and kept.
int32_t ShowDisclaimerDialog();
