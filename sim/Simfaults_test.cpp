/*
 * Checks over real loopback sockets that a trade and a price server refuse connects once stopped
 * and accept them again on the same port after a restart.
 */
#include "sim/Simfaults.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>

#include "sim/Pricesim.h"
#include "sim/Simdata.h"
#include "sim/Simserver.h"

namespace qm::sim {
namespace {

// Whether a blocking connect to 127.0.0.1:port is accepted.
bool Accepts(uint16_t port)
{
    const int sock = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The kernel completes the handshake from the listen queue, so this succeeds without the
    // server being polled; with no listener it fails.
    const bool accepted = connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(sock);
    return accepted;
}

constexpr const char* kData = "[server]\nsystem_id = SYSFAULT\n[user U1]\npassword = p\n";

TEST(SimFaultsTest, StoppedServersRefuseConnectsAndComeBackOnTheirPort)
{
    SimData data;
    ASSERT_EQ(ParseSimData(kData, data), "");
    SimTradeServer trade(data);
    SimServerOptions options;
    // Plain sockets need no certificate files.
    options.tls = false;
    ASSERT_EQ(trade.Start(options), "");
    SimPriceServer price(data, SimPriceOptions{});
    ASSERT_EQ(price.Start(), "");
    for (SimFaultTarget* server :
         {static_cast<SimFaultTarget*>(&trade), static_cast<SimFaultTarget*>(&price)}) {
        // Read before Stop, while the server still listens, to compare with the port after
        // Restart.
        const uint16_t port = server == &trade ? trade.Port() : price.Port();
        SCOPED_TRACE(port);
        ASSERT_TRUE(Accepts(port));
        server->Stop();
        EXPECT_FALSE(Accepts(port));
        ASSERT_EQ(server->Restart(), "");
        EXPECT_EQ(server == &trade ? trade.Port() : price.Port(), port);
        EXPECT_TRUE(Accepts(port));
    }
}

} // namespace
} // namespace qm::sim
