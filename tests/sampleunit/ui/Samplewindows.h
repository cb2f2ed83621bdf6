// The sample unit's windows: a shared window that the display-settings
// broadcast reaches, and a page of the preference dialog that edits the
// unit's option. Like the unit's logic they join the program through their
// install function alone (ui/Install.h).
#pragma once

#include <QString>

#include "platform/gui/Form.h"
#include "shell/ui/Prefer.h"

class QLineEdit;

namespace qm::sample {

class TfrmSampleWindow : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmSampleWindow(QWidget* owner = nullptr);
    // Its answers to the broadcasts; the window stays out of the window
    // factory, which lists the program's own classes.
    static void Register();
};

class TSamplePage final : public TPreferPage {
  public:
    TSamplePage();

    QWidget* Widget() override { return page_; }
    QString ApplyLanguage() override;
    bool Shown() override { return true; }
    void Load() override;
    std::optional<std::string> Validate() const override;
    void Store() override;

    QLineEdit* txtRefreshSeconds;

  private:
    QWidget* page_;
};

} // namespace qm::sample
