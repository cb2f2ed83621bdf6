// The quote-request grid of the market-maker order window, apart from the
// widget: the requests for one product as rows of Time, Id, Bid and Ask.
#pragma once

#include <array>
#include <string>
#include <vector>

class TQuoteReqTbl {
  public:
    static constexpr int kColumnCount = 4;
    using Row = std::array<std::string, kColumnCount>;

    // "Time", "Id", "Bid", "Ask" in the current language.
    static Row Headers();

    // Shows the requests of this product (16 characters, case-sensitive).
    void SetProduct(const char* product);
    // Rebuilds when the request list changed its structure; true when it did.
    bool Refresh();
    // Below the header row; one empty row when no request matches.
    const std::vector<Row>& Rows() const { return rows_; }

  private:
    void Rebuild();

    char product_[16] = {};
    std::vector<Row> rows_{Row{}};
};
