// The futures API's request-to-answer time on loopback: a logged-in trader
// object asks the in-process futures front for the investor and waits for
// the answer callback on its delivery thread (p50 and p99), beside a bare
// framed request and reply over a blocking loopback socket pair with an
// echoing thread: what the object's queue, JSON frames and delivery thread
// add to the system's own round trip.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "base/ctpapi/Ctpapi.h"
#include "bench/Percentile.h"
#include "sim/Simctpfront.h"
#include "sim/Simdata.h"

namespace {

// Both benchmarks keep one request in flight at a time and store each round trip's steady-clock
// time, from which the percentiles are taken after the loop. In the first, answers arrive as
// callbacks that raise a shared count, and the benchmark thread sleeps until the count reaches the
// number it expects, so connection, login and queries must go in that order. The second needs no
// count, because its blocking read is itself the wait.
constexpr int kCtpBenchFrame = 200;

// Counts answers and wakes the waiting benchmark thread.
class AnswerCounter : public CThostFtdcTraderSpi {
  public:
    void OnFrontConnected() override { Bump(); }
    void OnRspUserLogin(CThostFtdcRspUserLoginField*, CThostFtdcRspInfoField*, int, bool) override { Bump(); }
    void OnRspQryInvestor(CThostFtdcInvestorField*, CThostFtdcRspInfoField*, int, bool) override { Bump(); }
    // The count is a running total that is not reset, so callers pass the total they expect. An
    // answer that lands before the wait starts is already counted, and the call returns at once.
    void WaitFor(int count)
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return count_ >= count; });
    }

  private:
    void Bump()
    {
        {
            // The lock ends before the notify, so the woken thread does not run into a mutex still
            // held here.
            std::lock_guard lock(mutex_);
            ++count_;
        }
        changed_.notify_one();
    }
    std::mutex mutex_;
    std::condition_variable changed_;
    int count_ = 0;
};

void BM_CtpRequestToAnswer(benchmark::State& state)
{
    qm::sim::SimData data;
    if (!qm::sim::ParseSimData("[ctp]\nbroker_id = 1\n[ctp_user U1]\npassword = p\ninvestor_name = Bench\n",
                               data)
             .empty())
        std::abort();
    qm::sim::SimCtpFront front(data.ctp);
    if (!front.Start({}).empty())
        std::abort();
    AnswerCounter spi;
    CThostFtdcTraderApi* api = CThostFtdcTraderApi::CreateFtdcTraderApi("");
    api->RegisterSpi(&spi);
    std::string address = "tcp://127.0.0.1:" + std::to_string(front.TradePort());
    api->RegisterFront(address.data());
    api->Init();
    spi.WaitFor(1);
    CThostFtdcReqUserLoginField login{};
    qm::ctpapi::SetText(login.BrokerID, "1");
    qm::ctpapi::SetText(login.UserID, "U1");
    qm::ctpapi::SetText(login.Password, "p");
    if (api->ReqUserLogin(&login, 1) != 0)
        std::abort();
    spi.WaitFor(2);
    // Connection and login are already counted, so the first query carries request number 2 and
    // waits for total 3. This relies on one callback per query; a second one would let the next
    // wait return early.
    int answers = 2;
    std::vector<int64_t> latencies;
    CThostFtdcQryInvestorField query{};
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (api->ReqQryInvestor(&query, answers) != 0)
            std::abort();
        spi.WaitFor(++answers);
        latencies.push_back((std::chrono::steady_clock::now() - start).count());
    }
    api->Release();
    state.counters["answer_p50_us"] = Percentile(latencies, 0.50) / 1e3;
    state.counters["answer_p99_us"] = Percentile(latencies, 0.99) / 1e3;
}
BENCHMARK(BM_CtpRequestToAnswer)->UseRealTime();

bool CtpBenchFull(int sock, char* bytes, size_t count, bool reading)
{
    size_t done = 0;
    // TCP may pass part of a frame: after 150 of 204 bytes the next call asks for 54 at offset
    // 150. A closed peer gives 0 on reading and ends the transfer as an error does.
    while (done < count) {
        const ssize_t n = reading ? recv(sock, bytes + done, count - done, 0)
                                  : send(sock, bytes + done, count - done, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

void BM_BareFramedRequestReply(benchmark::State& state)
{
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof sa;
    // Binding to port 0 lets the system choose a free port; getsockname writes it back into sa for
    // the connect below.
    if (bind(listener, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || listen(listener, 1) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&sa), &len) != 0)
        std::abort();
    const int client = socket(AF_INET, SOCK_STREAM, 0);
    // The listen backlog completes the connection, so one thread can connect first and accept
    // afterwards.
    if (connect(client, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0)
        std::abort();
    const int server = accept(listener, nullptr, nullptr);
    const int one = 1;
    setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    setsockopt(server, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // Reads a length and a body, answers the same frame.
    std::thread echo([server] {
        char frame[4 + kCtpBenchFrame];
        while (CtpBenchFull(server, frame, sizeof frame, true) &&
               CtpBenchFull(server, frame, sizeof frame, false)) {
        }
    });
    // The length 200 goes in the last of four header bytes, high byte first; a body above 255
    // would need the byte before it too. The echo side reads a fixed 204 bytes and does not parse
    // it.
    char frame[4 + kCtpBenchFrame] = {0, 0, 0, static_cast<char>(kCtpBenchFrame)};
    std::vector<int64_t> latencies;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!CtpBenchFull(client, frame, sizeof frame, false) ||
            !CtpBenchFull(client, frame, sizeof frame, true))
            std::abort();
        latencies.push_back((std::chrono::steady_clock::now() - start).count());
    }
    // Ends the echo thread's blocking read, without which the join would hang. The descriptors are
    // closed only after the join, when that thread no longer uses them.
    shutdown(client, SHUT_RDWR);
    echo.join();
    close(client);
    close(server);
    close(listener);
    state.counters["answer_p50_us"] = Percentile(latencies, 0.50) / 1e3;
    state.counters["answer_p99_us"] = Percentile(latencies, 0.99) / 1e3;
}
BENCHMARK(BM_BareFramedRequestReply)->UseRealTime();

} // namespace
