/*
 * Runs the saving and loading of ticket tabs against the settings of a test user, and also reads
 * and writes single keys directly to see the stored form. The fixture opens the settings and
 * erases the "Desk" section around each test. One test takes a filled item through a full save and
 * load; the other starts from sparse, refused or overlong stored values.
 */
#include "orders/Newordersettings.h"

#include "core/Regini.h"
#include "tests/support/Programstate.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>

namespace {

// Holds the opened settings of the test user for the length of one test.
class TicketSettings : public qm::testsupport::ProgramStateTest {
  protected:
    void SetUp() override
    {
        // OpenUserIni takes no arguments, so the root and the user are set before it is called.
        SetRegRoot("quelmont");
        SetRegUser("ticketsettings@test");
        ini_ = OpenUserIni();
        ini_->EraseSection("Desk");
    }
    void TearDown() override
    {
        // Erased while the settings are still open; the handle is then released before the user is
        // cleared.
        ini_->EraseSection("Desk");
        ini_.reset();
        SetRegUser("");
    }
    TRegIniPtr ini_;
};

TEST_F(TicketSettings, ARealTabComesBackWithoutItsQuantitiesAndLimitPrice)
{
    TNewOrderItem item = MakeDefaultItem("HSIF6");
    item.DecInPrice = 1;
    std::strcpy(item.Normal[0].Name, "working");
    // Price and Qty are given values other than 0, so that the zeros expected after loading show
    // they were skipped and not merely empty.
    item.Normal[0].Price = 201500;
    item.Normal[0].Qty = 3;
    item.Normal[0].StopPrice = 201000;
    item.Normal[0].StopType = 'D';
    std::strcpy(item.Normal[0].Reference, "ref");
    std::strcpy(item.Market[0].Name, "Scalp");
    item.Market[0].HitTick = 2;
    item.Market[0].Qty1 = 9;
    item.Stop[0].BuySellSelect = -1;
    item.Stop[0].StopMode = 2;
    item.Stop[0].StopLevel = 199000;
    item.Oco[0].OcoMode = 0;
    item.Oco[0].LossTol = 50;
    item.OpenClose.OpenPrice = 200000;
    item.OpenClose.Qty5 = 4;
    item.OpenClose.ChkTrailStep = true;
    const std::string tab = TicketTabSection("Desk", 0);
    EXPECT_EQ(tab, "Desk\\0");
    SaveTicketItem(*ini_, tab, item);
    // Reads the raw key: the side letter is stored as its character code, 68.
    EXPECT_EQ(ini_->ReadInteger("Desk\\0\\Normal\\0", "StopType", 0), 'D');
    EXPECT_EQ(ini_->ReadInteger("Desk\\0\\Stop\\0", "BuySellSelect", 0), -1)
        << "an int8 written sign-extended";
    EXPECT_EQ(ini_->ReadString("Desk\\0\\Market\\0", "Mame", ""), "Scalp");
    EXPECT_EQ(ini_->ReadInteger("Desk\\0\\Normal\\0", "Qty", 0), 3) << "written, though not read";

    TNewOrderItem loaded{};
    ASSERT_TRUE(LoadTicketItem(*ini_, tab, loaded));
    EXPECT_STREQ(loaded.ProdCode, "HSIF6");
    EXPECT_EQ(loaded.DecInPrice, 1);
    EXPECT_STREQ(loaded.Normal[0].Name, "working");
    EXPECT_EQ(loaded.Normal[0].Price, 0);
    EXPECT_EQ(loaded.Normal[0].Qty, 0);
    EXPECT_EQ(loaded.Normal[0].StopPrice, 201000);
    EXPECT_EQ(loaded.Normal[0].StopType, 'D');
    EXPECT_STREQ(loaded.Normal[0].Reference, "ref");
    // The test changed slot 0 only, so the name and quantity of slot 2 are those MakeDefaultItem
    // gave it, brought back through the file.
    EXPECT_STREQ(loaded.Normal[2].Name, "+5");
    EXPECT_STREQ(loaded.Normal[2].QtyStr, "5");
    EXPECT_EQ(loaded.Market[0].HitTick, 2);
    EXPECT_EQ(loaded.Market[0].Qty1, 0);
    EXPECT_EQ(loaded.Stop[0].StopMode, 2);
    EXPECT_EQ(loaded.Stop[0].StopLevel, 199000);
    EXPECT_EQ(loaded.Stop[0].BuySellSelect, -1);
    EXPECT_EQ(loaded.Oco[0].OcoMode, 0);
    EXPECT_EQ(loaded.Oco[0].LossTol, 50);
    EXPECT_EQ(loaded.OpenClose.OpenPrice, 200000);
    EXPECT_EQ(loaded.OpenClose.Qty5, 0);
    EXPECT_TRUE(loaded.OpenClose.ChkTrailStep);
}

TEST_F(TicketSettings, MissingValuesTakeTheirDefaultsAndPlaceholdersStayOut)
{
    ini_->WriteString("Desk\\1", "ProdCode", "0005.HK");
    // Slot 3 gets a name and nothing else, so its quantity type and text must come from the
    // defaults of index 3.
    ini_->WriteString("Desk\\1\\Normal\\3", "Mame", "+10");
    TNewOrderItem loaded{};
    ASSERT_TRUE(LoadTicketItem(*ini_, "Desk\\1", loaded));
    EXPECT_EQ(loaded.Normal[3].QtyType, 1);
    EXPECT_STREQ(loaded.Normal[3].QtyStr, "10");
    // Slot 8 has no section at all and still gets the defaults of its index.
    EXPECT_EQ(loaded.Normal[8].QtyType, 2);
    EXPECT_STREQ(loaded.Normal[6].QtyStr, "0");
    EXPECT_EQ(loaded.Stop[0].StopMode, 1);
    EXPECT_EQ(loaded.Oco[0].OcoMode, 1);
    EXPECT_EQ(loaded.Stop[0].BuySellSelect, -1);
    EXPECT_EQ(loaded.Oco[0].BuySellSelect, -1);

    TNewOrderItem placeholder = MakeDefaultItem("3");
    SaveTicketItem(*ini_, "Desk\\2", placeholder);
    EXPECT_FALSE(ini_->SectionExists("Desk\\2\\Normal\\0")) << "a placeholder keeps only its key";
    // The null pointer stands for a section that is missing altogether, beside a placeholder code
    // and an empty one.
    for (const char* code : std::initializer_list<const char*>{"3", "", nullptr}) {
        if (code != nullptr)
            ini_->WriteString("Desk\\2", "ProdCode", code);
        else
            ini_->EraseSection("Desk\\2");
        EXPECT_FALSE(LoadTicketItem(*ini_, "Desk\\2", loaded)) << (code ? code : "missing");
    }

    // A corrupt slot: texts longer than their fields, a number that is none.
    ini_->WriteString("Desk\\1\\Normal\\0", "Mame", std::string(80, 'N'));
    ini_->WriteString("Desk\\1\\Normal\\0", "QtyStr", std::string(40, '9'));
    // Text that is no number is expected to load as 0.
    ini_->WriteString("Desk\\1\\Normal\\0", "ValidType", "abc");
    ASSERT_TRUE(LoadTicketItem(*ini_, "Desk\\1", loaded));
    // Compared by explicit length: the 80 characters fill all 30 bytes of the field, so there is
    // no terminator for a string comparison to find.
    EXPECT_EQ(std::string(loaded.Normal[0].Name, sizeof loaded.Normal[0].Name), std::string(30, 'N'));
    EXPECT_EQ(std::string(loaded.Normal[0].QtyStr, 20), std::string(20, '9'));
    EXPECT_EQ(loaded.Normal[0].ValidType, 0);
}

} // namespace
