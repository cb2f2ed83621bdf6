// The futures front's command lines (after "ctp " in the broker's command
// file, or given with --fault):
//
//   ctp down | ctp up                    closes both listeners and every connection / listens again
//   ctp refuse_login <error id>          refuses the next login with that error id
//   ctp drop trade|md                    closes the trade or market-data connections
//   ctp silent on|off                    takes requests without answering them
//   ctp reject_insert <error id> [text]  refuses the next order insert
//   ctp flow -2|-3 <count>               the next count requests answer -2 or -3
//   ctp confirmed yes|no                 the statement is confirmed today or not
//   ctp status <exchange> <0-6>          an instrument status push
//   ctp depth <instrument> <bid> <bid volume> <ask> <ask volume> <last>
//   ctp fill <order sys id> <volume> <price>
//   ctp cancel <order sys id>
//   ctp conditional <user> <instrument> buy|sell <price> <volume> <5-8> <stop>
//                                        a limit order waiting on the last price
//                                        (above, at or above, below, at or below the stop)
#pragma once

#include <string>
#include <vector>

namespace qm::sim {

class SimCtpFront;

struct SimCtpCommand {
    std::string verb;
    std::vector<std::string> words; // the arguments, checked
    std::string text;               // the rest of a reject_insert line
};

// False with `error` for a line that is no futures command.
bool ParseSimCtpCommand(const std::string& line, SimCtpCommand& command, std::string& error);
// Empty when done, else why not (an unknown instrument or order).
std::string ApplySimCtpCommand(SimCtpFront& front, const SimCtpCommand& command);

} // namespace qm::sim
