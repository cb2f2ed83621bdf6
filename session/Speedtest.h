// The cloud profile client. It reacts to the login request code and to flags
// shared with other modules, and has no entry point but its poll:
//  - during a login with a cloud profile it races the five cloud links (the
//    speed probes), asks the winner for the init profile, and lets the login
//    go on (LoginRequest 5 -> 7 -> 9 -> 11) whatever the cloud answers;
//  - once the account data of the login has loaded it races them again and
//    fetches the system profile, then the user's new profile;
//  - then, one request at a time, the catalogue, the broker list, the
//    disclaimer and the done-trade report.
// Every answer reaches the rest of the terminal through CloudState, the
// settings and the login profile file. No request is ever sent without
// certificate verification: a certificate failure is a failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "session/Curlrequest.h"

// What the broker's cloud servers answer on their probe path.
constexpr const char* kCloudProbeToken = "QMSPEED-OK";
constexpr int kProbeCount = 5;

class SpeedTest {
  public:
    SpeedTest();
    ~SpeedTest();
    SpeedTest(const SpeedTest&) = delete;
    SpeedTest& operator=(const SpeedTest&) = delete;

    // One step, run after the login state machine's.
    void Poll();

    // A new login: the check for missing cloud links runs again.
    void CheckCloudLinksAgain() { emptyCloudLinks_ = 0; }
    // The user logged out: what this client did once for that login (the
    // cached catalogue, a profile step waiting) is due again at the next.
    void ForgetLogin();
    // The trade server sent the link of probe 1 to 5: that probe is sent at
    // the next poll; the first one starts a new race.
    void ProbeLinkArrived(int probe);

    qm::CurlRequest& WebRequest() { return web_; }
    qm::CurlRequest& Probe(int index) { return probes_[index]; }

  private:
    void LocalRequests();
    void ProbeStep();
    void WebData();
    void ProfileReady();

    void StartSpeedTest();
    int SendProbe(int index);
    void OnProbeDone(int index, const char* body, size_t length);
    void OnProbeError(int index, int code);
    void ProbeBookkeeping();
    void OnAllProbesFailed();
    void CheckMissingCloudLinks();

    int RequestInitProfile(const std::string& link);
    int RequestNewProfile();
    int RequestSystemProfile(const std::string& link);
    // Where an answer of web_ goes: OnWebDone or OnWebError.
    qm::CurlAnswers WebAnswers();
    void OnWebDone(const char* body, size_t length);
    void OnWebError(int code, long responseCode);
    void DefaultProfileFallback(bool afterFailure);
    void OldProfileFallback();

    qm::CurlRequest web_;
    qm::CurlRequest probes_[kProbeCount];
    bool probeSend_[kProbeCount] = {};
    bool probeWinner_ = false;
    int32_t probeDone_ = 0;
    int32_t probeErrors_ = 0;
    int32_t emptyCloudLinks_ = 0;
    bool publicDataMissing_ = false;
    bool newProfilePending_ = false;
    bool catalogueAfterLogin_ = false;
    bool profileApplied_ = false;
};

// The link set's step for the client: made at its first poll, freed with
// the login module (FreeCloudClient cancels its requests).
void PollCloudClient();
void FreeCloudClient();
// The running client; null before the first poll.
SpeedTest* CloudClient();
// The user logged out: the cloud's flags and wishes of that login are
// forgotten and the probes run again once the next login's account data has
// loaded, so that any later login (another user's, another system's) gets
// the profiles, the catalogue and the lists a first login gets.
void EndCloudSession();
