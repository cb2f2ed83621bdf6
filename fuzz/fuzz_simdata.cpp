// Feeds arbitrary text to the loopback broker's data file reader, as a hand
// edit could leave it. It must answer with an error naming a line or with
// data that holds only what the format allows.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "sim/Simdata.h"

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

void CheckHosts(const std::vector<qm::sim::SimHost>& hosts)
{
    for (const qm::sim::SimHost& host : hosts)
        Check(host.port != 0 || host.host.empty());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    qm::sim::SimData parsed;
    const std::string error = qm::sim::ParseSimData(text, parsed);
    if (!error.empty()) {
        Check(error.rfind("line ", 0) == 0 || error.find("user") != std::string::npos ||
              error.find("account") != std::string::npos);
        return 0;
    }
    for (const auto& [code, hosts] : parsed.addresses)
        CheckHosts(hosts);
    for (const auto& [id, user] : parsed.users) {
        Check(user.rights.size() <= 8);
        Check(parsed.FindUser(id) == &user);
        for (const std::string& account : user.accounts)
            Check(parsed.FindAccount(account) != nullptr);
    }

    qm::sim::SimHost host;
    if (qm::sim::ParseSimHost(text, host))
        Check(host.port != 0);
    return 0;
}
