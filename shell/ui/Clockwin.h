// The clock window: the computer's local time, large, updated as the second
// changes. Each opening creates a new clock; closing frees it.
#pragma once

#include "platform/gui/Form.h"
#include "platform/gui/Timer.h"

#include <ctime>
#include <functional>
#include <string_view>

class QLabel;
class TRegIniFile;

// Opens a new clock; no login needed.
void OpenClock();

class TfrmClock : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmClock(QWidget* owner = nullptr);
    // The clock's class, opener rule and entry points, for the window manager.
    static void Register();

    void UpdateLanguage();
    // Desktop key "CLOCK": WindowState, Left, Top, Width, Height.
    void SaveDesktop(TRegIniFile& file, std::string_view section);
    void LoadDesktop(TRegIniFile& file, std::string_view section);
    // Single-window mode puts every restored clock at the screen's lower
    // right; the shell tells the clock whether that mode is on.
    static void SetSingleWindowModeQuery(std::function<bool()> query);

    void tmrClockTimer();

    QLabel* lblClock;
    qm::gui::Timer* tmrClock;

  protected:
    void FormClose(qm::gui::CloseAction& action) override { action = qm::gui::CloseAction::Free; }
    void FormResize() override;

  private:
    time_t lastShown_ = 0;
};
