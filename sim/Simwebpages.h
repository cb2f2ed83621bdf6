// The broker's web pages as the loopback broker serves them below "/web/":
// help, reports and order logs are small pages titled after their page
// name; the account pages answer through their title as the broker's pages
// do ("VQ:" and the account of the query); the margin distribution page
// names in its title the account its scrambled parameter carries; the market page inserts products
// into the price list through its title; a pop-up page opens pop-ups; the
// provider quote page ("/quelmont/quote.php") names its provider, product and
// language in its title.
#pragma once

#include <string>

namespace qm::sim {

// The portfolio distribution report the demo's report base serves (web
// link 7 of the demo, beside the client information page at the root).
constexpr const char* kSimPosDistPage = "pos_dist.php";

// The HTML of the page at `path` (below "/web/", the report pages at the
// root, or the provider quote page) for the query `query`.
std::string SimWebPage(const std::string& path, const std::string& query);

} // namespace qm::sim
