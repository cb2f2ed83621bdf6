// The order relay's master under its fan-out: one own done trade relayed to
// every authorized follower on loopback, the time from the relay call to the
// 6004 reaching the last follower's socket, p50 and p99, with 50 followers
// beside one. Master and followers are polled from this one thread, as the
// terminal's main loop and the followers' own loops would poll them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "api/Relaymaster.h"
#include "api/Relaytestkit.h"
#include "core/Msgdata.h"

namespace {

using Clock = std::chrono::steady_clock;

// A follower's socket that counts the trades it received.
struct BenchFollower {
    KvtSockCli socket;
    int trades = 0;
};

void BM_RelayTradeFanOut(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    qm::relaytest::FakeRelayTerminal terminal;
    qm::relaytest::ScriptedPrompts prompts;
    prompts.otherwise = true;
    TRelayMaster master(terminal, prompts);
    master.Settings().port = 0;
    master.Settings().maxLink = count;
    if (master.Start() != 0) {
        state.SkipWithError("the master does not listen");
        return;
    }
    std::vector<std::unique_ptr<BenchFollower>> followers;
    const auto pollAll = [&] {
        master.Poll();
        for (auto& f : followers)
            f->socket.Poll();
    };
    for (int i = 0; i < count; ++i) {
        auto f = std::make_unique<BenchFollower>();
        BenchFollower* raw = f.get();
        f->socket.SetAutoReconnect(false);
        f->socket.Events().OnConnected = [raw](int) {
            TMsgData body;
            if (WriteRelayLogin(body, {"F", "ACC1", ""}) == 0)
                (void)raw->socket.SendMsg(kRelayMsgLogin, kRelayRequest, body.Buffer(),
                                          static_cast<int32_t>(body.WritePos()));
        };
        f->socket.Events().OnMsgReceived = [raw](int, uint16_t id, uint8_t, const uint8_t*, uint16_t) {
            raw->trades += id == kRelayMsgTrade;
        };
        if (f->socket.ConnectIp(TextToIp("127.0.0.1"), master.ListenPort(), 0) != 0) {
            state.SkipWithError("a follower does not connect");
            return;
        }
        followers.push_back(std::move(f));
        // One at a time: the listen backlog is the master's five.
        for (const auto until = Clock::now() + std::chrono::seconds(10);
             static_cast<int>(master.Users().size()) <= i;) {
            if (Clock::now() > until) {
                state.SkipWithError("a follower was not accepted");
                return;
            }
            pollAll();
        }
    }
    const auto authorized = [&] {
        return static_cast<int>(std::count_if(master.Users().begin(), master.Users().end(),
                                              [](const TReqApiUser& u) { return u.authorized; }));
    };
    for (const auto until = Clock::now() + std::chrono::seconds(30); authorized() < count;) {
        if (Clock::now() > until) {
            state.SkipWithError("the followers were not authorized");
            return;
        }
        pollAll();
    }
    const TAccOrder trade = qm::relaytest::Order(4711, "HSIZ6", 'B', 20000, 1);
    std::vector<double> micros;
    int expected = 0;
    for (auto _ : state) {
        ++expected;
        const auto start = Clock::now();
        master.RelayTrade("ACC1", trade);
        while (std::any_of(followers.begin(), followers.end(),
                           [expected](const auto& f) { return f->trades < expected; }))
            pollAll();
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    std::sort(micros.begin(), micros.end());
    if (!micros.empty()) {
        state.counters["p50_us"] = micros[micros.size() / 2];
        state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
    }
    master.Stop();
}
BENCHMARK(BM_RelayTradeFanOut)->Arg(1)->Arg(50)->Iterations(2000)->Unit(benchmark::kMicrosecond);

} // namespace
