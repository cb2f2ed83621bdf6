/*
 * Checks the masking, the display text and the list parsing with plain strings, without a trade
 * link or a device window.
 */
#include "session/Devicelist.h"

#include <gtest/gtest.h>

namespace {

TEST(DeviceList, IdentifiersAreMaskedButTheirLastFourAndDashes)
{
    // "ABCD" and "ABCDE" lie on either side of the limit of four visible characters. In "12-3" the
    // dash counts as one of the four.
    const std::pair<const char*, const char*> cases[] = {
        {"ABCD", "ABCD"},         {"", ""},         {"ABCDE", "xBCDE"}, {"AB-CD-EF12", "xx-xx-EF12"},
        {"----1234", "----1234"}, {"12-3", "12-3"},
    };
    for (const auto& [id, masked] : cases)
        EXPECT_EQ(MaskDeviceId(id), masked) << id;
}

TEST(DeviceList, DisplayTextNamesModelAndNameOrKeepsTheText)
{
    const std::pair<const char*, const char*> cases[] = {
        {"OS:Linux,MODEL:X1 Carbon,COMPUTERNAME:desk", "X1 Carbon (desk)"},
        {"NAME:a:b,MODEL:m", "m (a:b)"}, // the value runs from the first colon
        {"MODEL:m", "MODEL:m"},
        {"just text", "just text"},
        {"", ""},
    };
    for (const auto& [info, text] : cases)
        EXPECT_EQ(DeviceDisplayText(info), text) << info;
}

TEST(DeviceList, OnlyTheCountAndAtMostTenEntriesAreListed)
{
    EXPECT_TRUE(ParseDeviceList(0, "A", "B").empty());
    // The third id lies beyond the count and is dropped; "plain" has no keys and stays as it came.
    const std::vector<TDeviceEntry> two = ParseDeviceList(2, "ID1;ID2;ID3", "MODEL:m,NAME:n;plain");
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0].id, "ID1");
    EXPECT_EQ(two[0].text, "m (n)");
    EXPECT_EQ(two[1].id, "ID2");
    EXPECT_EQ(two[1].text, "plain");

    std::string ids;
    for (int i = 0; i < 12; ++i)
        ids += "D" + std::to_string(i) + ";";
    // Twelve ids are offered but D9 is the last one listed. The empty information list runs out at
    // once and leaves each text empty.
    const std::vector<TDeviceEntry> many = ParseDeviceList(12, ids, "");
    ASSERT_EQ(many.size(), 10u);
    EXPECT_EQ(many[9].id, "D9");
    EXPECT_EQ(many[9].text, "");
}

} // namespace
