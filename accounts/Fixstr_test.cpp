/*
 * Checks that the fixed-width readers stop at the field's width and that each of the two keeps a
 * buffer of its own.
 */
#include "accounts/Fixstr.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The fields lie next to each other, so a read past the end of a full account or name would bring
// in text of the next field.
struct FixstrRecord {
    char account[16];
    char name[40];
    char following[8];
};

TEST(FixStr, ReadsAFieldUpToItsWidthOnly)
{
    FixstrRecord r{};
    std::memcpy(r.account, "1234567890ABCDEF", 16); // fills the field: no terminator
    std::memcpy(r.name, "0123456789012345678901234567890123456789", 40);
    std::memcpy(r.following, "TAIL", 4);
    EXPECT_STREQ(FixStr16(r.account), "1234567890ABCDEF");
    EXPECT_STREQ(FixStr40(r.name), "0123456789012345678901234567890123456789");

    char padded[16] = {'A', 'B', 'C'};
    EXPECT_STREQ(FixStr16(padded), "ABC");
    EXPECT_STREQ(FixStr16(nullptr), "");
}

TEST(FixStr, EachFunctionKeepsItsOwnBuffer)
{
    char a[16] = {'A', 'C', 'C', '1'};
    char b[16] = {'A', 'C', 'C', '2'};
    char name[40] = {'J', 'o', 'h', 'n'};
    const char* first = FixStr16(a);
    FixStr16(b);
    EXPECT_STREQ(first, "ACC2"); // the shared buffer shows the last call

    // Both results are used in one call, which works because the buffers differ; two FixStr16
    // calls here would print the same text twice.
    char line[80];
    std::snprintf(line, sizeof line, "%s %s", FixStr16(a), FixStr40(name));
    EXPECT_STREQ(line, "ACC1 John");
}

} // namespace
