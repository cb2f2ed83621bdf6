// The loopback broker's web service for the tests of the web windows: HTTPS
// on 127.0.0.1 with a certificate of a test CA that the terminal trusts as
// the broker's, polled while a test waits.
#pragma once

#include "core/Kvtsslsock.h"
#include "sim/Simweb.h"
#include "tests/gui/Eventwait.h"
#include "tests/support/Testpki.h"

#include <gtest/gtest.h>

#include <functional>

class SimWebService {
  public:
    static constexpr int kLoadWaitMs = 30000;

    ~SimWebService() { SetBrokerCaFile(""); }

    // Empty on success, else why the service did not start.
    std::string Start()
    {
        SetBrokerCaFile(pki_.CaFile().c_str());
        const qm::testsupport::TestCert cert = pki_.IssueLoopbackServer();
        qm::sim::SimWebOptions options;
        options.certFile = cert.certFile;
        options.keyFile = cert.keyFile;
        return web_.Start(options);
    }
    std::string Base() const { return web_.Base(); }
    const qm::sim::SimWebServer& Server() const { return web_; }

    // Serves (and runs `step`) until `done` or the wait ends.
    bool ServeUntil(const std::function<bool()>& done, const std::function<void()>& step = {})
    {
        return qm::test::WaitInEventLoop(done, kLoadWaitMs, [&] {
            web_.Poll();
            if (step)
                step();
        });
    }

  private:
    qm::testsupport::TestPki pki_;
    qm::sim::SimWebServer web_;
};
