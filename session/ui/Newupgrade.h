// "Update Check": the profile's offer of a newer version. Download saves the
// setup program in the data folder and says where it lies; the terminal
// never starts a downloaded program itself. With an offer that may wait, the
// user can instead be reminded on the next working day.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/gui/Form.h"
#include "platform/gui/Timer.h"
#include "session/Upgradedownload.h"

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;

class TfrmNewUpgrade : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmNewUpgrade(QWidget* owner = nullptr);

    // Shows the offer modally; the setup program goes to `folder`.
    void ShowOffer(const qm::TUpgradeOffer& offer, const std::string& folder);
    // Called with today's local midnight when the user postpones the offer.
    std::function<void(int64_t midnight)> onPostpone;

    QLabel* lblVersion;
    QLabel* lblCaption;
    QLabel* lblSchedule;
    QProgressBar* ProgressBar;
    QPushButton* btnCancel;
    QCheckBox* chkNextDay;
    QPushButton* btnDownload;
    // Polls the download for its progress and its end.
    qm::gui::Timer* tmrDownload;

    void btnDownloadClick();
    void btnCancelClick();
    void chkNextDayClick();
    void tmrDownloadTimer();

  protected:
    void FormShow() override;
    void FormClose(qm::gui::CloseAction& action) override;

  private:
    void DownloadDone(const std::string& path);
    void DownloadFailed(int code);
    void ShowCaption(const QString& text, bool failed);

    qm::TUpgradeOffer offer_;
    std::string folder_;
    qm::UpgradeDownload download_;
};
