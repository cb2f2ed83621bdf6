// The cloud client's downloads after the profiles: the product catalogue of
// the chart windows, the broker-number list, the disclaimer page and, for
// AE users, the done-trade report. The catalogue and the broker list are
// cached in the data folder (program cipher, base64) and fetched at most once
// per business date; the disclaimer page is refreshed when older than a day.
#pragma once

#include <string>
#include <string_view>

namespace qm {
class CurlRequest;
struct CurlAnswers;
} // namespace qm

// Each request step does nothing while `web` is busy (its flag stays set);
// the answer of a request it starts goes to `answers`.
void DownloadMenu(qm::CurlRequest& web, qm::CurlAnswers answers);
void RequestBrokerList(qm::CurlRequest& web, qm::CurlAnswers answers);
void RequestDisclaimer(qm::CurlRequest& web, qm::CurlAnswers answers);
void RequestDoneTrade(qm::CurlRequest& web, qm::CurlAnswers answers);

// 0, or -1 when the answer is refused (40031 "nothing changed" sets the
// reload flag). An answer from the network is cached first.
int AnalyzeCatalog(std::string_view answer, bool fromCache);
// 0, or the catalogue answer's result; -1 when the cache cannot be read.
int LoadCatalogJson();
// 1 when the cache holds a usable catalogue.
int VerifyCataLogJson();
void SaveBrokerList(std::string_view answer);
void SaveDisclaimer(std::string_view page);
void AnalyzeDoneTrade(std::string_view answer);

// Cache file names in the data folder (without the folder).
std::string CatalogueCacheName();
std::string BrokerListCacheName();
std::string DisclaimerCacheName();

// The text of a cache file: plain JSON as it stands, else decrypted from the
// program cipher's base64. False (and the error in `text`) when it cannot be.
bool DecodeCacheText(std::string& text);
