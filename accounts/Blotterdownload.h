// The day's trade blotter as one download: the broker's data page answers
// every blotter record of the dealer or AE as a zipped text, which fills the
// blotter store at start-up before the trade link sends what changed since.
// The store's load steps decide when to ask (TTradeBlotterHost); this unit
// builds the request, reads the answer and asks the trade link for the rest.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "accounts/Tradeblotter.h"
#include "session/Curlrequest.h"

// The order states the download and its follow-up ask for: all of them (7),
// plus the deleted ones (8) unless right byte 116 bit 3 hides them.
int32_t TradeBlotterStatusMode();

// The page address with its signed query for `userId`; empty when the web
// data address is not known yet.
std::string TradeBlotterDownloadUrl(const std::string& dataAddress, int32_t statusMode, const char* userId);

// Reads the unzipped page: a first line "length:status:x:" with the text's
// length and status 0, then one record of 33 comma-separated fields per line
// (the first right after the header). A record with fewer fields ends the
// reading; what was read before it stays. False when the header is refused.
bool ParseTradeBlotterDownload(std::string_view text, std::vector<TTradeBlotter>& entries);

// The day's download, kept by the store's host: what the store's hooks start
// and drop, and the poll that takes the answer on the calling thread.
class TTradeBlotterDownload {
  public:
    bool Start();
    void Abort();
    void Poll();

  private:
    qm::CurlRequest request_;
    // Set when the download was asked for before the broker named its data
    // page: the next poll fails the load, so the store goes on to the follow-up.
    bool noDataPage_ = false;
};

// The follow-up for entries changed since the download (3189 on the trade link).
bool SendTradeBlotterFollowUp(int32_t since);
