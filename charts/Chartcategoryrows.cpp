/*
 * Holds the product codes of a category list and supplies what its grid shows: column ids and
 * titles, cell texts, colours and the order of two rows. TCategoryRows owns the codes and keeps
 * price subscriptions in step with them, subscribing when a code enters and releasing when it
 * leaves. The free functions keep no state and work on the product passed in. Column ids, not grid
 * positions, select the text and colour of a cell.
 */
#include "charts/Chartcategoryrows.h"

#include <algorithm>
#include <utility>

#include "core/Langtext.h"
#include "core/Textids.h"
#include "links/Pricedata.h"
#include "prices/Pricecells.h"
#include "prices/Pricecols.h"

namespace {

// TColor stores blue, green, red from the high byte down, so 0x0000FF is red: rises are red and
// falls are green.
constexpr TColor kCategoryUp = 0x0000FF;
constexpr TColor kCategoryDown = 0x00FF00;
constexpr TColor kCategoryFlat = 0xFFFFFF;
constexpr TColor kCategoryYellow = 0x00FFFF;
constexpr size_t kCategoryCodeWidth = 16;
constexpr size_t kCategoryCellWidth = 300;

// The nominal price wins when there is one; otherwise the first trade price stands in. A result of
// 0 means that neither is known.
int64_t CurrentPrice(const TProduct& product)
{
    return product.NominalPrice != 0 ? product.NominalPrice : product.TradePrice[0];
}

// Current price minus previous close; 0 when either is missing.
int64_t CategoryChange(const TProduct& product)
{
    const int64_t current = CurrentPrice(product);
    return current != 0 && product.PrevClose != 0 ? current - product.PrevClose : 0;
}

TColor Movement(int64_t difference, const TProduct* product)
{
    if (product == nullptr || difference == 0)
        return kCategoryFlat;
    return difference > 0 ? kCategoryUp : kCategoryDown;
}

// A zero on either side means the price is missing, not a move to zero. Widening before the
// subtraction keeps the difference from overflowing 32 bits.
int64_t FromClose(int32_t price, const TProduct& product)
{
    return price != 0 && product.PrevClose != 0 ? int64_t{price} - product.PrevClose : 0;
}

} // namespace

// Catalogue mode gives 18 columns; otherwise six more go in before column 72, which stays last in
// both.
std::vector<int32_t> CategoryDefaultColumns(bool catalogueMode)
{
    std::vector<int32_t> ids = {1, 5, 12, 13, 22, 23, 6, 7, 8, 9, 17, 16, 14, 15, 19, 20, 18};
    if (!catalogueMode)
        ids.insert(ids.end(), {27, 28, 37, 38, 40, 39});
    ids.push_back(72);
    return ids;
}

// The titles are indexed by column id, so the caption list must reach beyond id 24.
std::vector<std::string> CategoryColumnTitles(bool singleWindow)
{
    const auto captions = PriceColumnCaptions(psNone, -1);
    std::vector<std::string> titles(captions.begin(), captions.end());
    titles[24] = "-";
    if (!singleWindow)
        return titles;
    // The single window words these titles more shortly in Chinese.
    static constexpr std::pair<int32_t, TextId> kSingleTitles[] = {
        {6, txt::SinglePriceBQty},    {7, txt::SinglePriceBid},       {8, txt::SinglePriceAsk},
        {9, txt::SinglePriceAQty},    {12, txt::SinglePriceLastEp},   {13, txt::SinglePriceLQty},
        {16, txt::SinglePriceOpen},   {17, txt::SinglePricePrvClose}, {19, txt::SinglePriceVolume},
        {20, txt::SinglePriceTrnovr}, {22, txt::SinglePriceChg},      {23, txt::SinglePriceChgPercent}};
    for (const auto& [id, text] : kSingleTitles)
        titles[size_t(id)] = GetLangText(text);
    return titles;
}

std::string CategoryCellText(int32_t id, const TProduct& product)
{
    std::string text = ProductCellText(id, product, false);
    // A product the store knows no name of is named by its code.
    if (id == 1 && text.empty())
        text = qm::CodeText(product.ProductCode);
    return text;
}

