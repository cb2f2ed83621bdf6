// The product query of the Insert Product dialog: the price server's
// catalogue browsed level by level (market, instrument, product type,
// product) with one query per level, and the codes typed or picked for the
// price list that owns the dialog. No Qt.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct TPriceQueryData {
    char Key[16];   // "MARKET", "INST", "TYPE", "PRODUCT" or a key of the server
    char Value[16]; // the code chosen at that level
    char Name[40];
};
static_assert(sizeof(TPriceQueryData) == 72);

struct TPriceReplyData {
    char Code[16];
    char Name[40];
};
static_assert(sizeof(TPriceReplyData) == 56);

constexpr size_t kQueryPathMax = 10;
constexpr size_t kQueryRepliesMax = 50;
constexpr size_t kQueryKeyMax = 98;

enum class TQueryResult : int32_t { Nothing = 0, CodesAdded = 1, Closed = 2 };
enum class TQueryFocus : int32_t { Typing = 0, Picking = 1 };

// The query text of a path: KEY="VALUE" joined by "&"; "" for the top level.
std::string PriceQueryText(const std::vector<TPriceQueryData>& path);

// A reply's key and records: empty on a non-zero return code; at most 50
// records, read up to the first malformed one, each through `keep`.
struct TPriceQueryReply {
    std::string key;
    std::vector<TPriceReplyData> records;
};
TPriceQueryReply
ParsePriceQueryReply(const std::string& text, int32_t returnCode,
                     const std::function<bool(const std::string& key, const TPriceReplyData&)>& keep);
// The filter by the market-data store: markets with a known trade class,
// instruments of the trade-class list, no option types when bit 0 of
// `excludeOptions` is set; everything while the store has no trade classes.
bool KeepQueryRecord(const std::string& key, const TPriceReplyData& record, uint8_t excludeOptions);

// The dialog's state apart from its controls.
class TPriceQuery {
  public:
    // Sends a query (text, excludeOptions); 0 when sent, -1 when the price link is not ready.
    using TSender = std::function<int32_t(const std::string& text, uint8_t excludeOptions)>;
    explicit TPriceQuery(TSender sender) : sender_(std::move(sender)) {}

    void Reset();
    // The server's reply.
    void OnReply(const std::string& text, int32_t returnCode);
    // Drill down on the reply at `index`, or add it at the product level.
    int32_t Pick(size_t index);
    int32_t Back();
    int32_t Home();
    void AddTyped(const std::string& text);
    void AddPicked(const std::vector<size_t>& indexes);
    void Exit();
    void TakeCodes(std::vector<std::string>& codes);

    const std::vector<TPriceQueryData>& Path() const { return path_; }
    const std::vector<TPriceReplyData>& Replies() const { return replies_; }
    const std::string& ReplyKey() const { return replyKey_; }
    bool AtRoot() const { return path_.empty(); }
    bool ProductLevel() const { return replyKey_ == "PRODUCT"; }
    TQueryResult Result() const { return result_; }
    void SetResult(TQueryResult result) { result_ = result; }
    const std::vector<std::string>& ResultCodes() const { return codes_; }
    // The list lines: "code - name" at the product level, else the names.
    std::vector<std::string> ListLines() const;
    // The path names joined by " >> ".
    std::string PathText() const;

  private:
    int32_t Query();

    TSender sender_;
    std::vector<TPriceQueryData> path_;
    std::vector<TPriceReplyData> replies_;
    std::string replyKey_;
    TQueryResult result_ = TQueryResult::Nothing;
    std::vector<std::string> codes_;
    uint8_t excludeOptions_ = 0;
};
