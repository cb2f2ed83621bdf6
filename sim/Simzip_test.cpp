/*
 * Pins the archive bytes of one small stored entry to a fixture.
 */
#include "sim/Simzip.h"

#include <gtest/gtest.h>

#include "tests/support/Zipfixtures.h"

namespace {

TEST(SimZip, StoredEntryMatchesTheFixture)
{
    EXPECT_EQ(qm::sim::StoredZip("traderblotter", "6:0:x:"), qm::testsupport::kBlotterZip);
}

} // namespace
