// The second factor the trade server may demand after a login. A device that
// was registered before answers a challenge naming its registration by
// itself; otherwise the user types the code the broker sent, from which the
// registration code is derived and proven to the server. Once the server
// approves, the registration is kept in the user's key, sealed with the
// installation's secret store, so that the next challenge of the same
// registration is answered without asking. No challenge material is logged.
#pragma once

#include <cstdint>
#include <string>

#include "base/seam/Seam.h"

class TTccLink;

// The challenge dialog, installed by the login windows; none installed:
// nothing is shown.
class TChallengeDialog {
  public:
    virtual ~TChallengeDialog() = default;
    // Fills the dialog with the question and the hint and shows it, or only
    // refills it when it is on screen.
    virtual void Prepare(const char* /*question*/) {}
    // The server took a typed code: the dialog's modal result back to none.
    virtual void ResetAnswer() {}
    // The server approved: the dialog closes with OK.
    virtual void Approved() {}
    // The server refused: its error (code, text); the dialog stays.
    virtual void ShowError(int32_t /*code*/, const char* /*text*/) {}
};
inline qm::Seam<TChallengeDialog> ChallengeDialog{"ChallengeDialog"};
// An answer given by itself: the short "Authenticating..." note of the
// reply pop-ups.
class TChallengeNote {
  public:
    virtual ~TChallengeNote() = default;
    virtual void Authenticating() {}
};
inline qm::Seam<TChallengeNote> ChallengeNote{"ChallengeNote"};

// The challenge being answered.
struct TUserChallenge {
    int32_t challengeTime = 0;
    int32_t requestNo = 0;
    uint8_t challengeType = 0;
    uint8_t challengeMode = 0;
    // The user gave this challenge up (see TakeChallengeClosed).
    bool givenUp = false;
};
const TUserChallenge& CurrentChallenge();

// The remembered registration of this device in the user's key: 0, or -1
// when the key cannot be opened. An absent value reads as "" or 0.
int ReadDeviceRegistration(std::string& code, uint32_t& time);
int SaveDeviceRegistration(const std::string& code, uint32_t time);

// The 3200 push: only type 2 in mode 1 is handled.
void OnUserChallenge(int32_t time, int32_t requestNo, uint8_t type, const char* question, uint8_t mode,
                     uint8_t flags);
// Fills the challenge and asks the dialog to show it (types 0-2, mode 1).
void PrepareUserChallenge(int32_t time, int32_t requestNo, uint8_t type, const char* question, uint8_t mode);
// The typed code (at most 100 characters): sent as 3196 for type 0, else
// proven with 3200. The sender's result; -1 when nothing could be sent.
int32_t SubmitChallenge(const char* code);
// Asks the server for a new code (3202).
int32_t RenewChallenge();
// The 3201 reply.
void ShowUserChallenge(int32_t requestNo, int32_t code, const char* text);
// The user gave up: logged out, and the login dialog is asked for again
// once the login state is idle (TakeChallengeClosed).
void GiveUpChallenge();
// Whether the user gave up a challenge since the last call (a new challenge
// forgets it); clears it.
bool TakeChallengeClosed();
// Routes the trade link's challenge messages here.
void AttachChallenge(TTccLink& link);
