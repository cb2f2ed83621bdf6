// The script help pane's insert command: a help page sets its title to
// "SCRIPTERPAGE:" and a text that the user wants in the script. Only a page
// of the help address's own origin may do so; anything else a page shows
// (a followed link, content put into it) must not write trading code.
#pragma once

#include <optional>
#include <string>

// "scheme://host:port" of an http or https address, lower case, with the
// scheme's default port; "" for anything else.
std::string WebOrigin(const std::string& url);

// The text to insert at the caret (at most 99 characters): none unless the
// title is "SCRIPTERPAGE", a colon and a text, and the page shown has the
// origin of the configured help address.
std::optional<std::string> ScripterPageInsert(const std::string& title, const std::string& pageUrl,
                                              const std::string& helpAddress);
