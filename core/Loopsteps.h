// The program's spine as five tables of steps: the start-up list, the module
// polls of one main poll step, one step of the request loop, the shut-down
// list, and the keep-alive polls that go on while a question holds the main
// poll (the links of modules that a peer drops when they fall silent). Each
// folder's install function adds its own modules' steps, each naming where it
// runs among the others (core/Steptable.h); the calling order is derived from
// those declarations. The main loop (shell/Mainloop) runs the tables; the
// program checks them once every folder is installed.
//
// A step's name is what the log and the tests call it (a poll's name
// prefixes its exception's log line). A step names the steps of its own
// folder and of the folders below it; of two unrelated folders, the one
// installed later names the other's.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/seam/Installation.h"
#include "core/Steptable.h"

namespace qm::loop {

enum class TLoopTable { Init, Poll, RequestPoll, Free, KeepAlive };

// A step's result, if it has one, is not read: a module reports its own
// failure. The step stays until `program` goes.
void AddInitStep(Installation& program, std::string name, TStepPlace place, std::function<void()> step);
void AddPollStep(Installation& program, std::string name, TStepPlace place, std::function<void()> step);
void AddRequestPollStep(Installation& program, std::string name, TStepPlace place,
                        std::function<void()> step);
void AddFreeStep(Installation& program, std::string name, TStepPlace place, std::function<void()> step);
void AddKeepAliveStep(Installation& program, std::string name, TStepPlace place, std::function<void()> step);

// `step` made to run only as the outermost call: a box it opens runs a
// nested event loop that polls again, and the outer call must finish first.
// Whether a call runs is kept by `program`; a call that throws ends too.
std::function<void()> OutermostOnly(Installation& program, std::function<void()> step);

// The table the main loop runs.
const TStepTable& Table(TLoopTable table);

// Throws std::logic_error, naming the step, when a table's declarations name
// a missing step, form a circle or leave two steps unordered.
void CheckLoopSteps();

namespace testing {
// Empties every table.
void ClearLoopSteps();
// Swaps the function of an installed step for the test's own, in its place.
void ReplaceLoopStep(TLoopTable table, std::string_view name, std::function<void()> step);
} // namespace testing

} // namespace qm::loop
