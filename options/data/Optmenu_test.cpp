/*
 * Runs the menu reader and the series parser on fixed JSON replies, with the menu written to a
 * file in a temporary folder and series replies going through the settings cache. The fixture sets
 * the settings root and the folder before each test and clears both traces afterwards. Menu tests
 * write the file first, then load markets, instruments and months in that order, each step
 * narrowing the choice of the one before. Series tests call ParseSeries and look the reply up
 * again with CachedSeries. The plain text and address helpers are tested without the fixture.
 */
#include "options/data/Optmenu.h"

#include "base/registry/Regtestdir.h"
#include "core/Cipherkeys.h"
#include "core/Regini.h"
#include "session/Cryptoutils.h"
#include "tests/support/Programstate.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The dates of HSI mix whole months, a slash form and single days so that the date filter meets
// each shape. MHI gives its dates as an object instead of an array, and HKSO has no instruments
// but still counts as a market.
constexpr char kMenuData[] = R"([
 {"marketCode":"HKIF","marketName0":"Index Futures","marketName1":"指數期貨","marketName2":"指数期货",
  "instrumentList":[
   {"instmntCode":"HSI","instmntName0":"Hang Seng","instmntName1":"恒指","instmntName2":"恒指",
    "productDateList":["2024-04","2024-05","2024-06","2024/05","2024-05-10","2024-05-30"]},
   {"instmntCode":"MHI","instmntName0":"Mini","instmntName1":"","instmntName2":"",
    "productDateList":{"a":"2024-07"}}]},
 {"marketCode":"HKSO","marketName0":"Stock Options","marketName1":"","marketName2":"","instrumentList":[]}])";

const std::string kMenuJson =
    std::string(R"({"resultCode":0,"resultMsg":"SUCCESS","data":)") + kMenuData + "}";
// As a cache may hold it unenciphered: "data" first.
const std::string kPlainMenu =
    std::string(R"({"data":)") + kMenuData + R"(,"resultCode":0,"resultMsg":"SUCCESS"})";

// The strikes stand in falling order, and sorting them as text would give 22000, 97.5, 9800. Only
// ordering by number gives 97.5, 9800, 22000.
constexpr char kSeriesReply[] = R"({"resultCode":0,"resultMsg":"SUCCESS","data":[
 {"2024-05":{"underlying":"HSIK4","instmntCode":"HSI"}},
 {"strikes":{"22000":{"C":"HSI22000E4","C_productName":"Call 22000","P":"HSI22000Q4","P_productName":"Put 22000"},
             "9800":{"C":"HSI9800E4","C_productName":"Call 9800","P":"HSI9800Q4","P_productName":"Put 9800"},
             "97.5":{"C":"HSI97.5E4","C_productName":"","P":"","P_productName":""}}}]})";

class OptMenuTest : public qm::testsupport::ProgramStateTest {
  protected:
    // The root is set before a test can touch the settings, since ParseSeries writes there.
    // mkdtemp replaces the X characters in place, so the pattern has to be a writable array and
    // not a literal.
    void SetUp() override
    {
        SetRegRoot("quelmont");
        char pattern[] = "/tmp/qm_optmenu_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        path_ = TOptMenu::CacheFileName(folder_, "SYS1");
        menu_.showError = [this](const std::string& text) { errors_.push_back(text); };
    }
    // The cached series are erased here because settings_ is a member and still exists until the
    // fixture is destroyed, which happens after TearDown.
    void TearDown() override
    {
        TOptMenu::EraseSeriesCache();
        std::filesystem::remove_all(folder_);
    }
    // The stream is a temporary, so the text is flushed and the file closed by the end of the
    // statement, before a reader opens it. Earlier content is replaced.
    void WriteCache(const std::string& text) { std::ofstream(path_, std::ios::binary) << text; }
    // Uses the program key and vector, the same cipher the menu file is kept in, so the result can
    // be written as a cache file and read back.
    static std::string Enciphered(const std::string& json)
    {
        const qm::CipherKeys& keys = qm::GetCipherKeys();
        return VQCryptoUtils::AesEncryptToBase64(json, keys.program_key, keys.program_iv);
    }

    qm::testing::TempSettingsDir settings_;
    std::string folder_, path_;
    TOptMenu menu_;
    std::vector<std::string> errors_;
};

