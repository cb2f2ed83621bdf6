/*
 * Describes the columns of the price list by id: their captions, which of them can be sorted, the
 * default selection and the side of the market they belong to. Captions come from the language
 * table or, for the separator and the deeper price levels, from literals; the sorted column's
 * caption is then replaced as a whole. The column ids are positions in these tables, so the order
 * of entries and the id constants must agree.
 */
#include "prices/Pricecols.h"

#include "core/Langtext.h"
#include "core/Textids.h"

#include <algorithm>

namespace {

// Caption text per column id; txt::NoText for a literal or no caption.
constexpr std::array<TextId, kPriceColumnCount> kCaptionIds = {
    txt::PriceListId,
    txt::NameLabel,
    txt::Type,
    txt::Month,
    txt::ExState,
    txt::State,
    txt::BQty,
    txt::Bid,
    txt::Ask,
    txt::AQty,
    txt::Last,
    txt::Ep,
    txt::LastEp,
    txt::LQty,
    txt::High,
    txt::Low,
    txt::Open,
    txt::PrvClose,
    txt::CloseDate,
    txt::Volume, // 0-19
    txt::Trnovr,
    txt::OpenInt,
    txt::PriceListChg,
    txt::ChgPercent,
    txt::NoText,
    txt::Strike,
    txt::Opt,
    txt::BVolPercent,
    txt::AVolPercent,
    txt::LVolPercent,
    txt::HiVolPercent,
    txt::LoVolPercent,
    txt::OpVolPercent,
    txt::ClVolPercent,
    txt::TheoVolPercent,
    txt::Prem,
    txt::Gear,
    txt::Delta,
    txt::Gamma,
    txt::Vega, // 20-39
    txt::Theta,
    txt::Theo,
    txt::Lot,
    txt::Contract,
    txt::Inst,
    txt::Ul,
    txt::PriceListMarket,
    txt::Ccy,
    txt::Nominal,
    txt::Ev,
    txt::DayClose,
    txt::Ratio,
    txt::Style,
    txt::Susp,
    txt::NoText,
    txt::NoText,
    txt::NoText,
    txt::NoText,
    txt::WntPrem,
    txt::WntGear, // 40-59
    txt::ImpVol,
    txt::UlIdx,
    txt::UlVal,
    txt::Info,
    txt::NoText,
    txt::NoText,
    txt::AccInt,
    txt::NoText,
    txt::YieldMat,
    txt::NoText,
    txt::NoText,
    txt::YearMonth,
    txt::Expiry, // 60-72
};

// The captions a column shows while the list is sorted by it. Having an entry is also what makes a
// column sortable, since both sort queries below read this table.
struct TSortCaption {
    int32_t id;
    TextId ascending;
    TextId descending;
};

// The stated size must match the number of entries: a larger one would add blank entries with id
// 0. Each id is also used as an index into the captions and must stay below kPriceColumnCount.
constexpr std::array<TSortCaption, 19> kSortCaptions = {{
    {0, txt::IdAscending, txt::IdDescending},
    {1, txt::NameAscending, txt::NameDescending},
    {5, txt::StateAscending, txt::StateDescending},
    {6, txt::BQtyAscending, txt::BQtyDescending},
    {7, txt::BidAscending, txt::BidDescending},
    {8, txt::AskAscending, txt::AskDescending},
    {9, txt::AQtyAscending, txt::AQtyDescending},
    {12, txt::LastEpAscending, txt::LastEpDescending},
    {13, txt::LQtyAscending, txt::LQtyDescending},
    {14, txt::HighAscending, txt::HighDescending},
    {15, txt::LowAscending, txt::LowDescending},
    {16, txt::OpenAscending, txt::OpenDescending},
    {17, txt::PrvCloseAscending, txt::PrvCloseDescending},
    {18, txt::CloseDateAscending, txt::CloseDateDescending},
    {19, txt::VolumeAscending, txt::VolumeDescending},
    {22, txt::ChgAscending, txt::ChgDescending},
    {23, txt::ChgPercentAscending, txt::ChgPercentDescending},
    {43, txt::ContractAscending, txt::ContractDescending},
    {72, txt::ExpiryAscending, txt::ExpiryDescending},
}};

// Literal captions: the separator column and the depth and trade levels 2 to 5.
std::string LiteralCaption(int32_t id)
{
    // The order must follow that of the id groups from pcBid2 on, four ids to a group. The last id
    // lies 23 after pcBid2: 23 / 4 = 5 picks "LQty", and 23 % 4 + 2 = 5 makes it "LQty5".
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
    // Built from the caption table on the first call and kept until the program ends, so the
    // returned reference stays valid and the order is that of the table.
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
    // The sequence is the order of the columns, not of the ids: volume (19) follows the percentage
    // change (23), for example.
    static const std::vector<int32_t> ids = {0,  1,  5,  6,  7,  8,  9,  12, 13, 22, 23, 19, 43, 14,
                                             15, 16, 17, 18, 27, 28, 37, 38, 40, 39, 25, 26, 72};
    return ids;
}

std::array<std::string, kPriceColumnCount> PriceColumnCaptions(int32_t sortState, int32_t sortColumnId)
{
    std::array<std::string, kPriceColumnCount> captions;
    for (int32_t id = 0; id < kPriceColumnCount; ++id) {
        // The table lists ids 0 to 72 by position, so an entry put in the middle shifts all later
        // captions. The places after 72 are zero-filled and must compare equal to txt::NoText for
        // the depth columns to get their literal captions.
        const TextId textId = id < int32_t(kCaptionIds.size()) ? kCaptionIds[size_t(id)] : txt::NoText;
        captions[size_t(id)] = textId != txt::NoText ? GetLangText(textId) : LiteralCaption(id);
    }
    if (sortState == psNone)
        return captions;
    // A sort column without an entry, or -1, matches nothing and leaves the captions as they are.
    // Any state other than none and ascending takes the descending text.
    for (const TSortCaption& caption : kSortCaptions)
        if (caption.id == sortColumnId)
            captions[size_t(caption.id)] =
                GetLangText(sortState == psAscending ? caption.ascending : caption.descending);
    return captions;
}

// The bid and ask volatility columns 27 and 28 count with their side. The range from pcBid2 to
// before pcAsk2 takes in the bid prices and their quantities, and the one up to pcLast2 does the
// same for ask; the trade levels after it have no side.
TPriceSide PriceColumnSide(int32_t id)
{
    if (id == pcBidQty || id == pcBid || id == 27 || (id >= pcBid2 && id < pcAsk2))
        return TPriceSide::Bid;
    if (id == pcAsk || id == pcAskQty || id == 28 || (id >= pcAsk2 && id < pcLast2))
        return TPriceSide::Ask;
    return TPriceSide::None;
}