// Later steps override earlier ones: the base colour, then the first grid column, then the column
// id, and the selection last. With a previous close of 100, a high of 105 gives +5 and a red cell
// in column 14 of the black style. The white style colours bid and ask columns only.
TCategoryCellColours CategoryCellColours(int32_t id, int32_t gridColumn, const TProduct* product,
                                         bool whiteStyle, const TCategoryColours& base, bool current)
{
    TCategoryCellColours colours{base.text, base.background};
    if (gridColumn == 0)
        colours.text = base.firstColumn;
    const bool black = !whiteStyle;
    if (id == 1 || id == 13 || id == 19) {
        if (black)
            colours.text = kCategoryYellow;
    } else if (id == 6 || id == 7 || id == 27 || (id >= 73 && id <= 80)) {
        colours.text = black ? kCategoryDown : DesktopColors.bid;
    } else if (id == 8 || id == 9 || id == 28 || (id >= 81 && id <= 88)) {
        colours.text = black ? kCategoryUp : DesktopColors.ask;
    } else if (black && product != nullptr) {
        if (id == 12 || id == 22 || id == 23)
            colours.text = Movement(CategoryChange(*product), product);
        else if (id == 14)
            colours.text = Movement(FromClose(product->HighPrice, *product), product);
        else if (id == 15)
            colours.text = Movement(FromClose(product->LowPrice, *product), product);
        else if (id == 16)
            colours.text = Movement(FromClose(product->OpenPrice, *product), product);
    } else if (black && (id == 12 || (id >= 14 && id <= 16) || id == 22 || id == 23)) {
        // Without a product the movement columns are painted flat instead of keeping the base
        // colour.
        colours.text = kCategoryFlat;
    }
    if (current)
        colours.text = base.selectionText;
    return colours;
}

// Only columns 13 and 22 define an order. For other ids no row is less than another, so all rows
// compare equal.
bool CategoryLessRow(int32_t id, const TProduct& a, const TProduct& b)
{
    if (id == 13)
        return a.TradeQty[0] < b.TradeQty[0];
    if (id == 22)
        return CategoryChange(a) < CategoryChange(b);
    return false;
}

TCategoryRows::TCategoryRows(TCategoryPricePorts ports) : ports_(std::move(ports)) {}

// Setting an empty list releases every code still held, so whatever the release port refers to
// must still exist here.
TCategoryRows::~TCategoryRows()
{
    SetCodes({});
}

// The old codes are released before the new ones are subscribed, so a code in both lists is
// released once and subscribed again.
void TCategoryRows::SetCodes(const std::vector<std::string>& codes)
{
    for (const std::string& code : codes_)
        if (ports_.release)
            ports_.release(code);
    codes_ = codes;
    for (const std::string& code : codes_)
        if (ports_.subscribe)
            ports_.subscribe(code);
}

TCategoryRows::AddResult TCategoryRows::Add(const std::string& code, const std::string& second,
                                            int32_t selected, int32_t& added)
{
    if (static_cast<int32_t>(codes_.size()) >= kCategoryListLimit)
        return AddResult::TooLong;
    AddResult result = AddResult::NothingNew;
    for (const std::string& given : {code, second}) {
        // Cut before the duplicate check, so the comparison uses the form that is stored.
        const std::string cut = given.substr(0, kCategoryCodeWidth);
        if (cut.empty() || std::find(codes_.begin(), codes_.end(), cut) != codes_.end())
            continue;
        const auto count = static_cast<int32_t>(codes_.size());
        // With five rows and row 1 selected, the first code goes to 2. It then counts as selected,
        // so the second follows at 3. No selection, or the last row, appends.
        const int32_t at = selected < 0 || selected >= count - 1 ? count : selected + 1;
        codes_.insert(codes_.begin() + at, cut);
        if (ports_.subscribe)
            ports_.subscribe(cut);
        selected = at;
        added = at;
        result = AddResult::Added;
    }
    return result;
}

// Stores the code as given, without the cut and the duplicate check of Add; a position outside the
// list appends.
void TCategoryRows::Insert(const std::string& code, int32_t before)
{
    const auto count = static_cast<int32_t>(codes_.size());
    const int32_t at = before < 0 || before > count ? count : before;
    codes_.insert(codes_.begin() + at, code);
    if (ports_.subscribe)
        ports_.subscribe(code);
}

bool TCategoryRows::Remove(int32_t first, int32_t last)
{
    const auto count = static_cast<int32_t>(codes_.size());
    if (first < 0 || first >= count || last < first)
        return false;
    // Going from the bottom up keeps the remaining row numbers valid while rows are erased. A last
    // row past the end is clipped to the list.
    for (int32_t row = std::min(last, count - 1); row >= first; --row) {
        // Released before the erase, since the port is handed the string that the erase destroys.
        if (ports_.release)
            ports_.release(codes_[static_cast<size_t>(row)]);
        codes_.erase(codes_.begin() + row);
    }
    return true;
}

std::string TCategoryRows::CopyText(int32_t first, int32_t last, const std::vector<int32_t>& ids) const
{
    std::string text;
    const auto count = static_cast<int32_t>(codes_.size());
    for (int32_t row = std::max(first, 0); row <= last && row < count; ++row) {
        TProduct blank;
        const TProduct* product = ProductForCode(codes_[static_cast<size_t>(row)], blank);
        // A row without a product ends the copy; the rows before it are still returned.
        if (product == nullptr)
            break;
        for (size_t i = 0; i < ids.size(); ++i) {
            if (i > 0)
                text += '\t';
            text += CategoryCellText(ids[i], *product).substr(0, kCategoryCellWidth);
        }
        // Tabs stand only between cells, but the line end follows every row, the last one
        // included.
        text += "\r\n";
    }
    return text;
}