TEST(OptMenuTexts, ServerTextsMadeSafeAndItemCodes)
{
    struct Case {
        const char* text;
        const char* safe;
    };
    // Dots are allowed characters, so "../etc" only loses its slash and becomes ".._etc". Only a
    // text that is exactly "." or ".." is emptied.
    const Case cases[] = {
        {"HSI", "HSI"}, {"2024-05", "2024-05"},  {"../etc", ".._etc"}, {"..", ""}, {".", ""},
        {"", ""},       {"A\\B/C@D", "A_B_C_D"}, {"SYS 1", "SYS_1"}};
    for (const Case& c : cases)
        EXPECT_EQ(TOptMenu::SafeComponent(c.text), c.safe) << c.text;
    EXPECT_EQ(TOptMenu::CacheFileName("/data", "../x"), "/data/.._x_options_json.txt");
    // A system id of ".." leaves nothing to build a name from, so the whole path is empty and not
    // just the id part.
    EXPECT_EQ(TOptMenu::CacheFileName("/data/", ".."), "");
    EXPECT_EQ(TOptMenu::CodeOfItem("HSI (Hang Seng)"), "HSI");
    EXPECT_EQ(TOptMenu::CodeOfItem("HSI"), "HSI");
    EXPECT_EQ(TOptMenu::MenuUrl("https://svc/", "U1", "SYS", 7, 8.5),
              "https://svc/product/optionsMenu?&user_id=U1&system_id=SYS&app_id=7&app_rel=8.5");
    // The item is cut to its code and the slash in the month becomes a dash, since a slash would
    // add another level to the address path.
    EXPECT_EQ(
        TOptMenu::SeriesUrl("https://svc/", "HSI (Hang Seng)", "2024/05", 1, "U1", "SYS", 7, 8.5),
        "https://svc/product/optionsProduct/HSI/2024-05/1?&user_id=U1&system_id=SYS&app_id=7&app_rel=8.5");
}

