// quelmont-sim: the loopback broker for the integration tests and the demo.
#include <cstdio>
#include <string>

#include "sim/Simdata.h"

int main(int argc, char** argv)
{
    std::string dataPath = argc > 1 ? argv[1] : "sim/demo.dat";
    qm::sim::SimData data;
    std::string error = qm::sim::LoadSimData(dataPath, data);
    if (!error.empty()) {
        std::fprintf(stderr, "quelmont-sim: %s\n", error.c_str());
        return 2;
    }
    std::printf("quelmont-sim: %zu users\n", data.users.size());
    return 0;
}
