// What the price links tell the windows: product data and long-price lists
// ready, and the price-side links' state.
#pragma once

namespace qm {
class Installation;
}

void InstallPriceLinkHooks(qm::Installation& program);
