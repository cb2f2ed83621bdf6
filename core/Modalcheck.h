// A main poll step must never wait in a modal box: it queues the notice or
// asks with a callback, and the loop goes on. The few places where a box is
// required inside a poll step are listed in TModalInPoll; each opens its box
// inside a ModalInPollScope. Debug builds assert that every modal box opened
// while a poll step runs comes from one of them.
#pragma once

namespace qm {

// The places where a poll step must wait for the user.
enum class TModalInPoll {
    CliPollException,       // a link's poll failed: the user is told before the next link is polled
    LoginPollException,     // a step of the login state machine failed
    SystemSwitchRefused,    // a switch to another trading system was refused by the server
    PasswordCipherFailure,  // the stored session secrets could not be encrypted or decrypted
    ReloginCountdown,       // the trade link was lost: relogin now or not
    CutMarginConfirm,       // the cut-margin process asks before each delete or close it sends
    PriceAlertSplitConfirm, // a price alert's hit asks whether activating applies to the rest of a split
                            // order
    OrderRelayQuestion, // the order relay asks its user to authorize a follower or to send a relayed order
};

// Marks a running poll step; the main loop holds one around each slot.
class PollStepScope {
  public:
    PollStepScope();
    ~PollStepScope();
    PollStepScope(const PollStepScope&) = delete;
    PollStepScope& operator=(const PollStepScope&) = delete;
};

// Held around one of the listed boxes.
class ModalInPollScope {
  public:
    explicit ModalInPollScope(TModalInPoll place);
    ~ModalInPollScope();
    ModalInPollScope(const ModalInPollScope&) = delete;
    ModalInPollScope& operator=(const ModalInPollScope&) = delete;
};

// Held while a modal question about the session or a request is open: the
// main loop's poll timers then only keep the links alive, so that no poll
// step runs (and no second question opens) under the question.
class HeldPollsScope {
  public:
    HeldPollsScope();
    ~HeldPollsScope();
    HeldPollsScope(const HeldPollsScope&) = delete;
    HeldPollsScope& operator=(const HeldPollsScope&) = delete;
};
bool ArePollsHeld();

// True unless a poll step runs outside every listed place.
bool IsModalBoxAllowed();
// Called by every modal box as it opens; asserts IsModalBoxAllowed in debug
// builds.
void CheckModalBoxAllowed();

} // namespace qm
