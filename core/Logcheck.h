// Checks the integrity pairs of a program log: every line's first value must
// match its time, user tag and text, and its second value must continue the
// chain of an earlier line. A chain that starts afresh (a program start) is
// valid; so are the interleaved chains of two programs running at once, and
// a first line that goes on from the day before's file. An edited, inserted
// or removed line breaks the chain at that point.
//
// The line's time is local time of the writer: the checker must run in the
// writer's time zone (TZ).
#pragma once

#include <istream>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

struct LogCheckResult {
    int lines = 0;
    int restarts = 0; // chains started afresh, the first one included
    struct Fault {
        int line; // 1-based
        std::string reason;
    };
    std::vector<Fault> faults;
    bool Ok() const { return faults.empty(); }
};

LogCheckResult CheckLog(std::istream& in);

} // namespace qm
