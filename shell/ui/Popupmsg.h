// The terminal's own message and confirmation box. One instance serves one
// queue of non-modal notices (shown one at a time, in arrival order), and
// the same class gives the modal Yes/No questions, the caption-less exit
// confirmation, the plain notice without buttons and the short two-factor
// "Authenticating..." notice. Each instance has its own queue; closing only
// hides the box.
#pragma once

#include "base/seam/Seam.h"
#include "platform/gui/Form.h"
#include "platform/gui/Timer.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class QLabel;
class QPushButton;
class QWidget;

// The queued arguments of one notice.
struct TMsgArg {
    int32_t colour;        // 0: the box's default colour
    int32_t textLanguage;  // -1: the text is shown as it is (UTF-8)
    int32_t ackNumber;     // server message to acknowledge on close; 0 for none
    uint8_t sessionNotice; // 1: about the user's session, closed with it
    uint8_t reserved[3];
};
static_assert(sizeof(TMsgArg) == 16);

// What the box needs of modules built elsewhere; the shell installs it at
// start. By default nothing is acknowledged or noted.
class TPopupMsgHost {
  public:
    virtual ~TPopupMsgHost() = default;
    // Acknowledges a server message on the trade link (message 3162, class 3).
    virtual void AckGeneralMessage(int32_t /*ackNumber*/) {}
    // A user action for the inactivity tracker.
    virtual void NoteUserAction() {}
};
// The host answering for the box; none installed means the defaults.
inline qm::Seam<TPopupMsgHost> PopupMsgHost{"PopupMsgHost"};

class TfrmPopupMsg : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmPopupMsg(QWidget* owner = nullptr);

    // `text` is UTF-8 when `textLanguage` is -1, else bytes in that language's
    // server code page, converted to the current language when shown.
    void QueueMessage(std::string_view text, std::string_view caption, int32_t colour, int32_t textLanguage,
                      int32_t ackNumber);
    // Shows the first queued notice unless one is on show. Called every main poll tick.
    void ShowNextMessage();
    // A notice of the terminal's own about the user's session.
    void QueueSessionNotice(std::string_view text, std::string_view caption);
    // The session ended: its notices go, shown or queued; any other (a
    // server's message waiting to be read) stays.
    void CloseSessionNotices();
    void CloseAndClearQueue();
    // The questions take the box from a notice on show, which goes back to
    // the head of the queue, and refuse (2, the close result) while the box
    // is answering another question.
    // Modal; 6 yes, 7 no, or the close result.
    int32_t ShowYesNo(std::string_view text, std::string_view caption, int32_t colour);
    // As ShowYesNo with the default colour; a given caption replaces the button's.
    int32_t ShowYesNoCaptions(std::string_view text, std::string_view caption, const char* yesCaption,
                              const char* noCaption);
    // The exit confirmation without caption bar; 6 means yes.
    int32_t ShowLogoutConfirm(std::string_view text, std::string_view caption);
    // Non-modal, no button; always 0.
    int32_t ShowPlain(std::string_view text);
    // Closes itself after two seconds.
    void ShowAuthenticating();

    int QueueCount() const { return static_cast<int>(textQueue_.size()); }
    bool IsQueueShowing() const { return queueShowing_; }
    int32_t AckNumber() const { return ackNumber_; }

    // Published controls.
    QLabel* lblText;
    QPushButton* btnYes;
    QPushButton* btnNo;
    QPushButton* btnOK;
    QWidget* pnl2FAMsg;
    QLabel* lblspkey;
    QPushButton* trlOk;
    QLabel* lblOK;
    QWidget* pnlLogout;
    QLabel* lblMsg;
    QPushButton* btnLogoutYes;
    QPushButton* btnLogoutNo;
    qm::gui::Timer* Timer1;

  protected:
    void FormClose(qm::gui::CloseAction& action) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    void LayoutMessage(const QString& text, const QString& caption, int32_t colour);
    void ShowButtons(bool ok, bool yesNo);
    void PlaceButtons();
    void btnOKClick();
    void Timer1Timer();
    // Before a question: false while another is open; a notice on show
    // goes back to the head of the queue.
    bool TakeForQuestion();

    std::vector<std::string> textQueue_;
    std::vector<std::string> captionQueue_;
    std::vector<TMsgArg> argQueue_;
    int32_t ackNumber_ = 0;
    qm::gui::TColor defaultColour_;
    bool queueShowing_ = false;
    // The notice on show, while queueShowing_.
    std::string shownText_;
    std::string shownCaption_;
    TMsgArg shownArg_{};
};
