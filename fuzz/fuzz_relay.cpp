// The order relay's two dispatchers with arbitrary bodies: the master's
// (logins, logouts and account requests from several followers, some of them
// authorized by a scripted user, beside relayed events and trades) and the
// follower's (replies and pushes, once logged in, with its journal in a
// folder of its own). A chunk starts with a byte that picks the side, the
// client, the message id and its class, and a byte of its length.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "api/Relayfollower.h"
#include "api/Relaymaster.h"
#include "api/Relaytestkit.h"
#include "core/Commonio.h"
#include "core/Msgdata.h"

namespace {

constexpr uint16_t kIds[] = {kRelayMsgLogin, kRelayMsgLogout,  kRelayMsgOrder,
                             kRelayMsgTrade, kRelayMsgAccount, 6};

std::string FuzzFolder()
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("fuzz_relay_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    return folder.string();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string folder = FuzzFolder();
    SetDataFolder(folder);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);

    qm::relaytest::FakeRelayTerminal terminal;
    qm::relaytest::ScriptedPrompts prompts;
    prompts.otherwise = (data[0] & 1) != 0;
    TRelayMaster master(terminal, prompts);
    master.Settings().port = 0;
    (void)master.Start();
    for (int client = 1; client <= 3; ++client)
        master.OnAccepted(client);

    TRelayFollower follower(terminal, prompts);
    follower.Settings().host = "127.0.0.1:1";
    follower.Settings().accNo = "ACC1";
    follower.Settings().sendMode = (data[0] >> 1) % 3;
    const bool started = follower.Start() == 0;
    if (started && (data[0] & 8) != 0) {
        TMsgData ok;
        (void)WriteRelayLoginReply(ok, "DEMO2", 0);
        follower.OnMessage(kRelayMsgLogin, kRelayReply, ok.Buffer(), static_cast<uint16_t>(ok.WritePos()));
    }
    size_t at = 1;
    while (at + 1 < size) {
        const uint8_t pick = data[at];
        const size_t length = std::min<size_t>(data[at + 1], size - at - 2);
        const uint8_t* body = data + at + 2;
        at += 2 + length;
        const uint16_t id = kIds[(pick >> 2) % std::size(kIds)];
        const uint8_t type = (pick & 2) != 0 ? kRelayReply : kRelayRequest;
        if ((pick & 1) == 0) {
            master.OnMessage(1 + (pick >> 5) % 3, id, type, body, static_cast<uint16_t>(length));
            master.Poll();
            TMsgData event(body, static_cast<uint32_t>(length));
            const TRelayedOrder read = ReadRelayedOrder(event, true);
            master.RelayOrder(read.requestType, read.account.c_str(), read.order, 0);
            master.RelayTrade(read.account.c_str(), read.order);
        } else if (started) {
            follower.OnMessage(id, type, body, static_cast<uint16_t>(length));
            follower.Poll();
        }
    }
    for (int client = 1; client <= 3; ++client)
        master.OnClosed(client);
    if (!master.Users().empty())
        __builtin_trap();
    return 0;
}
