/*
 * Checks that number text is read up to the first character that does not fit, giving 0 without a
 * number, and that doubles print briefly.
 */
#include "services/Prefernumbers.h"

#include <gtest/gtest.h>

namespace {

TEST(PreferNumbers, TextsReadLikeTheCConversions)
{
    EXPECT_EQ(PreferTextToInt("12abc"), 12);
    EXPECT_EQ(PreferTextToInt("abc"), 0);
    EXPECT_DOUBLE_EQ(PreferTextToDouble(" 0.25x"), 0.25);
    EXPECT_DOUBLE_EQ(PreferTextToDouble("-1.5"), -1.5);
    EXPECT_DOUBLE_EQ(PreferTextToDouble("x"), 0);
    EXPECT_EQ(PreferDoubleText(0.1), "0.1");
    EXPECT_EQ(PreferDoubleText(0.3 * 100), "30");
}

} // namespace
