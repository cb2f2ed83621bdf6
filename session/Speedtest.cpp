/*
 * Drives the cloud side of a session from a poll: five parallel probes race for a server, and one
 * shared request, web_, carries the profile, catalogue, broker list, disclaimer and done-trade
 * transfers. A poll first delivers finished transfers, whose handlers set counters, flags and
 * LoginRequest or start the follow-up request; the later steps then read that state and send what
 * is due. Replies on web_ are told apart by the text of its URL, so the URL formats and the tests
 * in the two answer handlers must change together. Failures lead to saved or default profiles.
 */
#include "session/Speedtest.h"

#include <openssl/crypto.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>

#include "base/ini/Inifile.h"
#include "core/Brokerlist.h"
#include "core/Clock.h"
#include "core/Commonio.h"
#include "core/Options.h"
#include "core/Regini.h"
#include "links/Loginstate.h"
#include "session/Clouddownload.h"
#include "session/Cloudhosts.h"
#include "session/Cloudprofile.h"
#include "session/Cloudstate.h"
#include "session/Loginreply.h"
#include "session/Loginreq.h"
#include "session/Loginsettings.h"
#include "session/Pswcipher.h"

namespace {

// Indexed like cloudLinks and probes_. The constructor reads one entry for each probe, so the list
// must grow with kProbeCount; an entry left out would be 0.
constexpr int32_t kProbeTimeouts[kProbeCount] = {5, 5, 4, 4, 3};
// All links empty: the check has run.
constexpr int32_t kCloudLinksChecked = 6;
// The profile reply count at which the login engine waits for the fresh profile.
constexpr int32_t kProfileReplyWaiting = 4;

// Owns the client. Its requests hold callbacks that capture the object, so it must be destroyed
// through its destructor, which cancels them.
std::unique_ptr<SpeedTest> Client;

// Runs one step; an exception is fatal with the step's text.
void Guard(const char* text, const std::function<void()>& step)
{
    // The text is a format whose one string placeholder takes the exception's message. Exceptions
    // not derived from std::exception pass through.
    try {
        step();
    } catch (const std::exception& e) {
        FatalError(text, e.what());
    }
}

bool Contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

// True while the race of a login is still open. Sending the init request moves LoginRequest out of
// both states, which is how a later step knows the race has done its work for the login.
bool LoginInProgress()
{
    return LoginRequest == kLoginRequestCloudStarted || LoginRequest == kLoginRequestProfileWork;
}

// A login waiting on the cloud goes on: 7 and 9 connect, 2 and 8 hand back.
void ReleaseLogin()
{
    // Other states are left alone, so a second call after the login has moved on changes nothing.
    if (LoginRequest == kLoginRequestCloudStarted || LoginRequest == kLoginRequestCloudSent)
        LoginRequest = kLoginRequestConnect;
    else if (LoginRequest == kLoginRequestProfileWork || LoginRequest == kLoginRequestCloudRefresh)
        LoginRequest = kLoginRequestProfileReady;
}

void SaveSpeedTestLink(const std::string& link)
{
    // Cut to 255 characters to fit the option. RequestNewProfile later builds its URL from this
    // stored link, not from the probe that won.
    std::snprintf(MachineOptions.SpeedTestLink, sizeof MachineOptions.SpeedTestLink, "%.255s",
                  qm::CleanProfileValue(link).c_str());
    if (TRegIniPtr registry = OpenRootIni()) {
        registry->WriteString("General", "SpeedTestLink", MachineOptions.SpeedTestLink);
        (void)CloseIni(std::move(registry));
    }
}

// The CLOUD links of the chosen login profile, when the login has one.
void ReadCloudLinks()
{
    // Without a chosen profile the links already in CloudState stay. With one, CLOUD1 fills
    // cloudLinks[0] and CLOUD5 cloudLinks[4]; a missing key keeps the link that was there.
    const std::string& section = LoginSettings.saveProfileName;
    if (section.empty())
        return;
    TIniFile ini(LoginProfileFile());
    for (int i = 0; i < kProbeCount; ++i) {
        std::string link = ini.ReadString(section, "CLOUD" + std::to_string(i + 1), "");
        if (!link.empty())
            CloudState.cloudLinks[i] = link;
    }
}

} // namespace

