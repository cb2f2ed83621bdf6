// The Debug window: shows the diagnostic lines of DebugPrint while it is
// open. Lines added while it is hidden are not kept; it holds at most the
// last 10000 lines.
#pragma once

#include "core/Debuglines.h"
#include "platform/gui/Form.h"

#include <memory>
#include <string>

class QPlainTextEdit;

class TfrmDebug : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmDebug(QWidget* owner = nullptr);
    ~TfrmDebug() override;

    // When not visible: empties the memo and shows the window.
    void ShowDebug();
    // Only while visible: appends the line, dropping the first beyond 10000.
    void AddLine(const std::string& text);

    QPlainTextEdit* mmoText;

  protected:
    void FormClose(qm::gui::CloseAction& action) override;

  private:
    class LinePoster;
    std::unique_ptr<LinePoster> poster_;
    qm::SeamToken sinkToken_;
};
