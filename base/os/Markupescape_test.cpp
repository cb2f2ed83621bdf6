// The references each place of a markup text needs, and nothing more.
#include <gtest/gtest.h>

#include "base/os/Markupescape.h"

namespace {

using qm::os::EscapedMarkup;
using qm::os::MarkupPlace;

TEST(EscapedMarkup, EachPlaceReplacesItsCharacters)
{
    const std::string_view text = "a&b<c>d\"e'f\tg\nh\ri";
    const struct {
        const char* name;
        MarkupPlace place;
        std::string_view escaped;
    } cases[] = {
        {"xml text", MarkupPlace::XmlText, "a&amp;b&lt;c&gt;d\"e'f\tg\nh\ri"},
        {"xml attribute", MarkupPlace::XmlAttribute, "a&amp;b&lt;c&gt;d&quot;e'f&#9;g&#10;h&#13;i"},
        {"html", MarkupPlace::Html, "a&amp;b&lt;c&gt;d&quot;e&#39;f\tg\nh\ri"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EscapedMarkup(text, c.place), c.escaped) << c.name;
}

TEST(EscapedMarkup, KeepsOtherBytesAndReferencesAsText)
{
    // UTF-8 passes byte for byte; a reference already in the text is text, so its "&" is replaced.
    EXPECT_EQ(EscapedMarkup("\xe8\xa1\x8c &amp;", MarkupPlace::Html), "\xe8\xa1\x8c &amp;amp;");
    EXPECT_EQ(EscapedMarkup("", MarkupPlace::XmlAttribute), "");
}

TEST(EscapedMarkup, AppendsAfterWhatIsThere)
{
    std::string out = "<a x=\"";
    qm::os::AppendEscapedMarkup(out, "1<2", MarkupPlace::XmlAttribute);
    EXPECT_EQ(out, "<a x=\"1&lt;2");
}

} // namespace
