// quelmont-logcheck [--tz ZONE] FILE...
//
// Checks that the lines of program log files were not edited, inserted or
// removed. The times in a log are the local times of the computer that wrote
// it: give its time zone with --tz (default: this computer's TZ).
// Exit status: 0 all files intact, 1 a fault was found, 2 usage or read error.
#include "core/Logcheck.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>

int main(int argc, char** argv)
{
    int first = 1;
    if (argc > 2 && strcmp(argv[1], "--tz") == 0) {
        setenv("TZ", argv[2], 1);
        first = 3;
    }
    if (first >= argc) {
        fprintf(stderr, "usage: %s [--tz ZONE] FILE...\n", argv[0]);
        return 2;
    }
    tzset();
    int status = 0;
    for (int i = first; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        if (!in) {
            fprintf(stderr, "%s: cannot be read\n", argv[i]);
            status = 2;
            continue;
        }
        qm::LogCheckResult result = qm::CheckLog(in);
        for (const auto& fault : result.faults)
            printf("%s:%d: %s\n", argv[i], fault.line, fault.reason.c_str());
        printf("%s: %d lines, %d program starts, %s\n", argv[i], result.lines, result.restarts,
               result.Ok() ? "intact" : "FAULTS FOUND");
        if (result.lines > 0 && result.faults.size() == size_t(result.lines))
            printf("%s: no line matches its time: was it written in another time zone (--tz)?\n", argv[i]);
        if (!result.Ok() && status == 0)
            status = 1;
    }
    return status;
}
