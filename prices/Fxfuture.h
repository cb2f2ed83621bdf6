// The FX future quote: a currency future shown as spot-equivalent prices,
// its swap against the reference rate and the annualised interest
// differential, in seven rows of two columns. No Qt.
#pragma once

#include "links/Pricedata.h"

#include <array>
#include <cstdint>
#include <ctime>
#include <string>

constexpr int32_t kFxRows = 7;
constexpr int32_t kFxCols = 2;
enum : int32_t { kFxHeadRow, kFxQuoteRow, kFxSpotRow, kFxPipsRow, kFxSwapRow, kFxRangeRow, kFxLastRow };
// The reference-rate change colours (blue in the high byte).
constexpr int32_t kFxNoChange = 0xFFFFFF;
constexpr int32_t kFxFell = 0x0000FF;
constexpr int32_t kFxRose = 0xFFFF00;

// The instrument is one of the eight currency instruments.
bool IsFxInstrument(const char* instrument16);
// -1 for a product the store does not know or outside the currency instruments.
int32_t CheckFxProduct(const std::string& code);

// The head and the last two digits of a spot text ("1.12345" -> "1.123", "45").
struct TPipsSplit {
    std::string head;
    std::string tail;
};
TPipsSplit SplitPips(const std::string& text);

// The rounding of the class library: half away from zero at `decimals`.
double RoundHalfUp(double value, int32_t decimals);

struct TFxQuote {
    std::array<std::array<std::string, kFxCols>, kFxRows> cells;
    bool inverted = false;
    double reference = 0;
};
// The quote of `product` on `today` (a time_t of the local day).
TFxQuote FxQuoteOf(const TProduct& product, time_t today);

// The change colour of the reference rate, held for two seconds.
class TFxRateColor {
  public:
    // A new rate; the first one seen paints nothing.
    void Note(double rate, time_t now);
    // True when the colour went back to none (the cells repaint).
    bool Expire(time_t now);
    int32_t Color() const { return color_; }

  private:
    double rate_ = 0;
    time_t changed_ = 0;
    int32_t color_ = kFxNoChange;
};

// The fixed products of the nine-grid window.
constexpr std::array<const char*, 9> kFxFixedProducts{"6EM6", "6JM6", "6BM6", "6SM6", "6CM6",
                                                      "6AM6", "RYM6", "6NM6", "6NM6"};
