// The margin grids' text of a client's trading period.
#include <gtest/gtest.h>

#include "links/Mccdata.h"

namespace {

TEST(MgnPeriodText, EachPeriodTheLinkSends)
{
    const struct {
        int8_t period;
        const char* text;
    } cases[] = {
        {1, "Ovn"},
        {2, "Day"},
        {3, "Brk"},
        {-1, "Mix"},
        {-2, "???"},
        {0, "-"},
        // Values the link does not send leave the cell empty.
        {4, ""},
        {-3, ""},
        {127, ""},
        {-128, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MgnPeriodText(c.period), c.text) << int(c.period);
}

} // namespace
