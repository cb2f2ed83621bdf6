// A small XML document: elements with their attributes in written order,
// text, and children in document order. Loaded whole from bytes and saved
// whole; the declaration's encoding (GB2312, Big5 or any name iconv knows)
// is decoded on load and encoded again on save, so every text inside is
// UTF-8. Input is bounded in size, depth and node count; a document type
// declaration is refused, so no entity is ever expanded.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qm::xml {

struct Attribute {
    std::string name;
    std::string value;
};

class Node {
  public:
    enum class Kind { Element, Text };

    Node(Kind kind, std::string nameOrText);

    bool IsElement() const { return kind_ == Kind::Element; }
    // The element's name; empty for a text node.
    std::string_view Name() const;
    // A text node's own text; an element's text is the text of its
    // descendants in document order.
    std::string Text() const;
    // An element's content becomes the one text (no child for "").
    void SetText(std::string_view text);

    // Null when the element has no attribute of that name (an empty value is
    // an attribute all the same).
    const std::string* FindAttribute(std::string_view name) const;
    // Set in place, or added after the others.
    void SetAttribute(std::string_view name, std::string_view value);
    const std::vector<Attribute>& Attributes() const { return attributes_; }

    bool HasChildren() const { return !children_.empty(); }
    size_t ChildCount() const { return children_.size(); }
    Node* Child(size_t index) const { return index < children_.size() ? children_[index].get() : nullptr; }
    Node* FirstChild() const { return Child(0); }
    // The first child element of that name, compared exactly; null when none.
    Node* FirstElement(std::string_view name) const;
    Node* AppendElement(std::string_view name);
    void AppendText(std::string_view text);
    void AppendChild(std::unique_ptr<Node> child);
    // false when there is no such child.
    bool RemoveChild(size_t index);

  private:
    Kind kind_;
    std::string value_; // the element's name or the text node's text
    std::vector<Attribute> attributes_;
    std::vector<std::unique_ptr<Node>> children_;
};

class Document {
  public:
    static constexpr size_t kMaxBytes = 4u << 20;
    static constexpr int kMaxDepth = 64;
    static constexpr size_t kMaxNodes = 200000;

    // Replaces the content; on failure the document is empty and `error`
    // says why.
    bool Load(std::string_view bytes, std::string* error = nullptr);
    // The declaration as it was read (or set) on its own line, then the
    // document element, in the declaration's encoding. Characters that
    // encoding lacks become "?". Empty for an empty document.
    std::string Save() const;
    // The whole file; false when it cannot be read or parsed.
    bool LoadFile(const std::string& path, std::string* error = nullptr);
    // Replaces the file whole; false when it cannot be written.
    bool SaveFile(const std::string& path) const;

    bool Empty() const { return root_ == nullptr; }
    Node* Root() const { return root_.get(); }
    // A new document element, replacing any content.
    Node* CreateRoot(std::string_view name);
    void Clear();

    // The declaration's text ("<?xml ... ?>"), "" when the bytes had none.
    const std::string& Declaration() const { return declaration_; }
    void SetDeclaration(std::string_view declaration);
    // The encoding the declaration names, "" for UTF-8 or none.
    const std::string& Encoding() const { return encoding_; }

  private:
    std::string declaration_;
    std::string encoding_;
    std::unique_ptr<Node> root_;
};

// The encoding named in an XML declaration, "" when it names none.
std::string DeclaredEncoding(std::string_view declaration);

} // namespace qm::xml