SpeedTest::SpeedTest()
{
    // Longer than the timeout of any probe: a probe only has to find a quick server, while this
    // request brings real data.
    web_.timeout = 10;
    for (int i = 0; i < kProbeCount; ++i)
        probes_[i].timeout = kProbeTimeouts[i];
}

// The callbacks capture this, so a request started with them must not outlive the client.
qm::CurlAnswers SpeedTest::WebAnswers()
{
    return {.done = [this](const char* body, size_t length) { OnWebDone(body, length); },
            .error = [this](int code, long responseCode) { OnWebError(code, responseCode); }};
}

SpeedTest::~SpeedTest()
{
    // Cancelled while all members still exist, since the callbacks reach back into them.
    web_.Cancel();
    for (qm::CurlRequest& probe : probes_)
        probe.Cancel();
}

void SpeedTest::Poll()
{
    // Results of transfers that ended since the last poll.
    web_.Deliver();
    // Delivery comes before the steps, so an outcome that arrives now is counted and acted on in
    // this same poll. If all five links are empty, ProbeStep counts five errors and WebData
    // releases the waiting login without another poll.
    for (qm::CurlRequest& probe : probes_)
        probe.Deliver();
    Guard("Speed Poll Local Db Req Exception: %.100s", [this] { LocalRequests(); });
    Guard("Speed Poll Speed Test Exception: %.100s", [this] { ProbeStep(); });
    Guard("Speed Poll All Web Data Dispose Exception: %s", [this] { WebData(); });
    Guard("Speed Poll Profile Ready Exception: %s", [this] { ProfileReady(); });
}

void SpeedTest::LocalRequests()
{
    // StartSpeedTest changes LoginRequest at once, so one request starts one race although this
    // test runs at each poll.
    if (LoginRequest == kLoginRequestPending || LoginRequest == kLoginRequestProfileLoad)
        StartSpeedTest();
    // The accepted state outlives the logout: only a user logged in loads.
    if (!catalogueAfterLogin_ && LoginRequest == kLoginRequestDone &&
        UserLoginStatus == UserStatus::LoggedIn) {
        catalogueAfterLogin_ = true;
        LoadCatalogJson();
    }
    // Cleared before the load, so a reload asked for while loading is kept for the next poll.
    if (CloudState.catalogueReload) {
        CloudState.catalogueReload = false;
        LoadCatalogJson();
    }
}

// Resets the steps private to this client; EndCloudSession calls it and then resets the flags
// shared through CloudState.
void SpeedTest::ForgetLogin()
{
    catalogueAfterLogin_ = false;
    newProfilePending_ = false;
    profileApplied_ = false;
    publicDataMissing_ = false;
}

void SpeedTest::StartSpeedTest()
{
    // The new code remembers where the login came from: CloudStarted later ends in Connect,
    // ProfileWork in ProfileReady. ReleaseLogin relies on this difference.
    LoginRequest =
        LoginRequest == kLoginRequestPending ? kLoginRequestCloudStarted : kLoginRequestProfileWork;
    ReadCloudLinks();
    // The counts must start at zero, because ProbeBookkeeping closes the race when they add up to
    // kProbeCount.
    probeDone_ = probeErrors_ = 0;
    probeWinner_ = false;
    // Only marks the probes; ProbeStep, which follows in the same poll, sends them.
    for (bool& send : probeSend_)
        send = true;
}

void SpeedTest::ProbeLinkArrived(int probe)
{
    // Links are numbered from 1, the arrays from 0: probe 5 uses index 4. Other numbers are
    // ignored.
    if (probe < 1 || probe > kProbeCount)
        return;
    // Probes 2 to 5 join the race that is open. If it already has a winner, their answers are
    // counted but start no further profile request.
    if (probe == 1)
        probeWinner_ = false;
    // Drops a waiting rerun, which would otherwise send all five probes again on top of the one
    // marked here.
    CloudState.probeRerun = false;
    probeSend_[probe - 1] = true;
}

