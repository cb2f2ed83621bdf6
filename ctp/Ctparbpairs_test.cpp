// The spread pair list: its two settings stores read and written by one
// loader, the windows' holding of the list, the current pair, and the price
// references all of them take and give back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/registry/Reginifile.h"
#include "base/registry/Regtestdir.h"
#include "core/Regini.h"
#include "core/Textids.h"
#include "ctp/Ctparbpairs.h"
#include "ctp/Ctparbtestkit.h"

namespace {

using qm::ctpapi::SetText;

// Every value set here differs from zero and from the default time break, so a field that is lost
// on the way to a store or back cannot pass a check by luck. Both source types stay zero, as they
// do for a pair whose sources have not been found yet.
TCTPArbPrice Pair(const char* x, const char* y)
{
    TCTPArbPrice pair{};
    SetText(pair.XProdCode, x);
    SetText(pair.YProdCode, y);
    pair.MValue = 1.5;
    pair.ExchangeRate = 0.92;
    pair.TimeZone[0][0] = 33300;
    pair.TimeZone[0][1] = 45000;
    pair.XQty = 2;
    pair.YQty = 3;
    pair.XOffset = 0.25;
    pair.YTimeBreak = 800;
    pair.OrderFirst = 2;
    return pair;
}

// The registry root and the user are set after the base SetUp and undone before the base TearDown.
// The settings directory is a member, so it exists before SetUp runs and outlives TearDown, and no
// ini call of a test happens without it.
class ArbPairs : public qm::ctptest::ArbListsTest {
  protected:
    void SetUp() override
    {
        ArbListsTest::SetUp();
        SetRegRoot("quelmont");
        SetRegUser("DEMO1");
    }
    void TearDown() override
    {
        SetRegUser("");
        SetRegRoot("");
        ArbListsTest::TearDown();
    }
    static std::vector<std::string> Codes()
    {
        std::vector<std::string> codes;
        for (int32_t i = 0; i < ArbPairCount(); ++i)
            codes.push_back(std::string(ArbPairAt(i).XProdCode) + "/" + ArbPairAt(i).YProdCode);
        return codes;
    }
    // Writes the store straight to the user's ini, past the pair list, so a test starts with
    // stored pairs and an empty list. A failed ASSERT in here ends this helper only, and the test
    // body goes on after it.
    static void Store(const TArbPairStore& store, const std::vector<TCTPArbPrice>& pairs)
    {
        TRegIniPtr ini = OpenUserIni();
        ini->WriteInteger(store.section, store.countIdent, static_cast<int32_t>(pairs.size()));
        for (size_t i = 0; i < pairs.size(); ++i)
            WriteArbPairSection(*ini, std::string(store.section) + "\\" + std::to_string(i), pairs[i]);
        ASSERT_TRUE(CloseIni(std::move(ini)));
    }

