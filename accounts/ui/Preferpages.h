// The preference dialog's pages of the account folders' options: the margin
// watchdog's two alert levels (dealer/Marginprefer.h) and the simulated
// market orders (accounts/Marketorderprefer.h), after the General page.
#pragma once

#include <QString>

#include "accounts/Marketorderprefer.h"
#include "dealer/Marginprefer.h"
#include "shell/ui/Prefer.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QWidget;

class TMarginWatchdogPage final : public TPreferPage {
  public:
    TMarginWatchdogPage();

    QWidget* Widget() override { return page_; }
    QString ApplyLanguage() override;
    bool Shown() override;
    void Load() override;
    std::optional<std::string> Validate() const override;
    void Store() override;

    // One set per level.
    struct LevelControls {
        QCheckBox* chkMALevel;
        QGroupBox* grpMALevel;
        QLabel* lblMALevel;
        QLineEdit* txtMALevel;
        QLabel* lblLALevel;
        QLineEdit* txtLALevel;
        QCheckBox* chkMAPopup;
        QCheckBox* chkMASound;
        QLabel* lblMAPopupMsg;
        QLineEdit* txtMAPopupMsg;
    };
    LevelControls level[2];
    QLabel* lblMASleepIntv;
    QLineEdit* txtMASleepIntv;

  private:
    TMarginPreferValues ControlValues() const;
    void ApplyLevelGroups();

    QWidget* page_;
    TMarginPreferRights rights_;
};

class TMarketOrderPage final : public TPreferPage {
  public:
    TMarketOrderPage();

    QWidget* Widget() override { return page_; }
    QString ApplyLanguage() override;
    bool Shown() override;
    void Load() override;
    std::optional<std::string> Validate() const override;
    void Store() override;
    // Switching the simulated market orders on needs the user's agreement
    // to the disclaimer; anything but Agree switches them off again.
    void chkClientMOClick();

    QCheckBox* chkClientMO;
    QLabel* lblClientMOTicks;
    QLineEdit* txtClientMOTicks;
    QCheckBox* chkQuickClose;

  private:
    TMarketOrderPreferValues ControlValues() const;

    QWidget* page_;
    TMarketOrderPreferRights rights_;
};

// Adds both pages to the dialog.
void InstallPreferPages(qm::Installation& program);