void SpeedTest::ProbeStep()
{
    // EndCloudSession sets the rerun flag at logout, but the race waits for the account data, as
    // its winner is asked for the profile of LoginSystemId.
    if (AccountLoaded && CloudState.probeRerun) {
        CloudState.probeRerun = false;
        probeDone_ = probeErrors_ = 0;
        probeWinner_ = false;
        for (bool& send : probeSend_)
            send = true;
    }
    for (int i = 0; i < kProbeCount; ++i) {
        if (!probeSend_[i])
            continue;
        // Cleared before the attempt and set again only after an exception. So an exception means
        // another try at the next poll with no outcome counted, while an error code counts as a
        // failure and is not retried.
        probeSend_[i] = false;
        try {
            if (SendProbe(i) != 0)
                ++probeErrors_; // no outcome will come: it counts as failed
        } catch (const std::exception&) {
            WriteLog("Speed Test Query %d Connection Error", i + 1);
            probeSend_[i] = true;
        }
    }
}

// Returns 0 once the request has started. An empty link gives -1, which ProbeStep counts as a
// failed probe, so a race with missing links still reaches five outcomes.
int SpeedTest::SendProbe(int index)
{
    const std::string& link = CloudState.cloudLinks[index];
    if (link.empty())
        return -1;
    qm::CurlRequest& probe = probes_[index];
    // Ends what this probe was still doing before its URL is replaced and it is started again.
    probe.Cancel();
    char url[256];
    // At most 100 characters of the base plus the 25 of the path, so the buffer is never filled.
    std::snprintf(url, sizeof url, "%.100s%s", qm::CloudHttpsBase(link, false).c_str(),
                  "/vqmpserver/testspeed.php");
    probe.url = url;
    const int result = probe.Start(
        {.done = [this, index](const char* body, size_t length) { OnProbeDone(index, body, length); },
         .error = [this, index](int code, long) { OnProbeError(index, code); }});
    if (result != 0)
        WriteLog("Speed Test Query %d Connection Error : %d", index + 1, result);
    return result;
}

// Counts each answer, right or wrong, and lets the first right one choose the server.
void SpeedTest::OnProbeDone(int index, const char* body, size_t length)
{
    DebugPrint("Http Done %d", index + 1);
    ++probeDone_;
    // The body must be exactly the token of 10 characters. An error page, or the token followed by
    // a line break (length 11), counts as done but does not win.
    if (probeWinner_ || length != std::strlen(kCloudProbeToken) || std::strcmp(body, kCloudProbeToken) != 0)
        return;
    probeWinner_ = true;
    const std::string& link = CloudState.cloudLinks[index];
    // During a login the winner is asked for the init profile and its link is not saved. Outside
    // one it is asked for the system profile, and the link is kept for the new profile request
    // that follows.
    if (LoginInProgress()) {
        RequestInitProfile(link);
    } else {
        RequestSystemProfile(link);
        SaveSpeedTestLink(link);
    }
}

void SpeedTest::OnProbeError(int index, int)
{
    DebugPrint("Speed Test Any Error %d !", index + 1);
    WriteLog("Speed Test Any Error %d !", index + 1);
    ++probeErrors_;
}

// Closes a race once five outcomes are in. Three answers with a winner and two errors need no
// action beyond the reset; four wrong answers and one error have no winner and take the failure
// path.
void SpeedTest::ProbeBookkeeping()
{
    if (probeDone_ + probeErrors_ < kProbeCount)
        return;
    // Every probe has had its outcome. A race that no server won goes the way
    // of a race that every server failed, so a login never waits for ever.
    const bool won = probeWinner_;
    if (probeErrors_ == kProbeCount || !won) {
        OnAllProbesFailed();
    } else if (probeDone_ != kProbeCount) {
        DebugPrint("ResetSpeedTest: Done:%d, Error:%d", probeDone_, probeErrors_);
    }
    // Back to zero, the sum stays below kProbeCount at the next polls, so a finished race is
    // handled once.
    probeDone_ = probeErrors_ = 0;
    probeWinner_ = false;
}

void SpeedTest::OnAllProbesFailed()
{
    // A waiting login is only released, as connecting matters more than the profile. Otherwise the
    // old profile stands in, and profileApplied_ lets ProfileReady finish the job as after a
    // download.
    if (LoginInProgress()) {
        ReleaseLogin();
        WriteLog("Profile Speed Test Link(1-5) Conn Exception!");
    } else {
        WriteLog("Profile Speed Test Link(1-5) Conn Exception!");
        DebugPrint("Profile Speed Test Link(1-5) Conn Exception!");
        LoadOldProfile(LoginSystemId);
        profileApplied_ = true;
        SetDefaultProfileHosts();
        DebugPrint("Reset Speed Test Error");
    }
    SetDefaultChartLink();
    MarkDefaultProfile();
}

