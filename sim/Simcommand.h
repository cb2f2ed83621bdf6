// The broker's command file: lines a person or the demo appends to a file
// that quelmont-sim reads while it runs, each turned into a push to every
// connected terminal.
//
//   message <number> <type> <text...>   general message (3162)
//   market <state>                      market state (3131)
//   date <yyyymmdd>                     business date (3165)
//   rate <currency> <rate>              currency rate (3112)
//   approval <account> <order number> <product> <B|S> <qty> <price> <reason...>
//   quote <product> <qty> <B|S|->         a participant's quote request (3168)
//   margincall <account> <level|off>    puts the account under margin call at
//                                       the level (1.0 = 100 %), or lifts it
//
// Blank lines and lines starting with '#' are skipped.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/Simwire.h"

namespace qm::sim {

// The push of one command line; false with the reason in `error` when the
// line is not a command.
bool ParseSimCommand(const std::string& line, uint16_t& rateSequence, SimFrame& push, std::string& error);

// A margin-call command: the margin-check server's state, not a push.
struct SimMarginCall {
    std::string account;
    double level = 0;
    bool lift = false;
};
// True for a margincall line (`error` says why when it is malformed).
bool ParseMarginCallCommand(const std::string& line, SimMarginCall& call, std::string& error);

// Reads the lines appended to a file since the last poll (from the start
// again when the file was replaced by a shorter one).
class SimCommandFile {
  public:
    explicit SimCommandFile(std::string path) : path_(std::move(path)) {}
    // The pushes of the new whole lines; a bad line is reported in `errors`.
    void Poll(std::vector<SimFrame>& pushes, std::vector<std::string>& errors,
              std::vector<SimMarginCall>* marginCalls = nullptr);

  private:
    std::string path_;
    long offset_ = 0;
    uint16_t rateSequence_ = 5000;
};

} // namespace qm::sim
