#include "prices/Pricecols.h"

#include "core/Langtext.h"

#include <algorithm>

namespace {

// Caption text id per column id; 0 for a literal or no caption.
constexpr std::array<int16_t, kPriceColumnCount> kCaptionIds = {
    317, 320, 321, 322, 326, 325, 327, 328, 329, 330, 331, 332, 333,
    334, 335, 336, 337, 338, 339, 340, // 0-19
    341, 342, 343, 346, 0,   347, 348, 350, 351, 352, 353, 354, 355,
    356, 357, 358, 359, 360, 361, 362, // 20-39
    363, 364, 365, 367, 368, 369, 370, 371, 372, 373, 374, 375, 376,
    377, 0,   0,   0,   0,   382, 383,                               // 40-59
    384, 385, 386, 387, 0,   0,   390, 0,   392, 0,   0,   323, 349, // 60-72
};

struct TSortCaption {
    int32_t id;
    int16_t ascending;
    int16_t descending;
};

constexpr std::array<TSortCaption, 19> kSortCaptions = {{
    {0, 318, 319},  {1, 397, 398},  {5, 399, 400},  {6, 401, 402},  {7, 403, 404},
    {8, 405, 406},  {9, 407, 408},  {12, 409, 410}, {13, 411, 412}, {14, 421, 422},
    {15, 423, 424}, {16, 419, 420}, {17, 425, 426}, {18, 427, 428}, {19, 415, 416},
    {22, 344, 345}, {23, 413, 414}, {43, 417, 418}, {72, 429, 430},
}};

// Literal captions: the separator column and the depth and trade levels 2 to 5.
std::string LiteralCaption(int32_t id)
{
    static const char* const kGroups[] = {"Bid", "BQty", "Ask", "AQty", "Last", "LQty"};
    if (id == 24)
        return "-";
    if (id >= pcBid2 && id < kPriceColumnCount)
        return std::string(kGroups[(id - pcBid2) / 4]) + std::to_string((id - pcBid2) % 4 + 2);
    return "";
}

} // namespace

bool IsSortablePriceColumn(int32_t id)
{
    return std::any_of(kSortCaptions.begin(), kSortCaptions.end(),
                       [id](const TSortCaption& c) { return c.id == id; });
}

const std::vector<int32_t>& SortablePriceColumns()
{
    static const std::vector<int32_t> ids = [] {
        std::vector<int32_t> result;
        for (const TSortCaption& caption : kSortCaptions)
            result.push_back(caption.id);
        return result;
    }();
    return ids;
}

const std::vector<int32_t>& DefaultPriceColumns()
{
    static const std::vector<int32_t> ids = {0,  1,  5,  6,  7,  8,  9,  12, 13, 22, 23, 19, 43, 14,
                                             15, 16, 17, 18, 27, 28, 37, 38, 40, 39, 25, 26, 72};
    return ids;
}

std::array<std::string, kPriceColumnCount> PriceColumnCaptions(int32_t sortState, int32_t sortColumnId)
{
    std::array<std::string, kPriceColumnCount> captions;
    for (int32_t id = 0; id < kPriceColumnCount; ++id) {
        const int16_t textId = id < int32_t(kCaptionIds.size()) ? kCaptionIds[size_t(id)] : 0;
        captions[size_t(id)] = textId != 0 ? GetLangText(textId) : LiteralCaption(id);
    }
    if (sortState == psNone)
        return captions;
    for (const TSortCaption& caption : kSortCaptions)
        if (caption.id == sortColumnId)
            captions[size_t(caption.id)] =
                GetLangText(sortState == psAscending ? caption.ascending : caption.descending);
    return captions;
}

TPriceSide PriceColumnSide(int32_t id)
{
    if (id == pcBidQty || id == pcBid || id == 27 || (id >= pcBid2 && id < pcAsk2))
        return TPriceSide::Bid;
    if (id == pcAsk || id == pcAskQty || id == 28 || (id >= pcAsk2 && id < pcLast2))
        return TPriceSide::Ask;
    return TPriceSide::None;
}
