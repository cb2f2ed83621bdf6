/*
 * Tests the cash dialog's rules: how amounts are shown and keys accepted, what the account holds,
 * which check fails first and what the request carries. The fixture fills the global rate and
 * balance lists for the tests that look up currencies, and frees them afterwards. Formatting and
 * request building use no lists, so those tests run without it.
 */
#include "accounts/Cashio.h"

#include "core/Textids.h"
#include "links/Ccyrate.h"
#include "links/Clientacc.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(CashAmount, IsShownGroupedKeepingWhatWasTypedAfterThePoint)
{
    // The cases with only zeros after the point must keep them, while "1,234.50" loses its last
    // zero, since the value already prints as "1,234.5".
    struct Case {
        const char* typed;
        const char* shown;
    } cases[] = {
        {"1234", "1,234"},
        {"1234.", "1,234."},
        {"1234.0", "1,234.0"},
        {"1,234.00", "1,234.00"},
        {"1234.05", "1,234.05"},
        {"1,234.50", "1,234.5"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CashAmountDisplay(c.typed), c.shown) << c.typed;
    EXPECT_TRUE(CashKeyAccepted("1,234.0", false));
    EXPECT_FALSE(CashKeyAccepted("1,234.05", false));
    EXPECT_TRUE(CashKeyAccepted("1,234.05", true));
    EXPECT_TRUE(CashKeyAccepted("1,234", false));
}

class CashChecks : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_EQ(InitCcyRates(), 0);
        // USD is added before HKD so that the expected order shows the sorting.
        for (const char* ccy : {"USD", "HKD"}) {
            TCcyRate rate{};
            std::memcpy(rate.Ccy, ccy, 3);
            rate.Rate = rate.Rate2 = 1;
            ASSERT_EQ(CcyRateList->AddRecord(rate), 0);
        }
        ASSERT_EQ(ClientAcc.CreateLists(5, 5, 5), 0);
        // HKD gets a different figure for each mode, so reading the wrong field shows up. USD has
        // a rate but no balance, which separates "0" from the empty text of an unlisted currency.
        TAccBal hkd{};
        std::memcpy(hkd.Ccy, "HKD", 3);
        hkd.CashBf = 1000;
        hkd.Unpresented = 250;
        hkd.WithdrawalReq = 40;
        ASSERT_EQ(ClientAcc.AccBalList->AddRecord(hkd), 0);
    }
    // GoogleTest calls this even when an assertion in SetUp failed, so it can meet lists that were
    // only partly built.
    void TearDown() override
    {
        ClientAcc.FreeLists();
        FreeCcyRates();
    }
};

TEST_F(CashChecks, ExistingAmountFollowsTheModeAndTheCurrency)
{
    EXPECT_EQ(CashCurrencies(), (std::vector<std::string>{"HKD", "USD"}));
    EXPECT_EQ(CashExistingText(cmCash, "HKD"), "1,000");
    EXPECT_EQ(CashExistingText(cmUnpresented, "HKD"), "250");
    EXPECT_EQ(CashExistingText(cmWithdrawal, "HKD"), "-40");
    EXPECT_EQ(CashExistingText(cmCash, "USD"), "0"); // no balance record
    EXPECT_EQ(CashExistingText(cmCash, "EUR"), "");  // not a listed currency
}

TEST_F(CashChecks, TheFirstFailingCheckNamesItsText)
{
    const std::vector<std::string> currencies = CashCurrencies();
    // Cases with a wrong currency or no type carry a valid amount, so the named check is the one
    // that fails. An amount of 0 is tried in In, in Out and as a withdrawal, because the mode
    // decides whether it passes.
    struct Case {
        TCashInput input;
        TextId error;
    } cases[] = {
        {{cmCash, "EUR", "10", "", true}, txt::InvalidCurrency},
        {{cmCash, "HKD", "10", "", false}, txt::InvalidCashType},
        {{cmCash, "HKD", "0", "", true}, txt::InvalidCashInAmount},
        {{cmUnpresented, "HKD", "", "0", true}, txt::InvalidCashOutAmount},
        {{cmWithdrawal, "HKD", "", "0", true}, txt::NoText}, // a withdrawal request of 0 goes
        {{cmCash, "HKD", "-5", "", true}, txt::InvalidCashInAmount},
        {{cmCash, "HKD", "", "", true}, txt::AmountIsEmpty},
        {{cmCash, "HKD", "1,000.50", "", true}, txt::NoText},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CashInputError(c.input, currencies), c.error) << c.input.inText << "|" << c.input.outText;
}

TEST(CashRequest, TheAmountGoesToTheFieldOfTheMode)
{
    // The grouping comma must not end the number: "1,000.50" is 1000.5, not 1.
    const TCashRequest in = CashRequestOf({cmCash, "HKD", "1,000.50", "", true});
    EXPECT_EQ(in.side, 'B');
    EXPECT_DOUBLE_EQ(in.cash, 1000.5);
    EXPECT_EQ(in.unpresented, 0);
    EXPECT_EQ(in.kind, cmCash);
    // An Out amount keeps its positive sign; the direction is in the side 'S' alone.
    const TCashRequest out = CashRequestOf({cmUnpresented, "HKD", "", "300", true});
    EXPECT_EQ(out.side, 'S');
    EXPECT_DOUBLE_EQ(out.unpresented, 300);
    EXPECT_EQ(out.cash, 0);
    const TCashRequest withdrawal = CashRequestOf({cmWithdrawal, "HKD", "", "20", true});
    EXPECT_DOUBLE_EQ(withdrawal.withdrawal, 20);
    EXPECT_EQ(withdrawal.kind, cmWithdrawal);
}

} // namespace