// Counts the empty links at each poll until all five are empty, then acts once. The marker 6 lies
// outside the possible counts 0 to 5, so it cannot be mistaken for a result; CheckCloudLinksAgain
// sets it back to 0.
void SpeedTest::CheckMissingCloudLinks()
{
    if (emptyCloudLinks_ == kCloudLinksChecked)
        return;
    int empty = 0;
    for (const std::string& link : CloudState.cloudLinks)
        empty += link.empty();
    emptyCloudLinks_ = empty;
    if (empty != kProbeCount)
        return;
    emptyCloudLinks_ = kCloudLinksChecked;
    WriteLog("No Speed Test Link!");
    DebugPrint("No Speed Test Link!");
    // The chart link is replaced only if the hook is installed and has a link to give.
    if (CloudHooks.tradeChartLink && !CloudHooks.tradeChartLink().empty())
        CloudState.chartLink = CloudHooks.tradeChartLink();
    // No profile will settle the links in this case, and the broker list request in WebData waits
    // for this flag.
    CloudState.profileLinksSettled = true;
    SetWebApiBase("");
}

void SpeedTest::WebData()
{
    // Must come before the AccountLoaded test: the race of a login runs before its account data
    // exists, and returning first would leave that login waiting.
    ProbeBookkeeping();
    if (!AccountLoaded)
        return;
    // Runs before the requests below because it can settle the profile links that the broker list
    // needs, which lets that request go in the same poll.
    CheckMissingCloudLinks();
    RunProfileFallbacks(publicDataMissing_);
    if (CloudState.catalogueWanted)
        DownloadMenu(web_, WebAnswers());
    if (!CloudState.brokerListDone && BrokerListNeeded == 1 && CloudState.profileLinksSettled)
        RequestBrokerList(web_, WebAnswers());
    // The flag stays set while web_ is busy, so the request is tried again at the next poll; the
    // time holds it back after a failure.
    if (newProfilePending_ && qm::NowSeconds() >= CloudState.newProfileRetryAt)
        RequestNewProfile();
    if (CloudState.disclaimerPending)
        RequestDisclaimer(web_, WebAnswers());
    if (CloudState.doneTradePending)
        RequestDoneTrade(web_, WebAnswers());
}

void SpeedTest::ProfileReady()
{
    // Needs both a profile applied by this client and the expected reply count. Both are consumed
    // below, so the host lists are applied once per profile.
    if (!profileApplied_ || CloudState.profileReplyCount != kProfileReplyWaiting)
        return;
    profileApplied_ = false;
    CloudState.profileReplyCount = 0;
    DebugPrint("Profile Ready!");
    ApplyCloudHostLists();
}

int SpeedTest::RequestInitProfile(const std::string& link)
{
    char first[160];
    // Asks by system ID only if the login is set to do so and has one; an empty ID falls back to
    // the trade host.
    if (LoginSettings.profileBySystemId && !LoginSettings.profileSystemId.empty())
        std::snprintf(first, sizeof first, "system_id=%.100s", LoginSettings.profileSystemId.c_str());
    else
        std::snprintf(first, sizeof first, "login_host=%.100s", CurrentTradeHost().c_str());
    std::string token = DecryptPSW();
    char url[2048];
    std::snprintf(url, sizeof url,
                  "%sapiCenter/profile/url?%s&user_id=%s&app_id=%d&app_rel=%g&sso_token=%s&action=init",
                  qm::CloudHttpsBase(link, true).c_str(), first, LoginSession.userId, kAppId,
                  kTerminalRelease, token.c_str());
    // The plain token is wiped as soon as the URL holds it, and the local URL once web_ has its
    // copy. That copy still contains the token, so logging it must go through RedactToken.
    OPENSSL_cleanse(token.data(), token.size());
    // Keeps the two kinds of login apart after sending: CloudStarted becomes CloudSent,
    // ProfileWork becomes CloudRefresh. ReleaseLogin accepts both, so a failed start below can
    // still move the login on.
    LoginRequest =
        LoginRequest == kLoginRequestCloudStarted ? kLoginRequestCloudSent : kLoginRequestCloudRefresh;
    web_.url = url;
    OPENSSL_cleanse(url, sizeof url);
    const int result = web_.Start(WebAnswers());
    DebugPrint("Init Profile:%s", qm::RedactToken(web_.url).c_str());
    WriteLog("Init Sys new Profile Request!");
    if (result != 0) {
        WriteLog("Init Sys new Profile Request Connection Error");
        ReleaseLogin(); // no answer will come to move the login on
        return -1;
    }
    return 0;
}

