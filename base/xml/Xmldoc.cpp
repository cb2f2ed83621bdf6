/*
 * Reads XML bytes into a tree of nodes and writes such a tree back in the encoding its declaration
 * names. Loading strips a byte order mark, sets the declaration aside, converts the rest to UTF-8
 * and hands it to a recursive reader that stops at the first error. The tree holds UTF-8
 * throughout; saving converts it only at the end and puts the kept declaration in front. A
 * document is filled in only after the whole parse succeeds, so a failed load leaves it empty.
 */
#include "base/xml/Xmldoc.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>

#include "base/os/Atomicfile.h"
#include "base/os/Markupescape.h"

namespace qm::xml {

namespace {

// Works on the bytes A to Z alone, whatever the locale, so bytes of other characters pass
// unchanged.
std::string LowerAscii(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

// The iconv name of a declared encoding; "" for UTF-8.
std::string IconvName(std::string_view declared)
{
    const std::string lower = LowerAscii(declared);
    if (lower.empty() || lower == "utf-8" || lower == "utf8")
        return "";
    // Files declared GB2312 are written by programs that take the code page
    // 936 superset for it; big5 files may hold the Hong Kong characters.
    if (lower == "gb2312" || lower == "gbk" || lower == "cp936")
        return "CP936";
    if (lower == "big5")
        return "BIG5-HKSCS";
    // Any other name goes to iconv as declared; Load learns from Transcode whether iconv knows it.
    return std::string(declared);
}

// `text` from one encoding into another. A byte or character the target
// lacks becomes "?"; false only when iconv knows neither name.
bool Transcode(const std::string& to, const std::string& from, std::string_view text, std::string& out)
{
    iconv_t cd = iconv_open(to.c_str(), from.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    out.clear();
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    char buffer[4096];
    while (inLeft > 0) {
        char* outPtr = buffer;
        size_t outLeft = sizeof buffer;
        const size_t result = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        // This comes before the result is examined, because iconv may have converted part of the
        // input before it stopped, and those bytes belong ahead of any "?".
        out.append(buffer, static_cast<size_t>(outPtr - buffer));
        if (result != static_cast<size_t>(-1))
            break;
        // The buffer was full, not the input bad: iconv has already advanced the input pointer and
        // count, so the next pass goes on from there.
        if (errno == E2BIG)
            continue;
        // An invalid or unconvertible sequence: one byte of it is skipped.
        out.push_back('?');
        ++in;
        --inLeft;
    }
    iconv_close(cd);
    return true;
}

// The markup is ASCII: an encoding that writes any ASCII character
// otherwise (a national 7-bit set such as "GB") would change the markup
// written back, so a document in it cannot be saved and read again.
bool KeepsAscii(const std::string& encoding)
{
    std::string ascii = "\t\n\r";
    for (char c = ' '; c < 0x7F; ++c)
        ascii.push_back(c);
    std::string encoded;
    // A character the encoding lacks comes out as "?" and so fails the comparison as well.
    return Transcode(encoding, "UTF-8", ascii, encoded) && encoded == ascii;
}

bool IsNameChar(char c)
{
    // Bytes from 0x80 up count as name characters, so multi-byte UTF-8 names are taken whole
    // without being decoded. The cast matters where char is signed and such bytes would be
    // negative.
    const auto u = static_cast<unsigned char>(c);
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == ':' || c == '-' || c == '.' || u >= 0x80;
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Expects a code point the caller has already checked, at most 0x10FFFF and no surrogate. For
// 0x20AC the third branch writes E2 82 AC: the top 4 bits, then two groups of 6.
void AppendUtf8(std::string& out, uint32_t code)
{
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

// A recursive-descent reader over UTF-8 text with the document's bounds.
class Reader {
  public:
    // Only a view is kept, so the text must outlive the reader; Load holds it in a local string
    // for that long.
    explicit Reader(std::string_view text) : text_(text) {}

    std::unique_ptr<Node> ReadDocument()
    {
        SkipMisc();
        if (!Fail() && !At("<"))
            SetError("no document element");
        std::unique_ptr<Node> root;
        if (!Fail())
            root = ReadElement(1);
        if (!Fail())
            SkipMisc();
        if (!Fail() && pos_ < text_.size())
            SetError("content after the document element");
        return Fail() ? nullptr : std::move(root);
    }

    bool Fail() const { return !error_.empty(); }
    const std::string& Error() const { return error_; }

  private:
    // At the end of the text the substring is empty and nothing matches. A position past the end
    // would make substr throw, so no step may move beyond the text's size.
    bool At(std::string_view s) const { return text_.substr(pos_, s.size()) == s; }
    void SetError(std::string message)
    {
        // The first error wins. Callers may set their own while backing out, as "unterminated
        // value" after a bad reference, without hiding the cause.
        if (error_.empty())
            error_ = message + " at byte " + std::to_string(pos_);
    }
    void SkipSpace()
    {
        while (pos_ < text_.size() && IsSpace(text_[pos_]))
            ++pos_;
    }
    // Comments and processing instructions between the parts of a document.
    void SkipMisc()
    {
        for (;;) {
            SkipSpace();
            // The longer opening is tested first, since a comment also begins with "<!" and would
            // otherwise be refused as a declaration.
            if (At("<!--")) {
                SkipPast("-->");
            } else if (At("<?")) {
                SkipPast("?>");
            } else if (At("<!")) {
                SetError("document type declarations are not read");
                return;
            } else {
                return;
            }
            if (Fail())
                return;
        }
    }
    void SkipPast(std::string_view end)
    {
        const size_t found = text_.find(end, pos_);
        if (found == std::string_view::npos) {
            SetError("unterminated markup");
            pos_ = text_.size();
            return;
        }
        pos_ = found + end.size();
    }
    std::string ReadName()
    {
        const size_t start = pos_;
        while (pos_ < text_.size() && IsNameChar(text_[pos_]))
            ++pos_;
        if (pos_ == start)
            SetError("name expected");
        return std::string(text_.substr(start, pos_ - start));
    }
    // Text up to `stop` with its references resolved.
    std::string ReadCharacters(char stop)
    {
        // The stop character is left unread, and reaching the end of the text is no error here:
        // the callers check for it. Element text passes '<' as the stop, an attribute value its
        // own quote.
        std::string out;
        while (pos_ < text_.size() && text_[pos_] != stop) {
            const char c = text_[pos_];
            if (c == '<' && stop == '<')
                break;
            if (c == '<') {
                SetError("'<' in an attribute value");
                return out;
            }
            if (c != '&') {
                out.push_back(c);
                ++pos_;
                continue;
            }
            const size_t end = text_.find(';', pos_);
            // The semicolon may stand at most 12 bytes after the ampersand. The longest plain
            // forms, such as "&#x10FFFF;", need 9, and the bound keeps a stray ampersand from
            // being paired with a distant semicolon.
            if (end == std::string_view::npos || end - pos_ > 12) {
                SetError("bad reference");
                return out;
            }
            const std::string_view ref = text_.substr(pos_ + 1, end - pos_ - 1);
            pos_ = end + 1;
            if (ref == "lt")
                out.push_back('<');
            else if (ref == "gt")
                out.push_back('>');
            else if (ref == "amp")
                out.push_back('&');
            else if (ref == "quot")
                out.push_back('"');
            else if (ref == "apos")
                out.push_back('\'');
            else if (ref.size() > 1 && ref[0] == '#')
                AppendCharRef(out, ref.substr(1));
            else
                SetError("unknown entity");
            if (Fail())
                return out;
        }
        return out;
    }
    void AppendCharRef(std::string& out, std::string_view digits)
    {
        // The caller guarantees at least one character after '#'. Only a lowercase x marks
        // hexadecimal.
        const bool hex = digits[0] == 'x';
        if (hex)
            digits.remove_prefix(1);
        uint32_t code = 0;
        for (char d : digits) {
            uint32_t v;
            if (d >= '0' && d <= '9')
                v = static_cast<uint32_t>(d - '0');
            else if (hex && d >= 'a' && d <= 'f')
                v = static_cast<uint32_t>(d - 'a' + 10);
            else if (hex && d >= 'A' && d <= 'F')
                v = static_cast<uint32_t>(d - 'A' + 10);
            else
                return SetError("bad character reference");
            code = code * (hex ? 16 : 10) + v;
            // Checked after each digit so that the product cannot overflow: the largest value
            // carried on is 0x10FFFF, and 0x10FFFF * 16 + 15 still fits in 32 bits. "x41" gives 4
            // * 16 + 1 = 65, the letter A.
            if (code > 0x10FFFF)
                return SetError("bad character reference");
        }
        // Digits are empty for "&#x;", where the prefix was all there was. Zero and the surrogate
        // range are refused too, as they are not XML characters.
        if (digits.empty() || code == 0 || (code >= 0xD800 && code <= 0xDFFF))
            return SetError("bad character reference");
        AppendUtf8(out, code);
    }
    bool CountNode()
    {
        // Elements and kept text runs share one count for the whole document; exactly kMaxNodes of
        // them are accepted.
        if (++nodes_ > Document::kMaxNodes)
            SetError("too many nodes");
        return !Fail();
    }
    // Must be called with the position on '<'. The root has depth 1, so kMaxDepth nested elements
    // are accepted; the limit bounds the recursion and with it the stack used. Null is returned
    // only with an error set.
    std::unique_ptr<Node> ReadElement(int depth)
    {
        if (depth > Document::kMaxDepth) {
            SetError("nested too deeply");
            return nullptr;
        }
        if (!CountNode())
            return nullptr;
        ++pos_; // '<'
        auto element = std::make_unique<Node>(Node::Kind::Element, ReadName());
        for (;;) {
            if (Fail())
                return nullptr;
            const size_t before = pos_;
            SkipSpace();
            if (At("/>")) {
                pos_ += 2;
                return element;
            }
            if (At(">")) {
                ++pos_;
                break;
            }
            // An attribute must be set off by white space, so a="1"b="2" fails here, while "/>"
            // and ">" need none before them.
            if (pos_ == before) {
                SetError("space expected");
                return nullptr;
            }
            std::string name = ReadName();
            SkipSpace();
            if (!At("=")) {
                SetError("'=' expected");
                return nullptr;
            }
            ++pos_;
            SkipSpace();
            if (pos_ >= text_.size() || (text_[pos_] != '"' && text_[pos_] != '\'')) {
                SetError("quoted value expected");
                return nullptr;
            }
            const char quote = text_[pos_++];
            std::string value = ReadCharacters(quote);
            // The reading also stops at the end of the text without an error, so a missing closing
            // quote is caught by the position.
            if (Fail() || pos_ >= text_.size()) {
                SetError("unterminated value");
                return nullptr;
            }
            ++pos_;
            // SetAttribute would quietly overwrite the first value, so a duplicate has to be found
            // beforehand.
            if (element->FindAttribute(name)) {
                SetError("repeated attribute");
                return nullptr;
            }
            element->SetAttribute(name, value);
        }
        // Collects one run across comments, sections and processing instructions: "a<!--x-->b"
        // becomes the single text node "ab".
        std::string text;
        const auto flushText = [&] {
            bool blank = true;
            for (char c : text)
                blank = blank && IsSpace(c);
            // Runs of white space alone, such as indentation, are dropped and not counted. A run
            // with anything else in it is kept whole, its outer spaces included.
            if (!blank && CountNode())
                element->AppendText(text);
            text.clear();
        };
        for (;;) {
            if (Fail())
                return nullptr;
            if (pos_ >= text_.size()) {
                SetError("unterminated element");
                return nullptr;
            }
            // The order of these tests matters: the plain "<" matches every other form, and "<!"
            // matches comments and sections, so the more specific openings come first.
            if (At("</")) {
                // Text gathered since the last child would be lost if the element were returned
                // without this.
                flushText();
                pos_ += 2;
                if (ReadName() != element->Name())
                    SetError("mismatched end tag");
                SkipSpace();
                if (!Fail() && !At(">"))
                    SetError("'>' expected");
                if (Fail())
                    return nullptr;
                ++pos_;
                return element;
            }
            if (At("<!--")) {
                SkipPast("-->");
            } else if (At("<![CDATA[")) {
                // Nine is the length of the opening. The content is taken as it stands, references
                // included, and joins the surrounding text, so Write later puts it out as escaped
                // text and not as a section.
                pos_ += 9;
                const size_t end = text_.find("]]>", pos_);
                if (end == std::string_view::npos) {
                    SetError("unterminated section");
                    return nullptr;
                }
                text.append(text_.substr(pos_, end - pos_));
                pos_ = end + 3;
            } else if (At("<?")) {
                SkipPast("?>");
            } else if (At("<!")) {
                SetError("markup declaration inside an element");
            } else if (At("<")) {
                // Flushing first keeps document order: "a<b/>c" gives a text node, an element and
                // a text node.
                flushText();
                // A null child means an error was set, and the check at the top of the loop then
                // ends this element too.
                if (auto child = ReadElement(depth + 1))
                    element->AppendChild(std::move(child));
            } else {
                text += ReadCharacters('<');
            }
        }
    }

    std::string_view text_;
    size_t pos_ = 0;
    size_t nodes_ = 0;
    std::string error_;
};

// Adds no line breaks or indentation, since those could become part of mixed text. An element
// without children is written as a start and an end tag, so "<a/>" comes back as "<a></a>". Names
// are written unescaped.
void Write(std::string& out, const Node& node)
{
    if (!node.IsElement()) {
        qm::os::AppendEscapedMarkup(out, node.Text(), qm::os::MarkupPlace::XmlText);
        return;
    }
    out += '<';
    out += node.Name();
    for (const Attribute& attribute : node.Attributes()) {
        out += ' ';
        out += attribute.name;
        out += "=\"";
        qm::os::AppendEscapedMarkup(out, attribute.value, qm::os::MarkupPlace::XmlAttribute);
        out += '"';
    }
    out += '>';
    for (size_t i = 0; i < node.ChildCount(); ++i)
        Write(out, *node.Child(i));
    out += "</";
    out += node.Name();
    out += '>';
}

} // namespace

// One string serves both kinds: the name of an element or the characters of a text node.
Node::Node(Kind kind, std::string nameOrText) : kind_(kind), value_(std::move(nameOrText)) {}

// The view points into the node and must not be used after the node is gone.
std::string_view Node::Name() const
{
    return IsElement() ? std::string_view(value_) : std::string_view();
}

std::string Node::Text() const
{
    if (!IsElement())
        return value_;
    // Gathers the text of all descendants in document order: "<a>x<b>y</b>z</a>" gives "xyz".
    std::string text;
    for (const auto& child : children_)
        text += child->Text();
    return text;
}

void Node::SetText(std::string_view text)
{
    // Child elements go as well as text, so pointers to them become invalid; attributes stay.
    // Empty text leaves no child at all.
    children_.clear();
    if (!text.empty())
        AppendText(text);
}

// Null means the attribute is absent, while an empty value gives a pointer to an empty string.
// Adding another attribute may move the storage and invalidate the pointer.
const std::string* Node::FindAttribute(std::string_view name) const
{
    for (const Attribute& attribute : attributes_)
        if (attribute.name == name)
            return &attribute.value;
    return nullptr;
}

void Node::SetAttribute(std::string_view name, std::string_view value)
{
    for (Attribute& attribute : attributes_)
        if (attribute.name == name) {
            // An existing attribute keeps its place, so changing a value does not reorder what is
            // saved.
            attribute.value = value;
            return;
        }
    attributes_.push_back({std::string(name), std::string(value)});
}

// Looks at direct children only and returns the first match in document order.
Node* Node::FirstElement(std::string_view name) const
{
    for (const auto& child : children_)
        if (child->IsElement() && child->value_ == name)
            return child.get();
    return nullptr;
}

Node* Node::AppendElement(std::string_view name)
{
    children_.push_back(std::make_unique<Node>(Kind::Element, std::string(name)));
    // The node is owned through its own pointer, so this one stays valid when more children are
    // added, until the child is removed.
    return children_.back().get();
}

void Node::AppendChild(std::unique_ptr<Node> child)
{
    children_.push_back(std::move(child));
}

void Node::AppendText(std::string_view text)
{
    // Neighbouring text nodes are not merged, but they are written out with nothing between them.
    children_.push_back(std::make_unique<Node>(Kind::Text, std::string(text)));
}

bool Node::RemoveChild(size_t index)
{
    if (index >= children_.size())
        return false;
    // Later children move down by one, so a loop that removes several should run from the back or
    // keep its index after a removal.
    children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(index));
    return true;
}

// Finds the quoted value after the word "encoding", with either kind of quote and optional space
// around '='. A declaration with encoding='GBK' gives "GBK"; a missing or malformed one gives "",
// which IconvName treats as UTF-8.
std::string DeclaredEncoding(std::string_view declaration)
{
    const size_t at = declaration.find("encoding");
    if (at == std::string_view::npos)
        return "";
    size_t pos = at + 8;
    while (pos < declaration.size() && IsSpace(declaration[pos]))
        ++pos;
    if (pos >= declaration.size() || declaration[pos] != '=')
        return "";
    ++pos;
    while (pos < declaration.size() && IsSpace(declaration[pos]))
        ++pos;
    if (pos >= declaration.size() || (declaration[pos] != '"' && declaration[pos] != '\''))
        return "";
    const char quote = declaration[pos++];
    const size_t end = declaration.find(quote, pos);
    if (end == std::string_view::npos)
        return "";
    return std::string(declaration.substr(pos, end - pos));
}

bool Document::Load(std::string_view bytes, std::string* error)
{
    Clear();
    // `error` is written only on failure; a successful load leaves the caller's string as it was.
    const auto failWith = [&](std::string message) {
        Clear();
        if (error)
            *error = std::move(message);
        return false;
    };
    if (bytes.size() > kMaxBytes)
        return failWith("document too large");
    // The mark has to go before the declaration is looked for, which is expected at the very first
    // byte. It is not kept, so Save does not write it back.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
        bytes.remove_prefix(3);
    std::string declaration;
    if (bytes.substr(0, 5) == "<?xml") {
        const size_t end = bytes.find("?>");
        if (end == std::string_view::npos)
            return failWith("unterminated declaration");
        declaration = std::string(bytes.substr(0, end + 2));
        bytes.remove_prefix(end + 2);
    }
    const std::string encoding = DeclaredEncoding(declaration);
    std::string text;
    const std::string from = IconvName(encoding);
    if (from.empty())
        text = std::string(bytes);
    else if (!Transcode("UTF-8", from, bytes, text))
        return failWith("unknown encoding " + encoding);
    else if (!KeepsAscii(from))
        return failWith("encoding " + encoding + " does not keep ASCII");
    // Error positions count bytes of this converted text, after the mark and the declaration were
    // removed, so they can differ from offsets in the input.
    Reader reader(text);
    auto root = reader.ReadDocument();
    if (!root)
        return failWith(reader.Error());
    declaration_ = std::move(declaration);
    // The declared name is kept, not iconv's: a document declared GB2312 is still called that, and
    // Save maps it to CP936 again.
    encoding_ = from.empty() ? std::string() : encoding;
    root_ = std::move(root);
    return true;
}

std::string Document::Save() const
{
    if (!root_)
        return {};
    std::string body;
    Write(body, *root_);
    const std::string to = IconvName(encoding_);
    std::string encoded;
    if (to.empty() || !Transcode(to, "UTF-8", body, encoded))
        encoded = std::move(body);
    if (declaration_.empty())
        return encoded;
    // The declaration goes out as the bytes it came in with, outside the conversion. White space
    // between it and the root was dropped on loading, so the line break does not pile up over
    // repeated saves.
    return declaration_ + "\r\n" + encoded;
}

bool Document::LoadFile(const std::string& path, std::string* error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Clear();
        if (error)
            *error = "cannot open " + path;
        return false;
    }
    std::string bytes;
    char buffer[8192];
    // The last block is usually short: read then reports failure although bytes arrived, and
    // gcount keeps them from being lost.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        bytes.append(buffer, static_cast<size_t>(in.gcount()));
        // Checked for each block, so an oversized file is given up after at most one buffer beyond
        // the limit instead of being read whole.
        if (bytes.size() > kMaxBytes) {
            Clear();
            if (error)
                *error = "document too large";
            return false;
        }
    }
    return Load(bytes, error);
}

bool Document::SaveFile(const std::string& path) const
{
    return qm::os::ReplaceFile(path, Save(), 0600);
}

Node* Document::CreateRoot(std::string_view name)
{
    // The previous tree is destroyed, and pointers into it with it. The declaration and encoding
    // stay, so the new tree is saved under them unless Clear or SetDeclaration comes first.
    root_ = std::make_unique<Node>(Node::Kind::Element, std::string(name));
    return root_.get();
}

void Document::Clear()
{
    root_.reset();
    declaration_.clear();
    encoding_.clear();
}

void Document::SetDeclaration(std::string_view declaration)
{
    declaration_ = declaration;
    const std::string encoding = DeclaredEncoding(declaration_);
    // Only the next Save is affected, since the tree itself stays UTF-8. Every spelling of UTF-8
    // is stored as an empty name, as in Load.
    encoding_ = IconvName(encoding).empty() ? std::string() : encoding;
}

} // namespace qm::xml