TEST_F(OptMenuTest, MenuCacheReadings)
{
    struct Case {
        const char* what;
        std::string text;
        int result;
        size_t errors;
    };
    // Exactly the limit in length: 200000 bytes already count as too long, and 199999 would be the
    // longest accepted.
    const std::string big(kOptMenuFileLimit, 'x');
    const Case cases[] = {
        {"plain JSON", kPlainMenu, 1, 0},
        {"enciphered", Enciphered(kMenuJson), 1, 0},
        {"not JSON", Enciphered("not json"), -2, 0},
        {"empty data", Enciphered(R"({"resultCode":0,"resultMsg":"SUCCESS","data":[]})"), -3, 0},
        {"a full buffer", big, -1, 0},
        {"not the cipher", "!!!! not base64 at all", -1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        errors_.clear();
        // Emptied so that the count below shows what this case loaded and not what an earlier one
        // left.
        menu_.markets.clear();
        WriteCache(c.text);
        EXPECT_EQ(menu_.LoadMarkets(path_), c.result);
        EXPECT_EQ(errors_.size(), c.errors);
        EXPECT_EQ(menu_.markets.size(), c.result == 1 ? 2u : 0u);
    }
    // errors_ is cleared at the start of each case, so it holds only the message of the last one.
    // The case that cannot be deciphered must therefore stay at the end of the table.
    EXPECT_EQ(errors_,
              std::vector<std::string>{"Decrypt Error(opt market), Please Contact Broker(provide log)!"});
    std::filesystem::remove(path_);
    EXPECT_EQ(menu_.LoadMarkets(path_), -1);
}

TEST_F(OptMenuTest, CacheAgeDecidesTheRequest)
{
    WriteCache(kMenuJson);
    const time_t now = time(nullptr);
    // The two ages lie on either side of the 3600-second limit: 59 minutes are 3540 seconds, 61
    // are 3660. The same `now` sets the file time and is passed to the check, so the running time
    // of the test does not matter.
    for (auto [minutes, fresh] : {std::pair{59, true}, std::pair{61, false}}) {
        struct utimbuf times {
            now - minutes * 60, now - minutes * 60
        };
        ASSERT_EQ(utime(path_.c_str(), &times), 0);
        EXPECT_EQ(TOptMenu::CacheFresh(path_, now), fresh) << minutes;
    }
    EXPECT_FALSE(TOptMenu::CacheFresh(path_ + ".missing", now));
}

TEST_F(OptMenuTest, InstrumentsAndMonthsFromTheBusinessDate)
{
    WriteCache(Enciphered(kMenuJson));
    ASSERT_EQ(menu_.LoadMarkets(path_), 1);
    EXPECT_EQ(menu_.markets[0].names[1], "指數期貨");
    // LoadProductDates takes no path and works from what this call has read, so the instruments
    // must be loaded before any months are asked for.
    menu_.LoadInstruments(path_, "HKIF (Index Futures)");
    ASSERT_EQ(menu_.instruments.size(), 2u);
    EXPECT_EQ(menu_.instruments[0].instmntCode, "HSI");

    struct Case {
        const char* instrument;
        int32_t businessDate;
        std::vector<std::string> months;
    };
    // For 20240515 the month "2024-05" stays because a whole month is compared by month, while the
    // day "2024-05-10" is past and "2024-05-30" is not. "2024/05" is left out in its slash form.
    // The result keeps the order of the menu and is not sorted.
    const Case cases[] = {
        {"HSI (Hang Seng)", 20240515, {"2024-05", "2024-06", "2024-05-30"}},
        {"HSI", 20240601, {"2024-06"}},
        {"MHI", 20240101, {"2024-07"}}, // an object of dates counts as a list
        {"XXX", 20240101, {}},
    };
    for (const Case& c : cases) {
        // One object serves all cases, so each call must replace the months: "XXX" has to end
        // empty although MHI left one before it.
        menu_.LoadProductDates(c.instrument, c.businessDate);
        EXPECT_EQ(menu_.months, c.months) << c.instrument << " " << c.businessDate;
    }
}

TEST_F(OptMenuTest, SeriesOrderedByValueAndCachedUntilANewMenu)
{
    ASSERT_TRUE(menu_.ParseSeries(kSeriesReply));
    ASSERT_EQ(menu_.series.size(), 3u);
    EXPECT_EQ(menu_.series[0].strikeText, "97.5");
    EXPECT_EQ(menu_.series[1].strikeText, "9800");
    // Four digits are padded with four spaces to the width of 8.
    EXPECT_EQ(menu_.series[1].key, "    9800");
    EXPECT_EQ(menu_.series[2].callCode, "HSI22000E4");
    EXPECT_EQ(menu_.series[2].putName, "Put 22000");
    EXPECT_EQ(menu_.underlying, "HSIK4");
    // The lookup reduces the item to HSI and reads "2024/05" as "2024-05", and the reply comes
    // back character for character.
    EXPECT_EQ(TOptMenu::CachedSeries("HSI (Hang Seng)", "2024/05"), kSeriesReply);

    // Empty data keeps the series but not the underlying.
    EXPECT_TRUE(menu_.ParseSeries(R"({"resultCode":0,"resultMsg":"SUCCESS","data":[]})"));
    EXPECT_EQ(menu_.series.size(), 3u);
    EXPECT_EQ(menu_.underlying, "");
    // An element of two items is skipped; a failed answer changes nothing.
    EXPECT_TRUE(menu_.ParseSeries(
        R"({"resultCode":0,"resultMsg":"SUCCESS","data":[{"a":{"underlying":"X"},"b":{}},{"s":{}}]})"));
    // The second element has one item with no strikes, which empties the series, unlike the empty
    // data above. The underlying "X" belongs to the skipped element and is not taken.
    EXPECT_TRUE(menu_.series.empty());
    EXPECT_EQ(menu_.underlying, "");
    EXPECT_FALSE(menu_.ParseSeries(R"({"resultCode":1,"resultMsg":"FAIL"})"));
    EXPECT_FALSE(menu_.ParseSeries("{broken"));

    TOptMenu::EraseSeriesCache();
    EXPECT_EQ(TOptMenu::CachedSeries("HSI", "2024-05"), "");
}

TEST_F(OptMenuTest, ServerNamesNeverLeaveTheSeriesSection)
{
    // The month key and the instrument code come from the service and hold backslashes, which
    // separate levels in a settings path. Used as they are, they could lead out of the series
    // section.
    const std::string reply =
        R"({"resultCode":0,"resultMsg":"SUCCESS","data":[{"..\\..\\General":{"underlying":"U","instmntCode":"..\\X"}},{"s":{}}]})";
    ASSERT_TRUE(menu_.ParseSeries(reply));
    TRegIniPtr root = OpenRootIni();
    ASSERT_TRUE(root);
    EXPECT_FALSE(root->SectionExists("General"));
    // The backslashes have become underscores, and the reply is found under the changed names.
    EXPECT_EQ(TOptMenu::CachedSeries(".._X", ".._.._General"), reply);
}

} // namespace
