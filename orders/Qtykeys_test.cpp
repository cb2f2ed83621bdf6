// The quantity keys without a form: reading a key's number, what a press
// does to the quantity text for each mode and type, the captions of edited
// keys, and the keys' settings.
#include "orders/Qtykeys.h"

#include "base/registry/Reginifile.h"
#include "base/registry/Regtestdir.h"
#include "links/Pricetestkit.h"

#include <gtest/gtest.h>

namespace {

using qm::test::Key;
using qm::test::MakeProduct;

// The cases cover the places where reading stops. "5K3" ends at the letter, "12x" at the first
// character that is no digit, and "M5" takes the letter alone. "5000M" would be 5,000,000,000 and
// the row of nines would not fit an int64_t, so both are held at the limit.
TEST(QtyKeyNumber, ReadsDigitsWithThousandsAndMillions)
{
    const std::pair<const char*, int64_t> cases[] = {
        {"", 0},           {"12", 12},  {"5K", 5000},          {"5k", 5000},
        {"2m", 2'000'000}, {"K", 1000}, {"M5", 1'000'000},     {"5K3", 5000},
        {"1.5K", 1},       {"abc", 0},  {"5000M", kMaxKeyQty}, {"9999999999999999999", kMaxKeyQty},
        {"-5", -5},        {"12x", 12},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(ParseQtyValue(text), value) << text;
}

TEST(QtyKeyCaption, SignsAndUnitMarks)
{
    struct Case {
        int8_t mode, type;
        const char* text;
        const char* caption;
    };
    // The lot key with 19 digits has the longest number a key can store; with its mark it still
    // fits the caption uncut. Type 7 is unknown and so adds no sign.
    const Case cases[] = {
        {kQtyModeUnits, kQtyTypeSet, "100", "100"},
        {kQtyModeUnits, kQtyTypeAdd, "5K", "+5K"},
        {kQtyModeValue, kQtyTypeAdd, "10000", "$+10000"},
        {kQtyModeLots, kQtyTypeSubtract, "2", "*-2"},
        {kQtyModeLots, kQtyTypeSet, "1234567890123456789", "*1234567890123456789"},
        {kQtyModeValue, 7, "5", "$5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QtyKeyCaption(c.mode, c.type, c.text), c.caption) << c.text;
}

// Runs the keys against products placed in the price store. GoogleTest builds a new fixture for
// each test, so `keys_` starts with the default keys and none selected.
class QtyKeys : public qm::test::PriceStoreTest {
  protected:
    // A product of 3 decimals, contract size 1 and lot size 500.
    static TProduct& AddStock(const char* code = "HK1")
    {
        TProduct p = MakeProduct(code, 3);
        p.ContractSize = 1;
        p.LotSize = 500;
        return Add(p);
    }
    // Selects and applies in one step. The price may be left empty because unit and lot keys do
    // not read it.
    std::optional<std::string> Press(int32_t key, const std::string& qty, const std::string& price = "",
                                     const char* code = "HK1")
    {
        keys_.SelectKey(key);
        return keys_.ApplyKey(code, price, qty);
    }

    TUserDefinedQty keys_;
};

TEST_F(QtyKeys, DefaultKeysSetAddAndSubtractUnits)
{
    AddStock();
    const char* captions[] = {"1", "+5", "+10", "+50", "+100", "0", "-5", "-10", "-50", "-100"};
    for (int32_t i = 0; i < kQtyKeyCount; ++i)
        EXPECT_STREQ(keys_.Key(i).QtyName, captions[i]) << i;
    struct Case {
        int32_t key;
        const char* qty;
        const char* result;
    };
    // Key 3 adds 50 to 20, and key 6 takes 5 from 3 and stops at 0. Grouped texts such as "1,000"
    // must be read and written alike, "abc" counts as 0 before the 100 is added, and the last case
    // is already at the upper limit and stays there.
    const Case cases[] = {
        {3, "20", "70"},   {6, "3", "0"},         {5, "1,234", "0"}, {0, "", "1"},
        {4, "abc", "100"}, {1, "1,000", "1,005"}, {9, "100", "0"},   {1, "999,999,999", "999,999,999"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Press(c.key, c.qty), c.result) << "key " << c.key << " on " << c.qty;
}

TEST_F(QtyKeys, MoneyAndLotKeysCountInTheProductsUnits)
{
    AddStock();
    struct Case {
        int8_t mode, type;
        const char* number;
        const char* price;
        const char* qty;
        std::optional<std::string> result;
    };
    // 10000 at 2.5 buys 4000, and 100000 at 9.5 buys 10526 with the rest dropped. An empty, zero
    // or unreadable price makes the amount 0, so the adding key leaves 7 while the setting keys
    // give 0. One lot is 500 units, which takes 1,200 down to 700. "5000M" is cut to the limit
    // when read and held there again after the multiplication by the lot size.
    const Case cases[] = {
        {kQtyModeValue, kQtyTypeSet, "10000", "2.5", "7", "4,000"},
        {kQtyModeValue, kQtyTypeSet, "100K", "9.5", "", "10,526"},
        {kQtyModeValue, kQtyTypeAdd, "10000", "", "7", "7"},
        {kQtyModeValue, kQtyTypeSet, "10000", "0", "7", "0"},
        {kQtyModeValue, kQtyTypeSet, "10000", "x", "7", "0"},
        {kQtyModeLots, kQtyTypeSet, "2", "", "7", "1,000"},
        {kQtyModeLots, kQtyTypeSubtract, "1", "", "1,200", "700"},
        {kQtyModeLots, kQtyTypeAdd, "5000M", "", "0", "999,999,999"},
    };
    for (const Case& c : cases) {
        keys_.SelectKey(0);
        // Key 0 is rewritten for each case, so no case depends on the one before.
        ASSERT_TRUE(keys_.SetSelectedKey(c.mode, c.type, c.number));
        EXPECT_EQ(keys_.ApplyKey("HK1", c.price, c.qty), c.result) << c.number << " at " << c.price;
    }
}

TEST_F(QtyKeys, ProductFiguresThatGiveNoAmount)
{
    // Kept as a reference, so that the contract size changed further down is the one the lookup
    // finds.
    TProduct& stock = AddStock();
    keys_.SelectKey(0);
    // A product missing from the store counts 0: a set key sets 0, an add key leaves the quantity.
    keys_.SetSelectedKey(kQtyModeLots, kQtyTypeSet, "2");
    EXPECT_EQ(keys_.ApplyKey("NONE", "", "7"), "0");
    keys_.SetSelectedKey(kQtyModeValue, kQtyTypeAdd, "2");
    EXPECT_EQ(keys_.ApplyKey("NONE", "1", "7"), "7");
    // Without a contract size the money cannot be turned into units.
    stock.ContractSize = 0;
    keys_.SetSelectedKey(kQtyModeValue, kQtyTypeSet, "10000");
    // No value at all, as opposed to "0": the form's 7 is to stay as it is, even though this is a
    // set key.
    EXPECT_EQ(keys_.ApplyKey("HK1", "2.5", "7"), std::nullopt);
}

TEST_F(QtyKeys, QuantityShownInTheTradeClassUnit)
{
    // The multiplier belongs to the trade class, and the product is tied to it by its instrument
    // code below.
    TTradeClassData* tradeClass = TradeClassList->AddKey(Key("BOND"));
    tradeClass->Multiplier = 1000.0;
    tradeClass->Flags = kClassMultiplierValid;
    TProduct p = MakeProduct("BND1", 3);
    qm::CopyCode(p.InstrumentCode, "BOND");
    Add(p);
    keys_.SelectKey(1);
    keys_.SetSelectedKey(kQtyModeUnits, kQtyTypeAdd, "5K");
    // "2" stands for 2000 units; with 5000 more it is 7000, which is shown as "7".
    EXPECT_EQ(keys_.ApplyKey("BND1", "", "2"), "7");
}

TEST_F(QtyKeys, OnlyASelectedKeyWithAKnownTypeActs)
{
    AddStock();
    // One past the last key and one below the first. SelectKey hands the index back unchanged, so
    // only Selected shows that no key was taken.
    for (int32_t index : {10, -2}) {
        EXPECT_EQ(keys_.SelectKey(index), index);
        EXPECT_EQ(keys_.Selected(), -1);
        EXPECT_EQ(keys_.ApplyKey("HK1", "", "5"), std::nullopt);
        EXPECT_FALSE(keys_.SetSelectedKey(kQtyModeUnits, kQtyTypeSet, "9"));
    }
    keys_.SelectKey(2);
    // Type 3 is stored without complaint; it is the press that ignores it, which the kept "9"
    // below confirms.
    keys_.SetSelectedKey(kQtyModeUnits, 3, "9");
    EXPECT_EQ(keys_.ApplyKey("HK1", "", "5"), std::nullopt);
    EXPECT_STREQ(keys_.Key(2).QtyStr, "9");
}

TEST_F(QtyKeys, SettingsKeepEveryKeyAndCutOverlongTexts)
{
    // Declared before `file`, so it is destroyed after it.
    qm::testing::TempSettingsDir dir;
    TRegIniFile file("QtyKeysTest");
    // Key 7 subtracts 10 units by default. The edit changes its mode, type and number, so a load
    // that fell back to the defaults would fail the checks below.
    keys_.SelectKey(7);
    keys_.SetSelectedKey(kQtyModeValue, kQtyTypeAdd, "20K");
    keys_.SaveSettings(file, "Desktop\\Form1");
    EXPECT_EQ(file.ReadString("Desktop\\Form1\\QtyFuncKeys\\7", "QtyName", ""), "$+20K");
    // Exactly the four values, in the order SaveSettings writes them.
    EXPECT_EQ(file.ReadSection("Desktop\\Form1\\QtyFuncKeys\\7"),
              (std::vector<std::string>{"QtyMode", "QtyType", "QtyStr", "QtyName"}));

    // A second object, so what it holds after the load cannot be left over from the edit.
    TUserDefinedQty loaded;
    loaded.LoadSettings(file, "Desktop\\Form1");
    EXPECT_EQ(loaded.Key(7).QtyMode, kQtyModeValue);
    EXPECT_EQ(loaded.Key(7).QtyType, kQtyTypeAdd);
    EXPECT_STREQ(loaded.Key(7).QtyStr, "20K");
    EXPECT_STREQ(loaded.Key(7).QtyName, "$+20K");

    // Missing values are the defaults; stored texts longer than the fields are cut.
    file.EraseSection("Desktop\\Form1\\QtyFuncKeys\\3");
    file.WriteString("Desktop\\Form1\\QtyFuncKeys\\0", "QtyStr", std::string(30, '1'));
    file.WriteString("Desktop\\Form1\\QtyFuncKeys\\0", "QtyName", std::string(40, 'N'));
    // Loaded into the same object again: key 3 now has no stored section and must return to its
    // own defaults, adding 50.
    loaded.LoadSettings(file, "Desktop\\Form1");
    EXPECT_EQ(loaded.Key(3).QtyType, kQtyTypeAdd);
    EXPECT_STREQ(loaded.Key(3).QtyStr, "50");
    EXPECT_STREQ(loaded.Key(3).QtyName, "+50");
    // The fields hold 20 and 30 bytes with the terminator, which leaves 19 of the 30 digits and 29
    // of the 40 letters.
    EXPECT_EQ(std::string(loaded.Key(0).QtyStr), std::string(19, '1'));
    EXPECT_EQ(std::string(loaded.Key(0).QtyName), std::string(29, 'N'));
}

} // namespace