int SpeedTest::RequestNewProfile()
{
    // A profile already fetched for the current date is read locally, with no request. If that
    // read fails, the stamp is cleared so the next call goes to the download directly.
    if (qm::DownloadIsCurrent(DownloadStamps.NewProfileLastUpdate)) {
        if (CloudHooks.readProfileSettings && CloudHooks.readProfileSettings()) {
            newProfilePending_ = false;
            CloudState.tradeWebLinksWanted = false;
            DebugPrint("Load Local New Profile");
            return 0;
        }
        DownloadStamps.NewProfileLastUpdate = 0;
    }
    // Returns before newProfilePending_ is cleared, so WebData asks again at the next poll.
    if (web_.Busy())
        return -1;
    newProfilePending_ = false;
    std::string token = DecryptPSW();
    char url[2048];
    std::snprintf(
        url, sizeof url,
        "%sapiCenter/profile/url?system_id=%s&user_id=%s&app_id=%d&app_rel=%g&sso_token=%s&app_theme=%d",
        qm::CloudHttpsBase(MachineOptions.SpeedTestLink, true).c_str(), LoginSystemId, LoginSession.userId,
        kAppId, kTerminalRelease, token.c_str(),
        CloudHooks.singleWindow && CloudHooks.singleWindow() ? 1 : 0);
    OPENSSL_cleanse(token.data(), token.size());
    CloudState.tradeWebLinksWanted = false;
    web_.url = url;
    OPENSSL_cleanse(url, sizeof url);
    const int result = web_.Start(WebAnswers());
    DebugPrint("New Profile:%s", qm::RedactToken(web_.url).c_str());
    WriteLog("Sys new Profile Request!");
    if (result != 0) {
        WriteLog("Sys new Profile Request Connection Error");
        return -1;
    }
    return 0;
}

// Starts the chain outside a login: a good answer sets newProfilePending_, and the user's new
// profile is fetched next. This URL carries no token, so it is logged as it is.
int SpeedTest::RequestSystemProfile(const std::string& link)
{
    char url[1024];
    std::snprintf(url, sizeof url, "%.100s%s?langid=0&action=Get&system_id=%s&app_rel=%g&lastupdate=0",
                  qm::CloudHttpsBase(link, false).c_str(), "/vqmpserver/download_systemprofile.php",
                  LoginSystemId, kTerminalRelease);
    web_.url = url;
    const int result = web_.Start(WebAnswers());
    DebugPrint("Sys Profile:%s", url);
    WriteLog("Sys Profile Request!");
    if (result != 0) {
        WriteLog("Sys Profile Request Connection Error");
        OldProfileFallback(); // the chain after it must not stall
        return -1;
    }
    return 0;
}

