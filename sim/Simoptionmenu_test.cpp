/*
 * Checks the menu and series answers on a small table of four options and one future. The menu is
 * decrypted with the terminal-side helper and compared with the plain JSON; the series is compared
 * as whole text, which also fixes the order of its keys.
 */
#include "sim/Simoptionmenu.h"

#include <gtest/gtest.h>

#include "core/Cipherkeys.h"
#include "session/Cryptoutils.h"
#include "session/Jsonhelp.h"

namespace {

using qm::sim::SimProduct;

// Midnight of 2026-12-30 and 2027-01-28 in Hong Kong.
constexpr int32_t kDec30 = 1798560000;
constexpr int32_t kJan28 = 1801065600;

SimProduct Option(const char* code, char callPut, int32_t strike, int32_t expiry)
{
    SimProduct p;
    p.code = code;
    p.name = std::string("HSI ") + code;
    p.instrument = "HSI";
    p.market = "FUTX";
    p.type = 2;
    p.callPut = callPut;
    p.strike = strike;
    p.expiry = expiry;
    p.underlying = "HSIZ6";
    return p;
}

std::map<std::string, SimProduct> Series()
{
    std::map<std::string, SimProduct> products;
    for (const SimProduct& p :
         {Option("HSI9800L6", 'C', 9800, kDec30), Option("HSI9800X6", 'P', 9800, kDec30),
          Option("HSI22000L6", 'C', 22000, kDec30), Option("HSI20000A7", 'C', 20000, kJan28)})
        products[p.code] = p;
    // Leaves the call/put mark and the expiry unset, fields that a listed option needs.
    SimProduct future;
    future.code = "HSIZ6";
    future.instrument = "HSI";
    future.market = "FUTX";
    products[future.code] = future;
    return products;
}

// The terminal deciphers the menu with the program key and finds the
// market, the instrument and both months; the future adds nothing.
TEST(SimOptionMenu, MenuIsTheMenuJsonUnderTheProgramCipher)
{
    const qm::CipherKeys keys = qm::DefaultCipherKeys();
    const std::string answer = qm::sim::SimOptionsMenuAnswer(Series(), keys.program_key, keys.program_iv);
    ASSERT_FALSE(answer.empty());
    // Plain menu JSON starts with {"data", where the first of these letters stands at index 2.
    EXPECT_NE(answer.find_first_of("dat"), 2u) << "must not read as plain JSON";
    const std::string json = VQCryptoUtils::AesDecryptFromBase64(answer, keys.program_key, keys.program_iv);
    EXPECT_EQ(json, qm::sim::SimOptionsMenuJson(Series()));
    EXPECT_NE(json.find(R"("marketCode":"FUTX")"), std::string::npos);
    // The three December options share one month entry, and December comes before January.
    EXPECT_NE(json.find(R"("productDateList":{"0":"2026-12","1":"2027-01"})"), std::string::npos);
    EXPECT_TRUE(qm::CheckJson(json, "Options Json"));
}

TEST(SimOptionMenu, SeriesPairsCallsAndPutsOfTheMonth)
{
    const std::string reply =
        qm::sim::SimOptionsSeriesAnswer(Series(), "/api/product/optionsProduct/HSI/2026-12/0");
    // Strike 9800 comes before 22000 by number. 22000 has no put, so its put fields are empty
    // strings, and the January strike 20000 is absent.
    EXPECT_EQ(reply,
              R"({"resultCode":0,"resultMsg":"SUCCESS","data":[{"2026-12":{"underlying":"HSIZ6",)"
              R"("instmntCode":"HSI"}},{"list":{"9800":{"C":"HSI9800L6","C_productName":"HSI HSI9800L6",)"
              R"("P":"HSI9800X6","P_productName":"HSI HSI9800X6"},"22000":{"C":"HSI22000L6",)"
              R"("C_productName":"HSI HSI22000L6","P":"","P_productName":""}}}]})");
    // A month without options still answers success, with an empty data array.
    EXPECT_EQ(qm::sim::SimOptionsSeriesAnswer(Series(), "/api/product/optionsProduct/HSI/2025-01/0"),
              R"({"resultCode":0,"resultMsg":"SUCCESS","data":[]})");
}

} // namespace
