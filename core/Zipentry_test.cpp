/*
 * Checks that a named entry is either returned whole or refused with an empty text, using a small
 * stored archive and altered copies of it.
 */
#include "core/Zipentry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/Zipfixtures.h"

namespace {

std::string Archive(const std::vector<uint8_t>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

TEST(UnzipNamedEntry, ReadsTheNamedEntry)
{
    // Starts filled to show that the call replaces old content instead of adding to it.
    std::string text = "left over";
    ASSERT_TRUE(UnzipNamedEntry(Archive(qm::testsupport::kBlotterZip), "traderblotter", text, 100));
    EXPECT_EQ(text, "6:0:x:");
}

TEST(UnzipNamedEntry, RefusesWhatItCannotReadWhole)
{
    const std::string good = Archive(qm::testsupport::kBlotterZip);
    std::string damaged = good;
    damaged[43] = '7'; // the entry's first byte: the CRC no longer matches
    // The entry holds 6 bytes, so a limit of 5 is just too small. A zip's directory is found from
    // its end, so losing the last ten bytes makes the archive unreadable.
    struct Case {
        const char* name;
        std::string archive;
        const char* entry;
        size_t maxSize;
    } cases[] = {
        {"another name", good, "cleartrade", 100},
        {"larger than allowed", good, "traderblotter", 5},
        {"damaged entry", damaged, "traderblotter", 100},
        {"cut short", good.substr(0, good.size() - 10), "traderblotter", 100},
        {"not an archive", "6:0:x:", "traderblotter", 100},
        {"nothing", "", "traderblotter", 100},
    };
    for (const Case& c : cases) {
        std::string text = "left over";
        EXPECT_FALSE(UnzipNamedEntry(c.archive, c.entry, text, c.maxSize)) << c.name;
        // After a refusal neither the old text nor a partly read entry may remain.
        EXPECT_EQ(text, "") << c.name;
    }
}

} // namespace
