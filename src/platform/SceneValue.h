#pragma once
// Scene data as read from a file: one flat array of values in text order, built in a single
// pass with no allocation per value, and read in place by the loader and the field readers.
// A SceneValue is a view of one value in it; it answers the questions a field reader asks of
// a JSON value (its kind, its number, string, elements or members) under the same names as
// the general JSON library, so that a reader can be written once for both.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace scope {

class SceneDoc;

class SceneValue {
public:
    enum class Kind : uint8_t { Null, Boolean, Integer, Unsigned, Float, String, Array, Object };

    SceneValue() = default;
    SceneValue(const SceneDoc* doc, uint32_t index) : doc_(doc), index_(index) {}

    // False for the value a missing member reads as.
    bool exists() const { return doc_ != nullptr; }
    Kind kind() const;
    bool is_null() const { return kind() == Kind::Null; }
    bool is_boolean() const { return kind() == Kind::Boolean; }
    bool is_number() const { return kind() == Kind::Integer || kind() == Kind::Unsigned || kind() == Kind::Float; }
    bool is_number_integer() const { return kind() == Kind::Integer || kind() == Kind::Unsigned; }
    bool is_number_unsigned() const { return kind() == Kind::Unsigned; }
    bool is_string() const { return kind() == Kind::String; }
    bool is_array() const { return kind() == Kind::Array; }
    bool is_object() const { return kind() == Kind::Object; }

    // Elements of an array, members of an object; 0 for anything else.
    size_t size() const;
    // The value as T: bool, int64_t, uint64_t, double or std::string, of a value of that kind.
    template <class T>
    T get() const;
    std::string_view str() const;  // a string's text

    // Elements of an array, in order.
    class Iterator;
    Iterator begin() const;
    Iterator end() const;
    // Members of an object, in order, as key() and value().
    struct Member;
    class MemberIterator;
    struct Members;
    Members items() const;

    // The member named `key` (the last one, when a file repeats it), or a value that does not
    // exist().
    SceneValue find(std::string_view key) const;
    bool contains(std::string_view key) const { return find(key).exists(); }
    SceneValue operator[](std::string_view key) const { return find(key); }
    SceneValue operator[](const char* key) const { return find(key); }

    // The value as the general library's tree (small values: template overrides, messages).
    nlohmann::json toJson() const;
    std::string dump() const { return toJson().dump(); }

private:
    const SceneDoc* doc_ = nullptr;
    uint32_t index_ = 0;
};

class SceneValue::Iterator {
public:
    Iterator(const SceneDoc* doc, uint32_t at) : doc_(doc), at_(at) {}
    SceneValue operator*() const { return {doc_, at_}; }
    Iterator& operator++();
    bool operator!=(const Iterator& o) const { return at_ != o.at_; }

private:
    friend class SceneValue;
    const SceneDoc* doc_;
    uint32_t at_;
};

struct SceneValue::Member {
    SceneValue keyValue, val;
    std::string key() const { return std::string(keyValue.str()); }
    std::string_view keyView() const { return keyValue.str(); }
    SceneValue value() const { return val; }
};

class SceneValue::MemberIterator {
public:
    MemberIterator(const SceneDoc* doc, uint32_t at) : doc_(doc), at_(at) {}
    Member operator*() const { return {{doc_, at_}, {doc_, at_ + 1}}; }
    MemberIterator& operator++();
    bool operator!=(const MemberIterator& o) const { return at_ != o.at_; }

private:
    const SceneDoc* doc_;
    uint32_t at_;
};

struct SceneValue::Members {
    MemberIterator b, e;
    MemberIterator begin() const { return b; }
    MemberIterator end() const { return e; }
};

// One file's values. Throws SceneError naming `label` (and where in the text) when the text is
// malformed, holds a number out of range, nests deeper than `maxDepth` brackets or is neither
// an object nor an array.
class SceneDoc {
public:
    static std::unique_ptr<SceneDoc> parse(const std::string& text, const std::string& label, int maxDepth);
    SceneValue root() const { return {this, 0}; }

private:
    friend class SceneValue;
    friend struct SceneDocBuilder;
    struct Node {
        SceneValue::Kind kind;
        uint32_t count = 0;  // elements, members, or a string's length
        uint32_t end = 0;    // the index after this value and everything in it
        union {
            bool b;
            int64_t i;
            uint64_t u;
            double d;
            uint32_t text;  // a string's start in strings_
        };
    };
    std::vector<Node> nodes_;
    std::string strings_;  // every string and key, unescaped, one after the other
};

inline SceneValue::Kind SceneValue::kind() const { return doc_ ? doc_->nodes_[index_].kind : Kind::Null; }
inline size_t SceneValue::size() const {
    const Kind k = kind();
    return k == Kind::Array || k == Kind::Object ? doc_->nodes_[index_].count : 0;
}
inline std::string_view SceneValue::str() const {
    const SceneDoc::Node& n = doc_->nodes_[index_];
    return {doc_->strings_.data() + n.text, n.count};
}
template <>
inline bool SceneValue::get<bool>() const { return doc_->nodes_[index_].b; }
template <>
inline int64_t SceneValue::get<int64_t>() const {
    const SceneDoc::Node& n = doc_->nodes_[index_];
    return n.kind == Kind::Float ? static_cast<int64_t>(n.d) : n.i;
}
template <>
inline uint64_t SceneValue::get<uint64_t>() const {
    const SceneDoc::Node& n = doc_->nodes_[index_];
    return n.kind == Kind::Float ? static_cast<uint64_t>(n.d) : n.u;
}
template <>
inline double SceneValue::get<double>() const {
    const SceneDoc::Node& n = doc_->nodes_[index_];
    switch (n.kind) {
        case Kind::Integer: return static_cast<double>(n.i);
        case Kind::Unsigned: return static_cast<double>(n.u);
        default: return n.d;
    }
}
template <>
inline std::string SceneValue::get<std::string>() const { return std::string(str()); }

inline SceneValue::Iterator& SceneValue::Iterator::operator++() {
    at_ = doc_->nodes_[at_].end;
    return *this;
}
inline SceneValue::Iterator SceneValue::begin() const {
    return {doc_, is_array() && size() ? index_ + 1 : end().at_};
}
inline SceneValue::Iterator SceneValue::end() const { return {doc_, doc_ ? doc_->nodes_[index_].end : 0}; }
inline SceneValue::MemberIterator& SceneValue::MemberIterator::operator++() {
    at_ = doc_->nodes_[at_ + 1].end;
    return *this;
}
inline SceneValue::Members SceneValue::items() const {
    const uint32_t e = doc_ ? doc_->nodes_[index_].end : 0;
    return {{doc_, is_object() && size() ? index_ + 1 : e}, {doc_, e}};
}
inline SceneValue SceneValue::find(std::string_view key) const {
    SceneValue found;
    for (const Member& m : items())
        if (m.keyView() == key) found = m.val;
    return found;
}

}  // namespace scope
