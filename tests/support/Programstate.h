// The program-wide state a test may change, saved when the test starts and
// put back when it ends, so that no test depends on which tests ran before
// it (CI runs the tests in a shuffled order): the settings root and user,
// the language, the home, settings, data and runtime folders and the time
// zone of the environment, the log's data folder, the machine options, and
// the parts a test program's upper layers add (the window classes, for one).
// A consumer a test installs on a seam goes with its token.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/Commonio.h"
#include "core/Langtext.h"
#include "core/Options.h"
#include "core/Regini.h"

namespace qm::testsupport {

// Saves one part of the state and returns what puts it back.
using StateSaver = std::function<std::function<void()>()>;

inline std::vector<StateSaver>& ProgramStateParts()
{
    static std::vector<StateSaver> parts;
    return parts;
}

// Adds a part of the state of layers above core, once per test program
// (from a file's static initialiser: the result is only there to be kept).
inline bool AddProgramStatePart(StateSaver saver)
{
    ProgramStateParts().push_back(std::move(saver));
    return true;
}

// Saves the state when made and puts it back when destroyed, the parts in
// the reverse of the order they were saved in.
class SavedProgramState {
  public:
    SavedProgramState()
        : regRoot_(GetRegRoot()), regUser_(GetRegUser()), language_(CurrentLanguage()),
          serverLanguage_(ServerLanguage()), dataFolder_(GetDataFolder()), machineOptions_(MachineOptions)
    {
        for (const char* name : kEnvironment) {
            const char* value = std::getenv(name);
            environment_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
        for (const StateSaver& part : ProgramStateParts())
            restoreParts_.push_back(part());
    }
    ~SavedProgramState()
    {
        for (auto it = restoreParts_.rbegin(); it != restoreParts_.rend(); ++it)
            (*it)();
        for (const auto& [name, value] : environment_) {
            if (value)
                setenv(name, value->c_str(), 1);
            else
                unsetenv(name);
        }
        tzset();
        SetRegRoot(regRoot_);
        SetRegUser(regUser_);
        qm::testing::RestoreLanguage(language_);
        SetServerLanguage(serverLanguage_);
        SetDataFolder(dataFolder_);
        MachineOptions = machineOptions_;
    }
    SavedProgramState(const SavedProgramState&) = delete;
    SavedProgramState& operator=(const SavedProgramState&) = delete;

  private:
    static constexpr const char* kEnvironment[] = {"HOME",           "XDG_CONFIG_HOME", "XDG_DATA_HOME",
                                                   "XDG_CACHE_HOME", "XDG_RUNTIME_DIR", "TZ"};

    std::string regRoot_;
    std::string regUser_;
    int32_t language_;
    int32_t serverLanguage_;
    std::string dataFolder_;
    TMachineOptions machineOptions_;
    std::vector<std::pair<const char*, std::optional<std::string>>> environment_;
    std::vector<std::function<void()>> restoreParts_;
};

// The base of every fixture whose tests change program-wide state: the
// state is saved before the fixture's own set-up and put back after its
// tear-down.
class ProgramStateTest : public ::testing::Test {
  private:
    SavedProgramState saved_;
};

} // namespace qm::testsupport
