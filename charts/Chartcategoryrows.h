// The rows and columns of a chart window's catalogue grid: one product per
// row, taken from a code list whose every entry holds a price subscription
// of its own, and the 97 quote columns the price lists share, with the
// catalogue's default set, colours and the two sortable ids.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/Desktopprop.h"

struct TProduct;

// A custom list takes new products while it holds fewer than this many.
constexpr int32_t kCategoryListLimit = 100;
// The subscription kind of a catalogue row.
constexpr int32_t kCategoryPriceKind = 5;

// The default columns: 18 in catalogue mode, 24 with the option figures.
std::vector<int32_t> CategoryDefaultColumns(bool catalogueMode);
// The 97 titles in the current language; id 24 is "-". The single window
// takes twelve of them from its own texts.
std::vector<std::string> CategoryColumnTitles(bool singleWindow);
// The text of one cell of a product's row (the price list's rules).
std::string CategoryCellText(int32_t id, const TProduct& product);

struct TCategoryColours {
    TColor text;
    TColor background;
    TColor firstColumn;
    TColor selectionText;
};
struct TCategoryCellColours {
    TColor text;
    TColor background;
};
// The colours of a cell: `product` null for a row without one; `current`
// for the grid's current cell.
TCategoryCellColours CategoryCellColours(int32_t id, int32_t gridColumn, const TProduct* product,
                                         bool whiteStyle, const TCategoryColours& base, bool current);
// Row a before row b for the sort column `id` (13 last quantity, 22 change;
// no other id orders rows).
bool CategoryLessRow(int32_t id, const TProduct& a, const TProduct& b);

// What a row list does to the price link; tests record the calls.
struct TCategoryPricePorts {
    std::function<void(const std::string& code)> subscribe;
    std::function<void(const std::string& code)> release;
};

class TCategoryRows {
  public:
    explicit TCategoryRows(TCategoryPricePorts ports);
    ~TCategoryRows();
    TCategoryRows(const TCategoryRows&) = delete;
    TCategoryRows& operator=(const TCategoryRows&) = delete;

    const std::vector<std::string>& Codes() const { return codes_; }
    // Releases the old rows, subscribes the new ones (a code listed twice
    // holds two subscriptions).
    void SetCodes(const std::vector<std::string>& codes);

    enum class AddResult { Added, NothingNew, TooLong };
    // Adds the codes not listed yet (each cut to 16 characters) after the
    // selected row (-1: none, or the last row: at the end). The limit is
    // tested once before both, so two codes may bring 99 to 101. `added`
    // is the row index of the last code added.
    AddResult Add(const std::string& code, const std::string& second, int32_t selected, int32_t& added);
    // Inserts a code before row `before` (-1: at the end), unchecked: the
    // input box of a custom list takes what the user typed.
    void Insert(const std::string& code, int32_t before);
    // Removes the rows first..last (indexes into the code list), bottom up.
    bool Remove(int32_t first, int32_t last);
    // The block of rows first..last and column ids as tab-separated lines
    // ended by CR LF; a row whose code is empty ends the block.
    std::string CopyText(int32_t first, int32_t last, const std::vector<int32_t>& ids) const;

  private:
    TCategoryPricePorts ports_;
    std::vector<std::string> codes_;
};
