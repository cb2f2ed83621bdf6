/*
 * Builds a complete broker inside the test process and takes it down again with the object. Start
 * prepares the process-wide settings, CA and session before it parses the data and starts the
 * trade server, and the destructor undoes those globals. Servers run only when Poll is called, so
 * a test has to keep polling while it waits. A login request likewise just leaves its data for the
 * client's own polling to pick up.
 */
#include "tests/integration/Simbroker.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "core/Kvtsslsock.h"
#include "core/Regini.h"
#include "links/Loginstate.h"
#include "session/Sessionreset.h"
#include "sim/Pricesetup.h"

namespace qm::testsupport {

namespace {

// Shards and repeated runs may overlap; the folder carries the process and
// the test so that none removes another's settings.
std::filesystem::path FolderFor(const std::string& name)
{
    std::string leaf = "qm-" + name + "-" + std::to_string(::getpid());
    if (const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info())
        leaf += std::string("-") + test->name();
    for (char& c : leaf) {
        if (c == '/')
            c = '_'; // parameterised test names carry a slash
    }
    return std::filesystem::temp_directory_path() / leaf;
}

} // namespace

SimBroker::~SimBroker()
{
    if (!started_)
        return;
    // The sink points at a member of this object, so it is withdrawn before the session is reset
    // and before the member goes.
    LoginStatusSink = nullptr;
    qm::testing::ResetSession();
    SetBrokerCaFile("");
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

std::string SimBroker::Start(const std::string& name, const char* simData)
{
    folder_ = FolderFor(name);
    std::error_code error;
    std::filesystem::remove_all(folder_, error);
    if (!std::filesystem::create_directories(folder_, error))
        return "cannot make " + folder_.string() + ": " + error.message();
    // Set before the steps that can still fail, so that a Start that stops halfway is undone by
    // the destructor too.
    started_ = true;
    if (setenv("XDG_CONFIG_HOME", folder_.c_str(), 1) != 0)
        return "cannot set XDG_CONFIG_HOME";
    SetRegRoot("quelmont");
    cert_ = pki_.IssueLoopbackServer();
    SetBrokerCaFile(pki_.CaFile().c_str());
    qm::testing::ResetSession();
    LoginStatusSink = &dialog_;
    if (std::string failed = sim::ParseSimData(simData, data_); !failed.empty())
        return "sim data: " + failed;
    trade_ = std::make_unique<sim::SimTradeServer>(data_);
    return trade_->Start(TlsOptions());
}

std::string SimBroker::StartPrices()
{
    sim::SimPriceSetup still;
    still.updatesPerSecond = 0;
    still.listener = TlsOptions();
    return sim::StartPriceServers(data_, still, trade_->Logic(), prices_);
}

// Needs a Start that got as far as making the trade server; the price list may be empty.
void SimBroker::Poll()
{
    trade_->Poll();
    for (const auto& price : prices_)
        price->Poll();
}

sim::SimServerOptions SimBroker::TlsOptions() const
{
    sim::SimServerOptions options;
    options.certFile = cert_.certFile;
    options.keyFile = cert_.keyFile;
    return options;
}

std::string SimBroker::TradeHost() const
{
    return "127.0.0.1:" + std::to_string(trade_->Port());
}

void SimBroker::RequestLogin(const char* user, const char* password, bool autoRelogin, uint8_t request)
{
    // A password longer than 31 characters is cut to fit.
    char typed[32];
    std::snprintf(typed, sizeof typed, "%s", password);
    SetLoginHosts(TradeHost().c_str(), "", "", user, typed, autoRelogin, false, "", -1, false);
    // Raised last, when the hosts, user and password it refers to are in place.
    LoginRequest = request;
}

} // namespace qm::testsupport
