// Tests: a temporary folder that is also the settings home while it lives,
// so that a test reads and writes settings of its own and leaves nothing
// behind. Header-only; used by the tests of the settings store and of the
// modules that keep settings or write files.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace qm::testing {

class TempSettingsDir {
  public:
    TempSettingsDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "qm-test-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("no temporary folder");
        path_ = pattern;
        const char* previous = getenv("XDG_CONFIG_HOME");
        if (previous)
            previous_ = previous;
        hadPrevious_ = previous != nullptr;
        setenv("XDG_CONFIG_HOME", path_.c_str(), 1);
    }
    ~TempSettingsDir()
    {
        if (hadPrevious_)
            setenv("XDG_CONFIG_HOME", previous_.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempSettingsDir(const TempSettingsDir&) = delete;
    TempSettingsDir& operator=(const TempSettingsDir&) = delete;

    const std::string& Path() const { return path_; }

  private:
    std::string path_;
    std::string previous_;
    bool hadPrevious_ = false;
};

} // namespace qm::testing
