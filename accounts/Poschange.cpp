/*
 * Checks the typed fields of a position change and builds the request from them.
 * PosChangeInputError has to pass first, because PosChangeRequestOf converts the texts without
 * checking them again.
 */
#include "accounts/Poschange.h"

#include "accounts/Tblrows.h"
#include "core/Codemask.h"
#include "core/Textids.h"
#include "links/Pricedata.h"
#include "links/Pricetick.h"
#include "links/Valuetext.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

const TProduct* ProductOf(const std::string& text)
{
    // Zero-filled and cut to the code size. A code of full length has no terminator.
    char key[kCodeSize] = {};
    std::memcpy(key, text.data(), std::min<size_t>(text.size(), sizeof key));
    return text.empty() ? nullptr : FindProduct(key);
}

} // namespace

TextId PosChangeInputError(const TPosChangeInput& input)
{
    if (input.account.empty())
        return txt::PosChangeNotLoggedIn;
    if (ProductOf(input.product) == nullptr)
        return txt::InvalidId;
    // A filled In field decides alone: Out is then neither checked here nor used in the request.
    if (!input.inText.empty()) {
        if (!IsIntegerText(input.inText) || std::atoll(input.inText.c_str()) < 1)
            return txt::InvalidInQty;
    } else if (input.outText.empty()) {
        return txt::QtyIsEmpty;
    } else if (!IsIntegerText(input.outText) || std::atoll(input.outText.c_str()) < 1) {
        return txt::InvalidOutQty;
    }
    if (!input.priceText.empty() &&
        (!IsNumberText(input.priceText) || std::atof(input.priceText.c_str()) <= 0))
        return txt::PosChangeInvalidPrice;
    return txt::NoText;
}

TPosChangeRequest PosChangeRequestOf(const TPosChangeInput& input)
{
    TPosChangeRequest request;
    // The code has to be in place before its decimals are looked up, and the decimals before the
    // price is scaled.
    std::memcpy(request.code, input.product.data(),
                std::min<size_t>(input.product.size(), sizeof request.code));
    request.decimals = static_cast<int8_t>(GetProductDecimals(request.code));
    const bool in = !input.inText.empty();
    request.side = in ? 'B' : 'S';
    request.qty = std::atoi((in ? input.inText : input.outText).c_str());
    // At 3 decimals a price of 12.3456 becomes 12346, and 100 of them give 1234600. The product is
    // formed in 64 bits because it can exceed 32.
    if (!input.priceText.empty())
        request.amount =
            int64_t{request.qty} * PriceToInt(std::atof(input.priceText.c_str()), request.decimals);
    return request;
}

std::string NormalizedProductText(const std::string& typed)
{
    char code[kCodeSize] = {};
    NormalizeProdCode(code, typed.c_str());
    // The code may fill the whole buffer without a terminator, so its size is passed along.
    return FieldText(code, sizeof code);
}
