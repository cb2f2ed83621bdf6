// The loopback broker as the integration tests meet it: a settings folder of
// the test's own, the test CA trusted as the broker's, the session reset, a
// sim trade server on an ephemeral TLS port (and its price servers, when a
// test asks for them) and a quiet login dialog. The tear-down runs in the
// reverse order, so that the next test starts from a program start.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "session/Loginhooks.h"
#include "session/Loginreq.h"
#include "sim/Pricesim.h"
#include "sim/Simdata.h"
#include "sim/Simserver.h"
#include "tests/support/Testpki.h"

namespace qm::testsupport {

// A login dialog that shows nothing and answers no question.
class QuietLoginDialog : public TLoginStatusSink {
  public:
    void SetStatus(const char*, int32_t) override {}
    void SetProgress(TLoginStep) override {}
    void CloseLoggedIn() override {}
    bool ShowLogin(const char*, bool, bool) override { return false; }
    void OnLoginRequest() override {}
    bool IsDemoLogin() const override { return false; }
};

class SimBroker {
  public:
    SimBroker() = default;
    // Undoes what Start set up: the dialog, the session, the CA and the
    // folder; the servers go after them.
    ~SimBroker();
    SimBroker(const SimBroker&) = delete;
    SimBroker& operator=(const SimBroker&) = delete;

    // Makes the folder "<tmp>/qm-<name>-<pid>-<test>", the settings' home,
    // trusts the test CA, resets the session, installs the quiet dialog and
    // starts the trade server on `simData`. Empty on success, else why not.
    std::string Start(const std::string& name, const char* simData);
    // After Start: the price servers of the three price slots on the trade
    // server's market, which stands still until a test moves it, their
    // addresses handed out at login. Empty on success, else why not.
    std::string StartPrices();
    // Answers the trade server's connections and the price servers'.
    void Poll();

    sim::SimData& Data() { return data_; }
    sim::SimTradeServer& Trade() { return *trade_; }
    const TestCert& Cert() const { return cert_; }
    // TLS options with the server certificate, for the broker's other servers.
    sim::SimServerOptions TlsOptions() const;
    // "127.0.0.1:<port>" of the trade server.
    std::string TradeHost() const;

    // Asks the login of `user` on the trade server; polling carries it out.
    void RequestLogin(const char* user, const char* password, bool autoRelogin = false,
                      uint8_t request = kLoginRequestPending);

  private:
    std::filesystem::path folder_;
    TestPki pki_;
    TestCert cert_;
    sim::SimData data_;
    std::unique_ptr<sim::SimTradeServer> trade_;
    std::vector<std::unique_ptr<sim::SimPriceServer>> prices_; // stream trade_'s market
    QuietLoginDialog dialog_;
    bool started_ = false;
};

} // namespace qm::testsupport
