// quelmont-ddecat: reads an item of the terminal's DDE service and, with
// --advise, prints every new value until the service goes away.
//
//   quelmont-ddecat <service | socket path> <topic> <item> [--advise]
//
// One value per line as the service sends it. Exit 0 after a read, 1 when the
// item does not exist or the service refuses, 2 on a usage or connection error.
#include "base/dde/Ddeclient.h"
#include "base/dde/Ddeserver.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: quelmont-ddecat <service | socket path> <topic> <item> [--advise]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4 || argc > 5 || (argc == 5 && std::strcmp(argv[4], "--advise") != 0))
        return Usage();
    const bool advise = argc == 5;
    const std::string service = argv[1];
    const std::string path =
        service.find('/') != std::string::npos ? service : qm::dde::DefaultSocketPath(service);
    qm::dde::Client client;
    if (const std::string error = client.Connect(path); !error.empty()) {
        std::fprintf(stderr, "quelmont-ddecat: %s\n", error.c_str());
        return 2;
    }
    if (client.Send(advise ? qm::dde::Verb::Advise : qm::dde::Verb::Request, argv[2], argv[3]) != 0) {
        std::fprintf(stderr, "quelmont-ddecat: the service closed the connection\n");
        return 2;
    }
    constexpr int kWaitMs = 60 * 60 * 1000;
    for (;;) {
        const std::optional<qm::dde::Reply> reply = client.Next(advise ? kWaitMs : 10000);
        if (!reply) {
            if (advise && !client.Closed())
                continue;
            std::fprintf(stderr, "quelmont-ddecat: no answer\n");
            return advise ? 0 : 2;
        }
        if (reply->kind != qm::dde::ReplyKind::Data) {
            std::fprintf(stderr, "quelmont-ddecat: %s %s: %s\n", argv[2], argv[3],
                         reply->kind == qm::dde::ReplyKind::Error ? reply->value.c_str() : "no data");
            return 1;
        }
        std::fwrite(reply->value.data(), 1, reply->value.size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
        if (!advise)
            return 0;
    }
}
