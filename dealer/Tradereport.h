// The web trade confirmation: the broker's done-trade report of the day
// (replaced by each download of the cloud client) as the AE trade report
// lists it, unmarked or marked, all or only the
// user's own; the trades of one order as its confirmation dialog lists them
// with the order's summary; and the markedTrade request that marks or
// unmarks the order on the broker's web service. The marks show only after
// the next download. GUI thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/seam/Seam.h"
#include "core/Textids.h"
#include "dealer/Tradeconf.h"
#include "links/Clientlog.h"
#include "links/Tccdata.h"

struct TDoneTradeRecord;

constexpr int32_t kDefaultDoneTradeLimit = 200;

// The done-trade report's records and the record limit of its download
// ("AutoDoneTrdLimit"), kept by the dealer windows' installation.
struct TTradeReports {
    TConfTradeList list{kTradeListCapacity, 0};
    int32_t limit = kDefaultDoneTradeLimit;
};

// How the AE trade report and its dialog reach the records.
class TTradeReportHost {
  public:
    virtual ~TTradeReportHost() = default;
    // Null while nobody keeps them.
    virtual TTradeReports* Reports() { return nullptr; }
};
inline qm::Seam<TTradeReportHost> TradeReportHost{"TradeReportHost"};

// A trade of the download as the report list keeps it.
TTradeRepLogData TradeReportOf(const TDoneTradeRecord& done);
std::vector<TTradeRepLogData> TradeReportsOf(const std::vector<TDoneTradeRecord>& done);

// A typed limit: its value in `limit`, or the text of its refusal
// ("Invalid quantity!" for a text that is no quantity, "The Range of
// Limits(min:0)" below 0).
TextId ParseDoneTradeLimit(const std::string& text, int32_t& limit);

// A marked record counts as reported.
bool TradeReportReported(const TTradeRepLogData& trade);

enum TTradeReportColumn : int32_t {
    trReport,
    trInitiator,
    trAcc,
    trId,
    trBQty,
    trSQty,
    trTradePrc,
    trTime,
    trRef,
    trLogNo,
    trOrderNo,
    trExtOrderNo,
    trStatus,
    trGateway,  // hidden
    trPosition, // hidden
    kTradeReportColumnCount
};

enum class TTradeReportMode : int32_t { UnMarked = 1, Marked = 2 };

class TAETradeReportRows {
  public:
    explicit TAETradeReportRows(TConfTradeList* list) : list_(list) {}

    TTradeReportMode Mode() const { return mode_; }
    void SetMode(TTradeReportMode mode) { mode_ = mode; }
    // "UnMarked" toggles; "Marked" always shows the marked trades.
    void ToggleMode();
    // Only the trades the logged-in user entered; a Reload follows.
    bool own = false;

    // From the list's start, nothing listed.
    void Reload();
    // Lists the records the list gained; true when it gained any.
    bool ScanNew();
    // The list grew past what was scanned.
    bool HasNew() const;

    // The trades of the mode, whoever entered them (the status bar's count).
    int32_t SubsetCount() const { return static_cast<int32_t>(subset_.size()); }
    // The rows shown (the Own filter applied).
    int32_t DataRowCount() const { return static_cast<int32_t>(rows_.size()); }
    bool HasRows() const { return !rows_.empty(); }
    std::string Cell(int32_t col, int32_t row) const;
    std::string Title(int32_t col) const;
    static bool IsHiddenColumn(int32_t col) { return col == trGateway || col == trPosition; }
    // "Trade Confirmation : <count>,  Update Time: hh:mm:ss"
    std::string StatusText(int hour, int minute, int second) const;

    // The trade of a data row; false when the row is blank, its quantity
    // cells are empty or its record is gone.
    bool RowTrade(int32_t row, TTradeRepLogData& trade) const;
    std::string AccountOfRow(int32_t row) const;

  private:
    const TTradeRepLogData* RowRecord(int32_t row) const;
    void ShowNew();

    TConfTradeList* list_;
    TTradeReportMode mode_ = TTradeReportMode::UnMarked;
    std::vector<int32_t> subset_; // list positions of the mode's trades
    std::vector<int32_t> rows_;   // the positions shown
    size_t examined_ = 0;         // subset entries the Own filter has seen
    int32_t scanPos_ = 0;
};

// The confirmation dialog's trades of one order (or of one trade without an
// order number) from the report list.
class TAETradeRepConfRows {
  public:
    explicit TAETradeRepConfRows(TConfTradeList* list) : list_(list) {}

    // `logNo` picks the trade when there is no order number.
    void SetTrade(const std::string& account, const std::string& product, int32_t orderNo, int32_t logNo);
    const std::string& Account() const { return account_; }
    int32_t OrderNo() const { return orderNo_; }

    void LoadAll();
    // Continues with the records the list gained; true when rows were added.
    bool LoadMore();

    int32_t RowCount() const { return static_cast<int32_t>(positions_.size()); }
    std::string Cell(int32_t col, int32_t row) const;
    static std::string Title(int32_t col);
    int32_t LogNoOfRow(int32_t row) const;
    // Whether a listed trade is reported, or not.
    bool HasReported() const;
    bool HasUnreported() const;

  private:
    const TTradeRepLogData* RecordAt(int32_t position) const;
    bool Listed(const TTradeRepLogData& trade) const;

    TConfTradeList* list_;
    std::string account_;
    std::string product_;
    int32_t orderNo_ = 0;
    int32_t logNo_ = 0;
    std::vector<int32_t> positions_;
    int32_t scanPos_ = 0;
};

// The summary of order `orderNo` of `account` from the report list.
TTradeConfSummary TradeReportSummary(TConfTradeList* list, const std::string& account, int32_t orderNo);

// The markedTrade body: the broker's field order and spacing, every text
// value escaped as a JSON string.
std::string MarkedTradeBody(const std::string& systemId, const std::string& userId, const std::string& token,
                            int32_t ssoTime, const std::string& account, int32_t orderNo, bool reported);
