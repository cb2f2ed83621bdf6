#include "sim/Simwebpages.h"

#include "core/Cipherkeys.h"
#include "session/Cryptoutils.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace qm::sim {

namespace {

// Only letters, digits and a few marks reach the page: the text goes into
// HTML and a script string.
std::string PageSafe(const std::string& text)
{
    std::string safe;
    for (unsigned char c : text)
        if (std::isalnum(c) || c == '.' || c == '_' || c == '-')
            safe += static_cast<char>(c);
    return safe;
}

std::string PageQueryValue(const std::string& query, const std::string& name)
{
    size_t at = 0;
    while (at <= query.size()) {
        const size_t end = std::min(query.find('&', at), query.size());
        if (query.compare(at, name.size() + 1, name + "=") == 0)
            return query.substr(at + name.size() + 1, end - at - name.size() - 1);
        at = end + 1;
    }
    return "";
}

// The account pages: the page picks (or switches to) the account it was
// opened for.
bool IsAccountPage(const std::string& name)
{
    return name == "accinfo.php" || name == "acc_info.php" || name == "order_rpt.php";
}

// The account in the margin distribution page's parameter: Base64 of the
// query, every byte exclusive-ored with each byte of the shared key.
std::string MarginDistAccount(const std::string& query)
{
    const std::string param = PageQueryValue(query, "param");
    std::string plain = VQCryptoUtils::Base64Decode(param.data(), param.size());
    for (char& byte : plain)
        for (const char key : GetCipherKeys().margin_dist_key)
            byte = static_cast<char>(byte ^ key);
    return PageSafe(PageQueryValue(plain, "acc_no"));
}

// The message page: says it is ready, then accepts every message the
// terminal writes into its title and lists it.
constexpr const char* kMessagePageScript = R"(<script>
var accepted = 0;
new MutationObserver(function() {
  var t = document.title;
  var m = t.match(/^[0-9]+:MSG:ADD_MESSAGE;[^|]*\|1\|(.*)$/);
  if (!m) return;
  var li = document.createElement('li');
  li.textContent = m[1];
  document.getElementById('messages').appendChild(li);
  accepted++;
  document.title = 'a' + accepted + ':VQ:ACCEPT';
}).observe(document.querySelector('title'), {childList: true});
setTimeout(function() { document.title = '0:VQ:TITLE'; }, 100);
</script><ul id='messages'></ul>)";

// The tool page asks for its size.
constexpr const char* kToolPageScript =
    "<script>setTimeout(function() { document.title = '1:VQ:SIZE;300,200'; }, 100);</script>";

// The web price page hands a product to the order tickets.
constexpr const char* kPricePageScript =
    "<script>setTimeout(function() { document.title = 'VQ:5;B;12.34'; }, 100);</script>";

// The market information page of the Price Info window inserts two
// products into the list shown.
constexpr const char* kMarketPageScript =
    "<script>setTimeout(function() { document.title = 'x:VQ:INSERT;0005,0700'; }, 100);</script>";

// The pop-up page asks for `count` pop-ups of the child page (closing
// themselves with close=1), then for two the terminal must refuse: a local
// file and a site of nobody's naming.
std::string PopUpPageScript(const std::string& query)
{
    const int count = std::max(1, std::atoi(PageQueryValue(query, "count").c_str()));
    const std::string close = PageQueryValue(query, "close") == "1" ? "?close=1" : "";
    return "<script>setTimeout(function() { for (var i = 0; i < " + std::to_string(count) +
           "; ++i) window.open('/web/child.php" + close +
           "'); window.open('file:///etc/hostname'); window.open('https://outside.invalid/'); }, "
           "100);</script>";
}

// A pop-up hands a product over, or closes itself.
std::string ChildPageScript(const std::string& query)
{
    if (PageQueryValue(query, "close") == "1")
        return "<script>setTimeout(function() { window.close(); }, 300);</script>";
    return kPricePageScript;
}

} // namespace

std::string SimWebPage(const std::string& path, const std::string& query)
{
    const std::string name = PageSafe(path.substr(path.rfind('/') + 1));
    // The broker's logo banner above the account window. The banner's pane
    // is of a fixed height: the name stands centred in whatever height the
    // pane has, so a taller font line never pushes it past the foot.
    if (name == "logo.php")
        return "<html><head><meta charset='utf-8'><title>Sim logo</title></head>"
               "<body style='margin:0;height:100vh;display:flex;align-items:center;overflow:hidden;"
               "background:#0b3d6e;color:#fff;font:bold 20px/1.2 sans-serif'>"
               "<div id='name' style='padding:0 16px'>Quelmont Demo Broker</div></body></html>";
    std::string title = "Sim " + name;
    std::string script;
    const std::string page = PageQueryValue(query, "page");
    if (name == "acc_margin_dist.php")
        title += " " + MarginDistAccount(query);
    // The provider quote page names its provider, product and language.
    if (name == "quote.php")
        title += " " + PageSafe(PageQueryValue(query, "type")) + " " +
                 PageSafe(PageQueryValue(query, "symbol")) + " " + PageSafe(PageQueryValue(query, "lang"));
    if (name == "tool.php" && page == "message")
        script = kMessagePageScript;
    else if (name == "tool.php" && page == "tool")
        script = kToolPageScript;
    else if (name == "price.php")
        script = kPricePageScript;
    else if (name == "market.php")
        script = kMarketPageScript;
    else if (name == "popup.php")
        script = PopUpPageScript(query);
    else if (name == "child.php")
        script = ChildPageScript(query);
    else if (IsAccountPage(name))
        script = "<script>setTimeout(function() { document.title = 'VQ:" +
                 PageSafe(PageQueryValue(query, "acc_no")) + "'; }, 100);</script>";
    return "<html><head><meta charset='utf-8'><title>" + title + "</title></head><body><h1>" + title +
           "</h1>" + script + "</body></html>";
}

} // namespace qm::sim