// Sends an answer to its handler by URL text. The system profile has no test of its own: it is
// what remains after the named ones, so a new kind of request needs its own test above the last
// two branches.
void SpeedTest::OnWebDone(const char* body, size_t length)
{
    // A copy, so the tests and log lines below keep the address of this reply even if a step
    // changes web_.url.
    const std::string url = web_.url;
    const std::string shown = qm::RedactToken(url);
    const std::string_view answer(body, length);
    DebugPrint("URL Download:%s", shown.c_str());
    if (length == 0) {
        DebugPrint("URL Download Data Size=0 : %s", shown.c_str());
        WriteLog("URL Download Data Size=0 : %s", shown.c_str());
    }
    if (Contains(url, "brokerList")) {
        Guard("Complete : Curl BrokerList Exception! %s", [&] {
            DebugPrint("Curl BrokerList Complete!");
            if (length > 0) {
                SaveBrokerList(answer);
                DownloadStamps.BrokerLastUpdate = qm::BusinessDateStamp();
            }
            LoadBrokerNames();
        });
    } else if (Contains(url, "catalog/downloadMenu")) {
        Guard("Complete : Curl CataLog Exception! %s", [&] {
            if (length > 0) {
                DebugPrint("Curl CataLog Complete!");
                CloudState.catalogueState = CatalogueState::Downloaded;
                // Only a catalogue that was read without error gets today's stamp; a refused one
                // keeps the old stamp.
                if (AnalyzeCatalog(answer, false) == 0) {
                    if (TRegIniPtr registry = OpenRootIni()) {
                        registry->DeleteKey("General", "CataProdList");
                        (void)CloseIni(std::move(registry));
                    }
                    DownloadStamps.CataMenuLastUpdate = qm::BusinessDateStamp();
                }
            } else {
                // An empty answer falls back to the saved catalogue. If that cannot be loaded
                // either, the catalogue is reported unavailable and its stamp cleared.
                CloudState.catalogueState = CatalogueState::FailedOrCached;
                if (LoadCatalogJson() != 0) {
                    CloudState.catalogueUnavailable = true;
                    DownloadStamps.CataMenuLastUpdate = 0;
                }
            }
            // Set whatever the outcome, so the done-trade report follows even without a catalogue.
            CloudState.doneTradePending = true;
        });
    } else if (Contains(url, "apiCenter/profile") && Contains(url, "action=init")) {
        // Tested before the general profile branch, whose text this URL contains too. The login is
        // released first, so it goes on even if the answer is empty or reading it throws.
        Guard("Complete : Curl NewProfile Exception! %s", [&] {
            ReleaseLogin();
            if (length > 0) {
                DebugPrint("Curl NewProfile Complete!");
                AnalyzeInitProfile(answer);
            }
        });
    } else if (Contains(url, "apiCenter/profile")) {
        Guard("Complete : Curl NewProfile Exception! %s", [&] {
            if (length > 0) {
                DebugPrint("Curl NewProfile Complete!");
                if (AnalyzeNewProfile(answer, publicDataMissing_) == 0) {
                    // The return below leaves only the lambda; it skips the fallback that follows
                    // for empty or refused answers.
                    DownloadStamps.NewProfileLastUpdate = qm::BusinessDateStamp();
                    return;
                }
            }
            // An empty answer or one that is refused: the saved profile, else the default.
            CloudState.externalIp = "error ip";
            if (!CloudHooks.readProfileSettings || !CloudHooks.readProfileSettings())
                DefaultProfileFallback(false);
        });
    } else if (Contains(url, "disclaimer")) {
        Guard("Complete : Curl Disclaimer Exception! %s", [&] {
            if (length > 0)
                SaveDisclaimer(answer);
        });
    } else if (Contains(url, "doneTrade")) {
        Guard("Complete : web api doneTrade Exception! %s", [&] {
            if (length > 0)
                AnalyzeDoneTrade(answer);
        });
    } else if (length > 0 && AnalyzeProfile(answer) == 0) {
        Guard("Complete : AnalyzeProfile Exception! %s", [&] {
            // Two things follow from these flags: ProfileReady applies the host lists once the
            // reply count fits, and WebData requests the new profile.
            profileApplied_ = true;
            newProfilePending_ = true;
            DebugPrint("Curl Profile Complete!");
        });
    } else {
        // Reached by an empty answer and by one AnalyzeProfile refuses; both use the old profile.
        Guard("Complete : size==0 Exception! %s", [&] {
            OldProfileFallback();
            DebugPrint("Curl Profile Complete!");
        });
    }
}

