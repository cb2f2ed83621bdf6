// The option menu of the broker's product web service and its two caches:
// the menu reply kept as a file (enciphered with the program cipher, or plain
// JSON), read into markets, a market's instruments and an instrument's
// delivery months; and the series replies of an instrument and month kept in
// the root settings under "OptProdList" until a new menu arrives. The
// requests themselves go out from the window; this class builds their
// addresses and reads their answers.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

struct TOptMarketListData {
    std::string marketCode;
    std::string names[3]; // English, Traditional and Simplified Chinese (UTF-8)
};

struct TOptInstListData {
    std::string instmntCode;
    std::string names[3];
};

struct TOptCodeListData {
    std::string key;        // the strike text right-aligned in 8 characters, cut to 16
    std::string callCode;   // C
    std::string callName;   // C_productName
    std::string putCode;    // P
    std::string putName;    // P_productName
    std::string strikeText; // as received
    double strike = 0;      // its value: the series is ordered by it
};

constexpr size_t kOptMenuFileLimit = 200000;
constexpr int kOptMenuFreshSeconds = 3600;
constexpr size_t kOptMarketCapacity = 100;
constexpr size_t kOptInstCapacity = 1000;
constexpr size_t kOptCodeCapacity = 1000;

class TOptMenu {
  public:
    // "<data folder>/<system id>_options_json.txt", the system id made fit
    // to be a file name; "" when nothing of it is left.
    static std::string CacheFileName(const std::string& dataFolder, const std::string& systemId);
    // Whether the file exists and was written less than an hour before `now`.
    static bool CacheFresh(const std::string& path, time_t now);
    // The code of a combo-box item "CODE (name)"; the whole text without "(".
    static std::string CodeOfItem(const std::string& item);
    // A text from the service made fit to be one file-name or settings-key
    // component: every character outside [A-Za-z0-9._-] becomes '_'; empty,
    // "." and ".." give "".
    static std::string SafeComponent(const std::string& text);

    static std::string MenuUrl(const std::string& service, const std::string& user,
                               const std::string& systemId, int appId, double appRelease);
    static std::string SeriesUrl(const std::string& service, const std::string& instrument,
                                 const std::string& month, int language, const std::string& user,
                                 const std::string& systemId, int appId, double appRelease);

    // The menu from the cache file: 1; -1 when the file is missing, 200000
    // bytes or longer or cannot be deciphered; -2 when the answer is not a
    // success; -3 when its "data" is empty.
    int LoadMarkets(const std::string& path);
    // The instruments of one market (a combo-box item) from the cache file.
    void LoadInstruments(const std::string& path, const std::string& marketItem);
    // The delivery months of one instrument not earlier than the business
    // date (yyyymmdd).
    void LoadProductDates(const std::string& instrumentItem, int32_t businessDate);
    // A series reply: the strikes ordered by value and the underlying; the
    // reply is kept in the settings cache when it names its instrument and
    // month. False when the answer is not a success.
    bool ParseSeries(const std::string& reply);

    // The cached series reply of an instrument and month ("/" read as "-");
    // "" when none.
    static std::string CachedSeries(const std::string& instrument, const std::string& month);
    static void EraseSeriesCache();

    std::vector<TOptMarketListData> markets;
    std::vector<TOptInstListData> instruments;
    std::vector<std::string> months;
    std::vector<TOptCodeListData> series;
    std::string underlying;
    bool marketsLoaded = false, instrumentsLoaded = false, monthsLoaded = false, seriesLoaded = false;
    // The window refills its boxes from the instruments or from the months.
    bool instrumentsReload = false, monthsReload = false;

    // Shows the deciphering failure to the user (a message box); unset: none.
    std::function<void(const std::string& text)> showError;

  private:
    // The cache text deciphered; false (with the message) when it cannot be.
    bool ReadCache(const std::string& path, const char* logPrefix, const char* errorText, std::string& json);

    std::string instrumentListText_;
};