    qm::testing::TempSettingsDir dir_;
};

// Both pairs share HSIY as their Y leg, so its count of 2 shows that each listed pair takes its
// own reference. The real numbers are compared exactly: 0.92 must come back from its stored text
// as the same double.
TEST_F(ArbPairs, BothStoresLoadOnlyIntoAnEmptyListAndKeepEveryField)
{
    for (const TArbPairStore& store : {kArbProductStore, kArbOrderPriceStore}) {
        SCOPED_TRACE(store.section);
        Store(store, {Pair("HSIX", "HSIY"), Pair("HHIX", "HSIY")});
        TRegIniPtr ini = OpenUserIni();
        EXPECT_EQ(LoadArbPairs(*ini, store), 2);
        EXPECT_EQ(LoadArbPairs(*ini, store), 0) << "a listed pair is never loaded twice";
        EXPECT_EQ(Codes(), (std::vector<std::string>{"HSIX/HSIY", "HHIX/HSIY"}));

        const TCTPArbPrice loaded = ArbPairAt(0);
        EXPECT_EQ(loaded.MValue, 1.5);
        EXPECT_EQ(loaded.ExchangeRate, 0.92);
        EXPECT_EQ(loaded.TimeZone[0][1], 45000);
        EXPECT_EQ(loaded.XQty, 2);
        EXPECT_EQ(loaded.YQty, 3);
        EXPECT_EQ(loaded.XOffset, 0.25);
        EXPECT_EQ(loaded.YTimeBreak, 800);
        EXPECT_EQ(loaded.OrderFirst, 2);
        EXPECT_EQ(loaded.XCodeType, kArbSourceOwn);
        EXPECT_EQ(loaded.YCodeType, kArbSourceOwn) << "found from the code while no futures session runs";
        EXPECT_EQ(PriceRefCount("HSIY"), 2);
        // Deleting from the end keeps the remaining indexes valid. It must empty the list, or the
        // second store of the loop would load nothing.
        for (int32_t i = ArbPairCount() - 1; i >= 0; --i)
            EXPECT_TRUE(DeleteArbPair(i));
        EXPECT_EQ(PriceRefCount("HSIY"), 0);
    }
}

// Only the two codes and two odd real numbers are stored. "2.5abc" reads as 2.5, "x" has no number
// before its first stray character and reads as 0, and both absent time breaks come back as 500.
TEST_F(ArbPairs, MissingKeysReadAsDefaultsAndTextStopsAtTheFirstStrayCharacter)
{
    TRegIniPtr ini = OpenUserIni();
    ini->WriteInteger("ArbProduct", "ArbProductCount", 1);
    ini->WriteString("ArbProduct\\0", "XProdCode", "HSIX");
    ini->WriteString("ArbProduct\\0", "YProdCode", "HSIY");
    ini->WriteString("ArbProduct\\0", "MValue", "2.5abc");
    ini->WriteString("ArbProduct\\0", "ExchangeRate", "x");
    ASSERT_EQ(LoadArbPairs(*ini, kArbProductStore), 1);
    const TCTPArbPrice pair = ArbPairAt(0);
    EXPECT_EQ(pair.MValue, 2.5);
    EXPECT_EQ(pair.ExchangeRate, 0);
    EXPECT_EQ(pair.XTimeBreak, kArbDefaultTimeBreak);
    EXPECT_EQ(pair.YTimeBreak, kArbDefaultTimeBreak);
    EXPECT_NE(pair.Stamp, 0);
}

// AX, BX and CX are stored as 0, 1 and 2. With index 1 deleted, CX moves up and is saved as
// section 1 with a count of 2, while section 2 keeps its old CX keys. The count therefore decides
// how many sections are read, not which sections exist.
TEST_F(ArbPairs, SavingAfterADeleteWritesTheCountAndLeavesOldSectionsAlone)
{
    Store(kArbProductStore, {Pair("AX", "AY"), Pair("BX", "BY"), Pair("CX", "CY")});
    HoldArbPairList(kArbProductStore);
    ASSERT_EQ(ArbPairCount(), 3);
    ASSERT_TRUE(DeleteArbPair(1));
    LetGoArbPairList(kArbProductStore);

    TRegIniPtr ini = OpenUserIni();
    EXPECT_EQ(ini->ReadInteger("ArbProduct", "ArbProductCount", -1), 2);
    EXPECT_EQ(ini->ReadString("ArbProduct\\1", "XProdCode", ""), "CX");
    EXPECT_TRUE(ini->SectionExists("ArbProduct\\2"));
}

TEST_F(ArbPairs, TheLastWindowToLetGoEmptiesTheListAndEveryReferenceIsGivenBack)
{
    Store(kArbProductStore, {Pair("HSIX", "HSIY")});
    Store(kArbOrderPriceStore, {Pair("OTHER", "PAIR")});
    HoldArbPairList(kArbProductStore);
    HoldArbPairList(kArbOrderPriceStore); // the list is not empty: nothing more loads
    EXPECT_EQ(Codes(), std::vector<std::string>{"HSIX/HSIY"});
    EXPECT_GE(AddArbPair(Pair("HHIX", "HSIY")), 0);
    // One reference comes from the loaded pair and one from the added pair, as both have HSIY as a
    // leg.
    EXPECT_EQ(PriceRefCount("HSIY"), 2);

    LetGoArbPairList(kArbProductStore);
    EXPECT_EQ(ArbPairCount(), 2) << "another window still shows the list";
    EXPECT_EQ(PriceRefCount("HSIX"), 1);
    LetGoArbPairList(kArbOrderPriceStore);
    EXPECT_EQ(ArbPairCount(), 0);
    EXPECT_EQ(ArbPairListHolders(), 0);
    for (const char* code : {"HSIX", "HSIY", "HHIX"})
        EXPECT_EQ(PriceRefCount(code), 0) << code;

    TRegIniPtr ini = OpenUserIni();
    EXPECT_EQ(ini->ReadInteger("ArbOrderPrice", "ArbPriceCount", -1), 2)
        << "each window saves to its own store";
    LetGoArbPairList(kArbProductStore); // one too many: nothing happens
    EXPECT_EQ(ArbPairListHolders(), 0);
}

// The new codes come in lower case and must be listed in upper case, since the price references
// are then looked up under the upper-case code. Index 1 is refused because the list holds one
// pair, at index 0.
TEST_F(ArbPairs, ChangeSwapsTheReferencesAndUpperCasesOwnCodes)
{
    ASSERT_GE(AddArbPair(Pair("HSIX", "HSIY")), 0);
    TCTPArbPrice stored{};
    EXPECT_FALSE(ChangeArbPair(1, Pair("A", "B"), &stored)) << "no pair there";
    ASSERT_TRUE(ChangeArbPair(0, Pair("hhix", "hhiy"), &stored));
    EXPECT_STREQ(stored.XProdCode, "HHIX");
    EXPECT_STREQ(stored.YProdCode, "HHIY");
    EXPECT_EQ(Codes(), std::vector<std::string>{"HHIX/HHIY"});
    EXPECT_EQ(PriceRefCount("HSIX"), 0);
    EXPECT_EQ(PriceRefCount("HHIX"), 1);
}

TEST_F(ArbPairs, TheCurrentPairHoldsOneReferencePerLegWhateverChoosesIt)
{
    EXPECT_FALSE(ChooseArbPair(Pair("HSIX", ""))) << "a pair without both codes is not chosen";
    EXPECT_STREQ(CurrentArbPair().XProdCode, "");

    ASSERT_TRUE(ChooseArbPair(Pair("HSIX", "HSIY")));
    // Choosing the same pair twice must leave one reference on each leg: the second choice takes
    // its own and drops those of the first.
    ASSERT_TRUE(ChooseArbPair(Pair("HSIX", "HSIY"))); // the same pair again
    EXPECT_EQ(PriceRefCount("HSIX"), 1);
    ASSERT_TRUE(ChooseArbPair(Pair("HHIX", "HSIY")));
    // HSIY is a leg of both the old and the new pair, so it keeps a count of 1 through the switch
    // while HSIX falls to 0.
    EXPECT_EQ(PriceRefCount("HSIX"), 0);
    EXPECT_EQ(PriceRefCount("HSIY"), 1);
    EXPECT_EQ(CurrentArbPair().YCodeType, kArbSourceOwn);

    // The three periods not listed are zero, as the language fills the rest of the array.
    const int32_t periods[4][2] = {{36000, 39600}};
    SetCurrentArbPairPeriods(periods);
    EXPECT_EQ(CurrentArbPair().TimeZone[0][1], 39600);

    DropCurrentArbPair();
    EXPECT_EQ(PriceRefCount("HHIX"), 0);
    EXPECT_EQ(PriceRefCount("HSIY"), 0);
    EXPECT_STREQ(CurrentArbPair().XProdCode, "");
}

// The quantity set by the helper must read back as 0, because the desktop keys leave it out. A
// pair without codes leaves no code key behind, and reading it gives false.
TEST_F(ArbPairs, TheDesktopKeepsTheCurrentPairOnlyWhenItHasBothCodes)
{
    TRegIniFile ini{"Software\\qmtest"};
    WriteArbPairDesktop(ini, "Desk", Pair("HSIX", "HSIY"));
    TCTPArbPrice read{};
    ASSERT_TRUE(ReadArbPairDesktop(ini, "Desk", read));
    EXPECT_STREQ(read.XProdCode, "HSIX");
    EXPECT_EQ(read.ExchangeRate, 0.92);
    EXPECT_EQ(read.TimeZone[0][0], 33300);
    EXPECT_EQ(read.XQty, 0) << "only codes, M, ER and the periods are kept";

    WriteArbPairDesktop(ini, "Empty", TCTPArbPrice{});
    EXPECT_FALSE(ReadArbPairDesktop(ini, "Empty", read));
    EXPECT_FALSE(ini.ValueExists("Empty", "XProdCode"));
}

// Each row passes the checks before the one it names and fails there, so the table fixes their
// order as well as their texts. With both codes empty the X leg is reported first, equal codes are
// found whatever their case, and a negative M is accepted.
TEST_F(ArbPairs, TypedPairsAreCheckedInOrder)
{
    const int32_t set[4][2] = {{36000, 39600}};
    // A period with a start but an end of 0 does not count as a set trading time.
    const int32_t unset[4][2] = {{36000, 0}};
    struct Case {
        const char* x;
        const char* y;
        double m;
        double er;
        bool periods;
        TextId expected;
    } cases[] = {
        {"", "", 0, 0, false, txt::InvalidLeg2},
        {"HSIX", "", 0, 0, false, txt::InvalidLeg1},
        {"hsix", "HSIX", 1, 1, true, txt::LegsCannotBeSameProduct},
        {"HSIX", "HSIY", 0, 0, false, txt::MValueCannotBeZero},
        {"HSIX", "HSIY", 1, 0, false, txt::ExchangeRateCannotBeZero},
        {"HSIX", "HSIY", 1, 1, false, txt::SetTradeTimeFirst},
        {"HSIX", "HSIY", -1, 7.8, true, txt::NoText},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ValidateArbPairInput(c.x, c.y, c.m, c.er, c.periods ? set : unset), c.expected)
            << c.x << "/" << c.y;
}

} // namespace
