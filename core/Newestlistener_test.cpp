#include "core/Newestlistener.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// Installations connecting one named listener stand and go in any order:
// only the newest still standing hears, once, at its rank among the other
// listeners; with none left the signal is as before.
TEST(NewestListener, OnlyTheNewestInstallationStandingHearsAtItsRank)
{
    qm::Signal<void(int)> signal;
    qm::Seam<qm::NewestListener<int>> seam{"TestNewestListener", qm::SeamNeed::Optional};
    std::vector<std::string> heard;
    const auto recorder = [&heard](const char* name) {
        return [&heard, name](int value) { heard.push_back(name + std::to_string(value)); };
    };
    qm::Installation other;
    other.Connect(signal, recorder("other"), 1);
    std::optional<qm::Installation> first{std::in_place};
    ConnectNewest(*first, signal, seam, recorder("first"), 0);
    std::optional<qm::Installation> second{std::in_place};
    ConnectNewest(*second, signal, seam, recorder("second"), 0);

    signal.Emit(1);
    EXPECT_EQ(heard, (std::vector<std::string>{"second1", "other1"}));

    heard.clear();
    second.reset();
    signal.Emit(2);
    EXPECT_EQ(heard, (std::vector<std::string>{"first2", "other2"})) << "the one before answers again";

    heard.clear();
    second.emplace();
    ConnectNewest(*second, signal, seam, recorder("second"), 0);
    first.reset();
    signal.Emit(3);
    EXPECT_EQ(heard, (std::vector<std::string>{"second3", "other3"})) << "an older one going changes nothing";

    heard.clear();
    second.reset();
    signal.Emit(4);
    EXPECT_EQ(heard, (std::vector<std::string>{"other4"}));
    EXPECT_EQ(seam.ConsumerCount(), 0u);
}

} // namespace