// Mirrors OnWebDone for transfers that failed: the same URL tests, each leading to the saved data
// or a later retry. A failed disclaimer has no fallback and is not asked for again here.
void SpeedTest::OnWebError(int code, long responseCode)
{
    const std::string url = web_.url;
    Guard("curl Profile Error Exception! %s", [&] {
        if (code == qm::kCurlPeerFailedVerification)
            WriteLog("Cloud server certificate not trusted: %s", qm::RedactToken(url).c_str());
        if (Contains(url, "brokerList")) {
            DebugPrint("Curl BrokerList Error!");
            WriteLog("Broker List Error (errCode=%d, responseCode=%ld) !", code, responseCode);
            LoadBrokerNames();
        } else if (Contains(url, "catalog/downloadMenu")) {
            DebugPrint("Curl CataLog Error!");
            WriteLog("Catagory Group Any Error (errCode=%d, responseCode=%ld) !", code, responseCode);
            CloudState.catalogueState = CatalogueState::FailedOrCached;
            if (LoadCatalogJson() != 0) {
                CloudState.catalogueUnavailable = true;
                DownloadStamps.CataMenuLastUpdate = 0;
            }
            CloudState.doneTradePending = true;
        } else if (Contains(url, "apiCenter/profile")) {
            DebugPrint("Curl NewProfile Error!");
            WriteLog("New Profile Any Error (errCode=%d, responseCode=%ld) !", code, responseCode);
            // For the init profile it is enough to let the login continue; the other profile needs
            // saved or default values in its place.
            if (Contains(url, "action=init")) {
                ReleaseLogin();
            } else {
                CloudState.externalIp = "error ip";
                if (!CloudHooks.readProfileSettings || !CloudHooks.readProfileSettings())
                    DefaultProfileFallback(true);
            }
        } else if (Contains(url, "doneTrade")) {
            // Asked again, but not before the pause has passed.
            CloudState.doneTradePending = true;
            CloudState.doneTradeRetryAt = qm::NowSeconds() + qm::kCloudRetryPause;
        } else if (!Contains(url, "disclaimer")) {
            DebugPrint("Curl Profile Error!");
            WriteLog("System Profile Error (errCode=%d, responseCode=%ld) !", code, responseCode);
            OldProfileFallback();
            DebugPrint("Profile Error");
        }
    });
}

// Used when neither the download nor the saved settings gave a new profile. The cleared stamp
// makes the next try a real download, and the retry time keeps that try from coming at the very
// next poll.
void SpeedTest::DefaultProfileFallback(bool afterFailure)
{
    DownloadStamps.NewProfileLastUpdate = 0;
    newProfilePending_ = true;
    CloudState.newProfileRetryAt = qm::NowSeconds() + qm::kCloudRetryPause;
    publicDataMissing_ = true;
    CloudState.tradeWebLinksWanted = true;
    CloudState.webApiMissing = true;
    CloudState.tradeWebMissing = true;
    // Only a failed transfer marks the default profile; an empty or refused answer does not.
    if (afterFailure)
        MarkDefaultProfile();
}

// Stands in for a system profile that could not be had. It sets the same two flags as a good
// answer, so the new profile is still requested and the host lists still applied.
void SpeedTest::OldProfileFallback()
{
    SetDefaultChartLink();
    CloudState.profileFailed = true;
    newProfilePending_ = true;
    LoadOldProfile(LoginSystemId);
    profileApplied_ = true;
    SetDefaultProfileHosts();
}

void PollCloudClient()
{
    if (!Client)
        Client = std::make_unique<SpeedTest>();
    Client->Poll();
}

void FreeCloudClient()
{
    // Destroys the client, which cancels its requests. A later poll would create a fresh one with
    // all its state at the start values.
    Client.reset();
}

// The pointer stays owned by this module and is invalid after FreeCloudClient, so callers should
// not keep it.
SpeedTest* CloudClient()
{
    return Client.get();
}

void EndCloudSession()
{
    // The logout may come before the first poll, when there is no client yet.
    if (Client)
        Client->ForgetLogin();
    CloudState.catalogueWanted = false;
    CloudState.catalogueUnavailable = false;
    CloudState.catalogueState = CatalogueState::None;
    CloudState.catalogueReload = false;
    CloudState.brokerListDone = false;
    CloudState.disclaimerPending = false;
    CloudState.doneTradePending = false;
    CloudState.tradeWebLinksWanted = false;
    CloudState.webApiMissing = false;
    CloudState.tradeWebMissing = false;
    CloudState.profileFailed = false;
    CloudState.profileReplyCount = 0;
    // Set rather than cleared: ProbeStep holds this until AccountLoaded is true, then starts the
    // next login's race.
    CloudState.probeRerun = true;
}
