/*
 * Checks the XML document from bytes to tree and back, working only through its public calls. One
 * test loads a document and walks the nodes, one feeds in input that must be refused, one takes
 * text through three encodings, and the last edits a tree, saves it and loads the result again.
 * Each test builds its own documents, so no state passes between them and their order does not
 * matter.
 */
#include "base/xml/Xmldoc.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using qm::xml::Document;
using qm::xml::Node;

// "Broker" in Chinese: GB2312 bytes, Big5 bytes and UTF-8.
constexpr const char* kGbBroker = "\xBE\xAD\xBC\xCD";
constexpr const char* kBig5Broker = "\xB8\x67\xAC\xF6";
constexpr const char* kUtf8Broker = "\xE7\xBB\x8F\xE7\xBA\xAA";
// The Big5 bytes hold the traditional forms of the characters, so they decode to different UTF-8
// from the GB2312 pair.
constexpr const char* kUtf8BrokerTraditional = "\xE7\xB6\x93\xE7\xB4\x80";

TEST(XmlDocument, ReadsElementsAttributesAndTextInDocumentOrder)
{
    Document doc;
    ASSERT_TRUE(doc.Load("<?xml version=\"1.0\"?>\r\n<root><B z=\"1\" a=\"\" m='x &amp; &lt;y&gt;'>"
                         "<!-- note --><Name>one</Name> tail &#x41;&#66;<![CDATA[<raw>]]></B><B/></root>"));
    const Node* root = doc.Root();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->Name(), "root");
    ASSERT_EQ(root->ChildCount(), 2u);
    const Node* b = root->FirstChild();
    ASSERT_EQ(b->Attributes().size(), 3u);
    EXPECT_EQ(b->Attributes()[0].name, "z");
    EXPECT_EQ(b->Attributes()[1].name, "a");
    EXPECT_EQ(*b->FindAttribute("m"), "x & <y>");
    // An empty attribute is there; a missing one is not.
    ASSERT_NE(b->FindAttribute("a"), nullptr);
    EXPECT_EQ(*b->FindAttribute("a"), "");
    EXPECT_EQ(b->FindAttribute("none"), nullptr);
    // Children: the Name element, then the text after it; names are exact.
    ASSERT_EQ(b->ChildCount(), 2u);
    EXPECT_TRUE(b->FirstChild()->IsElement());
    EXPECT_EQ(b->FirstElement("Name")->Text(), "one");
    EXPECT_EQ(b->FirstElement("name"), nullptr);
    // Hex 41 and decimal 66 are "A" and "B". Plain text, references and the CDATA section join
    // into one node, and the section's "<raw>" stays text instead of becoming an element.
    EXPECT_EQ(b->Child(1)->Text(), " tail AB<raw>");
    EXPECT_EQ(b->Text(), "one tail AB<raw>");
    EXPECT_FALSE(root->Child(1)->HasChildren());
}

TEST(XmlDocument, RefusesMalformedAndUnboundedInput)
{
    std::string nested;
    // The "<=" opens kMaxDepth + 1 elements, 65 for a limit of 64. The closing loop matches it, so
    // depth is the only thing wrong with this input.
    for (int i = 0; i <= Document::kMaxDepth; ++i)
        nested += "<a>";
    for (int i = 0; i <= Document::kMaxDepth; ++i)
        nested += "</a>";
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"no root", "<?xml version=\"1.0\"?>"},
        {"unclosed", "<root><a></root>"},
        {"two roots", "<a/><b/>"},
        {"repeated attribute", "<a x=\"1\" x=\"2\"/>"},
        {"unquoted attribute", "<a x=1/>"},
        {"unknown entity", "<a>&nbsp;</a>"},
        {"document type", "<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>"},
        {"bad char reference", "<a>&#0;</a>"},
        {"unknown encoding", "<?xml version=\"1.0\" encoding=\"no-such-set\"?><a/>"},
        // A 7-bit national set: the tab's reference "&#9;" could not be written back.
        {"encoding without ASCII", "<?xml version=\"1.0\" encoding=\"GB\"?><a x=\"\t\"/>"},
        {"too deep", nested},
        {"too large", "<a>" + std::string(Document::kMaxBytes, 'x') + "</a>"},
    };
    for (const auto& c : cases) {
        // A fresh document and an empty error string for each case, so a message found afterwards
        // can only come from this load.
        Document doc;
        std::string error;
        EXPECT_FALSE(doc.Load(c.bytes, &error)) << c.what;
        EXPECT_TRUE(doc.Empty()) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

TEST(XmlDocument, DecodesAndEncodesTheDeclaredEncoding)
{
    const struct {
        const char* declared;
        const char* bytes;
        const char* utf8;
    } cases[] = {
        {"GB2312", kGbBroker, kUtf8Broker},
        {"big5", kBig5Broker, kUtf8BrokerTraditional},
        {"UTF-8", kUtf8Broker, kUtf8Broker},
    };
    for (const auto& c : cases) {
        const std::string declaration =
            std::string("<?xml version=\"1.0\" encoding=\"") + c.declared + "\"?>";
        // The line break is CR LF because Save writes that after the declaration; with another one
        // the byte comparison below would fail. No space stands between the tags, so the root's
        // first child is Broker.
        const std::string file =
            declaration + "\r\n<root><Broker name=\"" + c.bytes + "\">" + c.bytes + "</Broker></root>";
        Document doc;
        ASSERT_TRUE(doc.Load(file)) << c.declared;
        const Node* broker = doc.Root()->FirstChild();
        EXPECT_EQ(*broker->FindAttribute("name"), c.utf8) << c.declared;
        EXPECT_EQ(broker->Text(), c.utf8) << c.declared;
        // Saved back byte for byte, the declaration on its own line.
        EXPECT_EQ(doc.Save(), file) << c.declared;
    }
}

TEST(XmlDocument, EditsSaveEscapedAndLoadBack)
{
    Document doc;
    ASSERT_TRUE(doc.Load("<?xml version=\"1.0\" encoding=\"GB2312\"?><root><x/><y/></root>"));
    Node* root = doc.Root();
    Node* added = root->AppendElement("Broker");
    added->SetAttribute("id", "a\"<&>");
    added->SetAttribute("name", kUtf8Broker);
    added->SetAttribute("id", "9999"); // set in place, order kept
    added->AppendElement("Servers")->SetText("t & <u>");
    // Removing "x" moves the rest down: "y" is now child 0 and Broker child 1, so index 5 is out
    // of range and changes nothing.
    EXPECT_TRUE(root->RemoveChild(0));
    EXPECT_FALSE(root->RemoveChild(5));
    const std::string saved = doc.Save();
    // "<y/>" comes back as a start and end tag, the declaration gains its line break, and the name
    // set as UTF-8 is written in GB2312.
    EXPECT_EQ(saved,
              std::string("<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n<root><y></y><Broker id=\"9999\" "
                          "name=\"") +
                  kGbBroker + "\"><Servers>t &amp; &lt;u&gt;</Servers></Broker></root>");
    Document again;
    ASSERT_TRUE(again.Load(saved));
    EXPECT_EQ(again.Root()->Child(1)->FirstElement("Servers")->Text(), "t & <u>");
    EXPECT_EQ(*again.Root()->Child(1)->FindAttribute("name"), kUtf8Broker);
}

} // namespace
