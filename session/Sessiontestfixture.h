// Test fixture of the session units that log and show message boxes: a
// temporary folder (also the data folder of the log) and a recorder of the
// message boxes shown. Used by tests only.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/Commonio.h"

namespace qm::testing {

// Records the message boxes' texts, each answered Yes.
class BoxRecorderHost final : public TCommonioHost {
  public:
    explicit BoxRecorderHost(std::vector<std::string>& boxes) : boxes_(boxes) {}
    int MessageBox(const std::string& text, const std::string&, int) override
    {
        boxes_.push_back(text);
        return kIdYes;
    }

  private:
    std::vector<std::string>& boxes_;
};

class FolderAndBoxesTest : public ::testing::Test {
  protected:
    qm::SeamToken commonioToken_;
    void SetUp() override
    {
        char pattern[] = "/tmp/qm_session_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = std::string(pattern) + "/";
        SetDataFolder(pattern);
        commonioToken_ = CommonioHost.Install(io_);
    }
    void TearDown() override
    {
        commonioToken_.Release();
        SetDataFolder("");
        std::filesystem::remove_all(folder_);
    }
    void Write(const std::string& name, const std::string& text) const
    {
        std::ofstream(folder_ + name, std::ios::binary) << text;
    }
    std::string Read(const std::string& name) const
    {
        std::ifstream file(folder_ + name, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
    // Everything the program log wrote so far.
    std::string LogText() const
    {
        std::string all;
        for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
            if (entry.path().filename().string().rfind("quelmont_", 0) == 0)
                all += Read(entry.path().filename().string());
        }
        return all;
    }

    std::string folder_; // with a trailing "/"
    std::vector<std::string> boxes_;
    BoxRecorderHost io_{boxes_};
};

} // namespace qm::testing
