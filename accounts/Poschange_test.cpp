/*
 * Tests the input checks, the request built from a valid input and the normalising of typed codes.
 * The fixture stores one product, 0005.HK with 3 decimals, against which the product check and the
 * price scaling run.
 */
#include "accounts/Poschange.h"

#include "core/Textids.h"
#include "links/Pricetestkit.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class PositionChange : public qm::test::PriceStoreTest {
  protected:
    void SetUp() override
    {
        PriceStoreTest::SetUp();
        Add(qm::test::MakeProduct("0005.HK", 3));
    }
    // Fills in a valid account and product, so that a case differs just in quantities and price.
    static TPosChangeInput Input(const char* in, const char* out, const char* price = "")
    {
        return {"ACC1", "0005.HK", in, out, price};
    }
};

TEST_F(PositionChange, ChecksStopAtTheFirstFaultInTheirOrder)
{
    struct Case {
        TPosChangeInput input;
        TextId error;
    };
    // The value 1234567890 would still fit in 32 bits, so its refusal comes from the check of the
    // text, not from the number being below 1.
    const Case cases[] = {
        {{"", "0005.HK", "1", "", ""}, txt::PosChangeNotLoggedIn}, // not logged in
        {{"ACC1", "0006.HK", "1", "", ""}, txt::InvalidId},        // not in the product store
        {Input("", ""), txt::QtyIsEmpty},
        {Input("0", ""), txt::InvalidInQty},
        {Input("x1", ""), txt::InvalidInQty},
        {Input("", "-5"), txt::InvalidOutQty},
        {Input("", "1234567890"), txt::InvalidOutQty}, // ten digits
        {Input("5", "", "0"), txt::PosChangeInvalidPrice},
        {Input("5", "", "1.2.3"), txt::PosChangeInvalidPrice},
        {Input("5", "", ""), txt::NoText},
        {Input("", "400", "12.5"), txt::NoText},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PosChangeInputError(c.input), c.error)
            << c.input.account << "|" << c.input.product << "|" << c.input.inText << "|" << c.input.outText
            << "|" << c.input.priceText;
}

TEST_F(PositionChange, InIsABuyAndTheAmountIsTheQuantityTimesThePrice)
{
    // At 3 decimals 12.3456 rounds up to 12346, not down to 12345.
    TPosChangeRequest in = PosChangeRequestOf(Input("100", "", "12.3456"));
    EXPECT_EQ(std::string(in.code, 7), "0005.HK");
    EXPECT_EQ(in.side, 'B');
    EXPECT_EQ(in.qty, 100);
    EXPECT_EQ(in.decimals, 3);
    EXPECT_EQ(in.amount, 100 * 12346); // the price rounded to the product's decimals

    // Without a price the amount stays 0, whatever the quantity.
    TPosChangeRequest out = PosChangeRequestOf(Input("", "400"));
    EXPECT_EQ(out.side, 'S');
    EXPECT_EQ(out.qty, 400);
    EXPECT_EQ(out.amount, 0);
}

// Needs no fixture, as normalising works on the text without a stored product. The last case has
// 18 letters and loses the two beyond the code size.
TEST(PositionChangeProduct, DigitsNameAHongKongStock)
{
    EXPECT_EQ(NormalizedProductText("5"), "0005.HK");
    EXPECT_EQ(NormalizedProductText("HSIZ6"), "HSIZ6");
    EXPECT_EQ(NormalizedProductText("ABCDEFGHIJKLMNOPQR"), "ABCDEFGHIJKLMNOP");
}

} // namespace
